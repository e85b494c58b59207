/*
 * Stands in for the alert presenter in tests: each message is appended to a public vector in call
 * order and no window opens, so a test can read them back.
 */
#pragma once

#include "app/AlertPresenter.h"

#include <vector>

namespace orvek::test
{

/** Keeps every alert the component would have shown. */
class RecordingAlerts final : public AlertPresenter
{
public:
    struct Alert
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
    };

    void showMessageAsync (juce::MessageBoxIconType icon, const juce::String& title,
                           const juce::String& message) override
    {
        alerts.push_back ({ icon, title, message });
    }

    std::vector<Alert> alerts;
};

} // namespace orvek::test

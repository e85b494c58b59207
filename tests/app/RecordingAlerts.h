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

    struct Question
    {
        juce::MessageBoxIconType icon;
        juce::String title, message, okText, cancelText;
        std::function<void (bool)> answered;
    };

    void askOkCancelAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                           const juce::String& okText, const juce::String& cancelText,
                           std::function<void (bool)> answered) override
    {
        questions.push_back ({ icon, title, message, okText, cancelText, std::move (answered) });
    }

    /** Answers the oldest open question as the user would. */
    void answer (bool ok)
    {
        auto question = std::move (questions.front());
        questions.erase (questions.begin());
        answeredQuestions.push_back (question);

        if (question.answered)
            question.answered (ok);
    }

    std::vector<Alert> alerts;
    std::vector<Question> questions;   // asked and not yet answered
    std::vector<Question> answeredQuestions;
};

} // namespace orvek::test

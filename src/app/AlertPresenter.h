#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{

/** Where the editor's alerts go: the machine's shows JUCE's asynchronous message box, a test
    records what would have been shown. */
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;

    /** Shows a message with one button and returns at once. */
    virtual void showMessageAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                   const juce::String& message) = 0;
};

/** JUCE's alert window, with no owner component and no callback. */
AlertPresenter& systemAlerts();

} // namespace orvek

#pragma once

#include "XEventBacklog.h"
#include "ui/DarkLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{

/** The application object: builds the main window at start and tears it down at quit. */
class ArdenoApp final : public juce::JUCEApplication
{
public:
    ArdenoApp();
    ~ArdenoApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    /** The main window; closing it quits the application. */
    class Window final : public juce::DocumentWindow
    {
    public:
        using juce::DocumentWindow::DocumentWindow;

        void closeButtonPressed() override;

        /** Hands the keys on to the content: the window takes them itself when it gains the
            focus with nothing inside it holding them, as at its first showing or when an
            alert opened before anything was clicked closes. */
        void focusGained (FocusChangeType) override;

        /** Keys that reach the window itself, with nothing inside it holding the focus, go to
            the content. JUCE can miss the window's getting the focus back when a busy machine
            delays its losing it; the keys then come here. */
        bool keyPressed (const juce::KeyPress&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
    };

    /** The first command-line argument that is an absolute path of an existing file, with
        quotes and surrounding blanks removed; empty when none qualifies. */
    static juce::File firstFileArgument (const juce::StringArray& arguments);

private:
    // Declared first so that it outlives the window and every component drawn with it.
    std::unique_ptr<DarkLook> lookAndFeel;
    std::unique_ptr<Window> mainWindow;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    // Keeps key presses and clicks from waiting in the X event queue, for every window.
    std::unique_ptr<XEventBacklog> xEventBacklog;
};

/** The factory the process entry hands to JUCE. */
juce::JUCEApplicationBase* createArdenoApp();

} // namespace orvek

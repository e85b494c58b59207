#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvek
{

/** Everything the update service asks of the machine and of the application, with JUCE's
    answers as the defaults. Tests replace it with UpdatePlatform::use. */
class UpdatePlatform
{
public:
    virtual ~UpdatePlatform() = default;

    /** The user's application-data folder; asked on the check thread. */
    virtual juce::File userApplicationDataFolder();

    /** Where the installer and its log go. */
    virtual juce::File temporaryFolder();

    /** Windows PowerShell under the Windows system folder; elsewhere a file that does not exist. */
    virtual juce::File powerShellProgram();

    /** The running executable's file name without its extension. */
    virtual juce::String processName();

    /** Starts a program and does not wait for it; true when it started. One element per
        argument: on Windows they are joined by blanks into its command line, so each must
        already be in that form; elsewhere each becomes one argv entry, no shell in between,
        and the program is first made executable by its owner. */
    virtual bool launch (const juce::File& program, const juce::StringArray& arguments);

    /** Asks the application to quit. */
    virtual void requestQuit();

    /** Shows an asynchronous box; the callback (may be empty) gets the pressed button's result. */
    virtual void showBox (const juce::MessageBoxOptions& options, std::function<void (int)> callback);

    /** The platform in use: the replacement set by use(), else JUCE's. */
    static UpdatePlatform& current();

    /** Replaces the platform (not owned); nullptr brings back JUCE's. Message thread, while no
        check or download runs. */
    static void use (UpdatePlatform* replacement);
};

/** A box titled "Güncelleme" with one button, shown through the platform. */
void showUpdateBox (UpdatePlatform& platform, juce::MessageBoxIconType icon, const juce::String& message);

} // namespace orvek

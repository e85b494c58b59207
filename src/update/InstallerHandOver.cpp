/*
 * Turns a finished download into a running installer or a message to the user. completeDownload
 * drops a failed or cancelled download and passes a successful one to handOverToInstaller, which
 * checks the digest and launches PowerShell, or the installer itself where the PowerShell program
 * does not exist. The functions before them build the command texts in layers: values are
 * single-quoted inside the script, and the script is then wrapped in double quotes as one
 * argument.
 */
#include "InstallerHandOver.h"

#include "UpdateTexts.h"

namespace orvek
{

juce::String powerShellQuoted (const juce::String& text)
{
    static const juce::juce_wchar quotes[] = { 0x27, 0x2018, 0x2019, 0x201a, 0x201b };
    juce::String quoted ("'");

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        quoted << juce::String::charToString (c);

        // The character itself is repeated, not replaced by a plain quote: it's becomes 'it''s'.
        if (std::find (std::begin (quotes), std::end (quotes), c) != std::end (quotes))
            quoted << juce::String::charToString (c);
    }

    return quoted + "'";
}

juce::String installerSwitches (const juce::File& logFile)
{
    // The double quotes keep a log path with blanks in one piece when Start-Process passes this
    // text on to the installer.
    return "/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS /LOG=\"" + logFile.getFullPathName() + "\"";
}

juce::String powerShellScript (const juce::String& processName, const juce::File& installer, const juce::String& switches)
{
    // SilentlyContinue hides the error Wait-Process raises when the process has already ended or
    // the 60 seconds run out, so Start-Process follows in either case.
    return "Wait-Process -Name " + powerShellQuoted (processName)
         + " -Timeout 60 -ErrorAction SilentlyContinue; Start-Process -FilePath " + powerShellQuoted (installer.getFullPathName())
         + " -ArgumentList " + powerShellQuoted (switches);
}

juce::StringArray powerShellArguments (const juce::String& script)
{
    // The quotes around the log path would otherwise end the -Command argument early: /LOG="a" is
    // passed as /LOG=\"a\".
    return { "-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden", "-ExecutionPolicy", "Bypass", "-Command",
             "\"" + script.replace ("\"", "\\\"") + "\"" };
}

juce::StringArray directStartArguments (const juce::File& logFile)
{
    juce::StringArray arguments { "/SILENT", "/NORESTART", "/SP-", "/SUPPRESSMSGBOXES", "/CLOSEAPPLICATIONS" };

   #if JUCE_WINDOWS
    arguments.add ("/LOG=\"" + logFile.getFullPathName() + "\"");   // one command line: quoted
   #else
    arguments.add ("/LOG=" + logFile.getFullPathName());           // one argv entry: as it is
   #endif

    return arguments;
}

bool handOverToInstaller (InstallerPlace& place, const juce::String& expectedSha256, UpdatePlatform& platform)
{
    // Read again here, right before the start: nothing may have changed since the download
    // thread verified it.
    const auto installer = place.getFile();

    // The empty test comes first because digest() returns an empty text for a discarded or
    // unreadable file, which would match an empty expectation.
    if (expectedSha256.isEmpty() || place.digest() != expectedSha256)
    {
        place.discard();
        showUpdateBox (platform, juce::MessageBoxIconType::WarningIcon, updateTexts::get (updateTexts::digestMismatch));
        return false;
    }

    const auto log = platform.temporaryFolder().getChildFile ("Velmora-update.log");
    const auto powerShell = platform.powerShellProgram();
    bool started = false;

    if (powerShell.existsAsFile())
    {
        const auto script = powerShellScript (platform.processName(), installer, installerSwitches (log));
        // Here started speaks of PowerShell; the installer itself follows later from the script,
        // once the wait is over.
        started = platform.launch (powerShell, powerShellArguments (script));
    }
    else
    {
        started = platform.launch (installer, directStartArguments (log));
    }

    // The place is not discarded, so the path in the message still leads to the file.
    if (! started)
        showUpdateBox (platform, juce::MessageBoxIconType::WarningIcon, updateTexts::get (updateTexts::cannotStart) + installer.getFullPathName());

    return started;
}

bool completeDownload (const DownloadResult& result, bool userPressedCancel, InstallerPlace& place,
                       const juce::String& expectedSha256, UpdatePlatform& platform)
{
    // A cancel outweighs a successful result: pressed after the last byte arrived, it still
    // discards the file.
    if (userPressedCancel || ! result.succeeded)
    {
        place.discard();

        if (! userPressedCancel)
            showUpdateBox (platform, juce::MessageBoxIconType::WarningIcon,
                           result.errorMessage.isNotEmpty() ? result.errorMessage : updateTexts::get (updateTexts::unknownError));

        return false;
    }

    return handOverToInstaller (place, expectedSha256, platform);
}

} // namespace orvek

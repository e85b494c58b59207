#pragma once

#include "InstallerDownload.h"
#include "UpdatePlatform.h"

namespace orvek
{

/** A PowerShell single-quoted literal: nothing inside it is interpolated, and each of the
    five characters PowerShell takes for a single quote (' ‘ ’ ‚ ‛) is doubled. */
juce::String powerShellQuoted (const juce::String& text);

/** The installer's switches as one text, the log path in double quotes. */
juce::String installerSwitches (const juce::File& logFile);

/** The hand-over script: wait up to 60 s for the program's processes to end, then start the
    installer with its switches; every value a single-quoted literal. */
juce::String powerShellScript (const juce::String& processName, const juce::File& installer, const juce::String& switches);

/** PowerShell's arguments for the script, in command-line form (joined by blanks). */
juce::StringArray powerShellArguments (const juce::String& script);

/** The installer's own arguments when it is started directly. */
juce::StringArray directStartArguments (const juce::File& logFile);

/** Checks the verified installer's digest once more, right before it is started, in the very
    file the download created, then starts that file through PowerShell or directly. True when
    it started: the caller then asks the application to quit. A changed or replaced file is
    discarded and reported; a file that could not be started stays and is reported. */
bool handOverToInstaller (InstallerPlace& place, const juce::String& expectedSha256, UpdatePlatform& platform);

/** What the download window's completion does with the outcome: a failed or cancelled download
    discards the file and its folder and reports (unless cancelled); a successful one is handed
    over. True when the installer started, so that the application must quit. */
bool completeDownload (const DownloadResult& result, bool userPressedCancel, InstallerPlace& place,
                       const juce::String& expectedSha256, UpdatePlatform& platform);

} // namespace orvek

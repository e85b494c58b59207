#pragma once

#include "UpdateInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The update service: checks the update manifest in the background, offers a newer version,
// downloads and verifies its installer and hands over to it. Everything here runs on the
// message thread except getManifestUrl and fetchUpdateInfo, which the check thread calls.
namespace orvek
{

/** The manifest key and installer name part, and the running version. Called before any check. */
void configureUpdateCheck (const juce::String& appId, const juce::String& currentVersion);

/** One automatic check after delayMs milliseconds. */
void scheduleUpdateCheck (int delayMs);

/** Starts a check on its own thread unless a check or a download runs. A manual check always
    shows one result; an automatic one only an offer the user has not declined in this run. */
void startUpdateCheck (bool manual);

/** Gives the component the right-click update menu and, if it has none, a tooltip. */
void attachUpdateMenu (juce::Component& component);

/** The manifest address for a check: the override file's address when it is allowed, else the
    built-in one. */
juce::String getManifestUrl();

/** Fetches and reads the manifest; blocks for the request. */
UpdateInfo fetchUpdateInfo();

/** Opens the asynchronous offer for a newer version. */
void showUpdateDialog (const UpdateInfo& info);

/** The offer's text for a version, against the running one. */
juce::String updateDialogText (const UpdateInfo& info, const juce::String& currentVersion);

/** The right-click menu's one item. */
juce::PopupMenu createUpdateMenu();

/** True while a check or a download runs. */
bool isUpdateCheckInProgress();

/** Ends the service before the window and the look-and-feel go, within half a second whatever
    the network does: later results are dropped, the download's window closes and its file and
    folder are deleted, a running check and download are cancelled, and a thread that has not
    ended by then (blocked in a host's name lookup, which nothing can interrupt) is left to end
    by itself, touching nothing of the program's. */
void shutdownUpdateService();

/** The update threads that were cancelled while blocked and have not ended yet. */
int countUpdateThreadsLeftRunning();

} // namespace orvek

#pragma once

#include "InstallerPlace.h"
#include "UpdateInfo.h"
#include "WebRequest.h"

namespace orvek
{

/** What a download reports to its window while it runs. */
class DownloadProgress
{
public:
    virtual ~DownloadProgress() = default;

    virtual void showStatus (const juce::String& message) = 0;
    virtual void showProgress (double fraction) = 0;
    virtual bool stopRequested() = 0;
};

struct DownloadResult
{
    bool succeeded = false;     // the whole file was written and its digest matched
    juce::String errorMessage;  // empty until the first failure
};

/** The installer's file name: "Velmora-" + appId + "-Setup-" + version + ".exe". */
juce::String installerFileName (const juce::String& appId, const juce::String& version);

/** The lower-case hexadecimal SHA-256 digest of a file's whole content; empty when it cannot be read. */
juce::String sha256OfFile (const juce::File& file);

/** Downloads info.url into a file created new in the place, in 64 KB reads, checks the
    announced length and then the digest of that same file against info.sha256. Runs on the
    download thread and releases the request there; the request may be cancelled, and the
    place discarded, from another thread. */
DownloadResult downloadInstaller (const UpdateInfo& info, InstallerPlace& place,
                                  WebRequest& request, DownloadProgress& progress);

} // namespace orvek

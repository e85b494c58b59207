/*
 * Fetches an installer through a WebRequest into an InstallerPlace and decides whether the result
 * may be used. downloadInstaller opens the request, copies the body block by block, closes the
 * file and only then compares its digest with the expected one. Each failure ends in a text from
 * updateTexts, and success is set at a single point, after the digest matched. The place and the
 * request are shared with whoever cancels, so their state is asked again after the copy loop.
 */
#include "InstallerDownload.h"

#include "Sha256.h"
#include "UpdateTexts.h"

namespace orvek
{
namespace
{

constexpr int readSize = 65536;
constexpr int connectionTimeoutMs = 10000;

// Whole kilobytes, rounded down: 1023 bytes give "0 KB", 1536 give "1 KB".
juce::String kilobytes (juce::int64 bytes)
{
    return juce::String (bytes / 1024) + " KB";
}

} // namespace

juce::String installerFileName (const juce::String& appId, const juce::String& version)
{
    return "Velmora-" + appId + "-Setup-" + version + ".exe";
}

juce::String sha256OfFile (const juce::File& file)
{
    juce::FileInputStream input (file);

    // The empty text cannot equal a non-empty expected digest, so an unreadable file fails the
    // comparison.
    if (! input.openedOk())
        return {};

    Sha256 digest;
    digest.updateFromStream (input);
    return digest.toHexString();
}

DownloadResult downloadInstaller (const UpdateInfo& info, InstallerPlace& place,
                                  WebRequest& request, DownloadProgress& progress)
{
    DownloadResult result;
    const auto cancelled = updateTexts::get (updateTexts::cancelled);
    progress.showStatus (updateTexts::get (updateTexts::connecting));

    if (! request.open (info.url, connectionTimeoutMs, {}))
    {
        // Cancelling is asked about first, so that a user's cancel is not reported as a connection
        // failure. The closing parenthesis is added here, after the status code, and so must not
        // be in the text itself.
        if (request.wasCancelled())
            result.errorMessage = cancelled;
        else if (request.getStatusCode() == 0)
            result.errorMessage = updateTexts::get (updateTexts::noConnection);
        else
            result.errorMessage = updateTexts::get (updateTexts::downloadFailedHttp) + juce::String (request.getStatusCode()) + ")";

        request.close();
        return result;
    }

    if (progress.stopRequested())
    {
        result.errorMessage = cancelled;
        request.close();
        return result;
    }

    auto& body = *request.getBody();
    // JUCE returns -1 when the length is unknown; both uses below therefore test for more than
    // zero.
    const auto total = body.getTotalLength();

    // Created only after the server has answered, so a failed connection leaves no file behind.
    if (! place.create())
    {
        // A place discarded meanwhile was a cancel; anything else is the folder or the file.
        result.errorMessage = place.isDiscarded() ? cancelled
                                                  : updateTexts::get (updateTexts::cannotWrite) + place.getFailedPath();
        request.close();
        return result;
    }

    juce::HeapBlock<char> buffer (readSize);
    juce::int64 received = 0;
    bool written = true;

    while (! body.isExhausted())
    {
        if (progress.stopRequested())
        {
            result.errorMessage = cancelled;
            break;
        }

        const auto count = body.read (buffer.get(), readSize);

        // Zero is the end and a negative count an error. Both just end the loop; the length and
        // digest checks below catch a body that is cut short.
        if (count < 1)
            break;

        if (! place.write (buffer.get(), (size_t) count))
        {
            written = false;
            break;
        }

        received += count;
        juce::String suffix;

        // With 98304 of 196608 bytes received, the fraction is 0.5 and the status "96 KB / 192
        // KB".
        if (total > 0)
        {
            progress.showProgress ((double) received / (double) total);
            suffix = " / " + kilobytes (total);
        }

        progress.showStatus (kilobytes (received) + suffix);
    }

    // finishWriting() stands on the left of && so that it runs even after a failed write: the file
    // has to be closed before its digest is read.
    written = place.finishWriting() && written;

    // A cancelled stream simply runs dry; say why it stopped.
    if (result.errorMessage.isEmpty() && (request.wasCancelled() || place.isDiscarded()))
        result.errorMessage = cancelled;

    request.close();

    if (result.errorMessage.isEmpty() && ! written)
        result.errorMessage = updateTexts::get (updateTexts::cannotWrite) + place.getFile().getFullPathName();

    if (result.errorMessage.isNotEmpty())
        return result;

    if (total > 0 && received != total)
    {
        result.errorMessage = updateTexts::get (updateTexts::incompleteDownload);
        return result;
    }

    progress.showStatus (updateTexts::get (updateTexts::verifying));

    // An empty expected digest counts as a mismatch. Without that test it would equal the empty
    // text digest() returns for a file it cannot read.
    if (info.sha256.isNotEmpty() && place.digest() == info.sha256)
        result.succeeded = true;
    else
        result.errorMessage = updateTexts::get (updateTexts::digestMismatch);

    return result;
}

} // namespace orvek

#include "InstallerDownload.h"

#include "Sha256.h"
#include "UpdateTexts.h"

namespace orvek
{
namespace
{

constexpr int readSize = 65536;
constexpr int fileBufferSize = 16384;
constexpr int connectionTimeoutMs = 10000;

juce::String kilobytes (juce::int64 bytes)
{
    return juce::String (bytes / 1024) + " KB";
}

} // namespace

juce::File installerFileFor (const juce::String& appId, const juce::String& version, const juce::File& temporaryFolder)
{
    return temporaryFolder.getChildFile ("Velmora-" + appId + "-Setup-" + version + ".exe");
}

juce::String sha256OfFile (const juce::File& file)
{
    juce::FileInputStream input (file);

    if (! input.openedOk())
        return {};

    Sha256 digest;
    digest.updateFromStream (input);
    return digest.toHexString();
}

DownloadResult downloadInstaller (const UpdateInfo& info, const juce::File& target,
                                  WebRequest& request, DownloadProgress& progress)
{
    DownloadResult result;
    progress.showStatus (updateTexts::get (updateTexts::connecting));

    if (! request.open (info.url, connectionTimeoutMs, {}))
    {
        if (request.wasCancelled())
            result.errorMessage = updateTexts::get (updateTexts::cancelled);
        else if (request.getStatusCode() == 0)
            result.errorMessage = updateTexts::get (updateTexts::noConnection);
        else
            result.errorMessage = updateTexts::get (updateTexts::downloadFailedHttp) + juce::String (request.getStatusCode()) + ")";

        return result;
    }

    auto& body = *request.getBody();
    const auto total = body.getTotalLength();

    target.deleteFile();   // nothing may be appended to a file an earlier run left
    juce::FileOutputStream output (target, fileBufferSize);

    if (! output.openedOk())
    {
        result.errorMessage = updateTexts::get (updateTexts::cannotWrite) + target.getFullPathName();
        return result;
    }

    juce::HeapBlock<char> buffer (readSize);
    juce::int64 received = 0;

    while (! body.isExhausted())
    {
        if (progress.stopRequested())
        {
            result.errorMessage = updateTexts::get (updateTexts::cancelled);
            break;
        }

        const auto count = body.read (buffer.get(), readSize);

        if (count < 1)
            break;

        if (! output.write (buffer.get(), (size_t) count))
        {
            result.errorMessage = updateTexts::get (updateTexts::cannotWrite) + target.getFullPathName();
            break;
        }

        received += count;
        juce::String suffix;

        if (total > 0)
        {
            progress.showProgress ((double) received / (double) total);
            suffix = " / " + kilobytes (total);
        }

        progress.showStatus (kilobytes (received) + suffix);
    }

    output.flush();

    // A cancelled stream simply runs dry; say why it stopped.
    if (result.errorMessage.isEmpty() && request.wasCancelled())
        result.errorMessage = updateTexts::get (updateTexts::cancelled);

    if (result.errorMessage.isEmpty() && output.getStatus().failed())
        result.errorMessage = updateTexts::get (updateTexts::cannotWrite) + target.getFullPathName();

    if (result.errorMessage.isNotEmpty())
        return result;

    if (total > 0 && received != total)
    {
        result.errorMessage = updateTexts::get (updateTexts::incompleteDownload);
        return result;
    }

    progress.showStatus (updateTexts::get (updateTexts::verifying));

    if (info.sha256.isNotEmpty() && sha256OfFile (target) == info.sha256)
        result.succeeded = true;
    else
        result.errorMessage = updateTexts::get (updateTexts::digestMismatch);

    return result;
}

} // namespace orvek

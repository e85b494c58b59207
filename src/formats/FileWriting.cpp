/*
 * Puts new bytes into a file through a temporary neighbour, with each check returning through one
 * shared failure path, so that the target is touched only by the last step.
 */
#include "FileWriting.h"

namespace orvek
{

bool replaceFileContent (const juce::File& target, const void* data, size_t size, juce::String& error)
{
    auto fail = [&]
    {
        error = juce::String::fromUTF8 ("Dosya yazılamadı: ") + target.getFullPathName();
        return false;
    };

    // Moving over a folder would replace it (an empty one) or fail late; refuse up front.
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return fail();

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return fail();

        if (size > 0 && ! out.write (data, size))
            return fail();

        out.flush();

        if (out.getStatus().failed())
            return fail();
    }

    // Measured after the block above has closed the stream, so bytes lost while closing also count
    // as a failure before the move.
    if (temporary.getFile().getSize() != (juce::int64) size)
        return fail();

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail();

    return true;
}

} // namespace orvek

#pragma once

#include <juce_core/juce_core.h>

namespace orvek
{

/** Replaces a file's content only once the whole new content is written: the bytes go to a
    temporary file beside the target, every write is checked, then the temporary file is moved
    over the target. A symbolic link is followed and the file it leads to replaced; a replaced
    file keeps its permissions, and its owner and group as far as this user may set them. A
    file this user may not write, or one that is no regular file (a folder, a pipe, a device),
    is refused. On failure the old file is left as it was and error is "Dosya yazılamadı: "
    followed by the target's full path. */
bool replaceFileContent (const juce::File& target, const void* data, size_t size, juce::String& error);

inline bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& block, juce::String& error)
{
    return replaceFileContent (target, block.getData(), block.getSize(), error);
}

/** The same for text, written as UTF-8 without a byte-order mark. */
inline bool replaceFileContent (const juce::File& target, const juce::String& text, juce::String& error)
{
    return replaceFileContent (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), error);
}

} // namespace orvek

#pragma once

#include <juce_core/juce_core.h>

namespace orvek
{

/** The largest file each reader takes, far above any real file of its kind (a style file of a
    keyboard is well under 1 MB, its CFG file a few KB): a bigger one is refused before it is
    read, as it could not be a style and might not fit in memory. */
constexpr juce::int64 maxMidiFileBytes = 8 * 1024 * 1024;      // Standard MIDI and Yamaha style files
constexpr juce::int64 maxZkvFileBytes = 8 * 1024 * 1024;
constexpr juce::int64 maxCasmJsonFileBytes = 4 * 1024 * 1024;
constexpr juce::int64 maxCfgFileBytes = 1024 * 1024;

/** Reads a whole file, which must be a regular file (a symbolic link to one is followed) of at
    most maxBytes bytes. Anything else is refused without being opened, so that nothing waits:
    a named pipe, a device, a socket or a folder gives "Dosya okunamadı: " and the full path,
    as does a read that fails; a bigger file gives "Dosya çok büyük: ", the path, its size and
    the bound. On false, content is left as it was. */
bool readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content, juce::String& error);

/** The same for a text file, decoded as juce::File::loadFileAsString decodes it (UTF-8, or
    UTF-16 after its byte-order mark). */
bool readWholeTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, juce::String& error);

/** A file's size as the messages give it: "4 GB", "8 MB", "9,5 KB", "17 bayt". */
juce::String sizeText (juce::int64 bytes);

enum class FileAccess { reading, writing };

/** "Dosya okunamadı (bellek yetmedi): " or "Dosya yazılamadı (bellek yetmedi): ", made before
    memory can run out. */
const juce::String& outOfMemoryText (FileAccess access);

/** Runs one load or save of the file so that running out of memory on the way ends it as any
    other failure does, with false and outOfMemoryText followed by the path in error, instead
    of ending the program. */
template <typename Work>
bool withoutExceptions (FileAccess access, const juce::File& file, juce::String& error, Work&& work)
{
    try
    {
        return work();
    }
    catch (const std::exception&)   // std::bad_alloc, std::length_error
    {
        try
        {
            error = outOfMemoryText (access) + file.getFullPathName();
        }
        catch (const std::exception&)
        {
            error = outOfMemoryText (access);   // a copy that needs no memory
        }

        return false;
    }
}

} // namespace orvek

#include "FileReading.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace orvek
{
namespace
{
    const juce::String readingOutOfMemory = juce::String::fromUTF8 ("Dosya okunamadı (bellek yetmedi): ");
    const juce::String writingOutOfMemory = juce::String::fromUTF8 ("Dosya yazılamadı (bellek yetmedi): ");

    juce::String unreadableMessage (const juce::File& file)
    {
        return juce::String::fromUTF8 ("Dosya okunamadı: ") + file.getFullPathName();
    }

    juce::String tooBigMessage (const juce::File& file, juce::int64 size, juce::int64 maxBytes)
    {
        return juce::String::fromUTF8 ("Dosya çok büyük: ") + file.getFullPathName()
             + " (" + sizeText (size) + ", en fazla " + sizeText (maxBytes) + ")";
    }

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int d) noexcept : fd (d) {}
        ~ScopedDescriptor() { if (fd >= 0) ::close (fd); }

        const int fd;
        JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
    };

    /** The file's bytes, or an error. Opening a pipe waits for a writer and reading a device
        may never end, so the kind of file is known before it is opened; what is opened is
        then checked to be what was looked at. */
    bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content, juce::String& error)
    {
        const auto path = file.getFullPathName();
        struct stat named {};

        if (::stat (path.toRawUTF8(), &named) != 0 || ! S_ISREG (named.st_mode))
        {
            error = unreadableMessage (file);
            return false;
        }

        if ((juce::int64) named.st_size > maxBytes)
        {
            error = tooBigMessage (file, (juce::int64) named.st_size, maxBytes);
            return false;
        }

        // Non-blocking, in case what lies at the path now is a pipe after all.
        const ScopedDescriptor descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};

        if (descriptor.fd < 0 || ::fstat (descriptor.fd, &opened) != 0 || ! S_ISREG (opened.st_mode)
             || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        {
            error = unreadableMessage (file);
            return false;
        }

        // Read to the end, which may lie beyond the size given (a file still growing, or one
        // of the kernel's that give no size), but never beyond the bound.
        juce::MemoryBlock bytes ((size_t) juce::jmin ((juce::int64) opened.st_size, maxBytes) + 1);
        size_t used = 0;

        for (;;)
        {
            if (used == bytes.getSize())
            {
                if ((juce::int64) used > maxBytes)
                {
                    error = tooBigMessage (file, (juce::int64) used, maxBytes);
                    return false;
                }

                bytes.setSize (juce::jmin (used * 2, (size_t) maxBytes + 1));
            }

            const auto n = ::read (descriptor.fd, static_cast<char*> (bytes.getData()) + used, bytes.getSize() - used);

            if (n == 0)
                break;

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;

                error = unreadableMessage (file);
                return false;
            }

            used += (size_t) n;
        }

        bytes.setSize (used);
        content.swapWith (bytes);
        return true;
    }
   #else
    bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content, juce::String& error)
    {
        // Here a name in a folder is a file or a folder: pipes and devices have names of their own.
        juce::FileInputStream in (file);

        if (! file.existsAsFile() || ! in.openedOk())
        {
            error = unreadableMessage (file);
            return false;
        }

        const auto size = in.getTotalLength();

        if (size > maxBytes)
        {
            error = tooBigMessage (file, size, maxBytes);
            return false;
        }

        juce::MemoryBlock bytes ((size_t) size);

        if (size > 0 && (juce::int64) in.read (bytes.getData(), (int) size) != size)
        {
            error = unreadableMessage (file);
            return false;
        }

        content.swapWith (bytes);
        return true;
    }
   #endif
}

bool readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content, juce::String& error)
{
    return readRegularFile (file, maxBytes, content, error);
}

bool readWholeTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, juce::String& error)
{
    juce::MemoryBlock bytes;

    if (! readRegularFile (file, maxBytes, bytes, error))
        return false;

    text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    return true;
}

const juce::String& outOfMemoryText (FileAccess access)
{
    return access == FileAccess::writing ? writingOutOfMemory : readingOutOfMemory;
}

juce::String sizeText (juce::int64 bytes)
{
    constexpr juce::int64 kilobyte = 1024;
    const char* unit = nullptr;
    juce::int64 divisor = 1;

    if (bytes >= kilobyte * kilobyte * kilobyte)  { unit = " GB"; divisor = kilobyte * kilobyte * kilobyte; }
    else if (bytes >= kilobyte * kilobyte)        { unit = " MB"; divisor = kilobyte * kilobyte; }
    else if (bytes >= kilobyte)                   { unit = " KB"; divisor = kilobyte; }

    if (unit == nullptr)
        return juce::String (bytes) + " bayt";

    // One decimal, with the decimal comma, and none when it is 0.
    const auto tenths = (bytes * 10 + divisor / 2) / divisor;
    auto text = juce::String (tenths / 10);

    if (tenths % 10 != 0)
        text << "," << juce::String (tenths % 10);

    return text + unit;
}

} // namespace orvek

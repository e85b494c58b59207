#include "FileWriting.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <cstdlib>
 #include <fcntl.h>
 #include <memory>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace orvek
{
namespace
{
    juce::String failureMessage (const juce::File& target)
    {
        return juce::String::fromUTF8 ("Dosya yazılamadı: ") + target.getFullPathName();
    }

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    /** The file that a name stands for once every symbolic link on the way is followed (a link
        to a link, a relative link); empty for links that go round in a circle. */
    juce::File followLinks (const juce::File& file)
    {
        // As the system resolves it, folders on the way included, when it leads to something.
        const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (file.getFullPathName().toRawUTF8(), nullptr),
                                                                     &std::free);

        if (resolved != nullptr)
            return juce::File (juce::String::fromUTF8 (resolved.get()));

        // A link to a file not made yet: followed link by link.
        constexpr int maxLinks = 40;   // as the kernel allows
        auto current = file;

        for (int i = 0; i < maxLinks; ++i)
        {
            if (! current.isSymbolicLink())
                return current;

            current = current.getLinkedTarget();
        }

        return {};
    }

    bool writeAll (int fd, const void* data, size_t size)
    {
        auto* p = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto n = ::write (fd, p, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            p += n;
            size -= (size_t) n;
        }

        return true;
    }
   #endif
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
bool replaceFileContent (const juce::File& target, const void* data, size_t size, juce::String& error)
{
    auto fail = [&]
    {
        error = failureMessage (target);
        return false;
    };

    // A link stays a link: the file it leads to gets the new content.
    const auto file = followLinks (target);
    const auto path = file.getFullPathName();

    if (file == juce::File())
        return fail();

    struct stat old {};
    const bool replacing = ::stat (path.toRawUTF8(), &old) == 0;

    if (replacing)
    {
        // Only a file this user may write is replaced; a pipe or a device is never replaced
        // by a file, nor a folder.
        if (! S_ISREG (old.st_mode) || ::faccessat (AT_FDCWD, path.toRawUTF8(), W_OK, AT_EACCESS) != 0)
            return fail();
    }
    else if (errno != ENOENT || ! file.getParentDirectory().isDirectory())
    {
        return fail();
    }

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    const auto temporaryPath = temporary.getFile().getFullPathName();

    // Created for this user alone when it replaces a file, so that a private file's new
    // content is never readable by others; a new file gets what any new file gets.
    const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           replacing ? 0600 : 0644);

    if (fd < 0)
        return fail();

    bool written = writeAll (fd, data, size);

    if (written && replacing)
    {
        // The owner first (which clears set-user-id bits), then the permissions. A user who
        // may not give a file away keeps at least its group where that is one of the user's.
        if (::fchown (fd, old.st_uid, old.st_gid) != 0)
            (void) ::fchown (fd, (uid_t) -1, old.st_gid);

        written = ::fchmod (fd, old.st_mode & 07777) == 0;
    }

    if (::close (fd) != 0 || ! written)
        return fail();

    // The temporary file lies beside the file, so this is one rename: the old content stays
    // until the new one is complete.
    if (std::rename (temporaryPath.toRawUTF8(), path.toRawUTF8()) != 0)
        return fail();

    return true;
}
#else
bool replaceFileContent (const juce::File& target, const void* data, size_t size, juce::String& error)
{
    auto fail = [&]
    {
        error = failureMessage (target);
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

    if (temporary.getFile().getSize() != (juce::int64) size)
        return fail();

    // ReplaceFile keeps the replaced file's attributes.
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail();

    return true;
}
#endif

} // namespace orvek

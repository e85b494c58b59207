/*
 * Keeps the one file a download is written to: creates it, takes the bytes, digests it and deletes
 * it. The order is create, write, finishWriting, digest, while discard may come from another
 * thread and makes a later create or digest fail. The mutex guards the paths and the discarded
 * flag; writing and closing go without it. On Windows the file lies directly in the temporary
 * folder, elsewhere in a new private folder, where digest also compares the file's identity with
 * the one noted at creation.
 */
#include "InstallerPlace.h"

#include "InstallerDownload.h"
#include "Sha256.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <string>

namespace orvek
{

#if JUCE_WINDOWS
// INVALID_HANDLE_VALUE stands for both never opened and already closed.
struct InstallerPlace::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;

    bool isOpen() const noexcept { return file != INVALID_HANDLE_VALUE; }

    bool write (const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            DWORD written = 0;
            // WriteFile takes a 32-bit count, so large sizes go in blocks of at most 1 GiB: 2.5
            // GiB become 1, 1 and 0.5.
            const auto chunk = (DWORD) juce::jmin (size, (size_t) (1 << 30));

            // A successful call that wrote nothing counts as a failure, or the loop would never
            // end.
            if (! WriteFile (file, bytes, chunk, &written, nullptr) || written == 0)
                return false;

            bytes += written;
            size -= written;
        }

        return true;
    }

    bool close()
    {
        const auto closed = CloseHandle (file) != 0;
        // Reset whatever CloseHandle returned, so that the destructor does not close the handle a
        // second time.
        file = INVALID_HANDLE_VALUE;
        return closed;
    }
};
#else
// Device and inode together identify the file independently of its name. They stay here after
// close(), because digest() needs them then.
struct InstallerPlace::Handle
{
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;

    bool isOpen() const noexcept { return fd >= 0; }

    bool write (const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);

            // A signal arrived before anything was written; the same bytes are tried again.
            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            // write() may take less than offered: 40000 of 65536 bytes leave 25536 for the next
            // round.
            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    bool close()
    {
        // close() can be the first call to report a delayed write error, so its result reaches
        // finishWriting().
        const auto closed = ::close (fd) == 0;
        fd = -1;
        return closed;
    }
};
#endif

InstallerPlace::InstallerPlace (const juce::File& temporaryFolderToUse, const juce::String& fileNameToUse)
    : temporaryFolder (temporaryFolderToUse), fileName (fileNameToUse)
{
}

InstallerPlace::~InstallerPlace()
{
    // Closes a file whose writing was never finished, but does not delete it; that is left to
    // discard().
    if (handle != nullptr && handle->isOpen())
        handle->close();
}

bool InstallerPlace::create()
{
    const std::lock_guard<std::mutex> guard (lock);

    // One place makes one file, and a discard that came before creation wins. The handle is set
    // only on success, so a failed attempt does not block another.
    if (discarded || handle != nullptr)
        return false;

    auto created = std::make_unique<Handle>();

   #if JUCE_WINDOWS
    // The user's own temporary folder: a file an earlier run left under the name is replaced,
    // and the new one is created new, never opened through a link planted there.
    folder = temporaryFolder;
    const auto target = folder.getChildFile (fileName);

    // CREATE_NEW fails on an existing name, so a leftover has to go first.
    if (target.exists() && ! target.deleteFile())
    {
        failedPath = target.getFullPathName();
        return false;
    }

    // FILE_SHARE_DELETE lets discard() delete the file while it is being written. Write sharing is
    // not granted, so nobody else can open it for writing until it is closed.
    created->file = CreateFileW (target.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (! created->isOpen())
    {
        failedPath = target.getFullPathName();
        return false;
    }
   #else
    // A shared temporary folder (/tmp) lets anyone plant a file or a link under a name known
    // in advance: a folder of our own, with a name nobody knows, keeps every other user out.
    auto pattern = temporaryFolder.getChildFile ("Velmora-update-XXXXXX").getFullPathName().toStdString();

    // mkdtemp replaces the six X in the text itself, hence the writable string, and makes the
    // folder accessible to its owner only.
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        failedPath = temporaryFolder.getFullPathName();
        return false;
    }

    folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    madeFolder = true;
    const auto target = folder.getChildFile (fileName);
    struct stat info {};

    // O_EXCL makes the call fail if the name exists, even as a link, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    created->fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

    // A file whose identity cannot be read is of no use to digest(), so it is given up like one
    // that failed to open, and its folder goes too.
    if (! created->isOpen() || ::fstat (created->fd, &info) != 0)
    {
        if (created->isOpen())
            created->close();

        failedPath = target.getFullPathName();
        folder.deleteRecursively();
        madeFolder = false;
        return false;
    }

    created->device = info.st_dev;
    created->inode = info.st_ino;
   #endif

    file = target;
    handle = std::move (created);
    return true;
}

bool InstallerPlace::write (const void* data, size_t size)
{
    // Only the thread that created the file writes it, so the handle needs no lock.
    if (handle == nullptr || ! handle->isOpen() || writeFailed)
        return false;

    // A failure sticks: later writes are refused and finishWriting() returns false, so a file with
    // a gap does not pass as complete.
    if (! handle->write (data, size))
        writeFailed = true;

    return ! writeFailed;
}

bool InstallerPlace::finishWriting()
{
    if (handle == nullptr)
        return false;

    const auto closed = ! handle->isOpen() || handle->close();
    return closed && ! writeFailed;
}

juce::File InstallerPlace::getFile() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return file;
}

juce::File InstallerPlace::getFolder() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return madeFolder ? folder : temporaryFolder;
}

juce::String InstallerPlace::getFailedPath() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return failedPath;
}

juce::String InstallerPlace::digest() const
{
    juce::File created;

    {
        // Held only while the path is copied, so that reading a large file does not keep discard()
        // waiting.
        const std::lock_guard<std::mutex> guard (lock);

        if (handle == nullptr || discarded)
            return {};

        created = file;
    }

   #if JUCE_WINDOWS
    return sha256OfFile (created);   // the user's own folder: the name is the file
   #else
    const auto fd = ::open (created.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return {};

    struct stat info {};
    // fstat asks about the opened descriptor, so the file compared is the file read below. Another
    // file put under the same name has a different inode and yields an empty digest.
    const auto same = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
                      && info.st_dev == handle->device && info.st_ino == handle->inode;

    Sha256 sha;
    bool readOk = same;
    constexpr size_t chunk = 1 << 20;
    juce::HeapBlock<char> buffer (chunk);

    while (readOk)
    {
        const auto count = ::read (fd, buffer.get(), chunk);

        if (count < 0 && errno == EINTR)
            continue;

        // Zero is the end of the file; a negative count is an error and drops the digest of the
        // part read so far.
        if (count <= 0)
        {
            readOk = count == 0;
            break;
        }

        sha.update (buffer.get(), (size_t) count);
    }

    ::close (fd);
    return readOk ? sha.toHexString() : juce::String();
   #endif
}

void InstallerPlace::discard()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Set under the lock that create() takes: a create() still waiting for it then makes nothing,
    // and one that has finished has left its file to delete here.
    discarded = true;

    // An open file can be deleted: whatever is still written goes nowhere anyone sees.
    if (handle != nullptr)
        file.deleteFile();

    if (madeFolder)
        folder.deleteRecursively();
}

bool InstallerPlace::isDiscarded() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return discarded;
}

} // namespace orvek

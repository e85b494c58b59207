#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace orvek
{

/** Where one download's installer is written, out of every other user's reach: a folder made
    fresh in the temporary folder that only this user can enter (mode 0700), or on Windows the
    user's own temporary folder. The file is always created new and never through a link, and
    its digest is read back from that same file.

    The download thread creates and writes the file; any thread may discard the place, which
    deletes the file and the folder made for it, after which nothing more is created. */
class InstallerPlace final
{
public:
    InstallerPlace (const juce::File& temporaryFolder, const juce::String& fileName);

    /** Closes the file if it is still open; deletes nothing. */
    ~InstallerPlace();

    /** Makes the folder and creates the file new in it, open for writing. False when either
        fails (getFailedPath then names what could not be written) or the place was discarded. */
    bool create();

    /** Appends to the created file; false when the bytes could not all be written. */
    bool write (const void* data, size_t size);

    /** Closes the file; false when that, or an earlier write, failed. */
    bool finishWriting();

    /** The created file (after create() succeeded), else a default juce::File. */
    juce::File getFile() const;

    /** The folder that holds the file: the one made for it, else the temporary folder. */
    juce::File getFolder() const;

    juce::String getFailedPath() const;

    /** The lower-case hexadecimal SHA-256 digest of the created file, read through a new handle
        that is checked to be that same file; empty when it cannot be read, is gone, or the
        name now leads to another file. */
    juce::String digest() const;

    /** Deletes the file and the folder made for it. Any thread; nothing is created afterwards. */
    void discard();

    bool isDiscarded() const;

private:
    struct Handle;

    const juce::File temporaryFolder;
    const juce::String fileName;

    mutable std::mutex lock;    // create and discard, so that one never runs half-way through the other
    juce::File folder, file;
    bool madeFolder = false, discarded = false, writeFailed = false;
    juce::String failedPath;
    std::unique_ptr<Handle> handle;

    JUCE_DECLARE_NON_COPYABLE (InstallerPlace)
};

} // namespace orvek

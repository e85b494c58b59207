/*
 * Checks the functions that read a whole file into memory under a size bound, and the text they
 * show for sizes. Each test prepares real files, links, pipes, sockets or devices, calls the
 * reader and looks at the result, the error and the output. On refusal the output buffer must keep
 * its old content, so the tests fill it beforehand. Special files are read under a deadline,
 * because a wrong approach would hang rather than fail.
 */
#include "formats/FileReading.h"

#include "support/Deadline.h"
#include "support/Fixtures.h"
#include "support/UnprivilegedUser.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace orvek
{
namespace
{
    using namespace std::chrono_literals;

    juce::String unreadable (const juce::File& file)
    {
        return test::utf8 ("Dosya okunamadı: ") + file.getFullPathName();
    }

    // The target is stored as given. A relative one such as "style.mid" is resolved from the
    // folder of the link, not from the working directory.
    bool makeLink (const juce::File& link, const juce::String& target)
    {
        return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
    }

    /** A file of this size that takes no room on the disk. */
    bool makeSparseFile (const juce::File& file, juce::int64 size)
    {
        // truncate extends the empty file to the size without writing data; the gap reads as
        // zeros.
        return file.create().wasOk() && ::truncate (file.getFullPathName().toRawUTF8(), (off_t) size) == 0;
    }

    /** A listening Unix socket at the path while it lives. */
    struct BoundSocket
    {
        explicit BoundSocket (const juce::File& file) : fd (::socket (AF_UNIX, SOCK_STREAM, 0))
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            file.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
            // Stays false if any of the three calls fails, so a test has to check it before
            // relying on the socket.
            bound = fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0
                 && ::listen (fd, 1) == 0;
        }

        // Closing ends the listening but leaves the socket's entry in the folder.
        ~BoundSocket() { if (fd >= 0) ::close (fd); }

        int fd;
        bool bound = false;
    };
}

TEST (FileReading, readsRegularFilesAndWhatLinksLeadTo)
{
    test::TemporaryFolder folder;
    const auto file = folder.file ("style.mid");
    // The data contains a zero byte, so its length is given explicitly here and in the comparison
    // below.
    ASSERT_TRUE (file.replaceWithData ("MThd\0\1", 6));
    ASSERT_TRUE (folder.file ("empty.cfg").create().wasOk());
    ASSERT_TRUE (makeLink (folder.file ("link.mid"), "style.mid"));
    ASSERT_TRUE (makeLink (folder.file ("link-to-link.mid"), folder.file ("link.mid").getFullPathName()));

    struct Case { const char* name; size_t size; };
    const Case cases[] = { { "style.mid", 6 }, { "empty.cfg", 0 }, { "link.mid", 6 }, { "link-to-link.mid", 6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Old content and a marked error show two rules: success replaces the buffer, even with
        // nothing for the empty file, and leaves the error string alone.
        juce::MemoryBlock content ("old", 3);
        juce::String error = "untouched";
        // The bound of 6 is exactly the size of the larger files, so a file that just fits is
        // accepted.
        ASSERT_TRUE (readWholeFile (folder.file (c.name), 6, content, error));
        EXPECT_EQ (error, "untouched");
        ASSERT_EQ (content.getSize(), c.size);

        if (c.size > 0)
        {
            EXPECT_EQ (content, juce::MemoryBlock ("MThd\0\1", 6));
        }
    }
}

TEST (FileReading, refusesWhatIsNoRegularFileWithoutWaiting)
{
    test::TemporaryFolder folder;
    // Nobody writes to this pipe, so a plain blocking open for reading would already wait here,
    // before any read.
    const auto fifo = folder.file ("pipe.mid");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A pipe that a writer holds open but writes nothing into: a read would wait for ever.
    const auto heldFifo = folder.file ("held.cfg");
    ASSERT_EQ (::mkfifo (heldFifo.getFullPathName().toRawUTF8(), 0600), 0);
    // On Linux a pipe opened for both directions needs no partner, so this returns at once. The
    // descriptor stays open until the end of the test, so a reader would not see an end of file.
    const int writer = ::open (heldFifo.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK);
    ASSERT_GE (writer, 0);

    const BoundSocket socket (folder.file ("socket.json"));
    ASSERT_TRUE (socket.bound);
    ASSERT_TRUE (folder.file ("folder.zkv").createDirectory());
    ASSERT_TRUE (makeLink (folder.file ("zero.mid"), "/dev/zero"));
    ASSERT_TRUE (makeLink (folder.file ("pipe-link.cfg"), "pipe.mid"));
    // This link points to itself, so resolving it fails, while the next one leads to a name that
    // does not exist.
    ASSERT_TRUE (makeLink (folder.file ("round.mid"), "round.mid"));
    ASSERT_TRUE (makeLink (folder.file ("dangling.mid"), "gone.mid"));

    const char* names[] = { "pipe.mid", "held.cfg", "socket.json", "folder.zkv", "zero.mid", "pipe-link.cfg",
                            "round.mid", "dangling.mid", "missing.mid" };

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto file = folder.file (name);
        juce::MemoryBlock content ("kept", 4);
        juce::String error;

        {
            // The inner block ends the deadline with the read, so it does not cover the checks
            // after it.
            const test::Deadline deadline (10s, std::string ("reading ") + name);
            EXPECT_FALSE (readWholeFile (file, maxMidiFileBytes, content, error));
        }

        EXPECT_EQ (error, unreadable (file));
        EXPECT_EQ (content, juce::MemoryBlock ("kept", 4));
    }

    // Devices named directly.
    for (const char* device : { "/dev/zero", "/dev/null", "/dev/urandom" })
    {
        SCOPED_TRACE (device);
        juce::String text = "kept", error;
        const test::Deadline deadline (10s, std::string ("reading ") + device);
        // /dev/null would simply read as empty, so it has to be refused for its type and not for
        // its content or size.
        EXPECT_FALSE (readWholeTextFile (juce::File (device), maxCfgFileBytes, text, error));
        EXPECT_EQ (error, unreadable (juce::File (device)));
        EXPECT_EQ (text, "kept");
    }

    ::close (writer);
}

TEST (FileReading, refusesAFileAboveItsBoundBeforeReadingIt)
{
    test::TemporaryFolder folder;
    const auto huge = folder.file ("huge.mid");
    // 4 GB is 2 to the power of 32, which becomes 0 when cut to 32 bits. A size held in too small
    // a type would then pass the bound.
    ASSERT_TRUE (makeSparseFile (huge, 4LL * 1024 * 1024 * 1024));
    ASSERT_TRUE (makeLink (folder.file ("huge-link.zkv"), "huge.mid"));
    ASSERT_TRUE (folder.file ("ten.cfg").replaceWithData ("0123456789", 10));

    struct Case { const char* name; juce::int64 maxBytes; const char* size; const char* bound; };

    // huge.mid appears with two bounds, so the limit comes from the argument and not from the
    // file's suffix. For the link, the message names the link's path while the size is that of its
    // target.
    const Case cases[] = {
        { "huge.mid",      maxMidiFileBytes,     "4 GB",    "8 MB" },
        { "huge-link.zkv", maxZkvFileBytes,      "4 GB",    "8 MB" },
        { "huge.mid",      maxCfgFileBytes,      "4 GB",    "1 MB" },
        { "ten.cfg",       9,                    "10 bayt", "9 bayt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.name);
        juce::MemoryBlock content ("kept", 4);
        juce::String error;
        EXPECT_FALSE (readWholeFile (file, c.maxBytes, content, error));
        EXPECT_EQ (error, test::utf8 ("Dosya çok büyük: ") + file.getFullPathName() + " (" + c.size + ", en fazla "
                              + c.bound + ")");
        EXPECT_EQ (content, juce::MemoryBlock ("kept", 4));
    }

    // At the bound it is read.
    juce::MemoryBlock content;
    juce::String error;
    // The bound is inclusive: ten bytes pass with 10 and were refused with 9 above.
    EXPECT_TRUE (readWholeFile (folder.file ("ten.cfg"), 10, content, error)) << error;
    EXPECT_EQ (content.getSize(), 10u);

    // A file of the kernel's that gives no size is read to its end, within the bound.
    juce::String text;
    ASSERT_TRUE (readWholeTextFile (juce::File ("/proc/self/status"), maxCfgFileBytes, text, error)) << error;
    EXPECT_TRUE (text.contains ("VmRSS:"));
    // Since the size is not known beforehand, the excess is noticed while reading. The message
    // gives 17 bytes, one above the bound of 16, and not the full length.
    EXPECT_FALSE (readWholeTextFile (juce::File ("/proc/self/status"), 16, text, error));
    EXPECT_TRUE (error.startsWith (test::utf8 ("Dosya çok büyük: /proc/self/status (17 bayt, en fazla 16 bayt)"))) << error;
}

// The expected text is what JUCE's own loadFileAsString makes of the same file, so both ways of
// reading must agree on byte-order marks and encodings.
TEST (FileReading, textIsDecodedAsJuceDecodesAFile)
{
    test::TemporaryFolder folder;

    struct Case { const char* name; juce::MemoryBlock bytes; };
    // Some literals are split on purpose: "\xBF" followed directly by C would take the letter as a
    // further hex digit, and "\0" followed by 3 would become one octal escape. The lengths are
    // given because UTF-16 text contains zero bytes.
    const Case cases[] = {
        { "UTF-8", juce::MemoryBlock ("CFG3\r\nP1,I\xC5\x9F\xC4\xB1k\r\n", 17) },
        { "UTF-8 with a byte-order mark", juce::MemoryBlock ("\xEF\xBB\xBF" "CFG3\n", 8) },
        { "UTF-16 with a byte-order mark", juce::MemoryBlock ("\xFF\xFE" "C\0F\0G\0" "3\0", 10) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("text.cfg");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        juce::String text, error;
        ASSERT_TRUE (readWholeTextFile (file, maxCfgFileBytes, text, error)) << error;
        EXPECT_EQ (text, file.loadFileAsString());
        EXPECT_TRUE (text.startsWith ("CFG3"));
    }
}

// Permission bits do not stop root from reading, so the read has to run as an ordinary user. Where
// none is available the test is skipped.
TEST (FileReading, aFileTheUserMayNotReadIsNamed)
{
    const test::UnprivilegedUser user;

    if (! user.available())
        GTEST_SKIP() << user.whyNot();

    test::TemporaryFolder folder;
    // The folder is handed over as well, so that the refusal comes from the file's own mode and
    // not from the way to it.
    user.giveTo (folder.get());
    const auto file = folder.file ("private.cfg");
    ASSERT_TRUE (file.replaceWithText ("CFG3"));
    user.giveTo (file);
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    // The outcome, the error and the untouched text come back as one string, so a single
    // comparison outside the call covers all three.
    const auto result = user.run ([&file]
    {
        juce::String text = "kept", error;
        const auto read = readWholeTextFile (file, maxCfgFileBytes, text, error);
        return (read ? "read: " : "refused: ") + error.toStdString() + " / " + text.toStdString();
    });

    EXPECT_EQ (result, "refused: " + unreadable (file).toStdString() + " / kept");
}

TEST (FileReading, sizesAreNamedAsAUserReadsThem)
{
    struct Case { juce::int64 bytes; const char* text; };

    // Units step by 1024, with at most one decimal after a comma: 1536 / 1024 gives 1,5 KB. A
    // decimal of zero is dropped, so 100 MB and one byte still reads as 100 MB.
    const Case cases[] = {
        { 0, "0 bayt" },
        { 1023, "1023 bayt" },
        { 1024, "1 KB" },
        { 1536, "1,5 KB" },
        { 8 * 1024 * 1024, "8 MB" },
        { 100 * 1024 * 1024 + 1, "100 MB" },
        { 9961472, "9,5 MB" },
        { 4LL * 1024 * 1024 * 1024, "4 GB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sizeText (c.bytes), test::utf8 (c.text)) << c.bytes;
}

} // namespace orvek

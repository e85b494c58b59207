/*
 * Tests replaceFileContent, which swaps the content of a file for given text or bytes and reports
 * a failure through its last argument. Each test builds its targets in a test::TemporaryFolder,
 * makes the call and then checks the result, the error text and the disk. Refused saves are held
 * to one message, built by failureFor, and to leaving things as they were; entriesOf shows whether
 * a temporary file was left behind. The later tests compare FileState snapshots from before and
 * after a save, so permissions, owner and links count too. The last one saves through
 * UnprivilegedUser::run, because root is not bound by the permissions it is about.
 */
#include "formats/FileWriting.h"

#include "support/Deadline.h"
#include "support/Fixtures.h"
#include "support/UnprivilegedUser.h"

#include <functional>

#if JUCE_LINUX || JUCE_MAC
 #include <csignal>
 #include <sys/resource.h>
 #include <sys/stat.h>
#endif

namespace orvek
{
namespace
{
    // The one message expected for every refusal here, whatever the cause. It names the path the
    // caller passed, so for a link it is the link's path and not that of the file behind it.
    juce::String failureFor (const juce::File& target)
    {
        return juce::String::fromUTF8 ("Dosya yazılamadı: ") + target.getFullPathName();
    }

    /** Every entry of a folder, hidden ones included (the temporary file is hidden). */
    juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;

        // Not recursive: only direct children are listed, so a change inside a subfolder does not
        // show in the result.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        // The order in which a folder lists its entries is not specified, so the names are sorted
        // (case-sensitively) before tests compare them as whole lists.
        names.sort (false);
        return names;
    }

    juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        // The result of the read is dropped: a file that cannot be read gives an empty block, just
        // as an empty file does. A test that expects empty content has to check separately that
        // the file exists.
        file.loadFileAsData (block);
        return block;
    }

    // Fills the block with letters that depend on their position, so a lost or shifted part shows
    // unless its length is a multiple of 26: size 3 gives "abc", and index 26 is 'a' again.
    juce::MemoryBlock patternOfSize (size_t size)
    {
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) ('a' + i % 26);

        return block;
    }

   #if JUCE_LINUX || JUCE_MAC
    /** Makes every write past the given size fail for this process while it lives, as a full
        disk would (also for root, whom folder permissions do not stop). */
    class FileSizeLimit
    {
    public:
        // The signal is ignored before the limit drops, and the destructor undoes both in the
        // opposite order, so a write past the limit cannot meet the signal's default action in
        // between. Both settings belong to the whole process, so two of these objects must not
        // overlap unless they are nested.
        explicit FileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);   // fail the write instead of ending the process
            getrlimit (RLIMIT_FSIZE, &previous);
            // Only the soft limit is lowered. The hard limit stays as it was, so the destructor
            // can raise the soft one again without special rights.
            auto limited = previous;
            limited.rlim_cur = bytes;
            active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }

        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        // To be checked before a test relies on failing writes: without the limit the save would
        // simply succeed.
        bool active = false;

    private:
        rlimit previous {};
        void (*previousHandler) (int) = SIG_DFL;
    };
   #endif
}

// The save must not create missing parent folders: after the refusal the enclosing folder is still
// empty.
TEST (FileWriting, RefusesAFolderThatDoesNotExist)
{
    test::TemporaryFolder folder;
    const auto target = folder.file ("missing").getChildFile ("style.zkv");

    juce::String error;
    EXPECT_FALSE (replaceFileContent (target, juce::String ("data"), error));
    EXPECT_EQ (error, failureFor (target));
    EXPECT_FALSE (folder.file ("missing").exists());
    EXPECT_TRUE (entriesOf (folder.get()).isEmpty());
}

TEST (FileWriting, RefusesATargetThatIsAFolder)
{
    test::TemporaryFolder folder;
    const auto target = folder.file ("style.cfg");
    ASSERT_TRUE (target.createDirectory());
    // The file inside shows whether the refused save moved or emptied the folder.
    ASSERT_TRUE (target.getChildFile ("inside.txt").replaceWithText ("kept"));

    juce::String error;
    EXPECT_FALSE (replaceFileContent (target, juce::String ("CFG3\r\n"), error));
    EXPECT_EQ (error, failureFor (target));
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (target.getChildFile ("inside.txt").loadFileAsString(), "kept");
    EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ({ "style.cfg" }));

    // An empty folder too: moving a file over it could otherwise replace it.
    const auto empty = folder.file ("empty.mid");
    ASSERT_TRUE (empty.createDirectory());
    EXPECT_FALSE (replaceFileContent (empty, juce::String ("x"), error));
    EXPECT_TRUE (empty.isDirectory());
}

TEST (FileWriting, AFailedWriteKeepsTheOldFile)
{
   #if JUCE_LINUX || JUCE_MAC
    // Content that stays in the stream's buffer until the flush, and content written at once.
    for (size_t size : { (size_t) 1000, (size_t) 100000 })
    {
        SCOPED_TRACE ((int) size);
        test::TemporaryFolder folder;
        const auto target = folder.file ("style.zkv");
        ASSERT_TRUE (target.replaceWithText ("the old content, which must survive"));

        // Both sizes lie far above the limit of 64 bytes, so neither content can be written in
        // full.
        const auto content = patternOfSize (size);
        juce::String error;
        // Starts as true, so the check below passes only if the call itself returned false.
        bool written = true;

        {
            // The limit lives only in this block. It has to be gone before the checks run, because
            // it holds for every file the process writes, including any log of the test results.
            FileSizeLimit limit (64);
            ASSERT_TRUE (limit.active);
            written = replaceFileContent (target, content, error);
        }

        EXPECT_FALSE (written);
        EXPECT_EQ (error, failureFor (target));
        EXPECT_EQ (target.loadFileAsString(), "the old content, which must survive");
        EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ({ "style.zkv" }));   // no temporary file left
    }
   #else
    GTEST_SKIP() << "needs a per-process file size limit";
   #endif
}

TEST (FileWriting, ReplacesTheWholeContent)
{
    struct Case
    {
        const char* name;
        const char* oldContent;   // nullptr: no file yet
        juce::MemoryBlock content;
    };

    // The sizes are aimed at a save that writes over old bytes in place: 3 new bytes would leave
    // the tail of the longer old text, and empty content must still end in a file that exists and
    // has no bytes.
    const Case cases[] = {
        { "new file", nullptr, patternOfSize (10) },
        { "shorter than the old content", "a much longer old content than the new one", patternOfSize (3) },
        { "longer than the stream's buffer", "old", patternOfSize (200000) },
        { "empty", "old", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::TemporaryFolder folder;
        const auto target = folder.file ("out.casm.json");

        if (c.oldContent != nullptr)
        {
            ASSERT_TRUE (target.replaceWithText (c.oldContent));
        }

        // A marker value: a successful save must leave the caller's error text as it was.
        juce::String error = "untouched";
        ASSERT_TRUE (replaceFileContent (target, c.content, error));
        EXPECT_EQ (error, "untouched");
        EXPECT_TRUE (target.existsAsFile());
        // (juce::MemoryBlock's comparison of two empty blocks is undefined behaviour)
        const auto written = contentOf (target);
        // Stops the test when the sizes differ. The next line relies on this, since it accepts an
        // empty result without comparing it.
        ASSERT_EQ (written.getSize(), c.content.getSize());
        EXPECT_TRUE (written.isEmpty() || written == c.content);
        EXPECT_EQ (entriesOf (folder.get()), juce::StringArray ({ "out.casm.json" }));
    }
}

TEST (FileWriting, TextIsWrittenAsUtf8WithoutByteOrderMark)
{
    test::TemporaryFolder folder;
    const auto target = folder.file ("style.cfg");
    const auto text = juce::String::fromUTF8 ("P1,Işık\r\n");

    juce::String error;
    ASSERT_TRUE (replaceFileContent (target, text, error)) << error;
    // The length counts bytes: "P1,I" takes 4, the two Turkish letters 2 each, "k" 1 and the line
    // end 2, which makes 11. A byte order mark would put 3 more in front.
    EXPECT_EQ (contentOf (target), juce::MemoryBlock ("P1,I\xC5\x9F\xC4\xB1k\r\n", 11));
}

//==============================================================================
namespace
{
using namespace std::chrono_literals;

// What the tests compare about a path. The zero values also stand for a path that leads to
// nothing, so such paths can be compared like the others.
struct FileState
{
    bool isLink = false;
    mode_t type = 0;
    mode_t permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
    juce::String content;   // of a regular file only

    // Asks lstat about the path itself and stat about what it leads to, so for a link isLink
    // describes the link and all other fields the file at its end. When stat fails, as for a
    // dangling or circular link, type stays 0 and describe() says "link to nothing".
    static FileState of (const juce::File& file)
    {
        FileState state;
        struct stat info {};
        // Points into the string that file holds, so it is valid only as long as file is.
        const auto path = file.getFullPathName().toRawUTF8();

        if (::lstat (path, &info) == 0)
            state.isLink = S_ISLNK (info.st_mode);

        if (::stat (path, &info) == 0)
        {
            state.type = info.st_mode & S_IFMT;
            // The mask keeps the set-user-id, set-group-id and sticky bits along with the nine
            // ordinary ones, so a save that drops a set-group-id bit is noticed.
            state.permissions = info.st_mode & 07777;
            state.owner = info.st_uid;
            state.group = info.st_gid;

            // Pipes and devices are not read: opening a pipe for reading would wait for a writer.
            if (S_ISREG (info.st_mode))
                state.content = file.loadFileAsString();
        }

        return state;
    }

    static std::string octal (mode_t bits)
    {
        char text[16];
        // Pads to four digits, so 0640 gives "0640" and 02640 gives "2640". The 12 bits that of()
        // keeps need no more than that.
        std::snprintf (text, sizeof (text), "%04o", (unsigned) bits);
        return text;
    }

    // Puts all fields into one string, so a single EXPECT_EQ compares them together and prints
    // both states when they differ, for example: file 0640 1000:1000 "old content".
    std::string describe() const
    {
        return std::string (isLink ? "link to " : "") + (type == S_IFREG ? "file" : type == 0 ? "nothing" : "other")
             + " " + octal (permissions) + " " + std::to_string (owner) + ":"
             + std::to_string (group) + " \"" + content.toStdString() + "\"";
    }
};

// The target is stored in the link as given and need not exist. A relative one is resolved from
// the folder of the link, not from the working directory. The call fails when the link's name is
// already taken.
bool makeLink (const juce::File& link, const juce::String& target)
{
    return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

// Sets the permissions last: the content has to be in place before a read-only mode applies, and a
// mode given to chmod is not cut down by the umask.
bool makeFile (const juce::File& file, mode_t permissions, const char* content = "old content")
{
    return file.replaceWithText (content) && ::chmod (file.getFullPathName().toRawUTF8(), permissions) == 0;
}

/** The state a save should leave: the real file with the new content and all else kept. */
FileState replacedState (FileState before, const char* content)
{
    before.content = content;
    return before;
}
} // namespace

// A save through a link must reach the file at the end of the chain and leave the links in place.
// The path passed is "target" in every case, while realFile names the file whose state is
// compared.
TEST (FileWriting, AReplacedFileKeepsItsPermissionsOwnerAndLinks)
{
    const test::UnprivilegedUser other;

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& folder)> prepare;   // makes "target" in the folder
        const char* realFile;                                     // what "target" leads to
        // For cases that need rights an ordinary user lacks. They are skipped, not failed, when
        // the tests run without those rights.
        bool needsRoot = false;
    };

    const Case cases[] = {
        { "a private file", [] (const juce::File& f) { return makeFile (f.getChildFile ("target"), 0600); }, "target" },
        { "a file the group may write", [] (const juce::File& f) { return makeFile (f.getChildFile ("target"), 0664); }, "target" },
        { "a file with its set-group-id bit", [] (const juce::File& f) { return makeFile (f.getChildFile ("target"), 02640); }, "target" },
        { "a link to a file", [] (const juce::File& f)
          { return makeFile (f.getChildFile ("real.zkv"), 0640) && makeLink (f.getChildFile ("target"), "real.zkv"); },
          "real.zkv" },
        { "a link to a link in another folder", [] (const juce::File& f)
          {
              // Here "target" holds an absolute path to styles/link.cfg, whose own text "real.cfg"
              // counts from the styles folder. Resolved from the folder of "target" it would name
              // a file that is not there.
              return f.getChildFile ("styles").createDirectory() && makeFile (f.getChildFile ("styles/real.cfg"), 0604)
                  && makeLink (f.getChildFile ("styles/link.cfg"), "real.cfg")
                  && makeLink (f.getChildFile ("target"), f.getChildFile ("styles/link.cfg").getFullPathName());
          },
          "styles/real.cfg" },
        // Root may write any file; the file stays read-only for everyone else.
        { "a read-only file, saved by root", [] (const juce::File& f) { return makeFile (f.getChildFile ("target"), 0444); },
          "target", true },
        { "a file of another owner, saved by root", [&other] (const juce::File& f)
          {
              const auto file = f.getChildFile ("target");
              other.giveTo (file);
              return makeFile (file, 0640);
          },
          "target", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.needsRoot && ! other.canMakeFilesOfOthers())
        {
            // GTEST_SKIP would leave the whole test, so a single case is passed over with a
            // printed line.
            std::cout << "[ SKIPPED  ] " << c.name << ": only root may write a file it may not, or give one away\n";
            continue;
        }

        test::TemporaryFolder folder;
        ASSERT_TRUE (c.prepare (folder.get()));
        const auto target = folder.file ("target");
        const auto before = FileState::of (folder.file (c.realFile));
        const auto wasLink = FileState::of (target).isLink;
        // Watches the folder of the real file, which is not the folder of the link when the link
        // leads into "styles".
        const auto entries = entriesOf (folder.file (c.realFile).getParentDirectory());

        juce::String error;
        ASSERT_TRUE (replaceFileContent (target, juce::String ("new content"), error)) << error;

        EXPECT_EQ (FileState::of (folder.file (c.realFile)).describe(), replacedState (before, "new content").describe());
        EXPECT_EQ (FileState::of (target).isLink, wasLink);
        EXPECT_EQ (entriesOf (folder.file (c.realFile).getParentDirectory()), entries);   // no temporary file left
    }

    // A link to a file that does not exist yet makes that file; the link stays.
    test::TemporaryFolder folder;
    ASSERT_TRUE (makeLink (folder.file ("target"), "new.zkv"));
    juce::String error;
    ASSERT_TRUE (replaceFileContent (folder.file ("target"), juce::String ("new content"), error)) << error;
    EXPECT_TRUE (FileState::of (folder.file ("target")).isLink);
    EXPECT_EQ (folder.file ("new.zkv").loadFileAsString(), "new content");
}

TEST (FileWriting, WhatIsNoRegularFileIsNeverReplaced)
{
    test::TemporaryFolder folder;
    // Opening a pipe for writing blocks while nobody reads from it, which is why each save below
    // runs under a deadline.
    ASSERT_EQ (::mkfifo (folder.file ("pipe.zkv").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (makeLink (folder.file ("pipe-link.cfg"), "pipe.zkv"));
    ASSERT_TRUE (makeLink (folder.file ("null.cfg"), "/dev/null"));
    ASSERT_TRUE (folder.file ("folder").createDirectory());
    ASSERT_TRUE (makeLink (folder.file ("folder-link.mid"), "folder"));
    // A link to itself: following it fails, so FileState records a link to nothing.
    ASSERT_TRUE (makeLink (folder.file ("round.zkv"), "round.zkv"));
    // A link to a missing file is accepted in the test above, but here the folder that should hold
    // the file is missing too.
    ASSERT_TRUE (makeLink (folder.file ("into-nowhere.zkv"), "missing/x.zkv"));

    const auto entries = entriesOf (folder.get());
    // Taken before the first save, because a run as root could replace the real device. Its type,
    // permissions and owner must be the same after the loop.
    const auto nullDevice = FileState::of (juce::File ("/dev/null"));

    for (const auto* name : { "pipe.zkv", "pipe-link.cfg", "null.cfg", "folder-link.mid", "round.zkv", "into-nowhere.zkv" })
    {
        SCOPED_TRACE (name);
        const auto target = folder.file (name);
        const auto before = FileState::of (target);
        juce::String error;

        {
            const test::Deadline deadline (10s, std::string ("saving onto ") + name);
            EXPECT_FALSE (replaceFileContent (target, juce::String ("new content"), error));
        }

        EXPECT_EQ (error, failureFor (target));
        EXPECT_EQ (FileState::of (target).describe(), before.describe());
        EXPECT_EQ (entriesOf (folder.get()), entries);
    }

    EXPECT_EQ (FileState::of (juce::File ("/dev/null")).describe(), nullDevice.describe());
}

TEST (FileWriting, AUserWhoIsNotRootReplacesOnlyWhatTheUserMayWrite)
{
    const test::UnprivilegedUser user;

    if (! user.available())
        GTEST_SKIP() << user.whyNot();

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& folder)> prepare;   // makes "target" in the folder
        const char* realFile;
        bool written;
        bool needsOtherOwner = false;
        bool becomesTheUsers = false;   // a user cannot give a file away
    };

    // Returns true so that it can stand in a chain of && conditions. The cases call it after
    // makeFile, so the owner is set on the finished file.
    auto own = [&user] (const juce::File& file) { user.giveTo (file); return true; };

    // The rights on the real file decide, although the user owns the folder and could move a new
    // file over a read-only one: mode 0444 is refused and 0600 is written.
    const Case cases[] = {
        { "the user's read-only file", [&] (const juce::File& f)
          { const auto t = f.getChildFile ("target"); return makeFile (t, 0444) && own (t); }, "target", false },
        { "the user's private file", [&] (const juce::File& f)
          { const auto t = f.getChildFile ("target"); return makeFile (t, 0600) && own (t); }, "target", true },
        { "the user's link to the user's file", [&] (const juce::File& f)
          {
              const auto real = f.getChildFile ("real.cfg");
              return makeFile (real, 0640) && own (real) && makeLink (f.getChildFile ("target"), "real.cfg")
                  && own (f.getChildFile ("target"));
          },
          "real.cfg", true },
        { "a link to a read-only file", [&] (const juce::File& f)
          {
              // The rights of the file at the end count, not those of the link, so mode 0400 has
              // to stop the save here as well.
              const auto real = f.getChildFile ("real.cfg");
              return makeFile (real, 0400) && own (real) && makeLink (f.getChildFile ("target"), "real.cfg");
          },
          "real.cfg", false },
        { "another owner's file", [] (const juce::File& f) { return makeFile (f.getChildFile ("target"), 0644); },
          "target", false, true },
        { "another owner's file that everyone may write", [] (const juce::File& f)
          { return makeFile (f.getChildFile ("target"), 0666); }, "target", true, true, true },
        { "a file in a folder the user may not write", [] (const juce::File& f)
          {
              // The file is open to everyone (0666), but its folder is not the user's and has mode
              // 0755. The user can create nothing next to the file, and the save must be refused.
              const auto inner = f.getChildFile ("locked");
              return inner.createDirectory() && ::chmod (inner.getFullPathName().toRawUTF8(), 0755) == 0
                  && makeFile (inner.getChildFile ("real.zkv"), 0666) && makeLink (f.getChildFile ("target"), "locked/real.zkv");
          },
          "locked/real.zkv", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.needsOtherOwner && ! user.canMakeFilesOfOthers())
        {
            std::cout << "[ SKIPPED  ] " << c.name << ": a user who is not root cannot make a file of another owner\n";
            continue;
        }

        test::TemporaryFolder folder;
        // Handed over before prepare runs: the user may then create and rename entries here, while
        // files made by prepare keep their maker as owner unless a case gives them away.
        user.giveTo (folder.get());
        ASSERT_TRUE (c.prepare (folder.get()));

        const auto target = folder.file ("target");
        const auto before = FileState::of (folder.file (c.realFile));
        const auto entries = entriesOf (folder.get());

        // The outcome becomes one string, "written" or the error text, so a single comparison
        // below covers both the result and the message.
        const auto result = user.run ([&target]
        {
            juce::String error;
            return replaceFileContent (target, juce::String ("new content"), error) ? std::string ("written")
                                                                                   : error.toStdString();
        });

        // A refused case keeps this value, which demands that nothing about the file changed.
        auto expected = before;

        if (c.written)
        {
            expected = replacedState (before, "new content");

            if (c.becomesTheUsers)
            {
                // The replacement is a new file made by the user, so owner and group become the
                // user's while the mode 0666 has to stay.
                expected.owner = user.uid;
                expected.group = user.gid;
            }
        }

        EXPECT_EQ (result, c.written ? "written" : failureFor (target).toStdString());
        EXPECT_EQ (FileState::of (folder.file (c.realFile)).describe(), expected.describe());
        EXPECT_EQ (entriesOf (folder.get()), entries);
    }
}

} // namespace orvek

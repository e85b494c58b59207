/*
 * Exercises replaceFileContent on targets inside a fresh temporary folder and checks four things:
 * the result, the error text, the target itself and the folder's listing. Refused or failed writes
 * must leave the earlier state and exactly the message failureFor builds, while a success must
 * leave the new bytes and no other entry. The failing write is provoked by a file size limit on
 * the whole process, so it is held only around that one call.
 */
#include "formats/FileWriting.h"

#include "support/Fixtures.h"

#if JUCE_LINUX || JUCE_MAC
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace orvek
{
namespace
{
    // The prefix holds a dotless i, so it goes through fromUTF8; juce::String's plain char
    // constructor expects ASCII.
    juce::String failureFor (const juce::File& target)
    {
        return juce::String::fromUTF8 ("Dosya yazılamadı: ") + target.getFullPathName();
    }

    /** Every entry of a folder, hidden ones included (the temporary file is hidden). */
    juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        // Directory order is not defined, so the names are sorted (case counts) before tests
        // compare them with fixed lists.
        names.sort (false);
        return names;
    }

    juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        // The result is dropped: a missing file gives an empty block just as an empty file does,
        // so callers check existence separately.
        file.loadFileAsData (block);
        return block;
    }

    juce::MemoryBlock patternOfSize (size_t size)
    {
        // The block starts uninitialised; the loop sets each byte. Size 3 gives "abc", and byte 26
        // is 'a' again.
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
        explicit FileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);   // fail the write instead of ending the process
            getrlimit (RLIMIT_FSIZE, &previous);
            auto limited = previous;
            // Only the soft limit is lowered. An unprivileged process may raise it again up to the
            // hard limit, which the destructor relies on.
            limited.rlim_cur = bytes;
            active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }

        // Lifts the limit before restoring the handler, so an oversized write never meets the
        // limit with the signal's default action, which ends the process.
        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        bool active = false;

    private:
        rlimit previous {};
        void (*previousHandler) (int) = SIG_DFL;
    };
   #endif
}

TEST (FileWriting, RefusesAFolderThatDoesNotExist)
{
    test::TemporaryFolder folder;
    const auto target = folder.file ("missing").getChildFile ("style.zkv");

    juce::String error;
    EXPECT_FALSE (replaceFileContent (target, juce::String ("data"), error));
    EXPECT_EQ (error, failureFor (target));
    // A refusal must not create the missing parent on the way.
    EXPECT_FALSE (folder.file ("missing").exists());
    EXPECT_TRUE (entriesOf (folder.get()).isEmpty());
}

TEST (FileWriting, RefusesATargetThatIsAFolder)
{
    test::TemporaryFolder folder;
    const auto target = folder.file ("style.cfg");
    ASSERT_TRUE (target.createDirectory());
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

        const auto content = patternOfSize (size);
        juce::String error;
        // Starts as true, so the check below passes only through the call's own result.
        bool written = true;

        {
            FileSizeLimit limit (64);
            ASSERT_TRUE (limit.active);
            // The checks wait until the limit is gone, since it would also hit test output
            // redirected to a file. Both sizes exceed 64 bytes.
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

    // The second case catches overwriting in place: "abc" over the 42 old bytes would leave 39 of
    // them behind.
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

        // Success leaves the error text alone, so callers must go by the result and not by an
        // empty string.
        juce::String error = "untouched";
        ASSERT_TRUE (replaceFileContent (target, c.content, error));
        EXPECT_EQ (error, "untouched");
        EXPECT_TRUE (target.existsAsFile());
        // (juce::MemoryBlock's comparison of two empty blocks is undefined behaviour)
        const auto written = contentOf (target);
        ASSERT_EQ (written.getSize(), c.content.getSize());
        // Sizes are already equal here, so an empty result means empty content was expected.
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
    // 4 bytes for "P1,I", 2 each for the two Turkish letters, 1 for "k" and 2 for the line end
    // make 11; the explicit length leaves out the literal's closing zero.
    EXPECT_EQ (contentOf (target), juce::MemoryBlock ("P1,I\xC5\x9F\xC4\xB1k\r\n", 11));
}

} // namespace orvek

#include "support/Fixtures.h"
#include "update/InstallerPlace.h"

#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace orvek
{
namespace
{

constexpr const char* installerName = "Velmora-style-ardeno-Setup-1.2.0.exe";

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
}

bool writeText (InstallerPlace& place, const juce::String& text)
{
    return place.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

TEST (InstallerPlace, makesAFolderOnlyThisUserMayEnterAndAFileNobodyElseMayRead)
{
    test::TemporaryFolder temp;
    InstallerPlace place (temp.get(), installerName);
    EXPECT_EQ (place.getFile(), juce::File()) << "nothing exists before it is created";

    ASSERT_TRUE (place.create());
    ASSERT_TRUE (writeText (place, "installer bytes"));
    ASSERT_TRUE (place.finishWriting());

    const auto file = place.getFile();
    EXPECT_EQ (file.getFileName(), installerName);
    EXPECT_EQ (file.getParentDirectory(), place.getFolder());
    EXPECT_EQ (place.getFolder().getParentDirectory(), temp.get());
    EXPECT_TRUE (S_ISDIR (modeOf (place.getFolder())));
    EXPECT_EQ (modeOf (place.getFolder()) & 07777, 0700u);
    EXPECT_TRUE (S_ISREG (modeOf (file)));
    EXPECT_EQ (modeOf (file) & 07777, 0600u);
    EXPECT_EQ (file.loadFileAsString(), "installer bytes");
    EXPECT_EQ (place.digest(), juce::SHA256 (juce::String ("installer bytes").toUTF8()).toHexString());

    EXPECT_FALSE (place.create()) << "one file per place";
}

TEST (InstallerPlace, aFolderThatCannotBeMadeNamesTheTemporaryFolder)
{
    test::TemporaryFolder temp;
    const auto notAFolder = temp.file ("a file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    struct Case { const char* name; juce::File temporaryFolder; };

    const Case cases[] = {
        { "missing", temp.file ("missing") },
        { "a file", notAFolder },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstallerPlace place (c.temporaryFolder, installerName);

        EXPECT_FALSE (place.create());
        EXPECT_EQ (place.getFailedPath(), c.temporaryFolder.getFullPathName());
        EXPECT_FALSE (place.write ("x", 1));
        EXPECT_TRUE (place.digest().isEmpty());
    }
}

TEST (InstallerPlace, discardDeletesFileAndFolderAndStopsEveryLaterCreation)
{
    test::TemporaryFolder temp;

    // Discarded while the file is still being written: the writer goes on into nothing.
    InstallerPlace writing (temp.get(), installerName);
    ASSERT_TRUE (writing.create());
    ASSERT_TRUE (writeText (writing, "first part"));
    const auto file = writing.getFile();

    writing.discard();

    EXPECT_TRUE (writing.isDiscarded());
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (file.getParentDirectory().exists());
    EXPECT_TRUE (writeText (writing, "second part"));
    EXPECT_TRUE (writing.finishWriting());
    EXPECT_TRUE (writing.digest().isEmpty());

    // Discarded before anything was made: nothing is made afterwards.
    InstallerPlace early (temp.get(), installerName);
    early.discard();
    EXPECT_FALSE (early.create());
    EXPECT_TRUE (early.getFailedPath().isEmpty());

    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (InstallerPlace, aDiscardRacingTheCreationLeavesNothing)
{
    test::TemporaryFolder temp;

    for (int i = 0; i < 200; ++i)
    {
        InstallerPlace place (temp.get(), installerName);
        std::atomic<bool> go { false };

        std::thread creating ([&]
                              {
                                  while (! go) {}

                                  if (place.create())
                                      place.write ("bytes", 5);

                                  place.finishWriting();
                              });

        go = true;
        place.discard();
        creating.join();

        ASSERT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "run " << i;
    }
}

} // namespace
} // namespace orvek

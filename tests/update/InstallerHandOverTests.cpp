#include "support/MessagePump.h"
#include "RecordingPlatform.h"
#include "support/Fixtures.h"
#include "update/InstallerDownload.h"
#include "update/InstallerHandOver.h"

#include <sys/stat.h>

namespace orvek
{
namespace
{

using namespace std::chrono_literals;

using test::utf8;

TEST (PowerShellText, quotesEveryValueAsALiteral)
{
    struct Case { const char* name; juce::String text; juce::String quoted; };

    const Case cases[] = {
        { "plain", "VelmoraStyleArdeno", "'VelmoraStyleArdeno'" },
        { "apostrophe", "C:\\Users\\O'Brien\\Temp", "'C:\\Users\\O''Brien\\Temp'" },
        { "left single quote", utf8 ("a\xe2\x80\x98" "b"), utf8 ("'a\xe2\x80\x98\xe2\x80\x98" "b'") },
        { "right single quote", utf8 ("a\xe2\x80\x99" "b"), utf8 ("'a\xe2\x80\x99\xe2\x80\x99" "b'") },
        { "low single quote", utf8 ("a\xe2\x80\x9a" "b"), utf8 ("'a\xe2\x80\x9a\xe2\x80\x9a" "b'") },
        { "reversed single quote", utf8 ("a\xe2\x80\x9b" "b"), utf8 ("'a\xe2\x80\x9b\xe2\x80\x9b" "b'") },
        { "subexpression stays text", "C:\\$(Remove-Item x)\\a", "'C:\\$(Remove-Item x)\\a'" },
        { "backtick stays text", "C:\\a`b", "'C:\\a`b'" },
        { "semicolon stays text", "a; Stop-Computer", "'a; Stop-Computer'" },
        { "double quote stays", "/LOG=\"C:\\l.log\"", "'/LOG=\"C:\\l.log\"'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (powerShellQuoted (c.text), c.quoted);
    }
}

TEST (PowerShellText, commandWaitsForTheProgramThenStartsTheInstaller)
{
    const juce::File temp ("/tmp/it's $(x)`;");
    const auto installer = temp.getChildFile ("Velmora-style-ardeno-Setup-1.2.0.exe");
    const auto switches = installerSwitches (temp.getChildFile ("Velmora-update.log"));

    EXPECT_EQ (switches, "/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS /LOG=\"/tmp/it's $(x)`;/Velmora-update.log\"");

    const auto script = powerShellScript ("Velmora'Style", installer, switches);
    EXPECT_EQ (script,
               "Wait-Process -Name 'Velmora''Style' -Timeout 60 -ErrorAction SilentlyContinue; "
               "Start-Process -FilePath '/tmp/it''s $(x)`;/Velmora-style-ardeno-Setup-1.2.0.exe' "
               "-ArgumentList '/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS /LOG=\"/tmp/it''s $(x)`;/Velmora-update.log\"'");

    EXPECT_EQ (powerShellArguments (script).joinIntoString (" "),
               "-NoProfile -NonInteractive -WindowStyle Hidden -ExecutionPolicy Bypass -Command \""
               "Wait-Process -Name 'Velmora''Style' -Timeout 60 -ErrorAction SilentlyContinue; "
               "Start-Process -FilePath '/tmp/it''s $(x)`;/Velmora-style-ardeno-Setup-1.2.0.exe' "
               "-ArgumentList '/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS /LOG=\\\"/tmp/it''s $(x)`;/Velmora-update.log\\\"'\"");
}

TEST (DirectStart, passesOneArgumentPerSwitchWithTheLogPathAsItIs)
{
    const juce::File log ("/tmp/a b/Velmora-update.log");
    EXPECT_EQ (directStartArguments (log),
               juce::StringArray ({ "/SILENT", "/NORESTART", "/SP-", "/SUPPRESSMSGBOXES", "/CLOSEAPPLICATIONS",
                                    "/LOG=/tmp/a b/Velmora-update.log" }));
}

/** A verified installer, written as the download writes it: created new in a folder of its
    own inside the platform's temporary folder. */
class HandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        place = writeInstaller ("installer bytes");
        ASSERT_NE (place, nullptr);
        installer = place->getFile();
        digest = place->digest();
        ASSERT_EQ (digest.length(), 64);
    }

    std::unique_ptr<InstallerPlace> writeInstaller (const juce::String& bytes)
    {
        auto written = std::make_unique<InstallerPlace> (platform.tempFolder, "Velmora-style-ardeno-Setup-1.2.0.exe");

        if (! written->create() || ! written->write (bytes.toRawUTF8(), bytes.getNumBytesAsUTF8()) || ! written->finishWriting())
            return nullptr;

        return written;
    }

    test::RecordingPlatform platform;
    std::unique_ptr<InstallerPlace> place;
    juce::File installer;
    juce::String digest;
};

TEST_F (HandOver, startsTheInstallerDirectlyWithoutPowerShell)
{
    EXPECT_TRUE (handOverToInstaller (*place, digest, platform));

    ASSERT_EQ (platform.launches.size(), 1u);
    EXPECT_EQ (platform.launches[0].program, installer);
    EXPECT_EQ (platform.launches[0].arguments, directStartArguments (platform.tempFolder.getChildFile ("Velmora-update.log")));
    EXPECT_TRUE (platform.boxes.empty());
    EXPECT_TRUE (installer.existsAsFile());
}

TEST_F (HandOver, startsPowerShellWithTheWaitingCommandWhenItExists)
{
    platform.powerShell = platform.root.file ("WindowsPowerShell/v1.0/powershell.exe");
    ASSERT_TRUE (platform.powerShell.create().wasOk());

    EXPECT_TRUE (handOverToInstaller (*place, digest, platform));

    ASSERT_EQ (platform.launches.size(), 1u);
    EXPECT_EQ (platform.launches[0].program, platform.powerShell);
    const auto log = platform.tempFolder.getChildFile ("Velmora-update.log");
    EXPECT_EQ (platform.launches[0].arguments,
               powerShellArguments (powerShellScript ("VelmoraStyleArdeno", installer, installerSwitches (log))));
}

TEST_F (HandOver, aRefusedLaunchKeepsTheFileAndSaysSo)
{
    platform.launchSucceeds = false;

    EXPECT_FALSE (handOverToInstaller (*place, digest, platform));

    EXPECT_TRUE (installer.existsAsFile());
    ASSERT_EQ (platform.boxes.size(), 1u);
    EXPECT_EQ (platform.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (platform.boxes[0].title, utf8 ("Güncelleme"));
    EXPECT_EQ (platform.boxes[0].message, utf8 ("Kurulum başlatılamadı: ") + installer.getFullPathName());
    EXPECT_EQ (platform.events, juce::StringArray ({ "launch", "box" }));
}

TEST_F (HandOver, aFileChangedOrReplacedAfterVerificationIsDeletedAndNotStarted)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> change;
        bool noDigest = false;
    };

    const Case cases[] = {
        { "content changed in place", [] (const juce::File& file)
          {
              juce::FileOutputStream out (file);
              out.setPosition (0);
              out.truncate();
              out.writeText ("other bytes", false, false, nullptr);
          } },
        { "replaced by another file", [] (const juce::File& file) { file.replaceWithText ("other bytes"); } },
        { "replaced by a link to the same bytes", [] (const juce::File& file)
          {
              const auto copy = file.getSiblingFile ("copy.exe");
              copy.replaceWithText ("installer bytes");
              file.deleteFile();
              copy.createSymbolicLink (file, true);
          } },
        { "replaced by a copy of the same bytes", [] (const juce::File& file)
          {
              const auto copy = file.getSiblingFile ("copy.exe");
              copy.replaceWithText ("installer bytes");
              copy.moveFileTo (file);
          } },
        { "no expected digest", [] (const juce::File&) {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        platform.boxes.clear();
        auto changed = writeInstaller ("installer bytes");
        ASSERT_NE (changed, nullptr);
        const auto file = changed->getFile();
        const auto folder = changed->getFolder();
        c.change (file);

        EXPECT_FALSE (handOverToInstaller (*changed, c.noDigest ? juce::String() : digest, platform));

        EXPECT_FALSE (file.exists() || file.isSymbolicLink());
        EXPECT_FALSE (folder.exists()) << "the folder made for it goes too";
        EXPECT_TRUE (platform.launches.empty());
        ASSERT_EQ (platform.boxes.size(), 1u);
        EXPECT_EQ (platform.boxes[0].message, utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)"));
    }
}

TEST_F (HandOver, completionDeletesTheFileOfAFailedOrCancelledDownload)
{
    struct Case { const char* name; DownloadResult result; bool cancelled; juce::String box; };

    const Case cases[] = {
        { "failure with a message", { false, utf8 ("İndirme eksik kaldı") }, false, utf8 ("İndirme eksik kaldı") },
        { "failure without a message", { false, {} }, false, utf8 ("Bilinmeyen hata") },
        { "cancelled", { false, utf8 ("İptal edildi") }, true, {} },
        { "cancelled after success", { true, {} }, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        platform.boxes.clear();
        auto partial = writeInstaller ("partial");
        ASSERT_NE (partial, nullptr);

        EXPECT_FALSE (completeDownload (c.result, c.cancelled, *partial, digest, platform));

        EXPECT_FALSE (partial->getFile().exists());
        EXPECT_FALSE (partial->getFolder().exists());
        EXPECT_TRUE (platform.launches.empty());

        if (c.box.isEmpty())
        {
            EXPECT_TRUE (platform.boxes.empty());
        }
        else
        {
            ASSERT_EQ (platform.boxes.size(), 1u);
            EXPECT_EQ (platform.boxes[0].title, utf8 ("Güncelleme"));
            EXPECT_EQ (platform.boxes[0].message, c.box);
        }
    }
}

TEST_F (HandOver, completionOfASuccessfulDownloadHandsOver)
{
    EXPECT_TRUE (completeDownload ({ true, {} }, false, *place, digest, platform));
    EXPECT_EQ (platform.launches.size(), 1u);
}

//==============================================================================
/** The JUCE platform's own launch, on a script the test writes at a path a shell would misread. */
class ArgvLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    test::TemporaryFolder root;
    juce::File folder { root.file ("dir with blanks, it's $(x)") };
    juce::File script { folder.getChildFile ("Velmora-style-ardeno-Setup-1.2.0 '$(touch pwned)'.exe") };
    juce::File record { root.file ("arguments.txt") };
};

TEST_F (ArgvLaunch, runsTheProgramWithExactlyItsArguments)
{
    // The script writes each argument it got on a line of its own.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                         + record.getFullPathName() + ".part' && mv '" + record.getFullPathName() + ".part' '"
                                         + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_EQ (::chmod (script.getFullPathName().toRawUTF8(), 0644), 0);

    const auto log = folder.getChildFile ("Velmora-update.log");
    const auto arguments = directStartArguments (log);

    UpdatePlatform juceDefaults;
    ASSERT_TRUE (juceDefaults.launch (script, arguments));

    ASSERT_TRUE (test::pumpUntil (20s, [this] { return record.existsAsFile(); })) << "the script did not run";
    juce::StringArray lines;
    record.readLines (lines);
    lines.removeEmptyStrings (false);
    EXPECT_EQ (lines, arguments);
    EXPECT_FALSE (root.file ("pwned").exists());
    EXPECT_FALSE (folder.getChildFile ("pwned").exists());

    struct stat info {};
    ASSERT_EQ (::stat (script.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0744u) << "made executable for its owner only";
}

TEST_F (ArgvLaunch, aWindowsInstallerDoesNotStartHere)
{
    ASSERT_TRUE (script.replaceWithData ("MZ\x90\0\3\0\0\0", 8));

    UpdatePlatform juceDefaults;
    EXPECT_FALSE (juceDefaults.launch (script, directStartArguments (folder.getChildFile ("l.log"))));
    EXPECT_FALSE (juceDefaults.launch (folder.getChildFile ("missing.exe"), {}));
}

} // namespace
} // namespace orvek

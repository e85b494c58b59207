/*
 * Runs downloadInstaller() against a loopback server and checks the result, the reported progress,
 * the file on disk and, in some tests, what completeDownload() does next. serve() publishes bytes
 * under /Setup.exe and returns an UpdateInfo whose url and digest match them; a test that needs a
 * fault changes one of these or adds routes. download() then fetches that entry into a new
 * InstallerPlace below platform.tempFolder and leaves it in `place`, so `place` may be read only
 * after a download() call. The server, the recording platform and the progress lists live as long
 * as the fixture, so several downloads in one test share them.
 */
#include "LoopbackServer.h"
#include "support/MessagePump.h"
#include "RecordingPlatform.h"
#include "support/UnprivilegedUser.h"
#include "update/InstallerDownload.h"
#include "update/InstallerHandOver.h"

#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace orvek
{
namespace
{

using namespace std::chrono_literals;

using test::utf8;

// Keeps what a download reports, in order. The callbacks append under the lock because a download
// may run on a thread of its own, and `stop` is atomic because the test sets it while that thread
// polls it.
class RecordingProgress final : public DownloadProgress
{
public:
    void showStatus (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        statuses.add (message);
    }

    void showProgress (double fraction) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        fractions.push_back (fraction);
    }

    bool stopRequested() override { return stop.load(); }

    // Nothing clears these two lists, so a second download in the same test appends to them. The
    // tests read them without the lock, which is sound only once the download has returned.
    juce::StringArray statuses;
    std::vector<double> fractions;
    std::atomic<bool> stop { false };
    std::mutex lock;
};

// Repeatable bytes that do not simply repeat every 256: i * 7 alone would, but i / 251 shifts the
// later blocks. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1, so a block written twice or
// in the wrong place changes the content.
juce::MemoryBlock patternBytes (size_t size)
{
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char) ((i * 7 + i / 251) & 0xff);

    return block;
}

juce::String digestOf (const juce::MemoryBlock& block)
{
    // Hashes the bytes in memory, so the expected digest does not depend on the served copy or on
    // the downloaded file.
    return juce::SHA256 (block).toHexString();
}

// Filled by position, as in { true, {}, {} }, so the order of the members matters. The values go
// to the route unchanged.
struct ServedRouteOptions
{
    bool noLength = false;
    std::optional<juce::int64> length, send;
};

class InstallerDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_SERVER (server);
    }

    /** The installer served at /Setup.exe with its digest in the entry. */
    UpdateInfo serve (const juce::MemoryBlock& bytes, ServedRouteOptions options = {})
    {
        // Each call writes the same served.bin and sets the same route, so a later call replaces
        // what an earlier one served.
        const auto file = server.workFolder().file ("served.bin");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        test::ServedRoute route;
        route.file = file;
        route.announceNoLength = options.noLength;
        route.length = options.length;
        route.send = options.send;
        server.setRoute ("/Setup.exe", route);

        UpdateInfo info;
        info.version = "1.2.0";
        info.url = server.url ("/Setup.exe");
        info.sha256 = digestOf (bytes);
        info.ok = true;
        return info;
    }

    /** One download into a place of its own, as the service makes one for each. */
    DownloadResult download (const UpdateInfo& info)
    {
        // The new place is built before the old one is destroyed, so during the construction both
        // exist. A test that needs the earlier path has to copy it from getFile() before the next
        // call.
        place = std::make_unique<InstallerPlace> (platform.tempFolder, installerFileName ("style-ardeno", info.version));
        WebRequest request;
        return downloadInstaller (info, *place, request, progress);
    }

    /** What the temporary folder holds, by name. */
    juce::StringArray temporaryFolderEntries() const
    {
        // Lists only the top level and leaves hidden files out. The names are sorted because a
        // directory is read in no fixed order.
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (platform.tempFolder, false, "*",
                                                                juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    test::LoopbackServer server;
    test::RecordingPlatform platform;
    // Declared after the platform, so it is destroyed before the platform whose temporary folder
    // it was made in.
    std::unique_ptr<InstallerPlace> place;
    RecordingProgress progress;
};

/** The folder's mode and owner, without following a link. */
struct FileMode
{
    explicit FileMode (const juce::File& file)
    {
        // Zeroed first, so when lstat fails `exists` is false and mode and owner are 0. A link
        // reports its own type here, so S_ISDIR is false even for a link that leads to a folder.
        struct stat info {};
        exists = ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
        mode = info.st_mode;
        owner = info.st_uid;
    }

    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
};

TEST_F (InstallerDownload, writesTheFileUnderItsNameInAFolderOfItsOwn)
{
    EXPECT_EQ (installerFileName ("style-ardeno", "1.2.0"), "Velmora-style-ardeno-Setup-1.2.0.exe");

    const auto info = serve (patternBytes (1000));
    ASSERT_TRUE (download (info).succeeded);
    const auto first = place->getFile();
    // This replaces `place`. The loop below still inspects the first folder, so it also requires
    // that a successfully downloaded file outlives its InstallerPlace.
    ASSERT_TRUE (download (info).succeeded);
    const auto second = place->getFile();

    for (const auto& file : { first, second })
    {
        EXPECT_EQ (file.getFileName(), "Velmora-style-ardeno-Setup-1.2.0.exe");
        EXPECT_EQ (file.getParentDirectory().getParentDirectory(), platform.tempFolder);

        const FileMode folder (file.getParentDirectory());
        EXPECT_TRUE (S_ISDIR (folder.mode));
        // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly 0700.
        // The file itself only has to deny group and others.
        EXPECT_EQ (folder.mode & 07777, 0700u) << "only this user may enter it";
        EXPECT_EQ (folder.owner, ::geteuid());
        EXPECT_EQ (FileMode (file).mode & 0077, 0u);
    }

    EXPECT_NE (first.getParentDirectory(), second.getParentDirectory()) << "each download has a folder made for it";
}

TEST_F (InstallerDownload, writesAndVerifiesTheAnnouncedFile)
{
    // 524388 bytes: 100 more than 512 KB, so the last piece is not a round size, yet the status
    // below still reads 512 KB.
    const auto bytes = patternBytes (512 * 1024 + 100);
    const auto info = serve (bytes);

    const auto result = download (info);

    EXPECT_TRUE (result.succeeded);
    EXPECT_TRUE (result.errorMessage.isEmpty());
    juce::MemoryBlock written;
    ASSERT_TRUE (place->getFile().loadFileAsData (written));
    EXPECT_TRUE (written == bytes);

    EXPECT_EQ (progress.statuses[0], utf8 ("Bağlanıyor..."));
    // The last status is the verification message, so the one before it is the final transfer
    // count.
    EXPECT_EQ (progress.statuses[progress.statuses.size() - 2], "512 KB / 512 KB");
    EXPECT_EQ (progress.statuses[progress.statuses.size() - 1], utf8 ("Doğrulanıyor..."));
    // Stops the test here if nothing was reported, since back() on an empty vector is undefined.
    ASSERT_FALSE (progress.fractions.empty());
    EXPECT_DOUBLE_EQ (progress.fractions.back(), 1.0);
    EXPECT_TRUE (std::is_sorted (progress.fractions.begin(), progress.fractions.end()));

    // The installer is asked for plainly: no cache defeating.
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/Setup.exe");
    EXPECT_TRUE (requests[0].query.isEmpty());
    EXPECT_FALSE (requests[0].headers.containsKey ("Cache-Control"));
    EXPECT_FALSE (requests[0].headers.containsKey ("Pragma"));
}

TEST_F (InstallerDownload, withoutAnnouncedLengthTheDigestDecides)
{
    const auto bytes = patternBytes (768 * 1024);
    auto info = serve (bytes, { true, {}, {} });

    EXPECT_TRUE (download (info).succeeded);
    EXPECT_EQ (progress.statuses[progress.statuses.size() - 2], "768 KB");
    EXPECT_TRUE (progress.fractions.empty()) << "the bar does not move without a length";

    // A digest of the right length that does not match. Without an announced length there is no
    // size to compare with, so the digest has to reject the file. The checks on the progress lists
    // come first because this second download adds to them.
    info.sha256 = juce::String::repeatedString ("0", 64);
    const auto wrong = download (info);
    EXPECT_FALSE (wrong.succeeded);
    EXPECT_EQ (wrong.errorMessage, utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)"));
}

/** Plants a file or a link under the installer's old fixed name in a shared, sticky temporary
    folder, as another user could in /tmp, owned by another user where the test may give it one. */
class PlantedInTheTemporaryFolder : public InstallerDownload
{
protected:
    void SetUp() override
    {
        InstallerDownload::SetUp();
        ASSERT_EQ (::chmod (platform.tempFolder.getFullPathName().toRawUTF8(), 01777), 0);
        ASSERT_TRUE (victim.replaceWithText ("the victim's own bytes"));
    }

    test::UnprivilegedUser otherUser;   // the owner of what is planted, where the test may give files away
    // Has to stay above victim and notYetThere, whose initialisers take their paths from it.
    test::TemporaryFolder elsewhere;
    juce::File victim { elsewhere.file ("victim.txt") };
    juce::File notYetThere { elsewhere.file ("made-through-a-link.exe") };
    // The same file name that installerFileName() gives for version 1.2.0, but directly in the
    // temporary folder instead of in a folder of its own.
    juce::File oldName { platform.tempFolder.getChildFile ("Velmora-style-ardeno-Setup-1.2.0.exe") };
};

TEST_F (PlantedInTheTemporaryFolder, isNeitherWrittenThroughNorRun)
{
    struct Case { const char* name; std::function<void()> plant; };

    const Case cases[] = {
        { "a file anyone may write", [this]
          {
              ASSERT_TRUE (oldName.replaceWithText ("planted"));
              ASSERT_EQ (::chmod (oldName.getFullPathName().toRawUTF8(), 0777), 0);
          } },
        { "a link to a file of this user", [this] { ASSERT_TRUE (victim.createSymbolicLink (oldName, true)); } },
        { "a link to a file not yet there", [this] { ASSERT_TRUE (notYetThere.createSymbolicLink (oldName, true)); } },
    };

    const auto bytes = patternBytes (300000);
    const auto info = serve (bytes);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes what the previous pass planted; on the first pass there is nothing to remove.
        oldName.deleteFile();
        c.plant();
        // A failed ASSERT inside the plant function returns only from that function, so the test
        // has to stop itself here.
        ASSERT_FALSE (HasFatalFailure());
        otherUser.giveTo (oldName);
        // Taken after giveTo(), so that the comparison below starts from the new owner.
        const FileMode plantedBefore (oldName);

        if (otherUser.canMakeFilesOfOthers())
        {
            EXPECT_EQ (plantedBefore.owner, otherUser.uid);
        }
        platform.launches.clear();

        const auto result = download (info);
        ASSERT_TRUE (result.succeeded) << result.errorMessage;
        ASSERT_TRUE (completeDownload (result, false, *place, info.sha256, platform));

        // What was planted is as it was, and nothing went through it.
        const FileMode plantedAfter (oldName);
        // FileMode does not follow links, so a link whose target is missing still counts as
        // present.
        EXPECT_TRUE (plantedAfter.exists);
        EXPECT_EQ (plantedAfter.mode, plantedBefore.mode);
        EXPECT_EQ (plantedAfter.owner, plantedBefore.owner);

        // Reading a link would give the content of its target, so only the plain file is compared
        // here; the targets are checked next.
        if (! oldName.isSymbolicLink())
        {
            EXPECT_EQ (oldName.loadFileAsString(), "planted");
        }

        EXPECT_EQ (victim.loadFileAsString(), "the victim's own bytes");
        // This file would appear if the download had opened the planted link for writing.
        EXPECT_FALSE (notYetThere.exists());

        // The file started is the one written and verified, in a folder only this user may enter.
        ASSERT_EQ (platform.launches.size(), 1u);
        const auto started = platform.launches[0].program;
        EXPECT_EQ (started, place->getFile());
        EXPECT_NE (started, oldName);
        EXPECT_FALSE (started.isSymbolicLink());
        EXPECT_EQ (sha256OfFile (started), info.sha256);
        EXPECT_EQ (started.getSize(), (juce::int64) bytes.getSize());

        const FileMode folder (started.getParentDirectory());
        EXPECT_TRUE (S_ISDIR (folder.mode));
        EXPECT_EQ (folder.mode & 07777, 0700u);
        EXPECT_EQ (folder.owner, ::geteuid());
        EXPECT_EQ (started.getParentDirectory().getParentDirectory(), platform.tempFolder);

        // After a successful hand-over the installer is still on disk, as the checks above show,
        // so each pass removes its folder itself.
        started.getParentDirectory().deleteRecursively();
    }
}

TEST_F (InstallerDownload, aFileAnEarlierRunLeftStaysAsItWas)
{
    const auto earlier = platform.tempFolder.getChildFile ("Velmora-style-ardeno-Setup-1.2.0.exe");
    // 300000 bytes under the same name as the 1000 byte download, so the two sizes below tell
    // whether the old file was overwritten, shortened or used.
    ASSERT_TRUE (earlier.replaceWithText (juce::String::repeatedString ("old", 100000)));
    const auto bytes = patternBytes (1000);

    EXPECT_TRUE (download (serve (bytes)).succeeded);
    EXPECT_EQ (place->getFile().getSize(), 1000);
    EXPECT_EQ (earlier.getSize(), 300000);
}

TEST_F (InstallerDownload, everyFaultEndsWithItsMessageAndNothingStarted)
{
    const auto bytes = patternBytes (1000);
    const auto goodInfo = serve (bytes);

    // A port nobody listens on: one that was free a moment ago.
    int closedPort = 0;
    {
        juce::StreamingSocket socket;
        // Port 0 lets the system choose a free port. The socket closes at the end of this block,
        // after its number has been kept.
        ASSERT_TRUE (socket.createListener (0, "127.0.0.1"));
        closedPort = socket.getBoundPort();
    }

    for (int i = 1; i <= 7; ++i)
        server.setRoute ("/r" + juce::String (i), test::ServedRoute::redirect ("/r" + juce::String (i + 1)));

    // Has to follow the loop, which pointed /r7 at /r8, a path without a route. From /five the
    // path is /r4, /r5, /r6, /r7, /Setup.exe: five redirects.
    server.setRoute ("/r7", test::ServedRoute::redirect ("/Setup.exe", 301));
    server.setRoute ("/five", test::ServedRoute::redirect ("/r4"));   // five redirects, then the file
    server.setRoute ("/to-elsewhere", test::ServedRoute::redirect ("http://updates.example/Setup.exe", 307));
    server.setRoute ("/to-invalid", test::ServedRoute::redirect ("https://x.invalid/Setup.exe"));
    server.setRoute ("/server-error", test::ServedRoute::text ("broken", 500));

    auto truncated = test::ServedRoute::text (juce::String::repeatedString ("x", 1000));
    // The server announces 1000 bytes and sends 999. The digest would not match either, so the
    // expected message shows that the missing byte is noticed before the digest is compared.
    truncated.send = 999;
    server.setRoute ("/truncated", truncated);

    struct Case { const char* name; juce::String url; juce::String digest; juce::String message; };

    // A redirect that is not followed is reported with its own status, so 307 and 302 name the
    // answer at which the download stopped. From /r1 the fifth redirect leads to /r6, whose 302 is
    // the sixth; following that one too would end at the 301 of /r7 and give another message.
    const Case cases[] = {
        { "closed port", "http://127.0.0.1:" + juce::String (closedPort) + "/Setup.exe", goodInfo.sha256,
          utf8 ("Kurulum dosyası indirilemedi (bağlantı yok)") },
        { "404", server.url ("/missing.exe"), goodInfo.sha256, utf8 ("Kurulum dosyası indirilemedi (HTTP 404)") },
        { "500", server.url ("/server-error"), goodInfo.sha256, utf8 ("Kurulum dosyası indirilemedi (HTTP 500)") },
        { "1000 announced, 999 sent", server.url ("/truncated"), goodInfo.sha256, utf8 ("İndirme eksik kaldı") },
        { "wrong digest", goodInfo.url, juce::String::repeatedString ("ab", 32), utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)") },
        { "no digest", goodInfo.url, {}, utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)") },
        { "redirect to http elsewhere", server.url ("/to-elsewhere"), goodInfo.sha256, utf8 ("Kurulum dosyası indirilemedi (HTTP 307)") },
        { "redirect to a reserved name", server.url ("/to-invalid"), goodInfo.sha256, utf8 ("Kurulum dosyası indirilemedi (HTTP 302)") },
        { "six redirects", server.url ("/r1"), goodInfo.sha256, utf8 ("Kurulum dosyası indirilemedi (HTTP 302)") },
        { "http to another machine", "http://updates.example/Setup.exe", goodInfo.sha256, utf8 ("Kurulum dosyası indirilemedi (bağlantı yok)") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto info = goodInfo;
        info.url = c.url;
        info.sha256 = c.digest;
        // Cleared for each case, so that exactly one box must come from this case. The launches
        // are never cleared, so they have to stay empty through the whole loop.
        platform.boxes.clear();

        const auto result = download (info);
        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (result.errorMessage, c.message);

        // What the download window's completion then does: no file, no folder is left.
        EXPECT_FALSE (completeDownload (result, false, *place, info.sha256, platform));
        ASSERT_EQ (platform.boxes.size(), 1u);
        EXPECT_EQ (platform.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (platform.boxes[0].title, utf8 ("Güncelleme"));
        EXPECT_EQ (platform.boxes[0].message, c.message);
        EXPECT_TRUE (temporaryFolderEntries().isEmpty()) << temporaryFolderEntries().joinIntoString (", ");
        EXPECT_TRUE (platform.launches.empty());
    }

    // Runs after the loop because a successful download leaves its folder behind, which would
    // break the check for an empty temporary folder.
    auto fiveRedirects = goodInfo;
    fiveRedirects.url = server.url ("/five");
    EXPECT_TRUE (download (fiveRedirects).succeeded);
}

TEST_F (InstallerDownload, aCancelEndsASlowDownloadAtOnce)
{
    auto slow = test::ServedRoute::text (juce::String::repeatedString ("x", 100000));
    // 100000 bytes at 100 bytes every 100 ms take about 100 seconds, so a download that ends
    // within the 2 seconds allowed below cannot have run to its end.
    slow.dripBytes = 100;
    slow.dripMilliseconds = 100;
    server.setRoute ("/slow.exe", slow);

    UpdateInfo info;
    info.url = server.url ("/slow.exe");
    info.sha256 = "00";

    // The test calls downloadInstaller() itself instead of download(), because it needs the
    // request in hand to cancel it from this thread.
    WebRequest request;
    DownloadResult result;
    std::atomic<bool> finished { false };
    InstallerPlace slowPlace (platform.tempFolder, installerFileName ("style-ardeno", "1.2.0"));

    // The thread uses the locals by reference and must be joined before they go. The checks up to
    // the join are therefore EXPECT: an ASSERT would return early and destroy a joinable thread,
    // which ends the process.
    std::thread downloading ([&]
                             {
                                 result = downloadInstaller (info, slowPlace, request, progress);
                                 finished = true;
                             });

    // Wait until the server is sending, then cancel as the window's "İptal" does.
    EXPECT_TRUE (test::pumpUntil (20s, [this] { return ! server.requests().empty(); }));

    const auto cancelledAt = juce::Time::getMillisecondCounterHiRes();
    // Set before cancel(), so that a download woken by the cancelled request already finds
    // stopRequested() true.
    progress.stop = true;
    request.cancel();

    test::pumpUntil (10s, [&finished] { return finished.load(); });

    // Measured before the join, which would wait for however long the thread still needs. If the
    // 10 seconds above run out, the time limit below fails.
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - cancelledAt;
    // `result` is a plain object written by the other thread; it is read only after the join.
    downloading.join();

    EXPECT_LT (tookMs, 2000.0);
    EXPECT_FALSE (result.succeeded);
    EXPECT_EQ (result.errorMessage, utf8 ("İptal edildi"));
}

TEST_F (InstallerDownload, aSelfSignedHttpsServerIsRefused)
{
    test::LoopbackServer secure (true);

    if (! secure.isRunning())
        GTEST_SKIP() << "openssl or python3's ssl module is missing";

    const auto file = secure.workFolder().file ("served.bin");
    file.replaceWithText ("bytes");
    test::ServedRoute route;
    route.file = file;
    secure.setRoute ("/Setup.exe", route);

    UpdateInfo info;
    info.url = secure.url ("/Setup.exe");
    // The digest is the right one for the served file, so a refusal cannot come from the digest
    // check.
    info.sha256 = sha256OfFile (file);
    ASSERT_TRUE (info.url.startsWith ("https://127.0.0.1:"));

    const auto result = download (info);
    EXPECT_FALSE (result.succeeded);
    EXPECT_EQ (result.errorMessage, utf8 ("Kurulum dosyası indirilemedi (bağlantı yok)"));
    // The certificate is checked during the TLS handshake, before any HTTP request is sent, so the
    // server must not have recorded one.
    EXPECT_TRUE (secure.requests().empty()) << "no request may pass an unverified certificate";
}

} // namespace
} // namespace orvek

#include "HangingLookup.h"
#include "LoopbackServer.h"
#include "support/MessagePump.h"
#include "RecordingLogger.h"
#include "RecordingPlatform.h"
#include "update/UpdateAddress.h"
#include "update/UpdateService.h"

#include <sys/resource.h>

namespace orvek
{
namespace
{

using namespace std::chrono_literals;

using test::utf8;

juce::String manifestFor (const juce::String& version, const juce::String& notes = "Yeni")
{
    return "{\"apps\":{\"style-ardeno\":{\"version\":\"" + version + "\",\"url\":\"https://updates.example/Setup.exe\","
           "\"sha256\":\"AB12\",\"notes\":\"" + notes + "\"}}}";
}

/** The service configured as the application does, on a recording platform, with the override
    file pointing at the test's server. */
class UpdateService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_SERVER (server);
        UpdatePlatform::use (&platform);
        configureUpdateCheck ("style-ardeno", "1.1.27");
        platform.setManifestAddress (server.url ("/manifest.txt"));
    }

    void TearDown() override
    {
        shutdownUpdateService();
        UpdatePlatform::use (nullptr);
        test::drainMessages();
    }

    void serveManifest (const juce::String& text, int status = 200)
    {
        server.setRoute ("/manifest.txt", test::ServedRoute::text (text, status));
    }

    /** Runs one check to its end: the result handled and the thread object deleted. */
    void runCheck (bool manual)
    {
        const auto boxesBefore = platform.boxes.size();
        const auto requestsBefore = server.requests().size();
        startUpdateCheck (manual);
        ASSERT_TRUE (isUpdateCheckInProgress());
        ASSERT_TRUE (test::pumpUntil (30s, [] { return ! isUpdateCheckInProgress(); })) << "the check did not end";
        test::drainMessages();
        EXPECT_LE (platform.boxes.size(), boxesBefore + 1) << "one result at the most";
        EXPECT_EQ (server.requests().size(), requestsBefore + 1);
    }

    test::LoopbackServer server;
    test::RecordingPlatform platform;
};

TEST_F (UpdateService, aManualCheckShowsExactlyOneResult)
{
    const auto offer = utf8 ("Yeni sürüm hazır: 1.2.0   (kurulu: 1.1.27)\n\nYeni\n\n"
                             "Güncelleme indirilecek, doğrulanacak ve kurulacak; uygulama kapanıp yeniden açılır.");

    struct Case
    {
        const char* name;
        juce::String manifest;
        int status;
        juce::MessageBoxIconType icon;
        juce::String title, message;
    };

    const auto info = juce::MessageBoxIconType::InfoIcon;
    const auto warning = juce::MessageBoxIconType::WarningIcon;
    const auto question = juce::MessageBoxIconType::QuestionIcon;
    const auto box = utf8 ("Güncelleme");

    const Case cases[] = {
        { "newer version", manifestFor ("1.2.0"), 200, question, utf8 ("Velmora güncellemesi"), offer },
        { "same version", manifestFor ("1.1.27"), 200, info, box, utf8 ("Sürüm güncel: 1.1.27") },
        { "same version with a trailing field", manifestFor ("1.1.27.0"), 200, info, box, utf8 ("Sürüm güncel: 1.1.27") },
        { "older version", manifestFor ("1.1.9"), 200, info, box, utf8 ("Sürüm güncel: 1.1.27") },
        { "no JSON", "<html>oops</html>", 200, warning, box, utf8 ("Güncelleme bilgisi alınamadı.") },
        { "no entry", "{\"apps\":{}}", 200, warning, box, utf8 ("Güncelleme bilgisi alınamadı.") },
        { "incomplete entry", manifestFor ("1.2.3-beta"), 200, warning, box, utf8 ("Güncelleme bilgisi eksik.") },
        { "manifest over 64 KiB", manifestFor ("1.2.0", juce::String::repeatedString ("n", 70000)), 200, warning, box,
          utf8 ("Güncelleme bilgisi alınamadı.") },
        { "manifest nested too deep", juce::String::repeatedString ("[", 5000), 200, warning, box,
          utf8 ("Güncelleme bilgisi alınamadı.") },
        { "404", "not here", 404, warning, box, utf8 ("Güncelleme sunucusuna ulaşılamadı. (HTTP 404)") },
        { "500", "broken", 500, warning, box, utf8 ("Güncelleme sunucusuna ulaşılamadı. (HTTP 500)") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        platform.boxes.clear();
        serveManifest (c.manifest, c.status);

        runCheck (true);

        ASSERT_EQ (platform.boxes.size(), 1u);
        EXPECT_EQ (platform.boxes[0].icon, c.icon);
        EXPECT_EQ (platform.boxes[0].title, c.title);
        EXPECT_EQ (platform.boxes[0].message, c.message);
        EXPECT_TRUE (platform.boxes[0].onMessageThread);

        if (c.icon == question)
            EXPECT_EQ (platform.boxes[0].buttons, juce::StringArray (utf8 ("Güncelle"), juce::String ("Daha sonra")));
        else
            EXPECT_EQ (platform.boxes[0].buttons.size(), 1);

        platform.answer (0, 0);
    }
}

TEST_F (UpdateService, anAutomaticCheckShowsOnlyANewerVersion)
{
    struct Case { const char* name; juce::String manifest; int status; bool offered; };

    const Case cases[] = {
        { "newer version", manifestFor ("1.2.0"), 200, true },
        { "same version", manifestFor ("1.1.27"), 200, false },
        { "no JSON", "oops", 200, false },
        { "incomplete entry", manifestFor (""), 200, false },
        { "404", "", 404, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        platform.boxes.clear();
        serveManifest (c.manifest, c.status);

        runCheck (false);

        EXPECT_EQ (platform.boxes.size(), c.offered ? 1u : 0u);
    }
}

TEST_F (UpdateService, anUnreachableServerIsReportedOnlyToAManualCheck)
{
    int closedPort = 0;
    {
        juce::StreamingSocket socket;
        ASSERT_TRUE (socket.createListener (0, "127.0.0.1"));
        closedPort = socket.getBoundPort();
    }

    platform.setManifestAddress ("http://127.0.0.1:" + juce::String (closedPort) + "/manifest.txt");

    for (const bool manual : { false, true })
    {
        SCOPED_TRACE (manual ? "manual" : "automatic");
        platform.boxes.clear();
        startUpdateCheck (manual);
        ASSERT_TRUE (test::pumpUntil (30s, [] { return ! isUpdateCheckInProgress(); }));
        test::drainMessages();

        if (manual)
        {
            ASSERT_EQ (platform.boxes.size(), 1u);
            EXPECT_EQ (platform.boxes[0].message, utf8 ("Güncelleme sunucusuna ulaşılamadı."));
        }
        else
        {
            EXPECT_TRUE (platform.boxes.empty());
        }
    }
}

TEST_F (UpdateService, aSelfSignedHttpsServerIsUnreachable)
{
    test::LoopbackServer secure (true);

    if (! secure.isRunning())
        GTEST_SKIP() << "openssl or python3's ssl module is missing";

    secure.setRoute ("/manifest.txt", test::ServedRoute::text (manifestFor ("1.2.0")));
    platform.setManifestAddress (secure.url ("/manifest.txt"));

    startUpdateCheck (true);
    ASSERT_TRUE (test::pumpUntil (30s, [] { return ! isUpdateCheckInProgress(); }));

    ASSERT_EQ (platform.boxes.size(), 1u);
    EXPECT_EQ (platform.boxes[0].message, utf8 ("Güncelleme sunucusuna ulaşılamadı."));
    EXPECT_TRUE (secure.requests().empty());
}

TEST_F (UpdateService, asksForTheManifestWithoutCaches)
{
    struct Case { const char* name; juce::String path; juce::String queryStart; };

    const Case cases[] = {
        { "address without a query", "/manifest.txt", "t=" },
        { "address with a query", "/manifest.txt?channel=stable", "channel=stable&t=" },
    };

    serveManifest (manifestFor ("1.1.27"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        platform.setManifestAddress (server.url (c.path));
        const auto before = juce::Time::currentTimeMillis();

        runCheck (true);

        const auto request = server.requests().back();
        EXPECT_EQ (request.path, "/manifest.txt");
        ASSERT_TRUE (request.query.startsWith (c.queryStart)) << request.query;
        const auto millis = request.query.fromFirstOccurrenceOf (c.queryStart, false, false);
        EXPECT_TRUE (millis.containsOnly ("0123456789"));
        EXPECT_GE (millis.getLargeIntValue(), before);
        EXPECT_LE (millis.getLargeIntValue(), juce::Time::currentTimeMillis());
        EXPECT_EQ (request.headers["Cache-Control"], "no-cache");
        EXPECT_EQ (request.headers["Pragma"], "no-cache");
    }
}

TEST_F (UpdateService, fetchesOnItsOwnThreadAndAnswersOnTheMessageThread)
{
    serveManifest (manifestFor ("1.1.27"));

    runCheck (true);

    EXPECT_EQ (platform.threadNamesOfFolderRequests(), juce::StringArray ({ "VelmoraUpdateCheck" }));
    ASSERT_EQ (platform.boxes.size(), 1u);
    EXPECT_TRUE (platform.boxes[0].onMessageThread);
}

TEST_F (UpdateService, theOverrideFileGivesTheAddressOnlyWhenItIsAllowed)
{
    const auto builtIn = builtInManifestUrl();

    struct Case { const char* name; juce::String content; juce::String address; };

    const Case cases[] = {
        { "https in capitals, trimmed", "  HTTPS://updates.example/m.txt \n", "HTTPS://updates.example/m.txt" },
        { "loopback http", "http://127.0.0.1:9/m.txt", "http://127.0.0.1:9/m.txt" },
        { "loopback http over IPv6", "http://[::1]:9/m.txt", "http://[::1]:9/m.txt" },
        { "empty", "", builtIn },
        { "the bare word http", "http", builtIn },
        { "another scheme", "ftp://updates.example/m.txt", builtIn },
        { "http to another machine", "http://updates.example/m.txt", builtIn },
        { "a host ending like localhost", "http://localhost.example.com/m.txt", builtIn },
        { "a user part hiding the host", "http://127.0.0.1@example.com/m.txt", builtIn },
        { "a blank inside", "https://updates.example/m .txt", builtIn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        platform.setManifestAddress (c.content);
        EXPECT_EQ (getManifestUrl(), c.address);
    }

    platform.dataFolder.getChildFile ("Velmora/update_url.txt").deleteFile();
    EXPECT_EQ (getManifestUrl(), builtIn);
}

TEST_F (UpdateService, theBuiltInAddressReachesNoNameServer)
{
    platform.dataFolder.getChildFile ("Velmora/update_url.txt").deleteFile();
    ASSERT_TRUE (isNeverResolvedHost (hostOfAddress (builtInManifestUrl())))
        << "this build has a real update host: the test would reach it";

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto info = fetchUpdateInfo();

    EXPECT_FALSE (info.ok);
    EXPECT_EQ (info.error, utf8 ("Güncelleme sunucusuna ulaşılamadı."));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
}

TEST_F (UpdateService, aDeclinedVersionIsOfferedAgainOnlyOnRequest)
{
    serveManifest (manifestFor ("1.2.0"));

    runCheck (true);
    ASSERT_EQ (platform.boxes.size(), 1u);
    platform.answer (0, 0);   // "Daha sonra", or Escape

    runCheck (false);
    EXPECT_EQ (platform.boxes.size(), 1u) << "the automatic check stays silent about a declined version";

    runCheck (true);
    ASSERT_EQ (platform.boxes.size(), 2u) << "a manual check offers it again";
    EXPECT_EQ (platform.boxes[1].title, utf8 ("Velmora güncellemesi"));

    serveManifest (manifestFor ("1.3.0"));
    runCheck (false);
    EXPECT_EQ (platform.boxes.size(), 3u) << "another version is offered";
}

TEST_F (UpdateService, aRequestDuringACheckDoesNothing)
{
    server.setRoute ("/manifest.txt", test::ServedRoute::stalled (1.0));

    startUpdateCheck (true);
    startUpdateCheck (true);
    startUpdateCheck (false);

    ASSERT_TRUE (test::pumpUntil (30s, [] { return ! isUpdateCheckInProgress(); }));
    test::drainMessages();

    EXPECT_EQ (server.requests().size(), 1u);
    ASSERT_EQ (platform.boxes.size(), 1u) << "only the first request's result";
    EXPECT_EQ (platform.boxes[0].message, utf8 ("Güncelleme sunucusuna ulaşılamadı."));
}

TEST_F (UpdateService, theAutomaticCheckWaitsForItsDelay)
{
    serveManifest (manifestFor ("1.2.0"));
    const auto scheduledAt = juce::Time::currentTimeMillis();

    scheduleUpdateCheck (400);

    ASSERT_TRUE (test::pumpUntil (30s, [this] { return ! server.requests().empty(); }));
    EXPECT_GE (server.requests()[0].unixSeconds * 1000.0, (double) scheduledAt + 390.0);
    ASSERT_TRUE (test::pumpUntil (30s, [this] { return platform.boxes.size() == 1; }));
}

TEST_F (UpdateService, shutdownEndsAStalledCheckWithinItsBoundAndDropsItsResult)
{
    test::RecordingLogger logger;
    server.setRoute ("/manifest.txt", test::ServedRoute::stalled (30.0));
    scheduleUpdateCheck (10000);

    startUpdateCheck (true);
    ASSERT_TRUE (test::pumpUntil (30s, [this] { return ! server.requests().empty(); }));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    shutdownUpdateService();
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_LT (tookMs, 2000.0);
    EXPECT_FALSE (isUpdateCheckInProgress());
    test::drainMessages();
    EXPECT_TRUE (platform.boxes.empty()) << "a result after the shutdown is dropped";
    EXPECT_FALSE (logger.logged ("killing thread by force"));

    // A request after the shutdown does nothing either.
    startUpdateCheck (true);
    EXPECT_FALSE (isUpdateCheckInProgress());
}

TEST_F (UpdateService, shutdownLeavesACheckBlockedInANameLookupAndNothingComesOfIt)
{
    // Nothing can interrupt a host's name lookup: quitting must not wait for it.
    orvekHangingLookupSetSeconds (5.0);
    platform.setManifestAddress (juce::String ("https://") + test::hangingHost + "/manifest.txt");

    struct Case { const char* name; bool scheduled; };

    const Case cases[] = {
        { "the scheduled check", true },
        { "a manual check", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        configureUpdateCheck ("style-ardeno", "1.1.27");
        const auto lookups = orvekHangingLookupsStarted();
        const auto lookupsEnded = orvekHangingLookupsEnded();

        if (c.scheduled)
            scheduleUpdateCheck (1);
        else
            startUpdateCheck (true);

        ASSERT_TRUE (test::pumpUntil (30s, [&] { return orvekHangingLookupsStarted() > lookups; })) << "no lookup began";

        const auto started = juce::Time::getMillisecondCounterHiRes();
        shutdownUpdateService();
        const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_LT (tookMs, 2000.0) << "shutdown waited for the name lookup";
        EXPECT_FALSE (isUpdateCheckInProgress());
        EXPECT_EQ (countUpdateThreadsLeftRunning(), 1);

        // The thread left behind ends by itself once the lookup does, and says nothing.
        ASSERT_TRUE (test::pumpUntil (30s, [&] { return orvekHangingLookupsEnded() > lookupsEnded
                                                        && countUpdateThreadsLeftRunning() == 0; }))
            << "the thread left behind never ended";
        test::pumpFor (200ms);
        EXPECT_TRUE (platform.boxes.empty());
        EXPECT_FALSE (isUpdateCheckInProgress());
    }
}

/** Starts checks in an address space with no room for another thread's stack; exits 0 when
    each left the service idle and the manual one warned. */
[[noreturn]] void checkWithoutRoomForAThread()
{
    test::RecordingPlatform platform;
    UpdatePlatform::use (&platform);
    configureUpdateCheck ("style-ardeno", "1.1.27");

    juce::StringArray status;
    juce::File ("/proc/self/status").readLines (status);
    juce::int64 usedKb = 0;

    for (const auto& line : status)
        if (line.startsWith ("VmSize:"))
            usedKb = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    rlimit limit {};
    ::getrlimit (RLIMIT_AS, &limit);
    limit.rlim_cur = (rlim_t) (usedKb + 2048) * 1024;
    ::setrlimit (RLIMIT_AS, &limit);

    startUpdateCheck (true);
    const auto idle = ! isUpdateCheckInProgress();
    const auto warned = platform.boxes.size() == 1
                        && platform.boxes[0].message == utf8 ("Güncelleme sunucusuna ulaşılamadı.");
    startUpdateCheck (false);   // a later check starts afresh, and fails the same way silently
    ::_exit (idle && warned && ! isUpdateCheckInProgress() && platform.boxes.size() == 1 ? 0 : 1);
}

TEST (UpdateCheckStart, aThreadThatCannotStartLeavesTheServiceIdle)
{
   #if defined (__has_feature)
    #if __has_feature (address_sanitizer)
     GTEST_SKIP() << "address-space limits and the address sanitizer do not mix";
    #endif
   #endif

    // A fresh process: one that ran threads before keeps their stacks for reuse.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (checkWithoutRoomForAThread(), ::testing::ExitedWithCode (0), "");
}

TEST (UpdateDialog, textNamesBothVersionsAndTheNotesWhenThereAreAny)
{
    struct Case { const char* name; juce::String notes; juce::String text; };

    const Case cases[] = {
        { "with notes", utf8 ("Düzeltmeler\n- hız"),
          utf8 ("Yeni sürüm hazır: 1.2.0   (kurulu: 1.1.27)\n\nDüzeltmeler\n- hız\n\n"
                "Güncelleme indirilecek, doğrulanacak ve kurulacak; uygulama kapanıp yeniden açılır.") },
        { "without notes", {},
          utf8 ("Yeni sürüm hazır: 1.2.0   (kurulu: 1.1.27)\n\n"
                "Güncelleme indirilecek, doğrulanacak ve kurulacak; uygulama kapanıp yeniden açılır.") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UpdateInfo info;
        info.version = "1.2.0";
        info.notes = c.notes;
        EXPECT_EQ (updateDialogText (info, "1.1.27"), c.text);
    }
}

TEST (UpdateMenu, hasOneItemNamingTheVersion)
{
    configureUpdateCheck ("style-ardeno", "1.1.27");
    auto menu = createUpdateMenu();
    juce::PopupMenu::MenuItemIterator items (menu);

    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_EQ (items.getItem().text, utf8 ("Güncellemeleri denetle (sürüm 1.1.27)"));
    EXPECT_TRUE (items.getItem().isEnabled);
    EXPECT_FALSE (items.getItem().isTicked);
    EXPECT_FALSE (items.next());
    shutdownUpdateService();
}

TEST (UpdateMenu, attachingGivesATooltipOnlyWhereNoneIsSet)
{
    juce::Label plain, withTip;
    withTip.setTooltip ("Durum");
    juce::Component noTooltips;

    attachUpdateMenu (plain);
    attachUpdateMenu (withTip);
    attachUpdateMenu (noTooltips);

    EXPECT_EQ (plain.getTooltip(), utf8 ("Sağ tık: güncellemeleri denetle"));
    EXPECT_EQ (withTip.getTooltip(), "Durum");
    shutdownUpdateService();
}

} // namespace
} // namespace orvek

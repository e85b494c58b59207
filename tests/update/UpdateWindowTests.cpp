// The update service's real windows on the X display (run under xvfb-run): the offer dialog,
// the progress window, the warning boxes and the right-click menu on a real label.

#include "HangingLookup.h"
#include "LoopbackServer.h"
#include "support/MessagePump.h"
#include "RecordingLogger.h"
#include "RecordingPlatform.h"
#include "update/InstallerDownload.h"
#include "update/UpdateService.h"

#include <juce_cryptography/juce_cryptography.h>

namespace orvek
{
namespace
{

using namespace std::chrono_literals;

using test::utf8;

/** The topmost modal alert window with this title. */
juce::AlertWindow* modalAlert (const juce::String& title)
{
    auto* manager = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i)))
            if (alert->getName() == title && alert->isShowing())
                return alert;

    return nullptr;
}

juce::StringArray buttonTexts (juce::Component& window)
{
    juce::StringArray texts;

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());

    return texts;
}

bool hasProgressBar (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::ProgressBar*> (child) != nullptr)
            return true;

    return false;
}

/** The service with JUCE's own boxes and windows; launches and quit requests are recorded. */
class UpdateWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
            << "no X display; run the window tests under xvfb-run";
        ORVEK_REQUIRE_SERVER (server);

        platform.showRealBoxes = true;
        UpdatePlatform::use (&platform);
        configureUpdateCheck ("style-ardeno", "1.1.27");
        platform.setManifestAddress (server.url ("/manifest.txt"));
    }

    void TearDown() override
    {
        shutdownUpdateService();
        UpdatePlatform::use (nullptr);

        // Close whatever boxes a test left open.
        while (auto* open = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        {
            open->exitModalState (0);
            test::drainMessages();
        }

        test::drainMessages();
    }

    /** Serves an installer of this many bytes and the manifest offering it. */
    test::ServedRoute offerInstaller (int size, const juce::String& digest = {}, int dripBytes = 0)
    {
        auto route = test::ServedRoute::text (juce::String::repeatedString ("v", size));
        route.dripBytes = dripBytes;
        route.dripMilliseconds = 50;
        server.setRoute ("/Setup.exe", route);

        const auto sha = digest.isNotEmpty() ? digest : juce::SHA256 (route.body.toRawUTF8(), (size_t) size).toHexString();
        server.setRoute ("/manifest.txt", test::ServedRoute::text (
            "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2.0\",\"url\":\"" + server.url ("/Setup.exe")
            + "\",\"sha256\":\"" + sha + "\",\"notes\":\"Yeni\"}}}"));
        return route;
    }

    juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        juce::AlertWindow* found = nullptr;
        test::pumpUntil (30s, [&] { return (found = modalAlert (title)) != nullptr; });
        return found;
    }

    int installerRequests() const
    {
        int count = 0;

        for (const auto& request : server.requests())
            count += request.path == "/Setup.exe" ? 1 : 0;

        return count;
    }

    /** The installer the download is writing, in the folder made for it; none until it is created. */
    juce::File installer() const
    {
        const auto found = platform.tempFolder.findChildFiles (juce::File::findFiles, true, "Velmora-style-ardeno-Setup-1.2.0.exe");
        return found.isEmpty() ? juce::File() : found.getFirst();
    }

    /** Whatever the temporary folder holds: a file, or a folder made for one. */
    int temporaryEntries() const
    {
        return platform.tempFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }

    /** Starts a manual check, accepts its offer and returns the progress window, once the
        condition holds too; null when any of it does not come. */
    template <typename Condition>
    juce::AlertWindow* acceptTheOfferAndWaitUntil (Condition&& condition)
    {
        startUpdateCheck (true);
        auto* dialog = waitForAlert (utf8 ("Velmora güncellemesi"));

        if (dialog == nullptr)
            return nullptr;

        dialog->triggerButtonClick (utf8 ("Güncelle"));
        auto* progress = waitForAlert (utf8 ("Güncelleme indiriliyor: 1.2.0"));

        return progress != nullptr && test::pumpUntil (30s, condition) ? progress : nullptr;
    }

    /** Offers a slow installer (4 MB in pieces of 2000 bytes), accepts it, and returns the
        progress window once the download has asked for the file. */
    juce::AlertWindow* acceptASlowDownload()
    {
        offerInstaller (4000000, {}, 2000);
        return acceptTheOfferAndWaitUntil ([this] { return installerRequests() == 1; });
    }

    /** Offers an installer on a host whose name lookup hangs, accepts it, and waits until the
        progress window shows "Bağlanıyor..." while the lookup hangs. */
    juce::AlertWindow* acceptAnInstallerWhoseHostHangs()
    {
        orvekHangingLookupSetSeconds (5.0);
        server.setRoute ("/manifest.txt", test::ServedRoute::text (
            "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2.0\",\"url\":\"https://" + juce::String (test::hangingHost)
            + "/Setup.exe\",\"sha256\":\"" + juce::String::repeatedString ("ab", 32) + "\"}}}"));
        lookupsBefore = orvekHangingLookupsStarted();
        lookupsEndedBefore = orvekHangingLookupsEnded();
        auto* progress = acceptTheOfferAndWaitUntil ([this] { return orvekHangingLookupsStarted() > lookupsBefore; });

        if (progress == nullptr)
            return nullptr;

        EXPECT_TRUE (progress->getDescription().endsWith (utf8 (". Bağlanıyor..."))) << progress->getDescription();
        return progress;
    }

    /** After the lookup ends, the thread left behind ends by itself, and nothing comes of it. */
    void expectTheLeftThreadToEndQuietly (size_t boxesBefore)
    {
        ASSERT_TRUE (test::pumpUntil (30s, [this] { return orvekHangingLookupsEnded() > lookupsEndedBefore
                                                           && countUpdateThreadsLeftRunning() == 0; }))
            << "the thread left behind never ended";
        test::pumpFor (200ms);
        EXPECT_EQ (platform.boxes.size(), boxesBefore);
        EXPECT_EQ (temporaryEntries(), 0);
        EXPECT_TRUE (platform.launches.empty());
        EXPECT_FALSE (platform.events.contains ("quit"));
        EXPECT_FALSE (isUpdateCheckInProgress());
    }

    test::LoopbackServer server;
    test::RecordingPlatform platform;
    int lookupsBefore = 0, lookupsEndedBefore = 0;
};

TEST_F (UpdateWindows, acceptingTheOfferDownloadsWithProgressThenHandsOverAndQuits)
{
    offerInstaller (400000, {}, 20000);
    startUpdateCheck (true);

    auto* dialog = waitForAlert (utf8 ("Velmora güncellemesi"));
    ASSERT_NE (dialog, nullptr) << "no offer appeared";
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (buttonTexts (*dialog), juce::StringArray (utf8 ("Güncelle"), juce::String ("Daha sonra")));

    dialog->triggerButtonClick (utf8 ("Güncelle"));

    auto* progress = waitForAlert (utf8 ("Güncelleme indiriliyor: 1.2.0"));
    ASSERT_NE (progress, nullptr) << "no progress window appeared";
    EXPECT_EQ (progress->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (buttonTexts (*progress), juce::StringArray (utf8 ("İptal")));
    EXPECT_TRUE (hasProgressBar (*progress));
    EXPECT_TRUE (isUpdateCheckInProgress());

    ASSERT_TRUE (test::pumpUntil (60s, [this] { return platform.events.contains ("quit"); }));
    EXPECT_EQ (platform.events, juce::StringArray ("box", "launch", "quit"));
    ASSERT_EQ (platform.launches.size(), 1u);
    EXPECT_EQ (platform.launches[0].program, installer());
    EXPECT_EQ (installer().getSize(), 400000);
    EXPECT_EQ (modalAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")), nullptr);
    EXPECT_FALSE (isUpdateCheckInProgress());
}

TEST_F (UpdateWindows, aWrongDigestEndsInAWarningAndTheProgramStays)
{
    offerInstaller (5000, juce::String::repeatedString ("0", 64));
    startUpdateCheck (true);

    auto* dialog = waitForAlert (utf8 ("Velmora güncellemesi"));
    ASSERT_NE (dialog, nullptr);
    dialog->triggerButtonClick (utf8 ("Güncelle"));

    auto* warning = waitForAlert (utf8 ("Güncelleme"));
    ASSERT_NE (warning, nullptr) << "no warning appeared";
    EXPECT_EQ (warning->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (platform.boxes.back().message, utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)"));
    EXPECT_EQ (temporaryEntries(), 0);
    EXPECT_TRUE (platform.launches.empty());
    EXPECT_FALSE (platform.events.contains ("quit"));
}

TEST_F (UpdateWindows, cancelStopsASlowDownloadWithinTwoSeconds)
{
    test::RecordingLogger logger;
    auto* progress = acceptASlowDownload();
    ASSERT_NE (progress, nullptr) << "the download never started";

    const auto cancelledAt = juce::Time::getMillisecondCounterHiRes();
    progress->triggerButtonClick (utf8 ("İptal"));

    ASSERT_TRUE (test::pumpUntil (15s, [] { return ! isUpdateCheckInProgress(); }));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - cancelledAt, 2000.0);
    EXPECT_FALSE (logger.logged ("killing thread by force"));
    EXPECT_EQ (temporaryEntries(), 0);
    EXPECT_EQ (platform.boxes.size(), 1u) << "a cancel shows nothing";
    EXPECT_TRUE (platform.launches.empty());

    // A new manual check can start at once.
    startUpdateCheck (true);
    EXPECT_TRUE (isUpdateCheckInProgress());
    EXPECT_NE (waitForAlert (utf8 ("Velmora güncellemesi")), nullptr);
}

TEST_F (UpdateWindows, whileADownloadRunsNoCheckStartsAndNoOtherOfferActs)
{
    offerInstaller (4000000, {}, 2000);

    startUpdateCheck (true);
    auto* first = waitForAlert (utf8 ("Velmora güncellemesi"));
    ASSERT_NE (first, nullptr);

    // The offer leaves the service idle: a second check opens a second offer.
    startUpdateCheck (true);
    ASSERT_TRUE (test::pumpUntil (30s, [this] { return platform.boxes.size() == 2; }));
    auto* second = waitForAlert (utf8 ("Velmora güncellemesi"));
    ASSERT_NE (second, nullptr);
    ASSERT_NE (second, first);

    first->triggerButtonClick (utf8 ("Güncelle"));
    ASSERT_NE (waitForAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")), nullptr);
    ASSERT_TRUE (test::pumpUntil (30s, [this] { return installerRequests() == 1; }));

    const auto manifestRequests = server.requests().size() - 1;
    startUpdateCheck (true);
    second->triggerButtonClick (utf8 ("Güncelle"));
    test::drainMessages();

    EXPECT_EQ (server.requests().size() - 1, manifestRequests) << "no check while downloading";
    EXPECT_EQ (installerRequests(), 1) << "one download at a time";
    EXPECT_TRUE (isUpdateCheckInProgress());
}

TEST_F (UpdateWindows, shutdownDuringAStalledDownloadEndsItAndDeletesThePartialFile)
{
    test::RecordingLogger logger;
    auto stalled = offerInstaller (4000000);
    stalled.send = 100000;      // more than one read, then nothing more
    stalled.holdSeconds = 60.0;
    server.setRoute ("/Setup.exe", stalled);
    startUpdateCheck (true);

    auto* dialog = waitForAlert (utf8 ("Velmora güncellemesi"));
    ASSERT_NE (dialog, nullptr);
    dialog->triggerButtonClick (utf8 ("Güncelle"));
    ASSERT_NE (waitForAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")), nullptr);
    ASSERT_TRUE (test::pumpUntil (30s, [this] { return installer().getSize() >= 65536; }));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    shutdownUpdateService();

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    EXPECT_EQ (temporaryEntries(), 0);
    EXPECT_FALSE (isUpdateCheckInProgress());
    EXPECT_EQ (modalAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")), nullptr);
    EXPECT_FALSE (logger.logged ("killing thread by force"));
    EXPECT_TRUE (platform.launches.empty());
}

TEST_F (UpdateWindows, cancelWhileTheInstallerHostIsLookedUpReturnsAtOnce)
{
    auto* progress = acceptAnInstallerWhoseHostHangs();
    ASSERT_NE (progress, nullptr) << "the download never reached its name lookup";

    const auto cancelledAt = juce::Time::getMillisecondCounterHiRes();
    progress->triggerButtonClick (utf8 ("İptal"));

    ASSERT_TRUE (test::pumpUntil (15s, [] { return ! isUpdateCheckInProgress()
                                                   && modalAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")) == nullptr; }));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - cancelledAt, 2000.0) << "the cancel waited for the lookup";
    EXPECT_EQ (temporaryEntries(), 0);
    EXPECT_EQ (platform.boxes.size(), 1u) << "a cancel shows nothing";

    // The program goes on meanwhile, and so do its requests: a new check answers while the
    // cancelled download's lookup still hangs.
    server.setRoute ("/manifest.txt", test::ServedRoute::text (
        "{\"apps\":{\"style-ardeno\":{\"version\":\"1.1.27\",\"url\":\"https://h/S.exe\",\"sha256\":\"ab\"}}}"));
    startUpdateCheck (true);
    ASSERT_TRUE (test::pumpUntil (30s, [this] { return platform.boxes.size() == 2; }));
    EXPECT_EQ (platform.boxes[1].message, utf8 ("Sürüm güncel: 1.1.27"));
    EXPECT_EQ (orvekHangingLookupsEnded(), lookupsEndedBefore) << "the check waited for the other request's lookup";

    expectTheLeftThreadToEndQuietly (2);
}

TEST_F (UpdateWindows, shutdownWhileTheInstallerHostIsLookedUpReturnsAtOnce)
{
    auto* progress = acceptAnInstallerWhoseHostHangs();
    ASSERT_NE (progress, nullptr) << "the download never reached its name lookup";

    const auto started = juce::Time::getMillisecondCounterHiRes();
    shutdownUpdateService();

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0) << "shutdown waited for the lookup";
    EXPECT_EQ (modalAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")), nullptr);
    EXPECT_FALSE (isUpdateCheckInProgress());
    EXPECT_EQ (temporaryEntries(), 0);

    expectTheLeftThreadToEndQuietly (1);
}

TEST_F (UpdateWindows, onlyEscapeAndAClickCancelTheProgressWindow)
{
    auto* progress = acceptASlowDownload();
    ASSERT_NE (progress, nullptr) << "the download never started";

    // Return, as a second or held press on the offer would give it, goes to the window's own
    // key handling and to its peer, as a user's key does; neither cancels.
    auto* peer = progress->getPeer();
    ASSERT_NE (peer, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (static_cast<juce::Component&> (*progress).keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    test::pumpFor (300ms);
    EXPECT_TRUE (isUpdateCheckInProgress()) << "Return cancelled the download";
    EXPECT_EQ (modalAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")), progress);

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));

    ASSERT_TRUE (test::pumpUntil (15s, [] { return ! isUpdateCheckInProgress(); })) << "Escape did not cancel";
    EXPECT_EQ (modalAlert (utf8 ("Güncelleme indiriliyor: 1.2.0")), nullptr);
    EXPECT_EQ (temporaryEntries(), 0);
    EXPECT_EQ (platform.boxes.size(), 1u);
    EXPECT_TRUE (platform.launches.empty());
}

//==============================================================================
/** A window with one label, the status line's stand-in. */
class LabelWindow final : public juce::DocumentWindow
{
public:
    LabelWindow() : juce::DocumentWindow ("Status", juce::Colours::black, 0, true)
    {
        label.setSize (400, 22);
        setContentNonOwned (&label, true);
        setVisible (true);
    }

    ~LabelWindow() override { clearContentComponent(); }

    /** A press and release of a mouse button in the middle of the label, through the window's peer. */
    void click (juce::ModifierKeys button)
    {
        auto* peer = getPeer();
        ASSERT_NE (peer, nullptr);
        const auto position = peer->globalToLocal (label.localPointToGlobal (label.getLocalBounds().getCentre()).toFloat());
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, button, 0.0f, 0.0f, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(), 0.0f, 0.0f, now + 10);
    }

    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelWindow)
};

/** The desktop windows that are not in the list. */
juce::Array<juce::Component*> newDesktopWindows (const juce::Array<juce::Component*>& before)
{
    juce::Array<juce::Component*> added;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (! before.contains (desktop.getComponent (i)) && desktop.getComponent (i)->isShowing())
            added.add (desktop.getComponent (i));

    return added;
}

juce::Array<juce::Component*> desktopWindows()
{
    return newDesktopWindows ({});
}

TEST_F (UpdateWindows, rightClickOnTheStatusLineOffersAManualCheck)
{
    server.setRoute ("/manifest.txt", test::ServedRoute::text (
        "{\"apps\":{\"style-ardeno\":{\"version\":\"1.1.27\",\"url\":\"https://h/S.exe\",\"sha256\":\"ab\"}}}"));

    LabelWindow window;
    attachUpdateMenu (window.label);
    EXPECT_EQ (window.label.getTooltip(), utf8 ("Sağ tık: güncellemeleri denetle"));
    ASSERT_TRUE (test::pumpUntil (10s, [&window] { return window.isShowing(); }));

    // A left click opens nothing.
    auto before = desktopWindows();
    window.click (juce::ModifierKeys::leftButtonModifier);
    test::drainMessages();
    EXPECT_TRUE (newDesktopWindows (before).isEmpty());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // A right click opens the one-item menu; choosing the item starts a manual check.
    window.click (juce::ModifierKeys::rightButtonModifier);
    juce::Component* menu = nullptr;
    ASSERT_TRUE (test::pumpUntil (10s, [&]
                                  {
                                      const auto added = newDesktopWindows (before);
                                      menu = added.isEmpty() ? nullptr : added.getFirst();
                                      return menu != nullptr;
                                  })) << "no menu appeared";

    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (test::pumpUntil (30s, [this] { return platform.boxes.size() == 1; }));
    EXPECT_EQ (platform.boxes[0].message, utf8 ("Sürüm güncel: 1.1.27"));
    EXPECT_EQ (server.requests().size(), 1u);
}

} // namespace
} // namespace orvek

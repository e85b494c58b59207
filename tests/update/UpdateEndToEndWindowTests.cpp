// The real program on an X display of its own, its update manifest served by the test on
// 127.0.0.1 through the override file in its private HOME: the automatic offer, the download
// with the hand-over to a script standing in for the installer, and a refused digest.

#include "LoopbackServer.h"
#include "app/MainComponent.h"
#include "formats/MidiImport.h"
#include "formats/ZkvFile.h"
#include "support/AlertWindows.h"
#include "update/InstallerDownload.h"

namespace orvek
{
namespace
{

using namespace test;

class UpdateEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_SERVER (server);
        ASSERT_TRUE (programTemp.createDirectory().wasOk());

        // The stand-in installer records the arguments it was started with.
        installerScript = server.workFolder().file ("installer.sh");
        ASSERT_TRUE (installerScript.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName()
                                                          + ".part' && mv '" + record.getFullPathName() + ".part' '"
                                                          + record.getFullPathName() + "'\n",
                                                      false, false, "\n"));
        ServedRoute route;
        route.file = installerScript;
        server.setRoute ("/Setup.exe", route);
    }

    void offer (const juce::String& digest)
    {
        server.setRoute ("/manifest.txt", ServedRoute::text (
            "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2.0\",\"url\":\"" + server.url ("/Setup.exe")
            + "\",\"sha256\":\"" + digest + "\",\"notes\":\"Daha hızlı indirme.\"}}}"));
    }

    /** The program opens a real style at start, as a device file made from it: the command line
        takes ZKV files, not Yamaha ones. */
    ProgramOptions options()
    {
        ProgramOptions o;
        o.environment["TMPDIR"] = programTemp.getFullPathName();

        if (fixturesAvailable())
        {
            const auto zkv = server.workFolder().file ("BluesRock.zkv");
            Style style;
            juce::String message;

            if (! zkv.existsAsFile())
            {
                EXPECT_TRUE (loadMidiStyleFile (fixtureFile ("BluesRock.S524.sst"), style, message, 2)) << message;
                EXPECT_TRUE (saveZkvFile (style, zkv, message)) << message;
            }

            o.arguments = { zkv.getFullPathName() };
        }

        return o;
    }

    /** The override file in the program's private HOME, written before it starts. */
    void pointProgramAtServer (ProgramUnderX& program)
    {
        const auto file = program.home().getChildFile (".config/Velmora/update_url.txt");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (server.url ("/manifest.txt")));
    }

    /** Starts the program and waits for its automatic offer; returns when the offer is there. */
    void startAndWaitForOffer (ProgramUnderX& program, XWindowId& dialog)
    {
        pointProgramAtServer (program);
        const auto startedAt = juce::Time::currentTimeMillis();
        ASSERT_TRUE (program.start());
        ASSERT_TRUE (program.waitForWindow (utf8 ("Velmora güncellemesi"), 30s, &dialog));

        const auto requests = server.requests();
        ASSERT_FALSE (requests.empty());
        EXPECT_EQ (requests[0].path, "/manifest.txt");
        EXPECT_GE (requests[0].unixSeconds * 1000.0, (double) startedAt + 2900.0) << "the check waits 3 s after start";
        EXPECT_LT (requests[0].unixSeconds * 1000.0, (double) startedAt + 20000.0);
    }

    /** Starts the program, waits for the offer (saved as a screenshot when named) and takes it with Return. */
    void startThenAcceptOffer (ProgramUnderX& program, const juce::String& screenshot = {})
    {
        XWindowId dialog = 0;
        startAndWaitForOffer (program, dialog);
        ASSERT_FALSE (HasFatalFailure());

        if (screenshot.isNotEmpty())
        {
            EXPECT_TRUE (waitUntilAlertDrawn (program, dialog));
            EXPECT_TRUE (program.saveScreenshot (screenshot));
        }

        // Return is pressed again only while the offer is still open after a while: on a loaded
        // machine the first press can come before the window takes keys. Once taken, the offer
        // closes at once, and a second Return would cancel the download.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            ASSERT_TRUE (program.focus (dialog));
            ASSERT_TRUE (program.key ("Return"));

            const auto taken = [&]
            {
                return ! program.findWindow (utf8 ("Velmora güncellemesi")).has_value()
                    || program.findWindow (utf8 ("Güncelleme indiriliyor: 1.2.0")).has_value()
                    || program.findWindow (utf8 ("Güncelleme")).has_value();
            };

            if (waitUntil (10s, taken))
                return;
        }

        FAIL() << "the offer never took the Return key";
    }

    LoopbackServer server;
    juce::File programTemp { server.workFolder().file ("program tmp") };
    juce::File installerScript;
    juce::File record { server.workFolder().file ("installer-arguments.txt") };
};

TEST_F (UpdateEndToEnd, returnOnTheOfferDownloadsHandsOverAndQuits)
{
    offer (sha256OfFile (installerScript));
    ProgramUnderX program (options());
    startThenAcceptOffer (program, "update-offer");
    ASSERT_FALSE (HasFatalFailure());

    int exitCode = -1;
    ASSERT_TRUE (program.waitForExit (60s, &exitCode));
    EXPECT_EQ (exitCode, 0);

    ASSERT_TRUE (waitUntil (20s, [this] { return record.existsAsFile(); })) << "the installer did not run";
    juce::StringArray arguments;
    record.readLines (arguments);
    arguments.removeEmptyStrings (false);
    const auto log = "/LOG=" + programTemp.getChildFile ("Velmora-update.log").getFullPathName();
    EXPECT_EQ (arguments, juce::StringArray ("/SILENT", "/NORESTART", "/SP-", "/SUPPRESSMSGBOXES", "/CLOSEAPPLICATIONS", log));

    for (const auto& request : server.requests())
        EXPECT_TRUE (request.path == "/manifest.txt" || request.path == "/Setup.exe") << request.path;
}

TEST_F (UpdateEndToEnd, aWrongDigestLeavesAWarningAndTheProgramRunning)
{
    offer (juce::String::repeatedString ("0", 64));
    ProgramUnderX program (options());
    startThenAcceptOffer (program);
    ASSERT_FALSE (HasFatalFailure());

    XWindowId warning = 0;
    ASSERT_TRUE (program.waitForWindow (utf8 ("Güncelleme"), 30s, &warning));
    EXPECT_TRUE (waitUntilAlertDrawn (program, warning));
    EXPECT_TRUE (program.saveScreenshot ("update-error"));
    EXPECT_TRUE (program.isRunning());
    EXPECT_FALSE (programTemp.getChildFile ("Velmora-style-ardeno-Setup-1.2.0.exe").exists());
    EXPECT_FALSE (record.exists());

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

TEST_F (UpdateEndToEnd, theProgressWindowShowsWhileTheInstallerArrives)
{
    // A slow installer: 2 MB in 64 KB pieces every 100 ms.
    const auto big = server.workFolder().file ("big.bin");
    ASSERT_TRUE (big.replaceWithText (juce::String::repeatedString ("x", 2 * 1024 * 1024)));
    auto slow = ServedRoute::text (big.loadFileAsString());
    slow.dripBytes = 65536;
    slow.dripMilliseconds = 100;
    server.setRoute ("/Setup.exe", slow);
    offer (sha256OfFile (big));

    ProgramUnderX program (options());
    startThenAcceptOffer (program);
    ASSERT_FALSE (HasFatalFailure());

    XWindowId progress = 0;
    ASSERT_TRUE (program.waitForWindow (utf8 ("Güncelleme indiriliyor: 1.2.0"), 30s, &progress));
    ASSERT_TRUE (waitUntil (20s, [this] { return programTemp.getChildFile ("Velmora-style-ardeno-Setup-1.2.0.exe").getSize() > 256 * 1024; }));
    EXPECT_TRUE (waitUntil (10s, [&] { return ! program.findWindow (utf8 ("Velmora güncellemesi")).has_value(); }))
        << "the accepted offer is still open";
    EXPECT_TRUE (waitUntilAlertDrawn (program, progress));
    EXPECT_TRUE (program.saveScreenshot ("update-progress"));

    // Quitting while it downloads ends the download with the program, and leaves no file.
    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
    EXPECT_FALSE (programTemp.getChildFile ("Velmora-style-ardeno-Setup-1.2.0.exe").exists());
    EXPECT_TRUE (program.output().indexOf ("killing thread by force") < 0) << program.output();
}

TEST_F (UpdateEndToEnd, rightClickOnTheStatusLineChecksAndReportsTheVersionCurrent)
{
    server.setRoute ("/manifest.txt", ServedRoute::text (
        "{\"apps\":{\"style-ardeno\":{\"version\":\"1.1.27\",\"url\":\"" + server.url ("/Setup.exe")
        + "\",\"sha256\":\"ab\"}}}"));

    // A screen no higher than the window, so that the menu opens above the status line, inside it.
    auto o = options();
    o.screenHeight = 900;
    ProgramUnderX program (o);
    pointProgramAtServer (program);
    ASSERT_TRUE (program.start());

    // The automatic check finds nothing new and says nothing.
    ASSERT_TRUE (waitUntil (30s, [this] { return server.requests().size() == 1; }));

    const auto status = MainComponent::computeLayout ({ 0, 0, 1440, 900 }).statusLabel;
    const auto before = program.captureMainWindow();
    ASSERT_TRUE (program.click (status.getX() + 200, status.getCentreY(), 3));

    XWindowId menu = 0;
    ASSERT_TRUE (program.waitForWindow ("menu", 10s, &menu));

    // A menu paints itself after it is mapped; its left margin shows the panel colour.
    EXPECT_TRUE (waitUntil (10s, [&]
    {
        const auto image = program.capture (menu);
        return image.getPixelAt (4, image.getHeight() / 2) == theme::panel;
    }));
    EXPECT_TRUE (program.saveScreenshot ("update-menu"));
    const auto menuBounds = program.screenBounds (menu);

    // The keys reach the open menu, whatever the mouse does meanwhile.
    ASSERT_TRUE (program.key ("Down"));
    ASSERT_TRUE (program.key ("Return"));

    XWindowId box = 0;
    ASSERT_TRUE (program.waitForWindow (utf8 ("Güncelleme"), 30s, &box));
    EXPECT_EQ (server.requests().size(), 2u) << "the menu item started a manual check";
    ASSERT_TRUE (waitUntil (10s, [&] { return ! program.findWindow ("menu").has_value(); }));

    // Where the menu was, the main window has painted itself again.
    const auto whereMenuWas = menuBounds.getCentre() - program.screenPosition (program.mainWindow());
    EXPECT_TRUE (program.waitForPixel (whereMenuWas.x, whereMenuWas.y, before.getPixelAt (whereMenuWas.x, whereMenuWas.y)));
    EXPECT_TRUE (waitUntilAlertDrawn (program, box));
    EXPECT_TRUE (program.saveScreenshot ("update-up-to-date"));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

} // namespace
} // namespace orvek

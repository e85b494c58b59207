// The real program on an X display of its own, its update manifest served by the test on
// 127.0.0.1 through the override file in its private HOME: the automatic offer, the download
// with the hand-over to a script standing in for the installer, its cancel, and a refused digest.

#include "UpdateProgramRig.h"
#include "app/MainComponent.h"
#include "support/AlertWindows.h"
#include "update/InstallerDownload.h"

namespace orvek
{
namespace
{

using namespace test;

class UpdateEndToEnd : public UpdateProgramRig
{
};

TEST_F (UpdateEndToEnd, returnTwiceOnTheOfferDownloadsHandsOverAndQuits)
{
    serveInstallerSlowly();
    ASSERT_FALSE (HasFatalFailure());
    ProgramUnderX program (options());
    startThenAcceptOffer (program, "update-offer");
    ASSERT_FALSE (HasFatalFailure());

    // The Return that accepted the offer, pressed again or held, reaches the progress window.
    XWindowId progress = 0;
    ASSERT_TRUE (program.waitForWindow (utf8 ("Güncelleme indiriliyor: 1.2.0"), 30s, &progress));
    ASSERT_TRUE (program.focus (progress));
    ASSERT_TRUE (program.key ("Return"));
    ASSERT_TRUE (program.key ("Return"));

    int exitCode = -1;
    ASSERT_TRUE (program.waitForExit (60s, &exitCode)) << "Return cancelled the download";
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

TEST_F (UpdateEndToEnd, escapeOnTheProgressWindowCancelsTheDownload)
{
    serveInstallerSlowly();
    ASSERT_FALSE (HasFatalFailure());
    ProgramUnderX program (options());
    startThenAcceptOffer (program);
    ASSERT_FALSE (HasFatalFailure());

    XWindowId progress = 0;
    ASSERT_TRUE (program.waitForWindow (utf8 ("Güncelleme indiriliyor: 1.2.0"), 30s, &progress));
    ASSERT_TRUE (waitUntil (20s, [this] { return downloadingInstaller().getSize() > 0; }));
    ASSERT_TRUE (program.focus (progress));
    ASSERT_TRUE (program.key ("Escape"));

    ASSERT_TRUE (waitUntil (10s, [&] { return ! program.findWindow (utf8 ("Güncelleme indiriliyor: 1.2.0")).has_value(); }))
        << "Escape did not cancel";
    EXPECT_TRUE (waitUntil (10s, [this] { return programTempEntries().isEmpty(); }))
        << programTempEntries().joinIntoString (", ");
    EXPECT_TRUE (program.isRunning());
    EXPECT_FALSE (program.findWindow (utf8 ("Güncelleme")).has_value()) << "a cancel shows nothing";
    EXPECT_FALSE (record.exists());

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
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
    EXPECT_TRUE (programTempEntries().isEmpty()) << programTempEntries().joinIntoString (", ");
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
    ASSERT_TRUE (waitUntil (20s, [this] { return downloadingInstaller().getSize() > 256 * 1024; }));
    EXPECT_TRUE (waitUntil (10s, [&] { return ! program.findWindow (utf8 ("Velmora güncellemesi")).has_value(); }))
        << "the accepted offer is still open";
    EXPECT_TRUE (waitUntilAlertDrawn (program, progress));
    EXPECT_TRUE (program.saveScreenshot ("update-progress"));

    // Quitting while it downloads ends the download with the program, and leaves no file.
    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
    EXPECT_TRUE (programTempEntries().isEmpty()) << programTempEntries().joinIntoString (", ");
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

#include "app/MainComponent.h"
#include "support/AlertWindows.h"
#include "support/ProgramUnderX.h"
#include "support/RealStyles.h"
#include "ui/CopyDialog.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using namespace test;

TEST (MainWindow, opensCentredInTheDarkLookAndReportsPlayingWithNothingLoaded)
{
    ProgramUnderX program;
    ASSERT_TRUE (program.start());

    // Centred on the 1920 x 1080 screen. JUCE places a new window again with its first paint;
    // on a loaded machine it has been seen ready a moment before it stood there.
    const juce::Point<int> centred (240, 90);
    juce::Point<int> seen;
    EXPECT_TRUE (waitUntil (10s, [&] { return (seen = program.screenPosition (program.mainWindow())) == centred; }))
        << "the window stands at " << seen.toString();

    const auto refresh = MainComponent::computeLayout ({ 0, 0, 1440, 900 }).refreshOutputsButton;

    struct Case { const char* name; int x, y; juce::Colour colour; };

    const Case cases[] = {
        { "toolbar band",          700, 28,  theme::panel },
        { "line under the band",   700, 68,  theme::outline },
        { "main area",             262, 400, theme::background },
        { "inside the ↻ button",   refresh.getX() + 3, refresh.getY() + 4, theme::buttonFill },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (program.waitForPixel (c.x, c.y, c.colour));
    }

    EXPECT_TRUE (program.saveScreenshot ("main-window-at-start"));

    // No click first: the main component has the keys from the start.
    ASSERT_TRUE (program.key ("space"));

    XWindowId alert = 0;
    ASSERT_TRUE (program.waitForWindow ("Velmora Style Ardeno", 20s, &alert));

    // Drawn in the look: its message in the text colour on the panel colour.
    const auto showsText = [&program, alert]
    {
        const auto image = program.capture (alert);
        bool panel = false, text = false;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                panel = panel || image.getPixelAt (x, y) == theme::panel;
                text = text || image.getPixelAt (x, y) == theme::text;
            }

        return panel && text;
    };

    EXPECT_TRUE (waitUntil (10s, showsText)) << "the alert never showed its text";
    EXPECT_TRUE (program.saveScreenshot (alert, "alert-nothing-to-play"));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

//==============================================================================
// The real program under a window manager, with a real style, driven by keys alone: this
// machine has no MIDI output, so Space with a section selected says so in an alert.
const auto errorTitle = juce::String ("Velmora Style Ardeno");

ProgramOptions underOpenbox (const char* styleFile, bool withAlerts = false)
{
    ProgramOptions options;
    options.windowManager = true;
    options.programPath = ORVEK_PROGRAM_WITH_TEST_STYLE;
    options.environment["ORVEK_TEST_STYLE"] = fixtureFile (styleFile).getFullPathName();

    if (withAlerts)
        options.environment["ORVEK_TEST_STYLE_ALERTS"] = "1";

    return options;
}

/** Closes an alert as a user does, with Return; when it stays (JUCE takes a button's key from
    its press and its release, and a loaded machine has been seen to lose the pair), with its
    title bar's close button. Then waits until the window manager has given the main window
    the focus back. */
::testing::AssertionResult closeWithReturn (ProgramUnderX& program, const juce::String& title, XWindowId alert)
{
    const auto gone = [&] { return ! program.findWindow (title).has_value(); };
    const auto closed = (program.waitForFocus (alert, 5s) && program.key ("Return") && waitUntil (3s, gone))
                     || waitUntil (30s, [&]
                        {
                            program.requestClose (alert);
                            return waitUntil (3s, gone);
                        }, 0ms);

    if (! closed)
        return ::testing::AssertionFailure() << "the alert \"" << title << "\" stayed open";

    return program.waitForFocus (program.mainWindow());
}

/** One Space, never repeated: the no-output alert must open from it. */
::testing::AssertionResult spaceOpensTheNoOutputAlert (ProgramUnderX& program, const juce::String& screenshot)
{
    if (auto pressed = program.key ("space"); ! pressed)
        return pressed;

    XWindowId alert = 0;

    if (auto shown = program.waitForWindow (errorTitle, 20s, &alert); ! shown)
        return shown;

    if (auto drawn = waitUntilAlertDrawn (program, alert); ! drawn)
        return drawn;

    if (screenshot.isNotEmpty())
        program.saveScreenshot (alert, screenshot);

    return closeWithReturn (program, errorTitle, alert);
}

TEST (MainWindowKeys, spaceWorksAtStartAndAgainAfterItsAlertWithoutAClick)
{
    ORVEK_REQUIRE_FIXTURES();
    ProgramUnderX program (underOpenbox ("16BeatBallad2.S014.prs"));
    ASSERT_TRUE (program.start());
    ASSERT_TRUE (program.waitForFocus (program.mainWindow()));

    EXPECT_TRUE (spaceOpensTheNoOutputAlert (program, "alert-no-output-at-start"));
    EXPECT_TRUE (spaceOpensTheNoOutputAlert (program, {}));

    // The "Dosya" menu opened and closed with Escape hands the keys back too.
    ASSERT_TRUE (waitUntil (30s, [&]
    {
        return program.findWindow ("menu").has_value() || (program.click (25, 12) && program.waitForWindow ("menu", 3s));
    }, 0ms));
    ASSERT_TRUE (waitUntil (30s, [&]
    {
        return ! program.findWindow ("menu").has_value()
            || (program.key ("Escape") && waitUntil (3s, [&] { return ! program.findWindow ("menu").has_value(); }));
    }, 0ms));
    EXPECT_TRUE (spaceOpensTheNoOutputAlert (program, {}));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

TEST (MainWindowKeys, spaceWorksAfterTheSetUpAlertOfTheStart)
{
    ORVEK_REQUIRE_FIXTURES();
    ProgramUnderX program (underOpenbox ("8Beat.T160.STY", true));
    ASSERT_TRUE (program.start());

    // This style warns about set-up events: the alert opens over the window at start.
    const auto setUpTitle = juce::String::fromUTF8 ("Bölüm başı kurulum");
    XWindowId alert = 0;
    ASSERT_TRUE (program.waitForWindow (setUpTitle, 20s, &alert));
    ASSERT_TRUE (waitUntilAlertDrawn (program, alert));
    EXPECT_TRUE (program.saveScreenshot (alert, "alert-set-up-at-start"));
    ASSERT_TRUE (closeWithReturn (program, setUpTitle, alert));

    EXPECT_TRUE (spaceOpensTheNoOutputAlert (program, {}));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

TEST (MainWindowKeys, spaceWorksAfterTheCopyDialogIsCancelled)
{
    ORVEK_REQUIRE_FIXTURES();
    ProgramUnderX program (underOpenbox ("16BeatBallad2.S014.prs"));
    ASSERT_TRUE (program.start());

    const auto casmArea = MainComponent::computeLayout ({ 0, 0, 1440, 900 }).casmPanel;
    const auto copyButton = CasmPanel::layoutFor (casmArea.withZeroOrigin()).copyCasm + casmArea.getPosition();
    const auto title = juce::String ("CASM kopyala");
    XWindowId dialog = 0;

    // A click the program took before it was ready is repeated, as a user would.
    ASSERT_TRUE (waitUntil (30s, [&]
    {
        return program.findWindow (title).has_value()
            || (program.click (copyButton.getCentreX(), copyButton.getCentreY()) && program.waitForWindow (title, 3s));
    }, 0ms));
    ASSERT_TRUE (program.waitForWindow (title, 5s, &dialog));
    ASSERT_TRUE (waitUntil (20s, [&] { return program.capture (dialog).getPixelAt (200, 150) == theme::panel; }));

    // "İptal", 90 x 28 at the right end of the bottom row, 12 pixels in from the dialog's edges
    // (inside the window's own border of one pixel).
    const auto size = program.screenBounds (dialog);
    const juce::Point<int> cancel (size.getWidth() - 1 - 12 - 45, size.getHeight() - 1 - 12 - 14);
    ASSERT_TRUE (waitUntil (30s, [&]
    {
        return ! program.findWindow (title).has_value()
            || (program.clickIn (dialog, cancel.x, cancel.y)
                && waitUntil (3s, [&] { return ! program.findWindow (title).has_value(); }));
    }, 0ms));
    ASSERT_TRUE (program.waitForFocus (program.mainWindow()));

    EXPECT_TRUE (spaceOpensTheNoOutputAlert (program, {}));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

} // namespace
} // namespace orvek

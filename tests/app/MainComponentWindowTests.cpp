#include "app/MainComponent.h"
#include "support/ProgramUnderX.h"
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

    // The status line takes no focus of its own: the click gives the keys to the component.
    const auto status = MainComponent::computeLayout ({ 0, 0, 1440, 900 }).statusLabel;
    ASSERT_TRUE (program.click (status.getX() + 200, status.getCentreY()));
    ASSERT_TRUE (program.focus (program.mainWindow()));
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

} // namespace
} // namespace orvek

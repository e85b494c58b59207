#include "app/MainComponent.h"
#include "support/ComponentTesting.h"
#include "support/ProgramUnderX.h"
#include "support/RealStyles.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using namespace test;

constexpr auto realStyle = "16BeatBallad2.S014.prs";

/** The program built for the tests, opening a real style at start as "MIDI aç..." does. */
ProgramOptions withRealStyle()
{
    ProgramOptions options;
    options.programPath = ORVEK_PROGRAM_WITH_TEST_STYLE;
    options.environment["ORVEK_TEST_STYLE"] = fixtureFile (realStyle).getFullPathName();
    return options;
}

/** Where the panels stand in the 1440 x 900 window, from the layout functions themselves. */
struct WindowGeometry
{
    MainComponent::Layout main = MainComponent::computeLayout ({ 0, 0, 1440, 900 });
    juce::Rectangle<int> list = SectionPanel::layoutFor (main.sectionPanel.withZeroOrigin()).list
                                    .translated (main.sectionPanel.getX(), main.sectionPanel.getY());
    MixerPanel::Layout mixer = MixerPanel::layoutFor (main.mixerPanel.withZeroOrigin());

    /** A pixel inside the kind bar of a row of the section list. */
    juce::Point<int> kindBar (int row) const { return { list.getX() + 3, list.getY() + 46 * row + 23 }; }

    juce::Rectangle<int> strip (int channel) const
    {
        return { main.mixerPanel.getX() + mixer.viewport.getX() + (channel - 1) * mixer.stripWidth,
                 main.mixerPanel.getY() + mixer.viewport.getY(), mixer.stripWidth, mixer.content.getHeight() };
    }

    /** A pixel near the top of a note-map lane, above where notes are drawn, between the beat
        lines of a one-bar section. */
    juce::Point<int> laneTop (int channel) const
    {
        NoteView view (nullptr, nullptr);
        view.setBounds (main.noteView);
        const auto area = view.noteArea().translated ((float) main.noteView.getX(), (float) main.noteView.getY());
        const auto y = area.getY() + (float) (channel - 1) * area.getHeight() / 16.0f;
        return { (int) area.getX() + 404, (int) y + 1 };
    }
};

/** Waits until the pixel shows one of the colours. */
bool showsColour (ProgramUnderX& program, juce::Point<int> at, std::initializer_list<juce::Colour> expected)
{
    juce::Colour seen;
    const auto shown = waitUntil (10s, [&]
    {
        seen = program.pixel (at.x, at.y);
        return std::any_of (expected.begin(), expected.end(), [&seen] (juce::Colour c) { return closeTo (seen, c); });
    });

    if (! shown)
        ADD_FAILURE() << at.toString() << " shows " << argbOf (seen) << ", expected " << argbOf (*expected.begin());

    return shown;
}

bool showsColour (ProgramUnderX& program, juce::Point<int> at, juce::Colour expected)
{
    return showsColour (program, at, { expected });
}

TEST (MainWindowPanels, aRealStyleShowsItsSectionsSortedThenAStripAndTheMuteButtonAnswerClicks)
{
    ORVEK_REQUIRE_FIXTURES();
    const auto style = importRealStyle (realStyle);
    ASSERT_GT (style.sections.size(), 12u);

    ProgramUnderX program (withRealStyle());
    ASSERT_TRUE (program.start());
    const WindowGeometry at;

    // The list holds the sections in the style's order, kind by kind; the kind bars of the
    // thirteen rows in view show it.
    for (size_t row = 1; row < style.sections.size(); ++row)
        ASSERT_LE (style.sections[row - 1].kind, style.sections[row].kind) << "the import sorts the sections";

    for (int row = 0; row < 13; ++row)
    {
        SCOPED_TRACE (style.sections[(size_t) row].name);
        EXPECT_TRUE (showsColour (program, at.kindBar (row), SectionPanel::kindColour (style.sections[(size_t) row].kind)));
    }

    // Channel 9 is selected at start; a click on strip 3 selects channel 3 everywhere.
    const auto unselectedStrip = blended (theme::panel, theme::background.withAlpha (0.6f));
    const auto selectedStrip = blended (theme::panel, theme::accent.withAlpha (0.12f));
    const auto stripBody = [&at] (int channel) { return at.strip (channel).getPosition() + juce::Point<int> (25, 150); };

    EXPECT_TRUE (showsColour (program, stripBody (9), selectedStrip));
    EXPECT_TRUE (showsColour (program, at.laneTop (9), blended (theme::panel, theme::accent.withAlpha (0.10f))));

    // Now and then the first click after the start is lost on its way in; a click on the status
    // line, which takes no focus and does nothing, goes first, and the program then has the keys.
    ASSERT_TRUE (program.click (at.main.statusLabel.getX() + 200, at.main.statusLabel.getCentreY()));
    ASSERT_TRUE (program.focus (program.mainWindow()));

    // Selecting a channel twice is harmless, so a click that still went missing is repeated.
    const auto strip3Selected = [&] { return closeTo (program.pixel (stripBody (3).x, stripBody (3).y), selectedStrip); };

    for (int attempt = 0; attempt < 3 && ! strip3Selected(); ++attempt)
    {
        ASSERT_TRUE (program.click (at.strip (3).getCentreX(), at.strip (3).getY() + 60));
        waitUntil (3s, strip3Selected);
    }

    EXPECT_TRUE (showsColour (program, stripBody (3), selectedStrip));
    EXPECT_TRUE (showsColour (program, stripBody (9), unselectedStrip));
    EXPECT_TRUE (showsColour (program, at.laneTop (3), blended (theme::panel, theme::accent.withAlpha (0.10f))));
    EXPECT_TRUE (showsColour (program, at.laneTop (9), blended (theme::panel, theme::background.withAlpha (0.15f))));

    // "M" of strip 1: its body turns from the button colour to the mute colour (brightened
    // while the pointer still rests on it).
    const auto mute = at.strip (1).getPosition() + juce::Point<int> (4, 192);
    const auto insideMute = mute + juce::Point<int> (3, 17);
    EXPECT_TRUE (showsColour (program, insideMute, theme::buttonFill));

    ASSERT_TRUE (program.click (mute.x + 10, mute.y + 10));
    const auto muteOn = theme::danger.withAlpha (0.6f);
    EXPECT_TRUE (showsColour (program, insideMute, { unselectedStrip.overlaidWith (muteOn),
                                                     unselectedStrip.overlaidWith (muteOn.brighter (0.12f)) }));

    EXPECT_TRUE (program.saveScreenshot ("main-window-with-a-real-style"));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

} // namespace
} // namespace orvek

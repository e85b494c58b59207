/*
 * Paints a NoteView into an image and checks single pixels against colours and positions worked
 * out here: lanes, grid lines, notes and the playhead, besides clicks and the title. The helpers
 * repeat the view's geometry, so a change to its margins or lane heights has to be made here as
 * well. Positions come from ticks relative to the section's start, spread over the 768 pixels of
 * the note area. For the playhead a test runs the player, calls the view's timer itself and then
 * reads the position or paints.
 */
#include "NoteViewPeer.h"
#include "ui/Theme.h"

#include "player/RecordingMidi.h"
#include "support/ComponentTesting.h"
#include "support/Fixtures.h"
#include "support/StyleBuilder.h"

namespace orvek
{
namespace
{

using test::utf8;

// These follow from the view size of 818 by 535 set in ViewRig: 8 pixels stay free at the right
// and at the bottom, which leaves an area of 768 by 497. The right and bottom values are the first
// column and row outside it.
constexpr int areaX = 42, areaY = 30, areaRight = 810, areaBottom = 527;
constexpr float laneHeight = 497.0f / 16.0f;

/** A note view of the main window's size, on a real player in manual mode. */
struct ViewRig
{
    explicit ViewRig (Style s) : style (std::move (s))
    {
        // With 480 ticks a quarter, a quarter at 125 BPM lasts 60000 / 125 = 480 ms. A time given
        // to runTo can therefore be read as ticks.
        style.tempoBpm = 125.0;   // one tick a millisecond
        view.setSize (818, 535);
        view.setSection (0);
        view.onChannelClicked = [this] (int channel) { clicks.push_back (channel); };
    }

    juce::Image paint() { return test::paintToImage (view); }

    test::ScopedDarkLook look;
    Style style;
    test::PlayerRig rig;
    // Holds pointers to the style and the player above it, so it has to be declared after them;
    // tests change rig.style later and the view sees it.
    NoteView view { &style, &rig.player };
    std::vector<int> clicks;
};

/** The lane's own colour where nothing is drawn over it (channel 1..16). */
juce::Colour laneColour (int channel, int selectedChannel = 9)
{
    // The selected lane gets the accent tint in place of the odd or even shade, not on top of it.
    // The default of 9 serves tests that leave the view's selection alone and look at other lanes;
    // those that look at lane 9 select channel 1 first.
    if (channel == selectedChannel)
        return test::blended (theme::panel, theme::accent.withAlpha (0.10f));

    return test::blended (theme::panel, theme::background.withAlpha (channel % 2 == 1 ? 0.15f : 0.35f));
}

int laneCentreY (int channel)
{
    // Lane 1 gives 30 + 0.5 * 31.0625 = 45.5, so row 45; lane 16 gives row 511.
    return (int) ((float) areaY + ((float) channel - 0.5f) * laneHeight);
}

/** What a grid line of that colour gives over a lane. */
juce::Colour barLineOver (juce::Colour lane)  { return lane.overlaidWith (theme::outline.brighter (0.3f)); }
// Half transparent, so the expected colour depends on the lane beneath, and the lane has to be
// passed in.
juce::Colour beatLineOver (juce::Colour lane) { return lane.overlaidWith (theme::outline.withAlpha (0.5f)); }

/** Whether any pixel of an area differs from the given colour. */
bool hasInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! test::closeTo (image.getPixelAt (x, y), background, 6))
                return true;

    return false;
}

enum class Line { none, beat, bar };

/** Checks one pixel row of a lane inside the frame against the line each column should hold. */
template <typename LineAt>
void expectGridRow (const juce::Image& image, int channel, int selectedChannel, LineAt lineAt)
{
    const auto y = laneCentreY (channel);
    const auto lane = laneColour (channel, selectedChannel);

    // The first and last columns belong to the frame and are left out. lineAt gets x counted from
    // the left edge of the note area, not of the image. The ASSERT leaves this helper at the first
    // wrong column, which avoids hundreds of failures for one shifted line.
    for (int x = areaX + 1; x < areaRight - 1; ++x)
    {
        SCOPED_TRACE (x);
        const auto line = lineAt (x - areaX);
        const auto expected = line == Line::bar ? barLineOver (lane) : line == Line::beat ? beatLineOver (lane) : lane;
        ASSERT_TRUE (test::closeTo (image.getPixelAt (x, y), expected)) << test::argbAt (image, x, y);
    }
}

Style fourBarMain()
{
    // The section starts at tick 1920 and not at 0, so a view that forgot to subtract the start
    // would draw everything one bar off. Four bars are 7680 ticks, which makes 10 ticks a pixel.
    return test::StyleBuilder().section (SectionKind::Main, 1, 1920, 1920 + 4 * 1920, 4).build();
}

//==============================================================================
TEST (NoteView, noteAreaAndClicks)
{
    ViewRig rig (fourBarMain());
    EXPECT_EQ (rig.view.noteArea(), juce::Rectangle<float> (42.0f, 30.0f, 768.0f, 497.0f));

    // Channel 0 stands for no click reported. The left and top edges belong to the area, the right
    // and bottom edges do not, so x 809.9 still hits and 810 misses.
    struct Case { const char* name; juce::Point<float> at; int channel; };
    const Case cases[] = {
        { "top-left corner",         { 42.0f, 30.0f },                            1 },
        { "just left of the right",  { 809.9f, 30.0f },                           1 },
        { "right edge",              { 810.0f, 30.0f },                           0 },
        { "bottom edge",             { 100.0f, (float) areaBottom },              0 },
        { "just above the bottom",   { 100.0f, 526.9f },                          16 },
        { "lane-number column",      { 41.9f, 100.0f },                           0 },
        { "title row",               { 100.0f, 29.9f },                           0 },
        { "top of lane 3",           { 100.0f, 30.0f + 2.0f * laneHeight + 0.1f }, 3 },
        { "bottom of lane 3",        { 100.0f, 30.0f + 3.0f * laneHeight - 0.1f }, 3 },
        { "outside the view",        { -5.0f, -5.0f },                            0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.clicks.clear();
        rig.view.mouseDown (test::mouseEventAt (rig.view, c.at));
        EXPECT_EQ (rig.clicks, c.channel > 0 ? std::vector<int> { c.channel } : std::vector<int> {});
    }

    // Without a listener a click inside a lane has to pass quietly.
    rig.view.onChannelClicked = nullptr;
    rig.view.mouseDown (test::mouseEventAt (rig.view, { 100.0f, 100.0f }));

    // The margins take more than 10 pixels in both directions, so width and height must be held at
    // 0 and not turn negative. The click at the corner of the empty area then has to return
    // without trouble.
    rig.view.setSize (10, 10);
    EXPECT_EQ (rig.view.noteArea(), juce::Rectangle<float> (42.0f, 30.0f, 0.0f, 0.0f));
    rig.view.mouseDown (test::mouseEventAt (rig.view, { 42.0f, 30.0f }));
}

TEST (NoteView, titleAndTheMissingSection)
{
    ViewRig rig (fourBarMain());
    EXPECT_EQ (rig.view.titleText(), utf8 ("NOTA HARİTASI  -  Main1"));

    // The style has one section, so 1 is the first index past the end; all three must count as no
    // section.
    for (const auto index : { -1, 1, 99 })
    {
        SCOPED_TRACE (index);
        rig.view.setSection (index);
        EXPECT_EQ (rig.view.titleText(), utf8 ("NOTA HARİTASI"));

        const auto image = rig.paint();
        EXPECT_TRUE (hasInk (image, { 340, 270, 140, 20 }, theme::panel)) << "the hint in the middle";
        EXPECT_EQ (test::argbAt (image, 100, 100), test::argbOf (theme::panel)) << "no lanes";
        EXPECT_EQ (test::argbAt (image, 809, 100), test::argbOf (theme::panel)) << "no frame";
        EXPECT_TRUE (hasInk (image, { 16, 8, 100, 18 }, theme::panel)) << "the title";
    }
}

TEST (NoteView, lanesAndTheSelectedChannel)
{
    ViewRig rig (fourBarMain());
    rig.view.selectedChannel = 4;
    const auto image = rig.paint();

    for (int channel = 1; channel <= 16; ++channel)
    {
        SCOPED_TRACE (channel);
        // Column 100 is 58 pixels into the area, between the beat lines at 48 and 96, so the bare
        // lane shows there.
        EXPECT_TRUE (test::closeTo (image.getPixelAt (100, laneCentreY (channel)), laneColour (channel, 4)))
            << test::argbAt (image, 100, laneCentreY (channel));
        EXPECT_TRUE (hasInk (image, { 12, laneCentreY (channel) - 5, 26, 10 }, theme::panel)) << "lane number";
    }
}

TEST (NoteView, gridOfAFourBarSection)
{
    ViewRig rig (fourBarMain());
    const auto image = rig.paint();
    const auto y = laneCentreY (1);

    // Inside the frame: bar lines at 234, 426, 618, beat lines every 48 pixels, nothing else.
    expectGridRow (image, 1, 9, [] (int x)
    {
        // A bar is 1920 ticks or 192 pixels and a beat 48. Bar columns are multiples of 48 too, so
        // the bar has to be asked for first.
        return (x == 192 || x == 384 || x == 576) ? Line::bar : x % 48 == 0 ? Line::beat : Line::none;
    });

    // Bar numbers 1 to 4 right of their lines; none for the loop's end. (Their row overlaps
    // the title's; below the title's letters only the numbers have ink.)
    for (const auto x : { 42, 234, 426, 618 })
        EXPECT_TRUE (hasInk (image, { x + 2, 22, 12, 6 }, theme::panel)) << x;

    // A fifth number would stand 2 pixels right of the closing line at 810, hence at 812.
    EXPECT_FALSE (hasInk (image, { 812, 22, 4, 6 }, theme::panel));
    // Column 810 is just outside the area, so the closing line lies over the panel and not over a
    // lane colour.
    EXPECT_TRUE (test::closeTo (image.getPixelAt (810, y), barLineOver (theme::panel))) << "the line at the loop's end";
}

TEST (NoteView, gridOfASixEightSection)
{
    // An eighth is 240 ticks, so a 6/8 bar is 6 * 240 = 1440 and two bars are 2880. Spread over
    // 768 pixels, an eighth takes 64.
    auto style = test::StyleBuilder().timeSignature (6, 8).section (SectionKind::Main, 1, 0, 2880, 2).build();
    ViewRig rig (std::move (style));
    const auto image = rig.paint();

    // Eighth notes every 64 pixels; a bar of six of them is 384.
    expectGridRow (image, 2, 9, [] (int x) { return x == 384 ? Line::bar : x % 64 == 0 ? Line::beat : Line::none; });

    EXPECT_TRUE (hasInk (image, { 428, 22, 12, 6 }, theme::panel));
    // The beat lines at 298 and 362 would have their numbers at 300 and 364, both inside this
    // strip.
    EXPECT_FALSE (hasInk (image, { 300, 22, 100, 6 }, theme::panel)) << "no number at a beat line";
}

TEST (NoteView, notePitchSetsItsHeightInTheLane)
{
    auto style = test::StyleBuilder()
                     .section (SectionKind::Main, 1, 1920, 1920 + 4 * 1920, 4)
                     .note (9, 1920, 127, 100, 1920)
                     .note (10, 1920, 0, 100, 1920)
                     .build();
    ViewRig rig (std::move (style));
    rig.view.selectedChannel = 1;
    const auto image = rig.paint();

    // The fraction is 0.05 + (1 - note / 127) * 0.85 of the lane height: 0.05 for note 127 and
    // 0.90 for note 0. With a bar 0.1 high, the lowest note ends exactly at the lane's bottom.
    struct Case { const char* name; int channel; float fraction; };
    const Case cases[] = { { "note 127", 9, 0.05f }, { "note 0", 10, 0.90f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto laneTop = (float) areaY + (float) (c.channel - 1) * laneHeight;
        const auto top = laneTop + c.fraction * laneHeight;
        const auto noteColour = laneColour (c.channel, 1).overlaidWith (theme::channelColours (c.channel - 1).withAlpha (0.85f));

        // The bar starts 0.1 lane heights high at its fraction of the lane, over the first bar.
        EXPECT_TRUE (test::closeTo (image.getPixelAt (100, (int) top + 1), noteColour)) << test::argbAt (image, 100, (int) top + 1);
        EXPECT_TRUE (test::closeTo (image.getPixelAt (100, (int) top - 1), laneColour (c.channel, 1)));
        const auto below = (int) (top + 0.1f * laneHeight) + 1;
        // The row under the bar may already belong to the next lane. For note 0 in lane 10 the bar
        // ends at 340.6, so row 341 is looked at, and that is lane 11 with its other shade.
        const auto laneBelow = (int) (((float) below - (float) areaY) / laneHeight) + 1;
        EXPECT_TRUE (test::closeTo (image.getPixelAt (100, below), laneColour (laneBelow, 1))) << test::argbAt (image, 100, below);
        EXPECT_TRUE (test::closeTo (image.getPixelAt (232, (int) top + 1), noteColour)) << "to the end of the first bar";
        // The bar ends with the first bar at x 234; 240 lies past it and past the bar line, but
        // before the next beat line at 282.
        EXPECT_TRUE (test::closeTo (image.getPixelAt (240, (int) top + 1), laneColour (c.channel, 1)));
    }
}

TEST (NoteView, unpairedAndOpenNotes)
{
    const int start = 1920;
    auto style = test::StyleBuilder()
                     .section (SectionKind::Main, 1, start, start + 4 * 1920, 4)
                     .note (11, start + 1000, 64, 100, 0)                 // never ended
                     .note (12, start + 4 * 1920 - 100, 64, 100, 500)     // ended after the loop
                     .build();
    // Added straight to the event list, where index 12 is channel 13, because the builder's notes
    // begin with a note-on.
    style.channelEvents[12].push_back ({ start + 1920, 12, StyleEventType::noteOff, 64, 0 });   // an end without a start
    ViewRig rig (std::move (style));
    const auto image = rig.paint();

    // The height formula for note 64, about 0.47 of the lane, plus one row to land inside the bar.
    // For channel 11 the bar starts at 355.3 and row 356 is read.
    const auto yOf = [] (int channel) { return (int) ((float) areaY + (float) (channel - 1) * laneHeight + 0.05f * laneHeight
                                                      + (1.0f - 64.0f / 127.0f) * 0.85f * laneHeight) + 1; };

    const auto open11 = laneColour (11).overlaidWith (theme::channelColours (10).withAlpha (0.5f));
    // The note starts 1000 ticks in, which is 100 pixels; 5 more put the sample clearly inside it.
    EXPECT_TRUE (test::closeTo (image.getPixelAt (42 + 100 + 5, yOf (11)), open11)) << test::argbAt (image, 147, yOf (11));
    EXPECT_TRUE (test::closeTo (image.getPixelAt (805, yOf (11)), open11)) << "held to the loop's end at half alpha";

    const auto open12 = laneColour (12).overlaidWith (theme::channelColours (11).withAlpha (0.5f));
    // This note starts 100 ticks before the loop's end, at x 800. Its note-off lies 400 ticks
    // after the end, so within the loop it counts as open and is drawn at half alpha like channel
    // 11's.
    EXPECT_TRUE (test::closeTo (image.getPixelAt (805, yOf (12)), open12)) << test::argbAt (image, 805, yOf (12));

    // The lone note-off: a 1.5-pixel mark at its tick (x 234) in the full colour.
    const auto mark = image.getPixelAt (234, yOf (13));
    EXPECT_FALSE (test::closeTo (mark, laneColour (13), 20)) << test::argbOf (mark);
    EXPECT_TRUE (test::closeTo (image.getPixelAt (238, yOf (13)), laneColour (13)));
}

TEST (NoteView, notesAboveTheMidiRangeAreNotDrawn)
{
    const int start = 1920;
    auto style = test::StyleBuilder()
                     .section (SectionKind::Main, 1, start, start + 4 * 1920, 4)
                     .note (2, start, 200, 100, 1920)   // a byte no note has: it would land in lane 1
                     .note (2, start + 1920, 255, 100, 1920)
                     .build();
    ViewRig rig (std::move (style));
    const auto image = rig.paint();

    // Lane 1 holds only its own background and grid lines, lane 2 nothing of its channel.
    for (int y = areaY + 1; y < areaY + 2 * (int) laneHeight - 1; ++y)
        for (const auto x : { 100, 300 })
        {
            // By the height formula, note 200 would sit about 14 pixels above lane 2 and note 255
            // about 25, both within lane 1. Columns 100 and 300 lie in the first and second bar,
            // where these two notes would show.
            const auto c = image.getPixelAt (x, y);
            EXPECT_TRUE (test::closeTo (c, laneColour (1)) || test::closeTo (c, laneColour (2))
                         || test::closeTo (c, laneColour (1).overlaidWith (theme::outline), 30))
                << x << "," << y << " " << test::argbOf (c);
        }
}

//==============================================================================
TEST (NoteView, playheadFollowsOnlyTheShownSection)
{
    auto style = test::StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 4 * 1920, 4)
                     .section (SectionKind::Main, 2, 4 * 1920, 8 * 1920, 4)
                     .build();
    style.initEnabled = false;
    ViewRig rig (std::move (style));
    NoteViewPeer peer { rig.view };

    // Section index 1 is Main2, while the rig shows index 0.
    rig.rig.start (rig.style, 1);
    rig.rig.runTo (960.0);
    rig.view.timerCallback();
    EXPECT_EQ (peer.playhead(), -1) << "Main2 plays, Main1 is shown";

    rig.view.setSection (1);
    rig.view.timerCallback();
    // The position counts from Main2's own start, so it is 960 and not 7680 + 960.
    EXPECT_EQ (peer.playhead(), 960);

    // 960 of 7680 ticks across 768 pixels: a 2-pixel line at x 138.
    const auto image = rig.paint();
    // The line is centred on x 138 and so begins one column to the left, at 137.
    EXPECT_EQ (test::argbAt (image, 137, 200), test::argbOf (theme::success));
    EXPECT_EQ (test::argbAt (image, 138, 200), test::argbOf (theme::success));
    EXPECT_NE (test::argbAt (image, 141, 200), test::argbOf (theme::success));

    rig.rig.player.stop();
    rig.view.timerCallback();
    EXPECT_EQ (peer.playhead(), -1);
    EXPECT_NE (test::argbAt (rig.paint(), 138, 200), test::argbOf (theme::success));
}

TEST (NoteView, playheadStaysInTheNoteAreaAfterTheLoopIsShortened)
{
    auto style = fourBarMain();
    style.initEnabled = false;
    ViewRig rig (std::move (style));

    rig.rig.start (rig.style, 0);
    rig.rig.runTo (1935.0);
    // The view now works with a loop of 1920 ticks, and the player's position of 1935 is already
    // beyond it.
    rig.style.sections[0].measures = 1;   // the player still plays its four bars
    rig.view.timerCallback();

    // Unlimited, 1935 of 1920 ticks would draw at x 816, in the margin right of the frame.
    const auto image = rig.paint();
    // Held at the loop's end, the playhead stands at 42 + 768 = 810.
    EXPECT_EQ (test::argbAt (image, 810, 200), test::argbOf (theme::success));

    for (int x = 812; x < 818; ++x)
        EXPECT_NE (test::argbAt (image, x, 200), test::argbOf (theme::success)) << x;
}

TEST (NoteView, denseGridsKeepOneLinePerColumnWithTheBarLineFirst)
{
    // 128 bars in 768 pixels: bar lines 6 pixels apart, beats 1.5 apart, so two columns in
    // three hold a line and a bar line shares its column with a beat.
    auto style = test::StyleBuilder().section (SectionKind::Main, 1, 0, 128 * 1920, 128).build();
    ViewRig rig (std::move (style));
    const auto image = rig.paint();

    // Beats at 0, 1.5, 3 and 4.5 pixels fall into columns 0, 1, 3 and 4, which leaves 2 and 5 of
    // each six empty.
    expectGridRow (image, 1, 9, [] (int x) { return x % 6 == 0 ? Line::bar : x % 3 < 2 ? Line::beat : Line::none; });

    // Bar numbers at least 12 pixels apart: bar 1 at 42, bar 3 at 54, none for bar 2 at 48.
    EXPECT_TRUE (hasInk (image, { 44, 22, 4, 6 }, theme::panel));
    // A number for bar 2 would start at 50, only 6 pixels after the one for bar 1.
    EXPECT_FALSE (hasInk (image, { 50, 22, 4, 6 }, theme::panel));
    EXPECT_TRUE (hasInk (image, { 56, 22, 4, 6 }, theme::panel));
}

TEST (NoteView, theLongestLoopDrawsABarLineInEveryColumn)
{
    // 65,535 bars of 64/4 at 1920 ticks a quarter: more ticks than 32 bits hold.
    auto style = test::StyleBuilder()
                     .ticksPerQuarter (1920)
                     .timeSignature (64, 4)
                     .section (SectionKind::Main, 1, 0, std::numeric_limits<int32_t>::max(), 65535)
                     .note (9, 0, 60, 100, 1920)
                     .note (9, 2000000000, 72, 100, 1920)
                     .build();
    ViewRig rig (std::move (style));
    rig.view.selectedChannel = 1;
    const auto image = rig.paint();
    // A bar is 64 * 1920 = 122880 ticks and the whole loop 8052940800, past the 4294967296 values
    // of 32 bits. About 85 bars share a column, so each column holds a bar line; an overflow would
    // put the lines elsewhere.
    expectGridRow (image, 2, 1, [] (int) { return Line::bar; });

    EXPECT_TRUE (hasInk (image, { 44, 22, 6, 6 }, theme::panel)) << "bar 1";

    // The first note sits at the left edge, 1.5 pixels wide; the second about 0.24 of the way.
    const auto noteY = (int) ((float) areaY + 8.0f * laneHeight + 0.05f * laneHeight + (1.0f - 60.0f / 127.0f) * 0.85f * laneHeight) + 1;
    // By its length alone the note would be about 0.0002 pixels wide, so only the minimum width
    // makes it visible.
    EXPECT_FALSE (test::closeTo (image.getPixelAt (42, noteY), laneColour (9, 1), 20)) << test::argbAt (image, 42, noteY);
}

TEST (NoteView, oddStylesPaintWithoutTrouble)
{
    // Each case would break a plain calculation: a division by the denominator or by a loop length
    // of zero, a step that runs backwards, or a product past 32 bits. The last one comes to about
    // 1.4e17 ticks, which 64 bits still hold.
    struct Case { const char* name; int ppqn, num, den, measures; };
    const Case cases[] = {
        { "denominator 0",          480, 4, 0, 4 },
        { "no ticks per quarter",   0,   4, 4, 4 },
        { "negative numerator",     480, -3, 4, 4 },
        { "zero measures",          480, 4, 4, 0 },
        { "huge everything",        std::numeric_limits<int32_t>::max(), 255, 1, 65535 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = test::StyleBuilder().ticksPerQuarter (c.ppqn).timeSignature (c.num, c.den)
                         .section (SectionKind::Main, 1, 0, 100000, c.measures).note (1, 10, 60, 100, 50).build();
        ViewRig rig (std::move (style));
        const auto image = rig.paint();
        // Row 532 is in the margin below the note area, which must stay plain whatever the numbers
        // are.
        EXPECT_EQ (test::argbAt (image, 400, 532), test::argbOf (theme::panel));
    }

    // This style has no sections, so the index 0 set by the rig already points past the end.
    ViewRig empty (test::StyleBuilder().build());
    empty.paint();

    test::ScopedDarkLook look;
    // With neither style nor player, choosing a section, a timer tick and painting all have to get
    // by without reading either.
    NoteView detached (nullptr, nullptr);
    detached.setSize (818, 535);
    detached.setSection (0);
    detached.timerCallback();
    test::paintToImage (detached);
}

} // namespace
} // namespace orvek

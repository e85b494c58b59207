/*
 * Draws one section of a style as a map of notes over time, sixteen channel lanes high, and
 * reports clicks on the lanes. The shown section is kept as an index and looked up again at each
 * use, so an index that no longer fits the style leads to the placeholder text. A timer polls the
 * player and stores the playhead, with -1 for none, and asks for a repaint when it has changed.
 * Painting derives one scale, pixels per tick, from the loop length and hands it to the grid, the
 * notes and the playhead, so the three line up.
 */
#include "NoteView.h"

#include "PanelStyle.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace orvek
{
namespace
{

// The view's own texts, as the user reads them.
namespace texts
{
    const char* const title     = "NOTA HARİTASI";
    const char* const separator = "  -  ";
    const char* const noSection = "Bölüm seçilmedi";
}

constexpr int laneCount = 16;
// Also fixes the size of the table of open notes in paintNotes, so a data byte has to be checked
// against it before it is used as an index.
constexpr int highestNote = 127;

// Bar numbers closer than this to the previous one would run into it.
constexpr int minimumBarNumberSpacing = 12;

} // namespace

NoteView::NoteView (const Style* styleToShow, const StylePlayer* playerToFollow)
    : style (styleToShow), player (playerToFollow)
{
    startTimerHz (30);
}

NoteView::~NoteView()
{
    // Ends the callbacks before the members they read are destroyed.
    stopTimer();
}

// The index is stored unchecked, because shownSection tests it against the style at each use. The
// playhead is brought up to date by the next timer callback.
void NoteView::setSection (int index)
{
    sectionIndex = index;
    repaint();
}

void NoteView::refresh()
{
    repaint();
}

// Gives null without a style or for an index outside the section list, which includes the initial
// -1. The pointer leads into the style's own list, so fetch it anew for each use and do not keep
// it across edits.
const Section* NoteView::shownSection() const
{
    if (style == nullptr || ! juce::isPositiveAndBelow (sectionIndex, (int) style->sections.size()))
        return nullptr;

    return &style->sections[(size_t) sectionIndex];
}

// A view of 400 by 300 gives a content box of 384 by 284 at (8, 8) and lanes of 350 by 262 at (42,
// 30). Widths and heights stop at zero, so a very small view gives an empty area and not a
// negative one.
juce::Rectangle<float> NoteView::noteArea() const
{
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> content (b.getX() + 8.0f, b.getY() + 8.0f,
                                          juce::jmax (0.0f, b.getWidth() - 16.0f), juce::jmax (0.0f, b.getHeight() - 16.0f));

    return { content.getX() + 34.0f, content.getY() + 22.0f,
             juce::jmax (0.0f, content.getWidth() - 34.0f), juce::jmax (0.0f, content.getHeight() - 22.0f) };
}

juce::String NoteView::titleText() const
{
    const auto* section = shownSection();
    return uiText (texts::title) + (section != nullptr ? uiText (texts::separator) + section->name : juce::String());
}

//==============================================================================
void NoteView::timerCallback()
{
    // The position counts only while the player is in the section shown here; otherwise -1 hides
    // the playhead. paint measures the value from the left edge of the lanes, so it is taken as
    // ticks from the start of the loop.
    const auto following = player != nullptr && player->isPlaying() && player->getCurrentSection() == sectionIndex;
    const auto newPlayhead = following ? player->getPositionTick() : -1;

    // The timer runs on while nothing plays, and this test keeps an idle view from being redrawn
    // thirty times a second.
    if (newPlayhead != playhead)
    {
        playhead = newPlayhead;
        repaint();
    }
}

void NoteView::mouseDown (const juce::MouseEvent& e)
{
    const auto area = noteArea();
    const auto p = e.position;

    // The right and bottom edges are outside. An area of no height is thereby rejected for every
    // point, which keeps the division below from dividing by zero.
    if (p.x < area.getX() || p.x >= area.getRight() || p.y < area.getY() || p.y >= area.getBottom())
        return;

    // With lanes starting at y 30 and 20 pixels high, a click at y 95 gives 65 / 20 = 3.25, so
    // lane 3, reported as channel 4.
    const auto lane = (int) ((p.y - area.getY()) / (area.getHeight() / (float) laneCount));

    // The range test catches a click just above the bottom edge if float rounding brings the
    // quotient up to 16.
    if (juce::isPositiveAndBelow (lane, laneCount) && onChannelClicked)
        onChannelClicked (lane + 1);
}

//==============================================================================
void NoteView::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintPanelBackground (g, getLocalBounds());

    g.setColour (theme::textDim);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // Two pixels above the content's top, and the bar numbers at the bottom of their row: the
    // two rows share pixels, and so the title's letters stay clear of the first bar's number.
    g.drawText (titleText(),
                juce::Rectangle<float> (b.getX() + 8.0f, b.getY() + 6.0f, juce::jmax (0.0f, b.getWidth() - 16.0f),
                                        juce::jmin (18.0f, juce::jmax (0.0f, b.getHeight() - 16.0f))),
                juce::Justification::centredLeft, true);

    const auto area = noteArea();
    const auto* section = shownSection();

    if (section == nullptr)
    {
        g.setColour (theme::textMuted);
        g.setFont (juce::Font (13.0f));
        g.drawText (uiText (texts::noSection), area.toNearestInt(), juce::Justification::centred, true);
        return;
    }

    // 64-bit ticks: a loop of 65,535 long bars does not fit 32 bits.
    const auto bar = (int64_t) juce::jmax (1, ticksPerMeasure (*style));
    // A bar of 1920 ticks and 4 measures give 7680 ticks; over 768 pixels that is 0.1 pixel per
    // tick. Bar and measure count are both at least 1, so the scale below has no zero divisor.
    const auto total = bar * (int64_t) juce::jmax (1, section->measures);
    const auto laneHeight = area.getHeight() / (float) laneCount;
    const auto pixelsPerTick = area.getWidth() / (float) total;

    // Counts from 1 to match selectedChannel and the printed lane numbers, while the lane's top is
    // worked out from i - 1.
    for (int i = 1; i <= laneCount; ++i)
    {
        const auto y = area.getY() + (float) (i - 1) * laneHeight;
        const auto isSelected = i == selectedChannel;

        g.setColour (isSelected ? theme::accent.withAlpha (0.10f)
                                : theme::background.withAlpha (i % 2 == 1 ? 0.15f : 0.35f));
        g.fillRect (area.getX(), y, area.getWidth(), laneHeight);

        g.setColour (isSelected ? theme::accent : theme::textMuted);
        g.setFont (isSelected ? juce::Font (10.0f, juce::Font::bold) : juce::Font (10.0f));
        g.drawText (juce::String (i), juce::Rectangle<float> (area.getX() - 30.0f, y, 26.0f, laneHeight).toNearestInt(),
                    juce::Justification::centredRight, true);
    }

    // The order is the stacking: lane backgrounds, grid, notes, playhead, and last the frame,
    // which covers the ends of the lines.
    paintGrid (g, area, bar, total, pixelsPerTick);
    paintNotes (g, area, *section, total, pixelsPerTick);

    if (playhead >= 0)
    {
        // A loop shortened while playing leaves the position past its end for a moment.
        const auto x = juce::jlimit (area.getX(), area.getRight(), area.getX() + (float) playhead * pixelsPerTick);
        g.setColour (theme::success);
        g.drawLine (x, area.getY(), x, area.getBottom(), 2.0f);
    }

    g.setColour (theme::outline);
    g.drawRect (area, 1.0f);
}

void NoteView::paintGrid (juce::Graphics& g, juce::Rectangle<float> area, int64_t bar, int64_t total, float pixelsPerTick) const
{
    // The beat is a fraction of a whole note: 480 ticks per quarter and a denominator of 8 give
    // 480 * 4 / 8 = 240. Both values are held at 1 or more, since the step is a divisor below and
    // a step of 0 would leave all grid lines on one tick.
    const auto den = (int64_t) juce::jmax (1, style->timeSigDenominator);
    const auto step = juce::jmax ((int64_t) 1, (int64_t) style->ppqn * 4 / den);

    // Grid ticks that are bar lines: multiples of both the beat and the bar.
    const auto barLineStep = std::lcm (step, bar);
    // When the loop is a whole number of beats, this index is the line at the loop's end, and the
    // loop below includes it.
    const auto lastGridIndex = total / step;

    // The column never decreases as the tick grows; the binary search below depends on that.
    auto columnOf = [&] (int64_t tick) { return (int) (area.getX() + (float) tick * pixelsPerTick); };

    const auto barColour = theme::outline.brighter (0.3f);
    const auto beatColour = theme::outline.withAlpha (0.5f);
    g.setFont (juce::Font (9.0f));

    // Stands for no number drawn yet. It has to be tested before the distance is computed, because
    // subtracting it from x would overflow an int.
    auto lastNumberX = std::numeric_limits<int>::min();

    // One line per pixel column at the most, so a loop of thousands of bars draws in
    // proportion to the width; a column with a bar line in it shows the bar line.
    for (int64_t index = 0; index <= lastGridIndex;)
    {
        const auto tick = index * step;
        const auto x = columnOf (tick);

        // The first grid line in a later column.
        auto low = index + 1, high = lastGridIndex + 1;

        // Finds the lowest index whose column lies right of x. With the area at x 42 and 0.48
        // pixel per beat, beats 0, 1 and 2 fall in column 42 and beat 3 in column 43, so the
        // search gives 3. Without a later column it gives lastGridIndex + 1, which ends the outer
        // loop.
        while (low < high)
        {
            const auto mid = low + (high - low) / 2;

            if (columnOf (mid * step) > x)
                high = mid;
            else
                low = mid + 1;
        }

        const auto nextTick = low * step;
        // Rounds the tick up to a bar line: tick 2400 with a step of 1920 gives 4319 / 1920 = 2,
        // so 3840. If that lies before nextTick, this pixel column holds a bar line, even when the
        // column's first tick is a plain beat.
        const auto barTick = (tick + barLineStep - 1) / barLineStep * barLineStep;
        const auto isBarLine = barTick < nextTick && barTick <= total;

        g.setColour (isBarLine ? barColour : beatColour);
        g.drawVerticalLine (x, area.getY(), area.getBottom());

        // The line at the loop's end gets no number, since no bar of the loop begins there.
        if (isBarLine && barTick < total && (lastNumberX == std::numeric_limits<int>::min()
                                             || x - lastNumberX >= minimumBarNumberSpacing))
        {
            lastNumberX = x;
            g.setColour (theme::textMuted);
            g.drawText (juce::String (barTick / bar + 1),
                        juce::Rectangle<float> ((float) x + 2.0f, area.getY() - 12.0f, 30.0f, 11.0f).toNearestInt(),
                        juce::Justification::bottomLeft, true);
        }

        index = low;
    }
}

// Pairs note-ons with note-offs lane by lane. Tick positions are relative to the section's start,
// and a note is drawn when its end is found.
void NoteView::paintNotes (juce::Graphics& g, juce::Rectangle<float> area, const Section& section, int64_t total,
                           float pixelsPerTick) const
{
    const auto laneHeight = area.getHeight() / (float) laneCount;
    const auto noteHeight = juce::jmax (1.5f, 0.1f * laneHeight);

    for (int i = 0; i < laneCount; ++i)
    {
        const auto colour = theme::channelColours (i);
        const auto laneTop = area.getY() + (float) i * laneHeight;

        auto drawNote = [&] (int note, int64_t start, int64_t end)
        {
            // Pitch runs upwards within the lane. In a lane 20 pixels high, note 127 starts 1
            // pixel below the top and note 0 starts 18 below; with a note height of 2 it ends
            // exactly at the lane's bottom.
            const auto y = laneTop + 0.05f * laneHeight + (1.0f - (float) note / (float) highestNote) * 0.85f * laneHeight;
            g.fillRect (juce::Rectangle<float> (area.getX() + (float) start * pixelsPerTick, y,
                                                juce::jmax (1.5f, (float) (end - start) * pixelsPerTick), noteHeight));
        };

        // Holds the start of each sounding note, or -1, because 0 is a valid start. It is made
        // anew for each lane, so notes cannot pair across channels.
        std::array<int64_t, highestNote + 1> starts;
        starts.fill (-1);

        const auto& events = style->channelEvents[(size_t) i];
        // The search and both breaks below need the channel's events sorted by tick.
        auto it = std::lower_bound (events.begin(), events.end(), section.startTick,
                                    [] (const StyleEvent& e, int32_t tick) { return e.tick < tick; });

        g.setColour (colour.withAlpha (0.85f));

        for (; it != events.end(); ++it)
        {
            // The end tick is exclusive: an event on it is not part of this section.
            if (it->tick >= section.endTick)
                break;

            const auto relative = (int64_t) it->tick - section.startTick;

            // The measure count can make the loop shorter than the section's tick range. With a
            // loop of 1920 ticks in a range of 3840, events from 1920 onwards are left out.
            if (relative >= total)
                break;

            // Bytes above 127 are no notes; drawn, they would land in the lane above.
            if (it->data1 > highestNote)
                continue;

            if (it->type == StyleEventType::noteOn)
            {
                starts[it->data1] = relative;
            }
            else if (it->type == StyleEventType::noteOff)
            {
                auto& start = starts[it->data1];
                // A note-off without an open note-on in this section is drawn at its own tick, at
                // the minimum width of 1.5 pixels.
                drawNote (it->data1, start >= 0 ? start : relative, relative);
                start = -1;
            }
        }

        g.setColour (colour.withAlpha (0.5f));

        // Notes still open here have no note-off within the loop, so they run to its end, in a
        // paler colour.
        for (int note = 0; note <= highestNote; ++note)
            if (starts[(size_t) note] >= 0)
                drawNote (note, starts[(size_t) note], total);
    }
}

} // namespace orvek

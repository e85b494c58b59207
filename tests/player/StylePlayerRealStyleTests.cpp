/*
 * Plays each section of the real styles on a rig whose clock the test moves, then judges the
 * player by the messages it recorded. The first test runs past the end of a pass with chord
 * changes and a queued section, stops, and looks for notes left sounding. The second slows or
 * speeds each style to one tick a millisecond, so that a run of one millisecond isolates the
 * messages of one tick and their order can be compared. Within a style one rig serves all
 * sections, so each section must be stopped before the next starts.
 */
#include "RecordingMidi.h"
#include "support/RealStyles.h"
#include "support/TickOrder.h"

namespace orvek
{
namespace
{

using namespace test;

// The length of one pass in milliseconds. At 480 ticks a quarter and 120 bpm there are 0.96 ticks
// a millisecond, so two measures of 1920 ticks last 3840 / 0.96 = 4000 ms. The lower bounds of 1
// keep the length above zero when a measure count or measure length is 0.
double passMs (const Style& style, const Section& section)
{
    const auto ticksPerMs = style.ppqn * style.tempoBpm / 60000.0;
    return std::max (1, ticksPerMeasure (style)) * std::max (1, section.measures) / ticksPerMs;
}

// Every section of every real style, played through a whole pass with chord changes in the
// middle, and the next section queued before the end: whatever the files hold, stopping
// leaves no note sounding.
TEST (StylePlayerRealStyles, everySectionPlaysAndStopLeavesNothingSounding)
{
    ORVEK_REQUIRE_FIXTURES();

    for (const auto* name : realStyleFiles)
    {
        SCOPED_TRACE (name);
        const auto style = importRealStyle (name);
        ASSERT_FALSE (style.sections.empty());

        PlayerRig rig;

        for (int i = 0; i < (int) style.sections.size(); ++i)
        {
            SCOPED_TRACE (style.sections[(size_t) i].name.toStdString());
            // The section before may have left another chord set.
            rig.player.setChord (0, ChordType::major);
            rig.start (style, i, true);

            const auto length = passMs (style, style.sections[(size_t) i]);
            const int chords[][2] = { { 7, ChordType::seventh }, { 9, ChordType::minor }, { 2, ChordType::m7b5 } };
            int chord = 0;

            // Half a length beyond the pass, so its end and what follows fall inside the run.
            for (double t = 50.0; t < length * 1.5; t += 50.0)
            {
                rig.runTo (t);

                // Due after each quarter of the pass: with 4000 ms the changes come at 1050, 2050
                // and 3050, the first steps beyond 1000, 2000 and 3000.
                if (t > length * (chord + 1) / 4.0 && chord < 3)
                {
                    rig.player.setChord (chords[chord][0], chords[chord][1]);
                    ++chord;
                }

                // Asked for only while nothing is queued and this section still plays; the
                // remainder makes the last section lead back to the first.
                if (t > length * 0.9 && rig.player.getQueuedSection() < 0 && rig.player.getCurrentSection() == i)
                    rig.player.play (style, (i + 1) % (int) style.sections.size());
            }

            rig.player.stop();
            EXPECT_EQ (ledgerOf (rig.recording).sounding(), std::vector<std::string>());

            const auto notes = rig.recording.notes();
            const bool sectionHasNotes = std::any_of (style.channelEvents.begin(), style.channelEvents.end(),
                                                      [&] (const EventList& list)
            {
                const auto& s = style.sections[(size_t) i];
                return std::any_of (list.begin(), list.end(), [&s] (const StyleEvent& e)
                {
                    // The end tick is excluded: a note-on there lies outside this section.
                    return e.type == StyleEventType::noteOn && e.tick >= s.startTick && e.tick < s.endTick;
                });
            });
            EXPECT_EQ (! notes.empty(), sectionHasNotes);
            rig.recording.clear();
        }
    }
}

// What stands before a note-on at its tick in a style's list is sent before it: at one tick
// a millisecond, the messages each callback records are exactly one tick's.
TEST (StylePlayerRealStyles, programsAndControllersAreSentBeforeTheNoteOnsOfTheirTick)
{
    ORVEK_REQUIRE_FIXTURES();
    size_t checked = 0;

    for (const auto* name : realStyleFiles)
    {
        SCOPED_TRACE (name);
        auto style = importRealStyle (name);
        // Gives ppqn * tempo / 60000 = 1 tick a millisecond, so ticks serve as times below; 480
        // ticks a quarter gives 125 bpm.
        style.tempoBpm = 60000.0 / style.ppqn;

        PlayerRig rig;

        for (int i = 0; i < (int) style.sections.size(); ++i)
        {
            const auto& section = style.sections[(size_t) i];
            SCOPED_TRACE (section.name.toStdString());
            auto leading = eventsLeadingNoteOns (style, section, std::max (1, ticksPerMeasure (style)) * std::max (1, section.measures));

            if (leading.empty())
                continue;

            // Puts events of one tick side by side for the grouping below and lets the clock only
            // move forward.
            std::stable_sort (leading.begin(), leading.end(),
                              [] (const LeadingEvent& a, const LeadingEvent& b) { return a.tick < b.tick; });
            rig.start (style, i);

            for (auto first = leading.begin(); first != leading.end();)
            {
                const auto tick = first->tick;
                const auto last = std::find_if (first, leading.end(), [tick] (const LeadingEvent& e) { return e.tick != tick; });

                // Everything up to the tick before is played and thrown away, leaving this tick's
                // messages alone in the snapshot.
                rig.runTo (tick - 1);
                rig.recording.clear();
                rig.runTo (tick);
                const auto sent = rig.recording.snapshot();

                for (auto lead = first; lead != last; ++lead)
                {
                    // Channel 2 gives 0xc2 for a program change and 0xb2 for a controller.
                    const auto status = (uint8_t) (lead->channel | (lead->type == StyleEventType::programChange ? 0xc0 : 0xb0));
                    const auto noteOn = std::find_if (sent.begin(), sent.end(), [lead] (const RecordedMessage& m)
                    {
                        // A note-on with velocity 0 is a note-off in MIDI, so it doesn't count.
                        return m.bytes.size() == 3 && m.bytes[0] == (0x90 | lead->channel) && m.bytes[2] > 0;
                    });
                    const auto at = std::find_if (sent.begin(), sent.end(), [lead, status] (const RecordedMessage& m)
                    {
                        // A program change has no third byte, so the value is compared for
                        // controllers only.
                        return m.bytes[0] == status && m.bytes[1] == lead->data1
                            && (status >= 0xc0 || (m.bytes.size() == 3 && m.bytes[2] == lead->value));
                    });

                    // Unsent: a value the output already holds, or a note the rules leave out.
                    if (noteOn == sent.end() || at == sent.end())
                        continue;

                    EXPECT_LT (at - sent.begin(), noteOn - sent.begin()) << "tick " << tick << ": " << hexOf (at->bytes);
                    ++checked;
                }

                first = last;
            }

            rig.player.stop();
        }
    }

    // Pairs with an unsent half are skipped above, so without this the test could pass having
    // compared nothing.
    EXPECT_GT (checked, 0u);
}

} // namespace
} // namespace orvek

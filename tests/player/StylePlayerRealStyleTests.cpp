/*
 * Plays each section of each listed real style into a recording output and checks what was sent.
 * One rig serves all sections of a style, so each round resets the chord, starts the section,
 * advances in 50 ms steps, stops, and clears the recording for the next round.
 */
#include "RecordingMidi.h"
#include "support/RealStyles.h"

namespace orvek
{
namespace
{

using namespace test;

// At 480 ppqn and 120 bpm there are 0.96 ticks per millisecond, so a 1920-tick bar lasts 2000 ms.
// The lower bounds of 1 keep a section with no measures from getting a zero length.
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
            rig.player.setChord (0, ChordType::major);
            rig.start (style, i, true);

            const auto length = passMs (style, style.sections[(size_t) i]);
            const int chords[][2] = { { 7, ChordType::seventh }, { 9, ChordType::minor }, { 2, ChordType::m7b5 } };
            int chord = 0;

            // Running half a pass beyond the end gives the queued section time to take over.
            for (double t = 50.0; t < length * 1.5; t += 50.0)
            {
                rig.runTo (t);

                // For a 4000 ms pass the changes come at 1050, 2050 and 3050, the first step past
                // each quarter. The test on chord keeps the index inside the table.
                if (t > length * (chord + 1) / 4.0 && chord < 3)
                {
                    rig.player.setChord (chords[chord][0], chords[chord][1]);
                    ++chord;
                }

                // The modulo wraps the last section round to the first.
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
                    // endTick is exclusive: a note-on exactly there does not count for this
                    // section.
                    return e.type == StyleEventType::noteOn && e.tick >= s.startTick && e.tick < s.endTick;
                });
            });
            EXPECT_EQ (! notes.empty(), sectionHasNotes);
            rig.recording.clear();
        }
    }
}

} // namespace
} // namespace orvek

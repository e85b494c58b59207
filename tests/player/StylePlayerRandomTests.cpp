// Seeded random sequences of operations on a busy style: whatever happens, stop (and the end
// of an Ending) leaves no note sounding on the receiver.

#include "RecordingMidi.h"

#include <random>

namespace orvek::test
{

namespace
{
    // Ticks in a bar: four beats of 480. Section starts and lengths are whole multiples of it.
    constexpr int bar = 1920;

    /** Five sections whose sixteen channels use every rule the player knows, with notes that
        overlap, repeat without a note-off, end after the loop or never, and stray note-offs. */
    Style busyStyle (std::mt19937& random)
    {
        auto style = makeStyle();
        const int measures[] = { 2, 2, 1, 1, 1 };
        const int kinds[] = { SectionKind::Intro, SectionKind::Main, SectionKind::Main, SectionKind::Fill, SectionKind::Ending };
        int start = 0;

        // The sections lie end to end, at ticks 0, 3840, 7680, 9600 and 11520, so start finishes
        // at 13440. The two Mains take their number from i and become 1 and 2.
        for (int i = 0; i < 5; ++i)
        {
            addSection (style, kinds[i], kinds[i] == SectionKind::Main ? i : 1, start, measures[i]);
            start += measures[i] * bar;
        }

        auto& g = style.globalChannels;
        g[0].role = ChannelRole::pad;
        g[1].rtr = RetriggerRule::pitchShift;
        g[2].rtr = RetriggerRule::pitchShiftToRoot;
        g[3].rtr = RetriggerRule::retrigger;
        g[4].rtr = RetriggerRule::retriggerToRoot;
        g[5].ntr = TranspositionRule::guitar;
        g[5].rtr = RetriggerRule::retrigger;
        g[6].rtr = RetriggerRule::stop;
        g[7].mute = true;
        g[11].bypassChord = true;
        g[12].ntr = TranspositionRule::rootFixed;
        g[13].rtr = RetriggerRule::noteGenerator;
        g[15].hiLimit = 70;

        // The Intro splits into a minor layer (channels 1..8) and a major layer (9..16).
        style.initSectionChannels (style.sections[0]);
        auto& intro = style.sectionChannels[style.sections[0].name];

        // Index 9, channel 10, is left out and keeps the role it already had.
        for (int c = 0; c < 16; ++c)
            if (c != 9)
                intro[(size_t) c].role = c % 3 == 0 ? ChannelRole::pad : ChannelRole::chord;

        intro[2].rtr = RetriggerRule::pitchShift;
        intro[10].rtr = RetriggerRule::retrigger;

        // anyTick spans all seven bars, and a length of up to 3000 exceeds a one-bar section of
        // 1920 ticks, so notes can run past section ends; one at tick 13000 can last until 16000,
        // beyond the last section. Velocity 0 is drawn too, which MIDI reads as a note-off.
        std::uniform_int_distribution<int> anyTick (0, start - 1), length (1, 3000), note (30, 100),
                                           velocity (0, 127), value (0, 127), bendValue (0, 16383);

        for (int ch = 1; ch <= 16; ++ch)
        {
            for (int i = 0; i < 60; ++i)
                addNote (style, ch, anyTick (random), note (random), length (random), velocity (random));

            for (int i = 0; i < 6; ++i)
            {
                addEvent (style, ch, anyTick (random), StyleEventType::noteOn, note (random), velocity (random));
                addEvent (style, ch, anyTick (random), StyleEventType::noteOff, note (random), 0);
                // Controller 64 is the sustain pedal; here it is either fully up or fully down.
                addController (style, ch, anyTick (random), 64, value (random) < 64 ? 0 : 127);
                addController (style, ch, anyTick (random), 7, value (random));
                addEvent (style, ch, anyTick (random), StyleEventType::pitchBend, 0, bendValue (random));
            }

            addController (style, ch, anyTick (random), 103, value (random));
        }

        return style;
    }
}

TEST (StylePlayerRandom, noNoteIsLeftSoundingAfterStopWhateverCameBefore)
{
    // Fixed seeds make a failure repeatable: with the same standard library, the seed in the trace
    // gives the same style and operations. Both come from one generator, so an extra draw in
    // busyStyle also changes the operations that follow.
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::mt19937 random (seed);
        auto style = busyStyle (random);

        PlayerRig rig;
        rig.start (style, 1);

        // Valid section indexes are 0 to 4, so -1 and 5 give play an index outside the style.
        std::uniform_int_distribution<int> operation (0, 99), section (-1, 5), root (0, 11), type (0, 15),
                                           channel (0, 15), coin (0, 1), jump (0, 2500), steps (1, 40);
        int stops = 0;

        for (int i = 0; i < 400; ++i)
        {
            const int op = operation (random);
            // Taken before the operation, so that the check after it can tell a player that ended
            // just now from one that was already idle.
            const bool wasPlaying = rig.player.isPlaying();

            if (op < 35)
            {
                // One late callback has to deal with everything that fell due in the jump, while
                // the next branch moves in steps of 1 with a callback for each.
                rig.clock.advance (jump (random));
                rig.player.hiResTimerCallback();
            }
            else if (op < 45)
            {
                for (int n = steps (random); n > 0; --n)
                {
                    rig.clock.advance (1.0);
                    rig.player.hiResTimerCallback();
                }
            }
            else if (op < 60)
            {
                rig.player.play (style, section (random));
            }
            else if (op < 72)
            {
                rig.player.setChord (root (random), type (random));
            }
            else if (op < 78)
            {
                rig.player.setChannelMute (channel (random), coin (random) == 1);
            }
            else if (op < 82)
            {
                rig.player.setChannelSolo (channel (random), coin (random) == 1);
            }
            else if (op < 88)
            {
                auto& s = style.globalChannels[(size_t) channel (random)];
                s.rtr = root (random) % 7;
                // A muted channel is always unmuted, without drawing a coin; an unmuted one is
                // muted half the time.
                s.mute = ! s.mute && coin (random) == 1;
                rig.player.refreshRules (style);
            }
            else if (op < 90)
            {
                // A sustain pedal pressed from outside the style's own events, possibly while
                // nothing plays.
                rig.player.sendNow (juce::MidiMessage::controllerEvent (channel (random) + 1, 64, 127));
            }
            else
            {
                rig.player.stop();
                ++stops;
                EXPECT_FALSE (rig.player.isPlaying());
                EXPECT_EQ (rig.player.getCurrentSection(), -1);
                EXPECT_EQ (rig.player.getQueuedSection(), -1);
                // This test never clears the recording, so a note left over from an earlier start
                // would still show here. ASSERT leaves the test at the first leak, and i tells
                // which operation came last.
                ASSERT_EQ (ledgerOf (rig.recording).sounding(), Messages {}) << "after operation " << i;
            }

            // Values below 45 are the two branches that run the timer callback, where playback can
            // run out without a call to stop.
            if (wasPlaying && ! rig.player.isPlaying() && op < 45)
            {
                ASSERT_EQ (ledgerOf (rig.recording).sounding(), Messages {}) << "after the Ending, operation " << i;
            }
        }

        // The last operation may have left the player running.
        rig.player.stop();
        EXPECT_EQ (ledgerOf (rig.recording).sounding(), Messages {});
        // About one operation in ten is a stop, so around 40 are expected in 400; this bound and
        // the next catch a run that hardly exercised the player.
        EXPECT_GT (stops, 10);
        EXPECT_GT (rig.recording.notes().size(), 500u);
    }
}

} // namespace orvek::test

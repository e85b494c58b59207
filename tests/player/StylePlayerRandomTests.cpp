// Seeded random sequences of operations on a busy style, edits reaching the playing section
// among them: whatever happens, every pass starts with nothing of the one before still
// sounding, and stop (and the end of an Ending) leaves no note sounding on the receiver.

#include "BusyStyle.h"

namespace orvek::test
{

namespace
{
    /** The receiver's notes, kept up with the recording; at every pass start nothing may sound. */
    struct PassLedger
    {
        // Kept from one batch of messages to the next, so a note-on taken in after one operation
        // can be closed by a note-off that a later operation brings.
        NoteLedger ledger;
        int passStarts = 0;

        void takeFrom (MidiRecording& recording)
        {
            for (const auto& m : recording.snapshot())
            {
                // Checked before the marker is applied, so whatever the ledger holds here was left
                // by the pass before.
                if (m.bytes == passStartMarker)
                {
                    ++passStarts;
                    EXPECT_EQ (ledger.sounding(), Messages {}) << "at pass start " << passStarts;
                }

                ledger.apply (m.bytes);
            }

            // Emptied so that the next call doesn't apply the same messages twice.
            recording.clear();
        }
    };
}

TEST (StylePlayerRandom, noNoteIsLeftSoundingAfterStopWhateverCameBefore)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        // One generator builds the style and draws every operation, so the seed named in a failure
        // brings back the same run.
        std::mt19937 random (seed);
        auto style = busyStyle (random);

        PlayerRig rig;
        PassLedger live;
        rig.start (style, 1, true);

        // Section draws reach one below and one above the indexes 0 to 4 used for edits, so play
        // is also asked for -1 and 5.
        std::uniform_int_distribution<int> operation (0, 109), section (-1, 5), root (0, 11), type (0, 15),
                                           channel (0, 15), coin (0, 1), jump (0, 2500), steps (1, 40),
                                           measures (1, 4);
        int stops = 0, notes = 0;

        for (int i = 0; i < 400; ++i)
        {
            SCOPED_TRACE ("operation " + std::to_string (i));
            const int op = operation (random);
            // Read before the operation, as the check at the end of the loop needs to see playing
            // turn into not playing.
            const bool wasPlaying = rig.player.isPlaying();

            if (op < 35)
            {
                // Up to 2500 passes before a single callback, which then has to catch up; the next
                // branch calls back after every 1.0.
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
                // A muted channel is always unmuted, without drawing the coin; an unmuted one is
                // muted half the time.
                s.mute = ! s.mute && coin (random) == 1;
                rig.player.refreshRules (style);
            }
            else if (op < 90)
            {
                rig.player.sendNow (juce::MidiMessage::controllerEvent (channel (random) + 1, 64, 127));
            }
            else if (op < 93)
            {
                // The two Main sections change places (the other moves refuse).
                if (coin (random) == 1)
                    style.moveSectionTo (1, 2);
                else
                    style.moveSectionToPosition (section (random), 1);

                rig.player.refreshRules (style);
            }
            else if (op < 96)
            {
                // The remainder and abs fold the draw into 0 to 4: -1 becomes 1 and 5 becomes 0.
                style.sections[(size_t) std::abs (section (random) % 5)].measures = measures (random);
                rig.player.refreshRules (style);
            }
            else if (op < 100)
            {
                editEvents (style, random);
                rig.player.refreshRules (style);
            }
            else
            {
                rig.player.stop();
                ++stops;
                EXPECT_FALSE (rig.player.isPlaying());
                EXPECT_EQ (rig.player.getCurrentSection(), -1);
                EXPECT_EQ (rig.player.getQueuedSection(), -1);
            }

            // Counted first, because takeFrom empties the recording.
            notes += (int) rig.recording.notes().size();
            live.takeFrom (rig.recording);

            // Besides an explicit stop, only the two timer branches (below 45) can bring playing
            // to an end by themselves.
            if (op >= 100 || (wasPlaying && ! rig.player.isPlaying() && op < 45))
            {
                ASSERT_EQ (live.ledger.sounding(), Messages {}) << "after a stop or the end of an Ending";
            }
        }

        // The last operation may leave the player running.
        rig.player.stop();
        live.takeFrom (rig.recording);
        EXPECT_EQ (live.ledger.sounding(), Messages {});
        // Lower bounds that keep the run from passing without having done much: 10 of 110 draws
        // stop, so about 36 of 400 are expected.
        EXPECT_GT (stops, 10);
        EXPECT_GT (live.passStarts, 15);
        EXPECT_GT (notes, 500);
    }
}

} // namespace orvek::test

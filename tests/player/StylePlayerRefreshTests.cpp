// Edits that reach a playing section through refreshRules: loop length, order, numbering and
// events. Whatever the edit, no callback bursts, the clock stays with the ticks played, and no
// note is left sounding past the next pass.

#include "RecordingMidi.h"

namespace orvek::test
{

namespace
{
    constexpr int bar = 1920;                    // 1 tick a millisecond: one callback a tick
    constexpr int heldOn = 5 * bar, heldOff = 7 * bar + 1200;
    constexpr double editMs = 6.5 * bar;         // the edit comes with the held note sounding

    /** Main1: 8 bars with a note every 100 ticks on channel 1 and one note on channel 2 held
        across bars 6 to 8. Main2: 4 bars with a note every 100 ticks on channel 3. */
    Style heldNoteStyle()
    {
        auto style = makeStyle();
        addSection (style, SectionKind::Main, 1, 0, 8);
        addSection (style, SectionKind::Main, 2, 8 * bar, 4);

        for (int t = 0; t < 8 * bar; t += 100)
            addNote (style, 1, t, 60, 50);

        addNote (style, 2, heldOn, 50, heldOff - heldOn);

        for (int t = 0; t < 4 * bar; t += 100)
            addNote (style, 3, 8 * bar + t, 72, 50);

        return style;
    }

    /** Moves the held note's note-off, or gives the note another pitch. */
    void editHeldNote (Style& style, int newOff, int newPitch)
    {
        auto& list = style.channelEvents[1];

        for (auto& e : list)
        {
            e.data1 = (uint8_t) newPitch;

            if (e.type == StyleEventType::noteOff)
                e.tick = newOff;
        }

        sortEventList (list);
    }

    /** The notes the receiver sounds, kept up with what the player sent since the last look. */
    struct LiveLedger
    {
        NoteLedger ledger;

        /** Takes in the new messages and returns how many of them were note-ons. */
        int takeFrom (MidiRecording& recording)
        {
            int noteOns = 0;

            for (const auto& m : recording.snapshot())
            {
                ledger.apply (m.bytes);
                noteOns += m.bytes.size() == 3 && (m.bytes[0] & 0xf0) == 0x90 && m.bytes[2] > 0 ? 1 : 0;
            }

            recording.clear();
            return noteOns;
        }
    };

    bool channelSounds (const NoteLedger& ledger, int ch)
    {
        const auto prefix = "ch " + std::to_string (ch) + " ";

        for (const auto& s : ledger.sounding())
            if (s.rfind (prefix, 0) == 0)
                return true;

        return false;
    }
}

TEST (StylePlayerRefresh, anEditOfThePlayingSectionNeitherBurstsNorLeavesANoteSounding)
{
    struct Case
    {
        const char* name;
        std::function<void (Style&)> edit;
        double restartMs;     // when the pass that is playing at the edit ends
        int newPassTicks;     // the length of the passes after it
        double heldEndsMs;    // when the held note ends; editMs: at the refresh itself
    };

    const double atOnce = editMs + 1;   // the first callback after the edit

    const Case cases[] = {
        { "loop shortened below the position", [] (Style& s) { s.sections[0].measures = 1; },
          atOnce, bar, editMs },
        { "loop shortened above the position", [] (Style& s) { s.sections[0].measures = 7; },
          7 * bar, 7 * bar, 7 * bar - 1 },   // closed on the last tick of the shorter loop
        { "loop lengthened", [] (Style& s) { s.sections[0].measures = 10; },
          10 * bar, 10 * bar, heldOff },
        { "reordered: the other section now at the index", [] (Style& s) { s.moveSectionTo (1, 0); },
          atOnce, 4 * bar, editMs },
        { "renumbered: the other section now at the index", [] (Style& s) { s.moveSectionToPosition (1, 1); },
          atOnce, 4 * bar, editMs },
        { "held note given another pitch", [] (Style& s) { editHeldNote (s, heldOff, 52); },
          8 * bar, 8 * bar, editMs },
        { "held note's note-off moved behind the position", [] (Style& s) { editHeldNote (s, 6 * bar, 50); },
          8 * bar, 8 * bar, editMs },
        { "held note's note-off moved later", [] (Style& s) { editHeldNote (s, heldOff + 300, 50); },
          8 * bar, 8 * bar, heldOff + 300 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = heldNoteStyle();

        PlayerRig rig;
        LiveLedger live;
        rig.start (style, 0);
        rig.stepTo (editMs);
        live.takeFrom (rig.recording);
        ASSERT_TRUE (channelSounds (live.ledger, 2));

        c.edit (style);
        rig.player.refreshRules (style);
        live.takeFrom (rig.recording);
        EXPECT_EQ (channelSounds (live.ledger, 2), c.heldEndsMs > editMs)
            << "the held note ends at the refresh when its note-off no longer lies ahead";

        // Two pass ends: the one the edit cut, moved or kept, and the next.
        double passStartMs = -1.0;
        int lastPosition = rig.player.getPositionTick(), restarts = 0;

        for (double ms = editMs + 1; restarts < 2 && ms < 40 * bar; ++ms)
        {
            SCOPED_TRACE ("at " + std::to_string (ms) + " ms");
            const auto soundingBefore = live.ledger.sounding();
            rig.runTo (ms);

            // Each callback reaches one tick more, so it sends at most the two notes of one tick.
            EXPECT_LE (live.takeFrom (rig.recording), 2);

            const int position = rig.player.getPositionTick();

            if (position < lastPosition)
            {
                EXPECT_EQ (ms, restarts == 0 ? c.restartMs : passStartMs + c.newPassTicks);
                EXPECT_EQ (soundingBefore, Messages {}) << "sounding at the end of a pass";
                passStartMs = ms;
                ++restarts;
            }

            if (passStartMs >= 0.0)
            {
                EXPECT_EQ (position, (int) (ms - passStartMs)) << "the position counts the ticks since the restart";
            }

            if (ms <= c.heldEndsMs)
            {
                EXPECT_EQ (channelSounds (live.ledger, 2), ms < c.heldEndsMs);
            }

            lastPosition = position;
        }

        EXPECT_EQ (restarts, 2);
        EXPECT_EQ (rig.player.getCurrentSection(), 0);
    }
}

} // namespace orvek::test

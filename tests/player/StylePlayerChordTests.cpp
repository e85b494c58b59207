// Chord changes: the chord-root message and the re-voicing of sounding notes by each
// channel's retrigger rule.

#include "RecordingMidi.h"

namespace orvek::test
{

namespace
{
    /** A Main section whose channel 1 holds the given notes from tick 0 for a long time, with
        the channel's rules edited in the section's own table. */
    Style heldNotesStyle (const std::vector<int>& notes, const std::function<void (ChannelSettings&)>& edit)
    {
        auto style = makeStyle();
        addSection (style, SectionKind::Main, 1, 0, 1);

        // Each note ends at tick 1800, before the one-bar section loops at 1920. A single pass
        // therefore holds one strike and one note-off for each pitch.
        for (auto n : notes)
            addNote (style, 1, 0, n, 1800);

        // The section must already exist, because its name is the key of the table being edited.
        // The reference points into the local style, so the edit is part of what gets returned.
        auto& s = sectionSettings (style, 0, 1);
        s = ChannelSettings();   // a chord channel: root trans, chord table, 36..96
        edit (s);
        return style;
    }

    // The returned function runs after this call has ended, so it has to capture the rule by
    // value; a reference to the parameter would dangle.
    std::function<void (ChannelSettings&)> withRule (int rtr)
    {
        return [rtr] (ChannelSettings& s) { s.rtr = rtr; };
    }

    /** Starts the style, lets its notes begin, changes the chord after the given age and
        returns what the change sent, without the chord-root message. */
    Messages changeChordAfter (PlayerRig& rig, const Style& style, double ageMs, int root, int type)
    {
        // The first callback strikes the notes at tick 0, and take() drops those note-ons.
        // Advancing the clock runs no callback, so the notes only grow older: even with an age of
        // 5000 ms the note-off at tick 1800 has not been sent when the chord changes.
        rig.start (style, 0);
        rig.runTo (1);
        rig.take();
        rig.clock.advance (ageMs);
        rig.player.setChord (root, type);

        Messages sent;

        // BF is a controller on channel 16 and 67 is 103 in hex. Searching backwards from position
        // 0 can match only at the start of the string, so this is a prefix test.
        for (const auto& m : rig.take())
            if (m.rfind ("BF 67", 0) != 0)
                sent.push_back (m);

        return sent;
    }
}

//==============================================================================
TEST (StylePlayerChord, whileStoppedTheChordIsStoredAndOnlyTheRootMessageGoesOut)
{
    PlayerRig rig;
    rig.player.setChord (14, ChordType::minor);   // root modulo 12
    EXPECT_EQ (rig.take(), (Messages { cc (16, 103, 2) }));

    // The root stays 2 while the type changes, so nothing goes out although a new chord is stored.
    rig.player.setChord (2, ChordType::m7);
    EXPECT_TRUE (rig.take().empty()) << "an unchanged root is not sent again";

    // The stored chord transposes the next notes.
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addNote (style, 1, 0, 64, 10);
    // E (64) is the third of C major. Under the stored D minor seventh it becomes that chord's
    // minor third, F (65), which shows that the type was kept as well as the root.
    rig.start (style, 0);
    rig.runTo (1);
    EXPECT_EQ (rig.take(), (Messages { on (1, 65, 100) }));

    // No output is opened on this rig, so a new root must be accepted without any message reaching
    // the recording.
    PlayerRig silent (false);
    silent.player.setChord (5, ChordType::major);
    EXPECT_EQ (silent.recording.size(), 0u);
}

TEST (StylePlayerChord, theDefaultRuleLeavesYoungNotesAndMovesHeldOnes)
{
    // The limit is one and a half quarter notes, 90000 / tempo in milliseconds: 750 at 120 BPM,
    // 1500 at 60 and 720 at 125. Each pair of cases sits 1 ms below the limit and exactly on it,
    // so the limit itself already moves the note.
    struct Case { double tempo; double ageMs; bool moves; };

    const Case cases[] = {
        { 120.0, 749.0, false }, { 120.0, 750.0, true },
        { 10.0, 749.0, false },  { 10.0, 750.0, true },    // tempo 20 or below counts as 120
        { 60.0, 1499.0, false }, { 60.0, 1500.0, true },
        { 125.0, 719.0, false }, { 125.0, 720.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tempo) + " BPM, " + juce::String (c.ageMs) + " ms");
        auto style = heldNotesStyle ({ 60 }, withRule (RetriggerRule::lengthRule));
        // The notes keep their ticks whatever the tempo. The 100 ms run below covers 100 ticks at
        // 125 BPM, the fastest case, and so stays well short of the note-off at 1800.
        style.tempoBpm = c.tempo;

        PlayerRig rig;
        rig.start (style, 0);
        rig.runTo (100);   // the note starts in this callback at every tempo
        ASSERT_EQ (rig.take(), (Messages { on (1, 60, 100) }));
        // The age counts from the callback that sent the note, at 100 ms, not from the start of
        // play. Without a callback here, whatever is recorded next comes from setChord alone.
        rig.clock.advance (c.ageMs);
        rig.player.setChord (2, ChordType::major);

        const Messages moved { cc (16, 103, 2), on (1, 62, 100), off (1, 60, 0) };   // new pitch first
        // The chord-root message goes out in both outcomes; only the pair of note messages depends
        // on the age.
        EXPECT_EQ (rig.take(), c.moves ? moved : Messages { cc (16, 103, 2) });
    }
}

// Each case plays its notes under C major, changes the chord once and compares the exact messages
// in order, so a changed order fails just as a changed pitch does.
TEST (StylePlayerChord, eachRetriggerRuleReVoicesAsItSays)
{
    using ChannelSettingsEdit = std::function<void (ChannelSettings&)>;

    struct Case
    {
        const char* name;
        std::vector<int> notes;
        ChannelSettingsEdit edit;
        double ageMs;
        int root, type;
        Messages expected;
    };

    const auto pad = [] (ChannelSettings& s) { s.role = ChannelRole::pad; };

    // D major lifts 60 and 64 to 62 and 66; root 10 lowers them to 58 and 62. A pitch shift sends
    // no note-off: CC#84 names the sounding note, the note-on takes over its voice, and one CC#84
    // of 0 closes the batch. Taking rising notes from the top and falling ones from the bottom
    // keeps a note from landing on one that has yet to move. Shifts to the root take the nearest
    // root: from 64, B is 59 (5 away, against 7 for 71), while A# is 6 away both ways and goes up
    // to 70.
    const Case cases[] = {
        { "pad notes follow at any age", { 60, 64 }, pad, 0, 2, ChordType::major,
          { on (1, 62, 100), off (1, 60, 0), on (1, 66, 100), off (1, 64, 0) } },
        { "default rule, same note: nothing", { 60 }, withRule (RetriggerRule::lengthRule), 5000, 0, ChordType::minor, {} },
        { "default rule with root fixed: untouched", { 60 },
          [] (ChannelSettings& s) { s.ntr = TranspositionRule::rootFixed; s.role = ChannelRole::pad; }, 5000, 2, ChordType::major, {} },
        { "stop ends every note of the channel", { 60, 64 }, withRule (RetriggerRule::stop), 0, 2, ChordType::major,
          { off (1, 60, 0), off (1, 64, 0) } },
        { "stop, even with the chord unchanged in pitch", { 60 }, withRule (RetriggerRule::stop), 0, 0, ChordType::minor,
          { off (1, 60, 0) } },
        { "retrigger strikes again", { 60 }, withRule (RetriggerRule::retrigger), 0, 2, ChordType::major,
          { off (1, 60, 0), on (1, 62, 100) } },
        { "retrigger with an unchanged note", { 60 }, withRule (RetriggerRule::retrigger), 0, 0, ChordType::minor,
          { off (1, 60, 0), on (1, 60, 100) } },
        { "note generator is retrigger", { 64 }, withRule (RetriggerRule::noteGenerator), 0, 0, ChordType::minor,
          { off (1, 64, 0), on (1, 63, 100) } },
        { "retrigger to root", { 64 }, withRule (RetriggerRule::retriggerToRoot), 0, 2, ChordType::major,
          { off (1, 64, 0), on (1, 62, 100) } },
        { "pitch shift, unchanged note: nothing", { 60 }, withRule (RetriggerRule::pitchShift), 0, 0, ChordType::minor, {} },
        { "pitch shift to root: D", { 64 }, withRule (RetriggerRule::pitchShiftToRoot), 0, 2, ChordType::major,
          { cc (1, 84, 64), on (1, 62, 100), cc (1, 84, 0) } },
        { "pitch shift to root: A# stays above", { 64 }, withRule (RetriggerRule::pitchShiftToRoot), 0, 10, ChordType::major,
          { cc (1, 84, 64), on (1, 70, 100), cc (1, 84, 0) } },
        { "pitch shift to root: B goes below", { 64 }, withRule (RetriggerRule::pitchShiftToRoot), 0, 11, ChordType::major,
          { cc (1, 84, 64), on (1, 59, 100), cc (1, 84, 0) } },
        { "pitch shift up: the highest note moves first", { 60, 64 }, withRule (RetriggerRule::pitchShift), 0, 2, ChordType::major,
          { cc (1, 84, 64), on (1, 66, 100), cc (1, 84, 60), on (1, 62, 100), cc (1, 84, 0) } },
        { "pitch shift down: the lowest note moves first", { 60, 64 }, withRule (RetriggerRule::pitchShift), 0, 10, ChordType::major,
          { cc (1, 84, 60), on (1, 58, 100), cc (1, 84, 64), on (1, 62, 100), cc (1, 84, 0) } },
        { "pitch shift to sus4: E rises to F, G stays", { 64, 67 }, withRule (RetriggerRule::pitchShift), 0, 0, ChordType::sus4,
          { cc (1, 84, 64), on (1, 65, 100), cc (1, 84, 0) } },
        // A (69) sounds as G (67) under C major; CC#84 names the note that sounds.
        { "pitch shift: rising notes before falling ones", { 64, 69 }, withRule (RetriggerRule::pitchShift), 0, 0, ChordType::m7b5,
          { cc (1, 84, 67), on (1, 70, 100), cc (1, 84, 64), on (1, 63, 100), cc (1, 84, 0) } },
        { "bypass role untouched", { 60 }, [] (ChannelSettings& s) { s.role = ChannelRole::bypass; s.rtr = 1; }, 0, 2, ChordType::major, {} },
        { "drum role untouched", { 60 }, [] (ChannelSettings& s) { s.role = ChannelRole::drum; s.rtr = 1; }, 0, 2, ChordType::major, {} },
        { "chord bypass untouched", { 60 }, [] (ChannelSettings& s) { s.bypassChord = true; s.rtr = 1; }, 0, 2, ChordType::major, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = heldNotesStyle (c.notes, c.edit);

        PlayerRig rig;
        EXPECT_EQ (changeChordAfter (rig, style, c.ageMs, c.root, c.type), c.expected);

        // Every later note-off addresses the note now sounding.
        rig.runTo (1801);
        EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());
    }
}

TEST (StylePlayerChord, aGuitarNoteWithoutAVoicingInTheNewChordEnds)
{
    // D (74) in the octave from 72 sounds under C major; the G7 voicing leaves that slot silent.
    auto style = heldNotesStyle ({ 74 }, [] (ChannelSettings& s)
    {
        // The retrigger rule would normally follow the note-off with a new note-on, so a missing
        // note-on below can only come from the voicing.
        s.ntr = TranspositionRule::guitar;
        s.ntt = TranspositionTable::gtrAllPurpose;
        s.rtr = RetriggerRule::retrigger;
    });

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (1);
    EXPECT_EQ (rig.take(), (Messages { on (1, 48, 100) }));

    rig.player.setChord (7, ChordType::seventh);
    // The note-off carries 48, the pitch that was sounding, and not 74, the pitch written in the
    // style.
    EXPECT_EQ (rig.take(), (Messages { cc (16, 103, 7), off (1, 48, 0) }));

    // The style's own note-off at tick 1800 falls due in this callback. It must stay silent, since
    // the chord change has already ended the note.
    rig.runTo (1801);
    EXPECT_TRUE (rig.take().empty()) << "the note's own note-off finds nothing to end";
}

TEST (StylePlayerChord, drumChannelsAndChannel10KeepSoundingThroughAnyChange)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addNote (style, 10, 0, 36, 1000);
    addNote (style, 9, 0, 38, 1000);

    auto& ch10 = sectionSettings (style, 0, 10);
    // Resetting the settings removes whatever role the presets gave, so only the channel number is
    // left to protect this note from the retrigger rule.
    ch10 = ChannelSettings();   // a chord channel by its rules, yet channel 10
    ch10.rtr = RetriggerRule::retrigger;
    // The table already exists by now, so this call does not build it again and the edit to
    // channel 10 stays. Only the retrigger rule changes here; the role from the presets remains.
    sectionSettings (style, 0, 9).rtr = RetriggerRule::stop;   // drum role

    PlayerRig rig;
    // At 2000 ms the notes are far beyond the 720 ms limit at 125 BPM, so their age cannot be what
    // spares them.
    EXPECT_EQ (changeChordAfter (rig, style, 2000, 5, ChordType::dim7), Messages {});
    // runTo sets a time counted from the start of play, so the clock goes back from 2001 to 1001
    // ms. Both note-offs at tick 1000 then fall due together, and channel 9 comes before channel
    // 10 although its note was added second.
    rig.runTo (1001);
    EXPECT_EQ (rig.take(), (Messages { off (9, 38, 0), off (10, 36, 0) }));
}

TEST (StylePlayerChord, noteAgesComeFromTheMillisecondCounterAlone)
{
    // On some systems the two counters run on different clocks; an age must not mix them.
    struct SkewedClock final : public PlaybackClock
    {
        // Both counters derive from this one clock, so advancing it moves them equally and they
        // stay 86400000 ms, one day, apart.
        ManualClock base;
        double millisecondCounterHiRes() override        { return base.get() + 86400000.0; }
        juce::uint32 millisecondCounter() override       { return base.millisecondCounter(); }
    };

    // At 125 BPM the limit is 720 ms. If the counters were mixed, the 100 ms note would seem a day
    // old and move. The wrapping cases start 300 ms before the 32-bit counter returns to zero: the
    // note starts at 4294966997, 600 ms later the counter reads 301, and only an unsigned
    // difference still gives 600.
    struct Case { const char* name; double startMs; double ageMs; bool moves; };
    const Case cases[] = {
        { "counters a day apart", 1000.0, 100.0, false },
        { "counters a day apart, held note", 1000.0, 800.0, true },
        { "millisecond counter wrapping", 4294967296.0 - 300.0, 600.0, false },
        { "millisecond counter wrapping, held note", 4294967296.0 - 300.0, 900.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = heldNotesStyle ({ 60 }, withRule (RetriggerRule::lengthRule));

        // PlayerRig has a ManualClock built in, so the parts are put together by hand here. The
        // device list keeps references to the clock and the recording, which therefore have to be
        // declared before it.
        SkewedClock clock;
        clock.base.set (c.startMs);
        MidiRecording recording;
        RecordingDevices devices (recording, clock);
        StylePlayer player (devices, clock, StylePlayer::TimerMode::manual);
        ASSERT_TRUE (player.openOutput ("rec"));

        player.play (style, 0);
        // One callback strikes the note 1 ms after play, and the recording is then cleared, so the
        // age below counts from this moment.
        clock.base.advance (1.0);
        player.hiResTimerCallback();
        recording.clear();

        clock.base.advance (c.ageMs);
        player.setChord (2, ChordType::major);
        const Messages moved { cc (16, 103, 2), on (1, 62, 100), off (1, 60, 0) };
        EXPECT_EQ (recording.hex(), c.moves ? moved : Messages { cc (16, 103, 2) });
    }
}

TEST (StylePlayerChord, aChordChangeAfterAnEndingHasEndedTouchesNoNote)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Ending, 1, 0, 1);
    addNote (style, 1, 0, 60, 100);

    PlayerRig rig;
    rig.start (style, 0);
    // The first callback takes in the whole note, ticks 0 to 100. The second passes the section's
    // end at 1920, where an Ending stops playback instead of looping.
    rig.runTo (1000);
    rig.runTo (1921);
    EXPECT_FALSE (rig.player.isPlaying());
    rig.take();

    rig.player.setChord (3, ChordType::major);
    // The chord root is still sent once playback has ended by itself, just as it is before any
    // play.
    EXPECT_EQ (rig.take(), (Messages { cc (16, 103, 3) }));
}

} // namespace orvek::test

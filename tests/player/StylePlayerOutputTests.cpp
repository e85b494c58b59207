// The output stage: transposition of note-ons, note-offs of what was sent, mute and solo,
// the Intro/Ending layers, the caches, the channel flags, the chord-root message and the
// output itself.

#include "RecordingMidi.h"

namespace orvek::test
{

namespace
{
    // Ticks in one bar of the test styles. With the tempo makeStyle gives, one tick lasts one
    // millisecond, so the same number also serves as a time for runTo: the tick bar + 1 is reached
    // at bar + 1 ms.
    constexpr int bar = 1920;

    /** One section of the given kind with one note on one channel at tick 0. */
    Style oneNoteStyle (int kind, int ch, int note, int length = 100)
    {
        // Style helpers take MIDI channels from 1, while the player's getters and mute and solo
        // setters count from 0. The section is number 1, starts at tick 0 and is one bar long, so
        // its ticks equal the milliseconds since the start.
        auto style = makeStyle();
        addSection (style, kind, 1, 0, 1);
        addNote (style, ch, 0, note, length);
        return style;
    }

    /** Channels 1 and 2 each hold a long note from tick 0 and a short one from tick 500. */
    Style twoChannelStyle()
    {
        // Timeline used by the mute and solo tests: 60 and 64 sound from 0 to 1000, 67 and 72 from
        // 500 to 600. A stop at 200 finds both long notes sounding, one at 700 has passed the
        // whole short pair, and one at 1001 has passed the long note-offs.
        auto style = makeStyle();
        addSection (style, SectionKind::Main, 1, 0, 1);
        addNote (style, 1, 0, 60, 1000);
        addNote (style, 2, 0, 64, 1000);
        addNote (style, 1, 500, 67, 100);
        addNote (style, 2, 500, 72, 100);
        return style;
    }
}

//==============================================================================
TEST (StylePlayerOutput, everyNoteOnIsTransposedByItsSectionsRulesAndTheChord)
{
    using Edit = std::function<void (ChannelSettings&)>;

    // One row is a single note sent through a fresh style and a fresh player, so no row depends on
    // a chord, cache or sounding note left by another.
    struct Case
    {
        const char* name;
        int kind;
        int ch;
        int note;
        // Chord root in semitones above C, so D is 2 and G is 7.
        int root;
        int type;
        Edit edit;   // applied to the section's own table when set
        // The note number expected on the wire, used for the note-on and for its note-off alike.
        int expected;
    };

    const auto chordC = 0, chordD = 2, chordG = 7;

    // The numbers show the order of the steps. Under D, 67 is kept as a chord tone and then
    // shifted by 2 to 69. Under G, 60 + 7 = 67 passes the high key and drops an octave to 55. With
    // a high limit of 68, 67 + 2 = 69 folds to 57, but a source note of 72 above a limit of 70
    // goes out unchanged. The chord table is not a plain nearest-tone rule: B (71) goes to 67
    // although 72 is closer.
    const Case cases[] = {
        { "chord table keeps a chord tone", SectionKind::Main, 1, 64, chordC, ChordType::major, {}, 64 },
        { "chord table: F to the nearest chord tone", SectionKind::Main, 1, 65, chordC, ChordType::major, {}, 64 },
        { "chord table: B to G", SectionKind::Main, 1, 71, chordC, ChordType::major, {}, 67 },
        { "chord table under C minor", SectionKind::Main, 1, 64, chordC, ChordType::minor, {}, 63 },
        { "chord table under D", SectionKind::Main, 1, 67, chordD, ChordType::major, {}, 69 },
        { "shift folded below the high key", SectionKind::Main, 1, 60, chordG, ChordType::major, {}, 55 },
        { "bass channel 11, melody table", SectionKind::Main, 11, 48, chordD, ChordType::major, {}, 50 },
        { "channel 10 is never transposed", SectionKind::Main, 10, 36, chordD, ChordType::major, {}, 36 },
        { "drum channel 9", SectionKind::Main, 9, 38, chordD, ChordType::major, {}, 38 },
        { "Main: channel 12 follows the chord table", SectionKind::Main, 12, 64, chordC, ChordType::minor, {}, 63 },
        { "Intro: channel 12 only shifts (bypass table)", SectionKind::Intro, 12, 64, chordC, ChordType::minor, {}, 64 },
        { "Intro: channel 12 shifted to D", SectionKind::Intro, 12, 64, chordD, ChordType::minor, {}, 66 },
        { "Intro: channel 1 keeps the global table", SectionKind::Intro, 1, 64, chordC, ChordType::minor, {}, 63 },
        { "own table: fixed", SectionKind::Main, 4, 64, chordD, ChordType::major,
          [] (ChannelSettings& s) { s.ntt = TranspositionTable::fixed; }, 64 },
        { "own table: chord bypass", SectionKind::Main, 4, 64, chordD, ChordType::major,
          [] (ChannelSettings& s) { s.bypassChord = true; }, 64 },
        { "own table: drum role is not transposed", SectionKind::Main, 4, 64, chordD, ChordType::major,
          [] (ChannelSettings& s) { s.role = ChannelRole::drum; s.ntr = TranspositionRule::rootTrans; }, 64 },
        { "own table: a note above the high limit", SectionKind::Main, 4, 72, chordD, ChordType::major,
          [] (ChannelSettings& s) { s.hiLimit = 70; }, 72 },
        { "own table: a shifted note folded under the high limit", SectionKind::Main, 4, 67, chordD, ChordType::major,
          [] (ChannelSettings& s) { s.hiLimit = 68; }, 57 },
        { "own table: root fixed melody", SectionKind::Main, 4, 60, chordD, ChordType::major,
          [] (ChannelSettings& s) { s.role = ChannelRole::phrase; s.ntr = TranspositionRule::rootFixed; s.ntt = TranspositionTable::melody; }, 62 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = oneNoteStyle (c.kind, c.ch, c.note);

        // An empty std::function converts to false, so rows with {} play the style as it was
        // built. The edit is made before the start, so the section is loaded with it.
        if (c.edit)
            c.edit (sectionSettings (style, 0, c.ch));

        PlayerRig rig;
        // The chord has to be set before the start, because the only note lies at tick 0 and takes
        // the chord in force when it leaves.
        rig.player.setChord (c.root, c.type);
        rig.start (style, 0);
        // The first run passes the note-on at tick 0, the second the note-off at tick 100.
        rig.runTo (1);
        rig.runTo (101);
        EXPECT_EQ (rig.recording.notes(), (Messages { on (c.ch, c.expected, 100), off (c.ch, c.expected, 0) }));
    }
}

// Pairs a style note with the number that really went out. If the note-off were transposed anew
// under the current chord, a note sent under the earlier chord would keep ringing.
TEST (StylePlayerOutput, aNoteOffEndsTheNoteThatWasSentEvenAfterAChordChange)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addEvent (style, 1, 0, StyleEventType::noteOn, 60, 100);
    addEvent (style, 1, 100, StyleEventType::noteOn, 60, 90);   // no note-off in between
    addEvent (style, 1, 200, StyleEventType::noteOff, 60, 64);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (50);
    rig.player.setChord (2, ChordType::major);   // young note: keeps sounding as 60
    rig.runTo (201);
    // At tick 100 the second 60 becomes 62 under D. The 60 still sounding under the same style
    // note is ended first, with release velocity 0. The style's own note-off at tick 200 then ends
    // 62 and keeps its velocity of 64.
    EXPECT_EQ (rig.recording.notes(), (Messages { on (1, 60, 100), off (1, 60, 0), on (1, 62, 90), off (1, 62, 64) }));
    EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());
}

// Note-on velocities are held to 1..127 and note-off velocities to 0..127. The floors differ
// because MIDI reads a note-on with velocity 0 as a note-off, so a silent note-on would end a note
// instead of starting one.
TEST (StylePlayerOutput, velocitiesAreClampedOnTheWayOut)
{
    struct Case { uint8_t type; int value; Messages expected; };
    const Case cases[] = {
        { StyleEventType::noteOn, 0, { on (1, 60, 1) } },
        { StyleEventType::noteOn, 300, { on (1, 60, 127) } },
        { StyleEventType::noteOff, 0, { off (1, 60, 0) } },
        { StyleEventType::noteOff, 64, { off (1, 60, 64) } },
        { StyleEventType::noteOff, 200, { off (1, 60, 127) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        auto style = makeStyle();
        addSection (style, SectionKind::Main, 1, 0, 1);
        // Each row places one lone event at tick 0. The note-off rows therefore also show that a
        // note-off with no sounding note before it is still passed on, here with its number
        // unchanged.
        addEvent (style, 1, 0, c.type, 60, c.value);

        PlayerRig rig;
        rig.start (style, 0);
        rig.runTo (1);
        EXPECT_EQ (rig.recording.notes(), c.expected);
    }
}

// When the guitar rule yields no note, the event disappears completely. Its note-off is dropped
// too, unlike the note-off of a muted channel, which still goes out.
TEST (StylePlayerOutput, aGuitarNoteWithoutAVoicingIsNeitherSentNorRecorded)
{
    auto style = oneNoteStyle (SectionKind::Main, 4, 47);   // below the guitar range
    sectionSettings (style, 0, 4).ntr = TranspositionRule::guitar;

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (200);
    EXPECT_TRUE (rig.take().empty());
    // The argument is a channel index, so 3 is MIDI channel 4. A result of 0 means that no note-on
    // has been sent on it.
    EXPECT_EQ (rig.player.getLastNoteOnMs (3), 0u);
}

TEST (StylePlayerOutput, lastNoteOnTimeIsTheMillisecondCounterOfTheCallback)
{
    auto style = oneNoteStyle (SectionKind::Main, 3, 48);

    PlayerRig rig;
    // The fractional start time shows how the time is turned into an integer: the callback runs at
    // 5000.25 + 3.5 = 5003.75 and the stored value is 5003, so the fraction is cut off and not
    // rounded to 5004.
    rig.clock.set (5000.25);
    rig.start (style, 0);
    EXPECT_EQ (rig.player.getLastNoteOnMs (2), 0u);
    rig.runTo (3.5);
    EXPECT_EQ (rig.player.getLastNoteOnMs (2), 5003u);
    EXPECT_EQ (rig.player.getLastNoteOnMs (0), 0u);
    // Index 16 is one past the last channel and reads as 0.
    EXPECT_EQ (rig.player.getLastNoteOnMs (16), 0u);
}

//==============================================================================
TEST (StylePlayerOutput, mixerMuteDropsNoteOnsAndEndsTheChannelsSoundingNotes)
{
    auto style = twoChannelStyle();

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (200);
    // take hands over what was recorded and empties the recording. This call discards the two
    // note-ons of tick 0, so the next one holds only what the mute itself sends.
    rig.take();

    // Index 0 is MIDI channel 1. Its sounding 60 is ended inside the call, without waiting for a
    // timer callback; channel 2 is left alone.
    rig.player.setChannelMute (0, true);
    EXPECT_TRUE (rig.player.isChannelMuted (0));
    EXPECT_EQ (rig.take(), (Messages { off (1, 60, 0) }));

    // At tick 500 the muted channel's 67 is dropped while 72 goes out. At tick 600 both note-offs
    // are sent, including the one for 67, which never started.
    rig.runTo (700);
    EXPECT_EQ (rig.take(), (Messages { on (2, 72, 100), off (1, 67, 0), off (2, 72, 0) }))
        << "note-offs of a muted channel still go out";

    rig.player.setChannelMute (0, false);
    EXPECT_TRUE (rig.take().empty()) << "unmuting sends nothing";

    // The note-off of 60 goes out a second time, because the mute has already ended that note and
    // the style's own event at tick 1000 is still passed on.
    rig.runTo (1001);
    EXPECT_EQ (rig.take(), (Messages { off (1, 60, 0), off (2, 64, 0) }));

    // The next pass plays tick 0 again, and channel 1 is heard because it is no longer muted.
    rig.runTo (bar + 1);
    EXPECT_EQ (rig.recording.notes(), (Messages { on (1, 60, 100), on (2, 64, 100) }));

    rig.player.setChannelMute (-5, true);   // clamped to channel index 0
    EXPECT_TRUE (rig.player.isChannelMuted (0));
}

// Switching solo changes which channels may sound, so the notes in progress are ended on the
// soloed channel as well: channel 2 loses its 64 although it is the one being soloed.
TEST (StylePlayerOutput, soloSilencesEverySoundingNoteWhenSwitchedOnAndOff)
{
    auto style = twoChannelStyle();
    // A third channel whose only note starts at 800, while channel 2 is soloed. It shows that
    // note-ons are held back on a channel that had nothing sounding when the solo began.
    addNote (style, 3, 800, 48, 100);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (200);
    rig.take();

    rig.player.setChannelSolo (1, true);
    EXPECT_TRUE (rig.player.isChannelSoloed (1));
    EXPECT_EQ (rig.take(), (Messages { off (1, 60, 0), off (2, 64, 0) }));

    rig.runTo (700);
    EXPECT_EQ (rig.take(), (Messages { on (2, 72, 100), off (1, 67, 0), off (2, 72, 0) }))
        << "note-offs of channels that are not soloed still go out";

    rig.runTo (850);
    EXPECT_TRUE (rig.take().empty());
    rig.runTo (870);
    // By 870 the soloed 72 has ended at 600, the long notes were ended by the solo call, and
    // channel 3's note was dropped, so releasing the solo has no note to end.
    rig.player.setChannelSolo (1, false);
    EXPECT_TRUE (rig.take().empty()) << "nothing was sounding";

    rig.player.setChannelSolo (20, true);   // clamped to channel index 15
    EXPECT_TRUE (rig.player.isChannelSoloed (15));
    // The setter clamps its index but the getter does not: 16 reads false although index 15 has
    // just been soloed.
    EXPECT_FALSE (rig.player.isChannelSoloed (16));
}

TEST (StylePlayerOutput, theChannelsOwnMuteFlagDropsNoteOnsOnly)
{
    auto style = oneNoteStyle (SectionKind::Main, 4, 64);
    // This flag belongs to the section's channel table and not to the mixer, but has the same
    // effect on events: the note-on at tick 0 is dropped and the note-off at tick 100 still goes
    // out.
    sectionSettings (style, 0, 4).mute = true;

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (200);
    EXPECT_EQ (rig.take(), (Messages { off (4, 64, 0) }));
}

//==============================================================================
TEST (StylePlayerOutput, introAndEndingLayersFollowTheChord)
{
    // Channel 1 holds the minor layer and channel 9 the major layer of one part. The booleans say
    // whether channel 9 has any events and which of the two must be heard.
    struct Case
    {
        const char* name;
        int kind;
        int type;
        bool channel9HasEvents;
        bool channel1Plays;
        bool channel9Plays;
    };

    // A layer is silenced only in an Intro or Ending and only if its partner has something to
    // play; otherwise channel 1 is heard under a major chord too. 7 and Maj7 choose the major
    // layer, whereas sus4 falls to the minor one.
    const Case cases[] = {
        { "Intro, major: the major layer plays", SectionKind::Intro, ChordType::major, true, false, true },
        { "Intro, 7 counts as major", SectionKind::Intro, ChordType::seventh, true, false, true },
        { "Intro, Maj7 counts as major", SectionKind::Intro, ChordType::maj7, true, false, true },
        { "Intro, minor: the minor layer plays", SectionKind::Intro, ChordType::minor, true, true, false },
        { "Ending, sus4 is not major", SectionKind::Ending, ChordType::sus4, true, true, false },
        { "partner without events: major", SectionKind::Intro, ChordType::major, false, true, false },
        { "partner without events: minor", SectionKind::Intro, ChordType::minor, false, true, false },
        { "Main ignores the layers", SectionKind::Main, ChordType::major, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = makeStyle();
        addSection (style, c.kind, 1, 0, 1);
        // Both layers use 60, the root of C, which every chord type in the table leaves at 60. The
        // expectation thus depends on the layers and not on transposition.
        addNote (style, 1, 0, 60, 100);

        if (c.channel9HasEvents)
            addNote (style, 9, 0, 60, 100);

        auto& minor = sectionSettings (style, 0, 1);
        minor.role = ChannelRole::chord;
        minor.minorLayer = true;
        minor.majorLayer = false;
        // The default styles flag channel 9 as a drum channel, so its role is set to chord to make
        // it a partner for channel 1.
        auto& major = sectionSettings (style, 0, 9);
        major.role = ChannelRole::chord;
        major.minorLayer = false;
        major.majorLayer = true;

        PlayerRig rig;
        rig.player.setChord (0, c.type);
        rig.start (style, 0);
        rig.runTo (201);

        // Expected messages are built in wire order: the note-ons of tick 0 and then the note-offs
        // of tick 100, with channel 1 ahead of channel 9 on each tick. A silenced layer sends
        // neither message.
        Messages expected;

        if (c.channel1Plays)
            expected.push_back (on (1, 60, 100));

        if (c.channel9Plays)
            expected.push_back (on (9, 60, 100));

        if (c.channel1Plays)
            expected.push_back (off (1, 60, 0));

        if (c.channel9Plays)
            expected.push_back (off (9, 60, 0));

        EXPECT_EQ (rig.recording.notes(), expected);
    }
}

TEST (StylePlayerOutput, aSoundingNoteEndsAlsoWhenTheChordHasSilencedItsLayer)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Intro, 1, 0, 1);
    addNote (style, 1, 0, 60, 500);     // minor layer
    addNote (style, 1, 600, 64, 100);   // starts after the chord turned major
    addNote (style, 9, 0, 72, 1000);    // major layer

    // The flags are exclusive, so a change of chord type moves the part from one channel to the
    // other.
    for (int ch : { 1, 9 })
    {
        auto& s = sectionSettings (style, 0, ch);
        s.role = ChannelRole::chord;
        s.minorLayer = ch == 1;
        s.majorLayer = ch == 9;
    }

    PlayerRig rig;
    rig.player.setChord (0, ChordType::minor);
    rig.start (style, 0);
    rig.runTo (100);
    EXPECT_EQ (rig.take(), (Messages { on (1, 60, 100) }));

    rig.player.setChord (0, ChordType::major);   // the note is young: it keeps sounding
    // The chord change sends at once the chord-root message, CC#103 on channel 16 with the value 0
    // for C. There is no note-off for 60, nor a late start of channel 9's long note.
    EXPECT_EQ (rig.take(), (Messages { cc (16, 103, 0) }));

    // The note-off of 60 at tick 500 passes because that note was really sent. The 64 at tick 600
    // belongs to a silenced layer, so its note-on and its note-off at 700 are both held back.
    rig.runTo (800);
    EXPECT_EQ (rig.take(), (Messages { off (1, 60, 0) }))
        << "the sounding note ends; the silenced layer's new note and its note-off are dropped";
    EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());
}

//==============================================================================
TEST (StylePlayerOutput, theCachesSuppressRepeatedValuesUntilTheDeviceStateIsReset)
{
    // One event and whether it reaches the output. The steps run in sequence on one channel and
    // share the caches, so a row's result depends on the rows above it; a row that is added or
    // moved can change later results.
    struct Step { uint8_t type; int data1; int value; bool sent; };

    // Values are compared after clamping: 300 goes out as 127, so a following 127 is a repeat.
    // CC#121 makes the player forget the controller and pitch-bend values, and bank select (CC#0
    // and CC#32) makes it forget the program, so the same program must follow again to take effect
    // in the new bank.
    const Step steps[] = {
        { StyleEventType::controller, 7, 100, true },
        { StyleEventType::controller, 7, 100, false },
        { StyleEventType::controller, 121, 0, true },    // reset all controllers
        { StyleEventType::controller, 7, 100, true },
        { StyleEventType::controller, 7, 300, true },    // clamped to 127
        { StyleEventType::controller, 7, 127, false },
        { StyleEventType::programChange, 5, 0, true },
        { StyleEventType::programChange, 5, 0, false },
        { StyleEventType::controller, 0, 0, true },      // bank select
        { StyleEventType::programChange, 5, 0, true },
        { StyleEventType::controller, 32, 1, true },
        { StyleEventType::programChange, 5, 0, true },
        { StyleEventType::programChange, 133, 0, false },   // 133 & 0x7f: 5 again
        { StyleEventType::pitchBend, 0, 9000, true },
        { StyleEventType::pitchBend, 0, 9000, false },
        { StyleEventType::pitchBend, 0, 20000, true },   // clamped to 16383
        { StyleEventType::pitchBend, 0, 16383, false },
        { StyleEventType::controller, 121, 0, true },
        { StyleEventType::pitchBend, 0, 16383, true },
    };

    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    int tick = 0;

    // Step i lies at tick i, so each run below plays exactly one step and each take belongs to one
    // row.
    for (const auto& s : steps)
        addEvent (style, 2, tick++, s.type, s.data1, s.value);

    PlayerRig rig;
    rig.start (style, 0);

    tick = 0;

    for (const auto& s : steps)
    {
        SCOPED_TRACE (tick);
        rig.runTo (tick++);
        EXPECT_EQ (rig.take().size(), s.sent ? 1u : 0u);
    }
}

TEST (StylePlayerOutput, stateChangingControllersAreAlwaysSent)
{
    // The rows sit on both sides of the boundaries: 95 is cached and 96 is not, 119 is cached and
    // 120 is not. 103 is left out because it does not go out on the style's own channel.
    struct Case { int number; bool always; };
    const Case cases[] = { { 6, true }, { 38, true }, { 84, true }, { 96, true }, { 99, true }, { 102, true },
                           { 120, true }, { 123, true }, { 127, true },
                           { 1, false }, { 5, false }, { 64, false }, { 95, false }, { 103 + 1, false }, { 119, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        auto style = makeStyle();
        addSection (style, SectionKind::Main, 1, 0, 1);
        // The same value on two neighbouring ticks: a cached controller goes out once, the others
        // twice. Data entry, for example, acts on the parameter selected last, so an equal value
        // can still mean a new setting.
        addController (style, 5, 0, c.number, 3);
        addController (style, 5, 1, c.number, 3);

        PlayerRig rig;
        rig.start (style, 0);
        rig.runTo (10);
        const Messages once { cc (5, c.number, 3) };
        const Messages twice { cc (5, c.number, 3), cc (5, c.number, 3) };
        EXPECT_EQ (rig.take(), c.always ? twice : once);
    }
}

TEST (StylePlayerOutput, sendNowGoesOutAtOnceAndTeachesTheCaches)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    // The events at tick 100 repeat exactly the values that are sent by hand below. The program at
    // tick 200 is there to be heard again after the bank select.
    addController (style, 1, 100, 7, 90);
    addEvent (style, 1, 100, StyleEventType::programChange, 5, 0);
    addEvent (style, 1, 100, StyleEventType::pitchBend, 0, 4000);
    addEvent (style, 1, 200, StyleEventType::programChange, 5, 0);

    PlayerRig rig;
    rig.start (style, 0);
    rig.player.sendNow (juce::MidiMessage::controllerEvent (1, 7, 90));
    rig.player.sendNow (juce::MidiMessage::programChange (1, 5));
    rig.player.sendNow (juce::MidiMessage::pitchWheel (1, 4000));
    // Only the payload; JUCE adds the F0 and F7 seen in the expected string.
    const uint8_t sysex[] = { 0x7d, 0x01 };
    rig.player.sendNow (juce::MidiMessage::createSysExMessage (sysex, 2));   // no channel: sent only
    EXPECT_EQ (rig.take(), (Messages { cc (1, 7, 90), pc (1, 5), bend (1, 4000), "F0 7D 01 F7" }));

    rig.runTo (101);
    EXPECT_TRUE (rig.take().empty()) << "the device already holds these values";

    // The bank select makes the player forget the program, so the program change at tick 200 goes
    // out although the same number was sent before.
    rig.player.sendNow (juce::MidiMessage::controllerEvent (1, 0, 0));   // bank select
    rig.runTo (201);
    EXPECT_EQ (rig.take(), (Messages { cc (1, 0, 0), pc (1, 5) }));

    // A rig built with false has no output open, and the message is discarded.
    PlayerRig silent (false);
    silent.player.sendNow (juce::MidiMessage::controllerEvent (1, 7, 90));
    EXPECT_EQ (silent.recording.size(), 0u);
}

TEST (StylePlayerOutput, aSecondAllNotesOffRepeatsCC123ButNotTheSustainOff)
{
    auto style = oneNoteStyle (SectionKind::Main, 1, 60);

    PlayerRig rig;
    rig.start (style, 0);
    // No callback has run, so the note at tick 0 has not been sent and the stop has no note-off to
    // add.
    rig.player.stop();
    EXPECT_EQ (rig.take(), allNotesOffTail (false)) << "play already sent CC#64 = 0";

    rig.player.stop();
    EXPECT_EQ (rig.take(), allNotesOffTail (false));
}

//==============================================================================
TEST (StylePlayerOutput, channelFlagsGoOutOnlyWhereTheyChange)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, bar, 1);
    addSection (style, SectionKind::Main, 3, 2 * bar, 1);
    // Channel index 2 is MIDI channel 3. Main1 and Main2 use this global table, while Main3 gets a
    // table of its own below and is not affected by later edits here.
    style.globalChannels[2].role = ChannelRole::chord;
    style.initSectionChannels (style.sections[2]);   // channels 1, 2, 9 and 10 are drums there
    style.sectionChannels["Main3"][2].role = ChannelRole::chord;

    auto flagsIn = [] (const Messages& m)
    {
        Messages flags;

        // rfind with position 0 tests for a prefix. Any SysEx counts as a flag here, which works
        // because the style holds none.
        for (const auto& s : m)
            if (s.rfind ("F0", 0) == 0)
                flags.push_back (s);

        return flags;
    };

    PlayerRig rig;
    rig.start (style, 0, true);
    EXPECT_EQ (flagsIn (rig.take()), allChannelFlags ({ 8, 9 })) << "the first load after opening the output";

    // Queues a section and runs to the bar line where it takes over. The times count from the
    // start of play, and since every section is one bar long, each multiple of bar is a bar line.
    auto switchTo = [&rig, &style] (int index, double atMs)
    {
        rig.player.play (style, index);
        rig.runTo (atMs);
        EXPECT_EQ (rig.player.getCurrentSection(), index);
        return rig.take();
    };

    EXPECT_TRUE (flagsIn (switchTo (1, bar)).empty()) << "same drum channels";

    style.globalChannels[2].role = ChannelRole::drum;   // channel 3 becomes a drum channel
    EXPECT_EQ (flagsIn (switchTo (0, 2 * bar)), (Messages { flag (2, 1) }));

    // The drum set goes from indices 2, 8, 9 to 0, 1, 8, 9: two flags are switched on, one is
    // switched off, and 8 and 9 are not repeated.
    EXPECT_EQ (flagsIn (switchTo (2, 3 * bar)), (Messages { flag (0, 1), flag (1, 1), flag (2, 0) }));

    // Stopping does not forget the flags, so the new start is compared with Main3's drum set. Only
    // opening an output, even the same one, forgets them.
    rig.player.stop();
    rig.start (style, 1, true);
    EXPECT_EQ (flagsIn (rig.take()), (Messages { flag (0, 0), flag (1, 0), flag (2, 1) }))
        << "a new start on the same output sends only the changes";

    rig.player.openOutput ("rec");
    rig.start (style, 1, true);
    EXPECT_EQ (flagsIn (rig.take()), allChannelFlags ({ 2, 8, 9 })) << "a newly opened output gets every flag";
}

TEST (StylePlayerOutput, portamentoTimeGoesToEveryNewPitchShiftChannelAndToEveryNewOutput)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, bar, 1);
    addSection (style, SectionKind::Main, 3, 2 * bar, 1);
    // Channel 2 needs the portamento time in Main1 and Main2 under two different pitch-shift
    // rules, channel 5 only in Main2, and Main3 uses a rule that needs none.
    sectionSettings (style, 0, 2).rtr = RetriggerRule::pitchShift;
    sectionSettings (style, 1, 2).rtr = RetriggerRule::pitchShiftToRoot;
    sectionSettings (style, 1, 5).rtr = RetriggerRule::pitchShift;
    sectionSettings (style, 2, 2).rtr = RetriggerRule::retrigger;

    auto portamentoIn = [] (const Messages& m)
    {
        Messages found;

        // Messages are hex text such as B1 05 00: eight characters, a status starting with B for a
        // controller, and the controller number at position 3.
        for (const auto& s : m)
            if (s.size() == 8 && s[0] == 'B' && s.substr (3, 2) == "05")
                found.push_back (s);

        return found;
    };

    PlayerRig rig;
    rig.start (style, 0, true);
    EXPECT_EQ (portamentoIn (rig.take()), (Messages { cc (2, 5, 0) }));

    rig.player.play (style, 1);
    rig.runTo (bar);
    EXPECT_EQ (portamentoIn (rig.take()), (Messages { cc (5, 5, 0) })) << "channel 2 already has it";

    // Goes through Main3, which has no pitch-shift channel, and back to Main1. What was sent is
    // remembered for the output and not for the section, so nothing is repeated.
    rig.player.play (style, 2);
    rig.runTo (2 * bar);
    rig.player.play (style, 0);
    rig.runTo (3 * bar);
    EXPECT_EQ (rig.player.getCurrentSection(), 0);
    EXPECT_TRUE (portamentoIn (rig.take()).empty()) << "after a section without it the device still holds it";

    rig.player.stop();
    rig.start (style, 0, true);
    EXPECT_TRUE (portamentoIn (rig.take()).empty()) << "the same output still holds it";

    ASSERT_TRUE (rig.player.openOutput ("rec"));
    rig.start (style, 0, true);
    EXPECT_EQ (portamentoIn (rig.take()), (Messages { cc (2, 5, 0) })) << "a newly opened output does not";
}

//==============================================================================
TEST (StylePlayerOutput, theStylesKeyOffsetIsAddedToTheChordRootMessage)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    // The offset is added to the root and the sum wraps at 12: with D, 14 + 2 = 16 gives 4, and
    // with E, 14 + 4 = 18 gives 6.
    addController (style, 3, 10, 103, 14);

    PlayerRig rig;
    rig.player.setChord (2, ChordType::major);
    rig.start (style, 0);
    rig.runTo (11);
    EXPECT_EQ (rig.take(), (Messages { cc (16, 103, 4) })) << "never a CC#103 on the style's own channel";

    // The message leaves inside setChord, with no callback in between.
    rig.player.setChord (4, ChordType::minor);
    EXPECT_EQ (rig.take(), (Messages { cc (16, 103, 6) }));

    // The second pass meets the key offset at tick 10 again and arrives at 6 once more, so there
    // is nothing to send.
    rig.runTo (bar + 11);
    EXPECT_TRUE (rig.take().empty()) << "an unchanged value is not repeated";
}

TEST (StylePlayerOutput, aSetupKeyOffsetProducesTheChordRootMessageAtTheStart)
{
    auto style = makeStyle();
    style.initEnabled = true;
    style.initTick = bar;
    // The offset lies in the set-up region and is not forwarded as a controller. It is combined
    // with the root, 3 + 11 = 14, which wraps to 2, and goes out on channel 16 after the other
    // set-up values.
    addController (style, 5, 0, 103, 3);
    addController (style, 5, 0, 7, 99);
    addSection (style, SectionKind::Main, 1, bar, 1);

    PlayerRig rig;
    rig.player.setChord (11, ChordType::major);
    rig.start (style, 0, true);
    const auto sent = rig.take();
    // Guards the iterator arithmetic below, which needs at least two messages.
    ASSERT_GE (sent.size(), 2u);
    EXPECT_EQ (Messages (sent.end() - 2, sent.end()), (Messages { cc (5, 7, 99), cc (16, 103, 2) }));
}

//==============================================================================
TEST (StylePlayerOutput, withoutAnOutputNothingIsSentAndNothingBreaks)
{
    // The note is longer than the bar, so notes are open when the chord, mute and solo calls run
    // without a device.
    auto style = oneNoteStyle (SectionKind::Main, 1, 60, 3000);

    PlayerRig rig (false);
    EXPECT_FALSE (rig.player.hasOutput());
    rig.start (style, 0);
    EXPECT_TRUE (rig.player.isPlaying());
    rig.runTo (500);
    rig.player.setChord (2, ChordType::minor);
    rig.player.setChannelMute (0, true);
    rig.player.setChannelSolo (1, true);
    rig.runTo (3000);
    rig.player.stop();
    EXPECT_EQ (rig.recording.size(), 0u);
    // The time of a note-on is kept only when it is really sent; without an output it stays 0 even
    // though the clock has passed the note.
    EXPECT_EQ (rig.player.getLastNoteOnMs (0), 0u);
}

TEST (StylePlayerOutput, openingAnOutputStopsPlaybackAndReportsFailure)
{
    auto style = oneNoteStyle (SectionKind::Main, 1, 60, 3000);

    PlayerRig rig;
    EXPECT_EQ (rig.player.listOutputs().size(), 1);
    EXPECT_TRUE (rig.player.hasOutput());
    EXPECT_EQ (rig.player.getOutputName(), "Recorder");

    rig.start (style, 0);
    rig.runTo (10);
    rig.take();

    // The identifier is not in the list. The old output is closed before the new one is tried, so
    // a failed change leaves the player stopped and with no output.
    EXPECT_FALSE (rig.player.openOutput ("gone"));
    Messages expected { off (1, 60, 0) };
    append (expected, allNotesOffTail (false));
    EXPECT_EQ (rig.take(), expected) << "the old output was silenced before it closed";
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_FALSE (rig.player.hasOutput());
    EXPECT_EQ (rig.player.getOutputName(), "");

    rig.player.closeOutput();
    EXPECT_FALSE (rig.player.hasOutput());
}

TEST (StylePlayerOutput, theSystemDevicesFailCleanlyWhenTheOutputDoesNotExist)
{
    auto style = oneNoteStyle (SectionKind::Main, 1, 60);
    StylePlayer player;   // the machine's MIDI outputs, juce::Time and the real timer

    // The list may be empty on a machine without MIDI outputs, in which case this loop checks
    // nothing.
    for (const auto& info : player.listOutputs())
        EXPECT_TRUE (info.identifier.isNotEmpty());

    EXPECT_FALSE (player.openOutput ("orvek-no-such-midi-output"));
    EXPECT_FALSE (player.hasOutput());
    EXPECT_EQ (player.getOutputName(), "");

    player.play (style, 0);
    player.setChord (5, ChordType::m7);
    // Gives the real timer a few milliseconds to call back while the player runs without an
    // output.
    juce::Thread::sleep (5);
    player.stop();
    EXPECT_FALSE (player.isPlaying());
}

} // namespace orvek::test

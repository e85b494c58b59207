// Section preparation, the sequencer clock, looping, bar-line switches, Ending stop, stop and
// the refresh of a playing section.

#include "RecordingMidi.h"

#include <random>

namespace orvek::test
{

namespace
{
    // Ticks in one bar of the test styles. One tick lasts one millisecond at makeStyle's tempo, so
    // runTo (bar) stops exactly on a bar line.
    constexpr int bar = 1920;

    /** A set-up bar (ticks 0..1919) followed by a one-bar Main1. */
    Style styleWithSetup()
    {
        // Everything at tick 0 lies before the section and so counts as set-up. Section ticks are
        // counted from the section's start: an event added at bar + 480 plays 480 ms after the
        // start.
        auto style = makeStyle();
        style.initEnabled = true;
        style.initTick = bar;
        addController (style, 1, 0, 7, 90);
        addEvent (style, 1, 0, StyleEventType::programChange, 5, 0);
        addController (style, 2, 0, 10, 30);
        addSection (style, SectionKind::Main, 1, bar, 1);
        return style;
    }

    // Writes the set-up events in the same text form as recorded messages and keeps their order,
    // so a prepared section can be compared with what should reach the wire.
    Messages initialsOf (const PreparedSection& prepared)
    {
        Messages m;

        for (const auto& e : prepared.initialEvents)
        {
            // Set-up events carry tick 0 whatever tick they had in the style, since they are sent
            // together ahead of the section.
            EXPECT_EQ (e.tick, 0);
            const int ch = e.channel + 1;

            switch (e.type)
            {
                case StyleEventType::controller:    m.push_back (cc (ch, e.data1, e.value)); break;
                case StyleEventType::programChange: m.push_back (pc (ch, e.data1)); break;
                case StyleEventType::pitchBend:     m.push_back (bend (ch, e.value)); break;
                // A note or any other type among the set-up events turns into text that matches no
                // MIDI message, so the comparison fails visibly.
                default:                            m.push_back ("unexpected type"); break;
            }
        }

        return m;
    }

    // Prepares a section through the static function, without a player, a clock or an output.
    PreparedSection prepared (const Style& style, int index)
    {
        PreparedSection p;
        StylePlayer::prepareSection (style, index, p);
        return p;
    }
}

//==============================================================================
TEST (StylePlayerPlayback, playFromStoppedSendsSilenceFlagsAndSetupThenTheFirstNotes)
{
    auto style = styleWithSetup();
    addNote (style, 1, bar, 60, 480);

    PlayerRig rig;
    rig.start (style, 0, true);

    // The order at a start: notes and sustain off on the channels, then the drum flags, then the
    // set-up values. The section's own note is not among them, because it waits for the first
    // callback.
    Messages expected = allNotesOffTail (true);
    append (expected, allChannelFlags ({ 8, 9 }));
    append (expected, { cc (1, 7, 90), pc (1, 5), cc (2, 10, 30) });
    EXPECT_EQ (rig.take(), expected);

    EXPECT_TRUE (rig.player.isPlaying());
    EXPECT_EQ (rig.player.getCurrentSection(), 0);
    EXPECT_EQ (rig.player.getQueuedSection(), -1);
    EXPECT_EQ (rig.player.getTicksPerBar(), bar);

    rig.runTo (0);
    EXPECT_EQ (rig.take(), (Messages { on (1, 60, 100) })) << "tick 0 leaves in the first callback";
    EXPECT_EQ (rig.player.getPositionTick(), 0);

    // The position is cut to whole ticks: at 479.9 ms it reads 479 and the note-off of tick 480
    // has not left yet.
    rig.runTo (479.9);
    EXPECT_TRUE (rig.take().empty());
    EXPECT_EQ (rig.player.getPositionTick(), 479);

    rig.runTo (480);
    EXPECT_EQ (rig.take(), (Messages { off (1, 60, 0) }));
}

TEST (StylePlayerPlayback, loopRestartResendsChangedSetupValuesAndClosesNotesAtTheLoopEnd)
{
    auto style = styleWithSetup();
    addNote (style, 1, bar, 60, 480);
    // The volume changes from the set-up's 90 to 110 in mid-section, so the loop restart has one
    // value to put back. Program 5 and pan 30 stay as they were and are not repeated.
    addController (style, 1, bar + 960, 7, 110);
    addNote (style, 1, bar + 1800, 64, 400);   // its note-off lies in the next section

    PlayerRig rig;
    rig.start (style, 0);
    // Stops one tick short of the last, so that the closing note-off of tick 1919 can be checked
    // separately from the restart at 1920.
    rig.runTo (1918);
    EXPECT_EQ (rig.take(), (Messages { on (1, 60, 100), off (1, 60, 0), cc (1, 7, 110), on (1, 64, 100) }));

    // The last tick closes the note that would ring on into the next pass.
    rig.runTo (1919);
    EXPECT_EQ (rig.take(), (Messages { off (1, 64, 0) }));
    EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());

    // Reaching the loop end sends again only the set-up value that the pass changed, no
    // note-off, and then what lies at tick 0.
    rig.runTo (1920);
    EXPECT_EQ (rig.take(), (Messages { cc (1, 7, 90), on (1, 60, 100) }));
    EXPECT_EQ (rig.player.getPositionTick(), 0);

    rig.runTo (1921);
    EXPECT_TRUE (rig.take().empty());
    EXPECT_EQ (rig.player.getPositionTick(), 1);

    // The second pass keeps the timing of the first.
    rig.runTo (1920 + 1799);
    // Had the restart lost or gained a tick, these events would leave one callback early or late.
    // The note-on of tick 1800 is still absent at 1799.
    EXPECT_EQ (rig.take(), (Messages { off (1, 60, 0), cc (1, 7, 110) }));
    rig.runTo (1920 + 1800);
    EXPECT_EQ (rig.take(), (Messages { on (1, 64, 100) }));
}

TEST (StylePlayerPlayback, notesOpenAtTheLoopEndAreClosedOnTheLastTick)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 2);   // 3840 ticks
    // The section's events stop at 3000 but its loop runs to 3840. Open notes are therefore closed
    // at the end of the loop and not at the end of the events.
    style.sections[0].endTick = 3000;                 // the events end before the loop does
    addNote (style, 1, 3700 - 1000, 60, 1300);        // note-off at 4000: past the end
    addEvent (style, 2, 100, StyleEventType::noteOn, 62, 90);   // never ended
    // Two note-ons against one note-off leave the pitch counted as open once, so one closing
    // note-off is expected for it.
    addEvent (style, 3, 10, StyleEventType::noteOn, 64, 90);    // two note-ons, one note-off
    addEvent (style, 3, 20, StyleEventType::noteOn, 64, 90);
    addEvent (style, 3, 30, StyleEventType::noteOff, 64, 0);

    // The prepared event list is inspected directly, since it shows where the closing events were
    // placed.
    const auto p = prepared (style, 0);

    struct Case { int ch; int note; int closings; };
    const Case cases[] = { { 1, 60, 1 }, { 2, 62, 1 }, { 3, 64, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ch);
        int closings = 0;

        for (const auto& e : p.events)
            if (e.channel == c.ch - 1 && e.type == StyleEventType::noteOff && e.tick == 3839)
            {
                EXPECT_EQ (e.data1, c.note);
                EXPECT_EQ (e.value, 0);
                ++closings;
            }

        EXPECT_EQ (closings, c.closings);
    }

    // On the wire nothing rings into the next pass.
    PlayerRig rig;
    rig.start (style, 0);
    // The run goes one tick into the next pass. No event lies at tick 0, so any note left in the
    // ledger would have come from the pass before.
    rig.runTo (3840);
    EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());
}

// A data entry changes the parameter the last select named, so each RPN/NRPN setting of the
// set-up goes out whole, in the style's order, whatever the set-up selects after it.
TEST (StylePlayerPlayback, setupSendsResetFirstAndEveryParameterSettingWhole)
{
    using Controllers = std::vector<std::pair<int, int>>;

    struct Case
    {
        const char* name;
        // Controller number and value pairs on channel 1, all at tick 0, so their order is the
        // order in which they are added.
        Controllers setup;
        // The same kind of pairs, placed on the section's first tick.
        Controllers atSectionStart;
        Messages expected;
    };

    // A setting is a select pair (101/100 or 99/98) with its data entry. Settings are matched by
    // parameter: the section's own 0/0 with 24 removes the set-up's 0/0 with 2 and leaves 0/1 with
    // 70. If the section has only a data entry, the set-up's setting must stay, because that entry
    // needs its select. The closing null select 127/127 is kept although no data follows it.
    const Case cases[] = {
        { "bend range, then the null parameter",
          { { 101, 0 }, { 100, 0 }, { 6, 12 }, { 38, 0 }, { 101, 127 }, { 100, 127 } }, {},
          { cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 12), cc (1, 38, 0), cc (1, 101, 127), cc (1, 100, 127) } },
        { "two parameters, each with its own value",
          { { 101, 0 }, { 100, 0 }, { 6, 12 }, { 101, 0 }, { 100, 1 }, { 6, 70 } }, {},
          { cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 12), cc (1, 101, 0), cc (1, 100, 1), cc (1, 6, 70) } },
        { "a parameter set twice keeps its last value",
          { { 101, 0 }, { 100, 0 }, { 6, 2 }, { 6, 7 } }, {},
          { cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 7) } },
        { "an NRPN beside an RPN",
          { { 99, 1 }, { 98, 2 }, { 6, 40 }, { 101, 0 }, { 100, 0 }, { 6, 3 } }, {},
          { cc (1, 99, 1), cc (1, 98, 2), cc (1, 6, 40), cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 3) } },
        { "reset first, then settings, then the other controllers by number",
          { { 7, 100 }, { 121, 0 }, { 1, 5 }, { 101, 0 }, { 100, 0 }, { 6, 2 }, { 10, 64 } }, {},
          { cc (1, 121, 0), cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 2), cc (1, 1, 5), cc (1, 7, 100), cc (1, 10, 64) } },
        { "the section's own setting of the parameter replaces the set-up's",
          { { 101, 0 }, { 100, 0 }, { 6, 2 }, { 101, 0 }, { 100, 1 }, { 6, 70 } },
          { { 101, 0 }, { 100, 0 }, { 6, 24 } },
          { cc (1, 101, 0), cc (1, 100, 1), cc (1, 6, 70) } },
        { "a data entry of the section that relies on the set-up's select replaces nothing",
          { { 101, 0 }, { 100, 0 }, { 6, 2 } },
          { { 6, 24 } },
          { cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 2) } },
        // The lone NRPN select (99 = 3) is never sent, so the receiver still has NRPN 1 when the
        // section selects LSB 5: the section replaces NRPN (1, 5), as in the device file.
        { "a select the set-up never sends does not count as selected",
          { { 99, 3 }, { 98, 5 }, { 6, 3 }, { 99, 1 }, { 98, 5 }, { 6, 4 }, { 99, 3 }, { 101, 0 }, { 100, 0 }, { 6, 2 } },
          { { 98, 5 }, { 6, 9 } },
          { cc (1, 99, 3), cc (1, 98, 5), cc (1, 6, 3), cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 2) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = makeStyle();
        style.initEnabled = true;
        style.initTick = bar;

        // Adding at one tick tests that list order decides: sorting these events by controller
        // number would put data entry 6 ahead of the selects it depends on.
        for (auto [number, value] : c.setup)
            addController (style, 1, 0, number, value);

        for (auto [number, value] : c.atSectionStart)
            addController (style, 1, bar, number, value);

        addSection (style, SectionKind::Main, 1, bar, 1);
        EXPECT_EQ (initialsOf (prepared (style, 0)), c.expected);
    }
}

// Follows the same ordering rule through a running player, where the output's caches could still
// drop or hold back part of a setting.
TEST (StylePlayerPlayback, setupControllersReachTheOutputInTheirOrder)
{
    auto style = makeStyle();
    style.initEnabled = true;
    style.initTick = bar;

    // The first element names the pair type, so the braced elements after it can be read as the
    // same type.
    for (auto [number, value] : { std::pair<int, int> { 7, 100 }, { 121, 0 }, { 101, 0 }, { 100, 0 }, { 6, 12 },
                                                       { 101, 127 }, { 100, 127 } })
        addController (style, 1, 0, number, value);

    addSection (style, SectionKind::Main, 1, bar, 1);

    const Messages expected { cc (1, 121, 0), cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 12),
                              cc (1, 101, 127), cc (1, 100, 127), cc (1, 7, 100) };
    PlayerRig rig;
    rig.start (style, 0, true);
    auto sent = rig.take();
    // Makes sure that the subtraction from the end stays inside the list. The messages before the
    // compared tail are the silence and the flags.
    ASSERT_GE (sent.size(), expected.size());
    EXPECT_EQ (Messages (sent.end() - (long) expected.size(), sent.end()), expected);
}

TEST (StylePlayerPlayback, setupRegionFeedsOnlyWhatTheSectionDoesNotSetAtItsStart)
{
    // The set-up region is fixed below; a row changes only the switch, the set-up tick and what
    // the section places on its own first tick at 2 * bar.
    struct Case
    {
        const char* name;
        bool enabled;
        int initTick;
        std::function<void (Style&)> atSectionStart;
        Messages expected;
    };

    // Suppression works by kind: a controller removes only its own number, a program change only
    // the program, a pitch bend only the bend. With the set-up tick at 100, the volume of tick 50
    // and the program of tick 60 remain, while the pan of tick 200 and the bend of tick 300 fall
    // out.
    const Case cases[] = {
        { "nothing at the start", true, bar, [] (Style&) {},
          { cc (1, 7, 90), cc (1, 10, 20), pc (1, 5), bend (1, 9000) } },
        { "a controller suppresses its own number only", true, bar,
          [] (Style& s) { addController (s, 1, 2 * bar, 10, 64); },
          { cc (1, 7, 90), pc (1, 5), bend (1, 9000) } },
        { "an unusual controller number too", true, bar,
          [] (Style& s) { addController (s, 1, 2 * bar, 7, 1); },
          { cc (1, 10, 20), pc (1, 5), bend (1, 9000) } },
        { "a program change suppresses the set-up program", true, bar,
          [] (Style& s) { addEvent (s, 1, 2 * bar, StyleEventType::programChange, 9, 0); },
          { cc (1, 7, 90), cc (1, 10, 20), bend (1, 9000) } },
        { "a pitch bend suppresses the set-up bend", true, bar,
          [] (Style& s) { addEvent (s, 1, 2 * bar, StyleEventType::pitchBend, 0, 8192); },
          { cc (1, 7, 90), cc (1, 10, 20), pc (1, 5) } },
        { "set-up switch off", false, bar, [] (Style&) {}, {} },
        { "only events at or before the set-up tick", true, 100, [] (Style&) {},
          { cc (1, 7, 90), pc (1, 5) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = makeStyle();
        style.initEnabled = c.enabled;
        style.initTick = c.initTick;
        addController (style, 1, 0, 7, 80);
        addController (style, 1, 50, 7, 90);   // the later value wins
        addEvent (style, 1, 60, StyleEventType::programChange, 5, 0);
        addNote (style, 1, 70, 60, 10);          // notes never become set-up events
        addController (style, 1, 200, 10, 20);
        addEvent (style, 1, 300, StyleEventType::pitchBend, 0, 9000);
        addController (style, 1, 3 * bar, 91, 40);   // after the section start: not set-up
        addSection (style, SectionKind::Main, 1, 2 * bar, 1);
        // Applied to a fresh style for each row, so what one row places at the section start does
        // not reach the next.
        c.atSectionStart (style);

        EXPECT_EQ (initialsOf (prepared (style, 0)), c.expected);
    }

    // A set-up tick of 0 with a section at tick 0 leaves nothing before the section.
    auto style = makeStyle();
    // The volume lies on the section's own first tick. It is played as an event of the section and
    // must not also appear as set-up.
    style.initEnabled = true;
    addController (style, 1, 0, 7, 80);
    addSection (style, SectionKind::Main, 1, 0, 1);
    EXPECT_TRUE (prepared (style, 0).initialEvents.empty());
}

TEST (StylePlayerPlayback, theFirstSectionsStartValuesAtTheSetUpTickReachNoOtherSection)
{
    // As the import makes a Yamaha style: the set-up tick at Main1's start, where Main1 sets its
    // own volume, program and reverb; Main2 sets nothing and plays the set-up's values.
    auto style = styleWithSetup();
    // These three events lie on the set-up tick itself, which is also Main1's first tick. They
    // belong to Main1, so Main2 must see 90, program 5 and no reverb value.
    addController (style, 1, bar, 7, 11);
    addEvent (style, 1, bar, StyleEventType::programChange, 9, 0);
    addController (style, 2, bar, 91, 40);
    addSection (style, SectionKind::Main, 2, 2 * bar, 1);
    addNote (style, 1, 2 * bar, 60, 480);

    // Main1 sets its own volume and program, which leaves only channel 2's pan from the set-up.
    // Main2 sets nothing and receives all three values.
    EXPECT_EQ (initialsOf (prepared (style, 0)), (Messages { cc (2, 10, 30) }));
    EXPECT_EQ (initialsOf (prepared (style, 1)), (Messages { cc (1, 7, 90), pc (1, 5), cc (2, 10, 30) }));

    PlayerRig rig;
    // Starts directly with Main2, so Main1 has not been played and the values on the wire can come
    // only from the set-up.
    rig.start (style, 1, true);
    rig.runTo (0);

    Messages expected = allNotesOffTail (true);
    append (expected, allChannelFlags ({ 8, 9 }));
    append (expected, { cc (1, 7, 90), pc (1, 5), cc (2, 10, 30), on (1, 60, 100) });
    EXPECT_EQ (rig.take(), expected);
}

TEST (StylePlayerPlayback, preparationKeepsTheSectionWindowAndTheEventOrder)
{
    auto style = makeStyle();
    auto& fill = addSection (style, SectionKind::Fill, 2, 1000, 1);
    // A section's events end at its end tick or at its loop length, whichever comes first. The
    // Fill keeps ticks 1000 to 2499, so its last event moves to 1499; Main1 keeps 5000 to 6919, so
    // its last event moves to 1919.
    fill.endTick = 2500;                  // shorter than its loop
    auto& main = addSection (style, SectionKind::Main, 1, 5000, 0);   // no measures: one bar
    main.endTick = 9000;                  // longer than its loop

    addController (style, 3, 999, 1, 1);   // before the start
    addController (style, 3, 1000, 1, 2);
    addController (style, 3, 1000, 2, 3);  // same tick, same channel: list order
    addController (style, 1, 1000, 4, 4);  // same tick, lower channel: first
    addController (style, 2, 2499, 5, 5);
    addController (style, 2, 2500, 6, 6);  // at the end tick: out
    addController (style, 4, 5000 + 1919, 7, 7);
    addController (style, 4, 5000 + 1920, 8, 8);   // at the loop length: out

    struct Case
    {
        int index;
        int kind;
        std::vector<std::tuple<int, int, int>> events;   // tick, MIDI channel, controller
        std::vector<int> channelsWithEvents;
    };

    // Ticks are relative to the section start. On tick 0 channel 1 comes ahead of channel 3
    // although it was added later, and channel 3's two controllers keep the order in which they
    // were added.
    const Case cases[] = {
        { 0, SectionKind::Fill, { { 0, 1, 4 }, { 0, 3, 1 }, { 0, 3, 2 }, { 1499, 2, 5 } }, { 1, 2, 3 } },
        { 1, SectionKind::Main, { { 1919, 4, 7 } }, { 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto p = prepared (style, c.index);
        EXPECT_EQ (p.index, c.index);
        EXPECT_EQ (p.kind, c.kind);
        EXPECT_EQ (p.ticksPerBar, bar);
        // The loop length comes from the number of measures: the Fill loops after a full bar
        // although its events end sooner, and zero measures count as one.
        EXPECT_EQ (p.lengthTicks, bar);
        EXPECT_FALSE (p.isEnding);
        EXPECT_EQ (p.rules, style.sectionPartConfig (style.sections[(size_t) c.index]));

        std::vector<std::tuple<int, int, int>> got;

        for (const auto& e : p.events)
            got.emplace_back (e.tick, e.channel + 1, e.data1);

        EXPECT_EQ (got, c.events);

        // Only events inside the window count, and a controller is enough; a note is not needed.
        for (int ch = 1; ch <= 16; ++ch)
            EXPECT_EQ (p.hasEvents[(size_t) (ch - 1)],
                       std::find (c.channelsWithEvents.begin(), c.channelsWithEvents.end(), ch) != c.channelsWithEvents.end())
                << ch;
    }
}

TEST (StylePlayerPlayback, degenerateMetreAndTempoStillGiveABarAndAClock)
{
    auto style = makeStyle();
    // None of these values can be divided by or used as a length. The bar falls back to one tick,
    // and the negative measure count still gives a loop one tick long.
    style.timeSigDenominator = 0;
    style.tempoBpm = 0.0;
    style.ppqn = 0;
    addSection (style, SectionKind::Main, 1, 0, -3).endTick = 100;
    // The note-off would lie on tick 1, past the end of the loop, so it is moved to tick 0, the
    // last tick as well as the first.
    addNote (style, 1, 0, 60, 1);

    const auto p = prepared (style, 0);
    EXPECT_EQ (p.ticksPerBar, 1);
    EXPECT_EQ (p.lengthTicks, 1);

    // 480 ticks per quarter at 120 BPM: 0.96 ticks per millisecond, a pass of one tick.
    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (0.5);
    EXPECT_EQ (rig.take(), (Messages { on (1, 60, 100), off (1, 60, 0) }));
    // Tick 1 is due at 1 / 0.96 = 1.042 ms, so nothing leaves at 1.0 and the second pass begins in
    // the callback at 1.05.
    rig.runTo (1.0);
    EXPECT_TRUE (rig.take().empty());
    rig.runTo (1.05);
    EXPECT_EQ (rig.take(), (Messages { on (1, 60, 100), off (1, 60, 0) }));
}

TEST (StylePlayerPlayback, aSectionWithoutEventsPlaysItsSetupAndLoops)
{
    auto style = styleWithSetup();
    addNote (style, 1, 5 * bar, 60, 10);   // far outside the section

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (1919);
    EXPECT_TRUE (rig.take().empty());

    // Changes the volume behind the section's back. Without this the loop restart would find every
    // set-up value already in place and send nothing.
    rig.player.sendNow (juce::MidiMessage::controllerEvent (1, 7, 1));
    // Removes the message just sent by hand, so that the next take shows only what the restart
    // sends.
    rig.recording.clear();
    rig.runTo (1921);
    EXPECT_EQ (rig.take(), (Messages { cc (1, 7, 90) }));
    EXPECT_TRUE (rig.player.isPlaying());
}

//==============================================================================
TEST (StylePlayerPlayback, everyNoteLeavesInTheFirstCallbackAtOrAfterItsTime)
{
    // Resolutions and tempos whose ticks mostly do not fall on whole milliseconds, so rounding
    // errors in the clock have a chance to show.
    struct Case { int ppqn; double tempo; };
    const Case cases[] = { { 96, 60.0 }, { 96, 141.0 }, { 480, 125.0 }, { 480, 97.3 }, { 1920, 200.0 }, { 1920, 33.3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.ppqn) + " ticks per quarter at " + std::to_string (c.tempo) + " BPM");
        auto style = makeStyle();
        style.ppqn = c.ppqn;
        style.tempoBpm = c.tempo;
        const int tpb = 4 * c.ppqn, length = 2 * tpb;
        // Ticks per millisecond. For 96 ticks per quarter at 60 BPM this is 0.096, so a tick lasts
        // about 10.4 ms; at 1920 and 200 BPM it is 6.4, and one callback covers several ticks.
        const double ticksPerMs = c.ppqn * c.tempo / 60000.0;
        addSection (style, SectionKind::Main, 1, 0, 2);
        addSection (style, SectionKind::Main, 2, length, 1);

        // Notes on the ticks where timing slips: the first two of a pass, around the bar line
        // and the last one. Each pitch names its tick; channel 10 keeps it untransposed.
        const int mainTicks[] = { 0, 1, 5, tpb / 2, tpb - 1, tpb, tpb + 1, length - 1 };
        const int fillTicks[] = { 0, 1, tpb / 3, tpb - 1 };

        // Pitches 40 to 47 name the ticks of Main1 and 80 to 83 those of Main2, so a wrong pitch
        // in the result tells which note came too soon, too late or not at all.
        for (int i = 0; i < 8; ++i)
            addNote (style, 10, mainTicks[i], 40 + i, 1);

        for (int i = 0; i < 4; ++i)
            addNote (style, 10, length + fillTicks[i], 80 + i, 1);

        // Main1 twice, the second time cut at its first bar line by Main2 (queued during that
        // bar), then Main2 twice: each note's due tick counted from the start of play.
        std::vector<std::pair<int64_t, int>> due;   // tick, note

        for (int i = 0; i < 8; ++i)
            due.emplace_back (mainTicks[i], 40 + i);

        // The second pass is cut at its first bar line, so only the notes before it are due: five
        // of the eight.
        for (int i = 0; i < 8 && mainTicks[i] < tpb; ++i)
            due.emplace_back (length + mainTicks[i], 40 + i);

        // Main2 begins after three bars, at length + tpb. With 96 ticks per quarter that is 768 +
        // 384 = 1152, and its second pass begins at 1536.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 4; ++i)
                due.emplace_back (length + tpb + pass * tpb + fillTicks[i], 80 + i);

        // A quarter of a bar into Main1's second pass, well before the bar line where the switch
        // is due. For the first row this is tick 864, or 9000 ms.
        const double queueAtMs = (length + tpb / 4) / ticksPerMs;
        const double lastDueMs = (double) due.back().first / ticksPerMs;

        PlayerRig rig;
        rig.start (style, 0);
        // A fixed seed gives the same callback times on every run with the same library, so a
        // failure can be repeated.
        std::mt19937 random (7);
        // Steps between 0.05 and 1.7 ms imitate an uneven timer: some callbacks have no tick to
        // play and others have several.
        std::uniform_real_distribution<double> step (0.05, 1.7);
        std::vector<double> callbackMs;
        bool queued = false;

        // Runs until a callback lies at or after the last due note. The test for an empty list
        // comes first because back() needs an element.
        for (double t = 0.0; callbackMs.empty() || callbackMs.back() < lastDueMs; t += step (random))
        {
            rig.runTo (t);
            callbackMs.push_back (t);

            // Queues once, in the first callback at or after the planned time; queuing again later
            // would repeat Main2 at its own bar line.
            if (! queued && t >= queueAtMs)
            {
                rig.player.play (style, 1);
                queued = true;
            }
        }

        std::vector<std::pair<double, int>> sent;   // ms after play, note

        for (const auto& m : rig.recording.snapshot())
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xf0) == 0x90)
                sent.emplace_back (m.timeMs - rig.playStartMs, m.bytes[1]);

        // More notes than expected are allowed, because the last callback may already reach the
        // first tick of the next pass.
        ASSERT_GE (sent.size(), due.size());

        for (size_t i = 0; i < due.size(); ++i)
        {
            SCOPED_TRACE ("note " + std::to_string (due[i].second) + " due at tick " + std::to_string (due[i].first));
            const double dueMs = (double) due[i].first / ticksPerMs;
            // Finds the earliest callback that is not before the due time. The small tolerance
            // keeps a due time that equals a callback time, such as 0, from moving to the next
            // callback through rounding.
            const auto first = std::lower_bound (callbackMs.begin(), callbackMs.end(), dueMs - 1.0e-9);
            ASSERT_NE (first, callbackMs.end());
            EXPECT_EQ (sent[i].second, due[i].second);
            EXPECT_NEAR (sent[i].first, *first, 1.0e-6) << "due at " << dueMs << " ms";
        }
    }
}

//==============================================================================
TEST (StylePlayerPlayback, aQueuedSectionStartsAtTheNextBarLine)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 2);
    addSection (style, SectionKind::Main, 2, 2 * bar, 1);
    // The bar line at 1920 is inside the two-bar loop, so the note is not closed there by the
    // loop. It is the switch that has to end it.
    addNote (style, 1, 1800, 60, 400);              // sounds across the bar line
    addController (style, 2, 2 * bar, 7, 80);
    addNote (style, 2, 2 * bar, 64, 100);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (1000);
    rig.player.play (style, 1);
    EXPECT_EQ (rig.player.getQueuedSection(), 1);
    EXPECT_EQ (rig.player.getCurrentSection(), 0);

    rig.runTo (1919);
    EXPECT_EQ (rig.take(), (Messages { on (1, 60, 100) }));
    EXPECT_EQ (rig.player.getCurrentSection(), 0);

    // The switch and the new section's first tick leave in the callback that reaches the bar line.
    rig.runTo (1920);
    // The order at a switch: the old section's notes end, CC#123 goes to the channels, and then
    // the new section's first tick is played. Were the silence sent after that tick, it would cut
    // the new 64.
    Messages expected { off (1, 60, 0) };
    append (expected, allNotesOffTail (false));   // the sustain is known to be off: no CC#64
    append (expected, { cc (2, 7, 80), on (2, 64, 100) });
    EXPECT_EQ (rig.take(), expected);
    EXPECT_EQ (rig.player.getCurrentSection(), 1);
    EXPECT_EQ (rig.player.getQueuedSection(), -1);
    EXPECT_EQ (rig.player.getPositionTick(), 0);

    rig.runTo (1921);
    EXPECT_TRUE (rig.take().empty());
    EXPECT_EQ (rig.player.getPositionTick(), 1);

    // The bar line is tick 0 of the new section.
    rig.runTo (1920 + 99);
    EXPECT_TRUE (rig.take().empty());
    // The note-off 100 ticks into the new section leaves at 2020 ms, so the switch has cost no
    // time.
    rig.runTo (1920 + 100);
    EXPECT_EQ (rig.take(), (Messages { off (2, 64, 0) }));
}

TEST (StylePlayerPlayback, queuingEdgeCases)
{
    // Each row plays one section, queues a Fill at a given time and names the bar line at which
    // the Fill must take over.
    struct Case
    {
        const char* name;
        int activeMeasures;
        bool activeIsEnding;
        double queueAtMs;
        int expectedSwitchTick;
    };

    // Queuing at 1919 still catches the line at 1920, while at 1921 that line has passed and the
    // next one is 3840. The two-bar Ending leaves at 1920 and does not play out its 3840 ticks.
    const Case cases[] = {
        { "queued in the last tick before a bar line", 2, false, 1919, 1920 },
        { "queued on the first tick after a bar line", 2, false, 1921, 3840 },
        { "queued during a one-bar section", 1, false, 100, 1920 },
        { "an Ending gives way at its first bar line", 2, true, 100, 1920 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = makeStyle();
        addSection (style, c.activeIsEnding ? SectionKind::Ending : SectionKind::Main, 1, 0, c.activeMeasures);
        addSection (style, SectionKind::Fill, 1, 4 * bar, 1);
        addNote (style, 5, 4 * bar, 72, 10);

        PlayerRig rig;
        rig.start (style, 0);
        rig.runTo (c.queueAtMs);
        rig.player.play (style, 1);

        // One millisecond before the line the old section is still active and the Fill's note has
        // not been heard; the next run reaches the line and plays it in the same callback.
        rig.runTo (c.expectedSwitchTick - 1);
        EXPECT_EQ (rig.player.getCurrentSection(), 0);
        EXPECT_EQ (rig.player.getQueuedSection(), 1);
        EXPECT_TRUE (rig.recording.notes().empty());
        rig.runTo (c.expectedSwitchTick);
        EXPECT_EQ (rig.player.getCurrentSection(), 1);
        EXPECT_EQ (rig.player.getQueuedSection(), -1);
        EXPECT_EQ (rig.recording.notes(), (Messages { on (5, 72, 100) }));
    }
}

TEST (StylePlayerPlayback, playWhilePlayingReplacesAnEarlierQueuedSection)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, bar, 1);
    addSection (style, SectionKind::Main, 3, 2 * bar, 1);
    addNote (style, 1, bar, 64, 10);
    addNote (style, 1, 2 * bar, 67, 10);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (100);
    rig.player.play (style, 1);
    // The queue holds one section, and the last call wins: Main2's 64 is not heard and Main3
    // starts at the first bar line.
    rig.player.play (style, 2);
    EXPECT_EQ (rig.player.getQueuedSection(), 2);

    rig.runTo (1931);
    EXPECT_EQ (rig.player.getCurrentSection(), 2);
    EXPECT_EQ (rig.recording.notes(), (Messages { on (1, 67, 100), off (1, 67, 0) }));
}

TEST (StylePlayerPlayback, playWithAnIndexOutsideTheListChangesNothing)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);

    PlayerRig rig;

    // With one section in the list, 1 is the first index past the end and -1 lies before the
    // start.
    for (int index : { 1, -1 })
    {
        rig.player.play (style, index);
        EXPECT_FALSE (rig.player.isPlaying());
        EXPECT_EQ (rig.player.getCurrentSection(), -1);
        EXPECT_EQ (rig.recording.size(), 0u);
    }

    rig.start (style, 0);

    // While playing, an index outside the list is not queued either, and the active section goes
    // on looping.
    for (int index : { 1, -1 })
    {
        rig.player.play (style, index);
        EXPECT_EQ (rig.player.getQueuedSection(), -1);
    }

    rig.runTo (bar + 10);
    EXPECT_EQ (rig.player.getCurrentSection(), 0);
}

//==============================================================================
TEST (StylePlayerPlayback, anEndingEndsPlaybackAfterOnePassAndStopSilencesAgain)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Ending, 1, 0, 1);
    // The pedal is pressed and the section does not release it, so the end of playback has a
    // sustain to switch off on channel 1.
    addController (style, 1, 0, 64, 127);
    addNote (style, 1, 1800, 60, 400);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (1918);
    EXPECT_EQ (rig.take(), (Messages { cc (1, 64, 127), on (1, 60, 100) }));
    EXPECT_TRUE (rig.player.isPlaying());

    // The note is closed on the last tick, 1919, and playback ends at 1920 where another section
    // would loop. Channel 1 gets CC#64 = 0 directly after its CC#123.
    rig.runTo (1925);
    const auto othersOff = allNotesOffTail (false);
    Messages expected { off (1, 60, 0), cc (1, 123, 0), cc (1, 64, 0) };
    // The tail without sustain starts with channel 1's CC#123, which is already in the list, so
    // only channels 2 to 16 are appended.
    append (expected, Messages (othersOff.begin() + 1, othersOff.end()));
    EXPECT_EQ (rig.take(), expected);
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_EQ (rig.player.getCurrentSection(), -1);
    EXPECT_EQ (rig.player.getPositionTick(), 0);

    rig.runTo (5000);
    EXPECT_TRUE (rig.take().empty()) << "callbacks after the end return at once";

    // A stop while nothing plays still sends CC#123 to the channels; the sustain is known to be
    // off and is not repeated.
    rig.player.stop();
    EXPECT_EQ (rig.take(), allNotesOffTail (false));
}

TEST (StylePlayerPlayback, stopEndsSoundingNotesAndSendsSustainOffOnlyWhereNeeded)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, bar, 1);
    addController (style, 3, 0, 64, 127);
    addNote (style, 3, 0, 60, 1000);
    addNote (style, 1, 10, 64, 1000);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (100);
    // A section is left waiting so that the stop has a queue to clear.
    rig.player.play (style, 1);
    rig.recording.clear();

    rig.player.stop();
    // Note-offs go by channel and not by age: channel 1 comes first although channel 3's note
    // started ten ticks earlier.
    Messages expected { off (1, 64, 0), off (3, 60, 0) };

    for (int ch = 1; ch <= 16; ++ch)
    {
        expected.push_back (cc (ch, 123, 0));

        // Only channel 3 has its pedal down, and its CC#64 = 0 stands between its own CC#123 and
        // that of channel 4.
        if (ch == 3)
            expected.push_back (cc (3, 64, 0));
    }

    EXPECT_EQ (rig.take(), expected);
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_EQ (rig.player.getCurrentSection(), -1);
    EXPECT_EQ (rig.player.getQueuedSection(), -1);
    EXPECT_EQ (rig.player.getPositionTick(), 0);

    // Stopped again: no note sounds, so only CC#123 goes out.
    rig.player.stop();
    EXPECT_EQ (rig.take(), allNotesOffTail (false));

    // The queued section was dropped: a new start plays section 1 from its beginning.
    rig.start (style, 0);
    rig.runTo (bar + 20);
    EXPECT_EQ (rig.player.getCurrentSection(), 0);
}

TEST (StylePlayerPlayback, afterAStallPlaybackResumesWhereItStoodAndNoCallbackPlaysMoreThanAPass)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);

    for (int t = 0; t < bar; t += 10)
        addNote (style, 1, t, 60, 5);

    // 192 notes in a pass with a note-on and a note-off each make 384 messages.
    const size_t notesPerPass = 2u * (size_t) (bar / 10);

    PlayerRig rig;
    rig.start (style, 0);
    double t = 101;
    rig.runTo (t);
    EXPECT_EQ (rig.player.getPositionTick(), 101);
    rig.recording.clear();

    // More than a loop length late: the time missed is dropped, and the next tick plays at once.
    rig.runTo (t += bar + 2);
    EXPECT_TRUE (rig.take().empty());
    EXPECT_EQ (rig.player.getPositionTick(), 102);

    rig.runTo (t += 20);
    // Ticks 103 to 122 hold the note-off of 105, the note-on of 110, the note-off of 115 and the
    // note-on of 120.
    EXPECT_EQ (rig.take(), (Messages { off (1, 60, 0), on (1, 60, 100), off (1, 60, 0), on (1, 60, 100) }));
    EXPECT_EQ (rig.player.getPositionTick(), 122);

    // A loop length late is caught up in one callback, every event once.
    rig.runTo (t += bar);
    EXPECT_EQ (rig.recording.notes().size(), notesPerPass);
    EXPECT_EQ (rig.player.getPositionTick(), 122);
    rig.recording.clear();

    // A tick more still plays one pass; the tick left over goes to the next callback.
    rig.runTo (t += bar + 1);
    EXPECT_EQ (rig.recording.notes().size(), notesPerPass);
    EXPECT_EQ (rig.player.getPositionTick(), 122);
    rig.runTo (t);
    EXPECT_EQ (rig.player.getPositionTick(), 123);
    // Five ticks further is 128, past the note-off of 125 that ends the note begun at 120.
    rig.runTo (t + 5);
    EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());
}

//==============================================================================
TEST (StylePlayerPlayback, refreshTakesTheEditedEventsSoAMixerEditIsNotUndoneAtTheLoop)
{
    auto style = styleWithSetup();
    addController (style, 1, bar, 7, 100);   // at the section's own first tick
    addNote (style, 1, bar, 60, 1000);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (500);
    EXPECT_EQ (rig.take(), (Messages { cc (1, 7, 100), on (1, 60, 100) }));

    // The mixer edit: the event list is changed and the value is sent at once; a CFG load
    // changes a set-up value.
    for (auto& e : style.channelEvents[0])
        if (e.type == StyleEventType::controller && e.data1 == 7 && e.tick == bar)
            e.value = 50;

    for (auto& e : style.channelEvents[1])
        if (e.type == StyleEventType::controller && e.data1 == 10)
            e.value = 40;

    // The value sent by hand and the edited event agree. The cache then holds 50, so the section's
    // first tick has nothing to repeat at the loop.
    rig.player.sendNow (juce::MidiMessage::controllerEvent (1, 7, 50));
    rig.player.refreshRules (style);

    rig.runTo (1921);
    // The first message is the one sent by hand. At the loop only the changed pan follows,
    // together with the note. With the old event list, the volume would go back to 100.
    EXPECT_EQ (rig.take(), (Messages { cc (1, 7, 50), off (1, 60, 0), cc (2, 10, 40), on (1, 60, 100) }));
}

TEST (StylePlayerPlayback, refreshKeepsThePositionSoNoEventIsRepeatedOrSkipped)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);

    // Spreads 48 short notes over channels 1 to 3 and puts a controller with a new value next to
    // each, so an event repeated or skipped by a refresh changes the list of messages.
    for (int t = 0; t < bar; t += 40)
    {
        addNote (style, 1 + (t / 40) % 3, t, 60 + (t / 40) % 12, 30);
        addController (style, 4, t, 1, (t / 40) % 128);
    }

    // Plays the same two passes with callbacks every 7 ms. The only difference between the two
    // calls is the refresh after each callback.
    auto playThrough = [&style] (bool refreshing)
    {
        PlayerRig rig;
        rig.start (style, 0);

        for (int ms = 1; ms <= 2 * bar + 5; ms += 7)
        {
            rig.runTo (ms);

            if (refreshing)
                rig.player.refreshRules (style);
        }

        return rig.take();
    };

    const auto reference = playThrough (false);
    // Keeps the comparison from passing on empty lists. One pass has 48 note-ons, 48 note-offs and
    // 48 controllers, 144 in all, so more than 150 also proves that the second pass was reached.
    EXPECT_GT (reference.size(), 150u);
    EXPECT_EQ (playThrough (true), reference);
}

TEST (StylePlayerPlayback, refreshTakesNewRulesForTheActiveAndTheQueuedSection)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, bar, 1);
    addNote (style, 1, 500, 60, 10);
    addNote (style, 2, bar + 500, 62, 10);
    addNote (style, 3, bar + 600, 64, 10);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (100);
    rig.player.play (style, 1);

    // Both edits come after the sections were loaded, one for the active section and one for the
    // queued one, so refreshRules has to bring them in.
    sectionSettings (style, 0, 1).mute = true;
    sectionSettings (style, 1, 2).mute = true;
    addNote (style, 3, bar + 700, 67, 10);   // an event added to the queued section
    rig.player.refreshRules (style);

    rig.runTo (bar);
    rig.runTo (bar + 800);
    // The muted 60 and 62 leave only their note-offs, as a mute flag drops note-ons alone. The
    // added 67 shows that the queued section took new events as well as new rules.
    EXPECT_EQ (rig.recording.notes(), (Messages { off (1, 60, 0), off (2, 62, 0),
                                                  on (3, 64, 100), off (3, 64, 0),
                                                  on (3, 67, 100), off (3, 67, 0) }));
}

TEST (StylePlayerPlayback, refreshAfterAReorderPlaysTheSectionNowAtThatPosition)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Ending, 1, bar, 1);
    addNote (style, 1, 1000, 60, 10);
    addNote (style, 1, bar + 1000, 72, 10);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (500);

    // The player keeps the index and not the section: after the swap position 0 holds the Ending,
    // which goes on from tick 500 and plays its own note at 1000.
    std::swap (style.sections[0], style.sections[1]);
    rig.player.refreshRules (style);
    EXPECT_EQ (rig.player.getCurrentSection(), 0);

    rig.runTo (1100);
    EXPECT_EQ (rig.recording.notes(), (Messages { on (1, 72, 100), off (1, 72, 0) }));

    // The kind is taken over too, so playback ends at the bar line where the former Main would
    // have looped.
    rig.runTo (bar + 10);
    EXPECT_FALSE (rig.player.isPlaying()) << "the section now at position 0 is an Ending";
}

TEST (StylePlayerPlayback, refreshWithTheSectionGoneKeepsPlayingWhatItHas)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, bar, 1);
    addNote (style, 1, 1000, 60, 10);

    PlayerRig rig;
    rig.start (style, 0);
    rig.runTo (100);
    rig.player.play (style, 1);

    // A style without sections has nothing at index 0 or 1, so the refresh leaves the active and
    // the queued section as they were loaded.
    Style emptied = makeStyle();
    rig.player.refreshRules (emptied);

    rig.runTo (1100);
    EXPECT_EQ (rig.recording.notes(), (Messages { on (1, 60, 100), off (1, 60, 0) }));
    // The section that was waiting still takes over at the bar line, although the style passed
    // last does not contain it.
    rig.runTo (bar + 10);
    EXPECT_EQ (rig.player.getCurrentSection(), 1);
}

} // namespace orvek::test

/*
 * Tests the editing side of Style: finding sections, choosing the channel table an edit goes to,
 * writing controller events, deriving mixer values, note statistics, the device size estimate,
 * thinning and section order. Most tests build a small style with StyleBuilder, make one call and
 * compare events, tables or sections, often as short text. Channel numbers passed to the edit
 * calls count from 1, while the lists and tables they reach are indexed from 0. Set-up events
 * serve the whole style and events at a section's start serve that section, a split that the
 * controller, mixer and thinning tests all lean on. Two fixtures hold a prepared style; the one
 * for section moves also keeps a copy to compare with.
 */
#include "model/Style.h"
#include "support/StyleBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvek
{
namespace
{

using test::controllerEvents;
using test::describeSections;
using test::describeSectionTables;
using test::eventTicks;
using test::StyleBuilder;

using Strings = std::vector<std::string>;

//==============================================================================
TEST (StyleFindSection, firstExactMatchInListOrder)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 1920)
                     .section (SectionKind::Main, 2, 1920, 3840)
                     .section (SectionKind::Main, 2, 3840, 5760)   // a second Main2: the first one is found
                     .build();

    struct Case { const char* name; int startTick; };

    // A start tick of -1 stands for no match. The names differ from real ones in case, a missing
    // number or a trailing blank, so a lookup that trims, ignores case or matches a prefix fails
    // here.
    const Case cases[] = { { "Main1", 0 }, { "Main2", 1920 }, { "main1", -1 }, { "Main", -1 }, { "", -1 }, { "Main1 ", -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* found = style.findSection (c.name);
        // The cast picks the const overload, and comparing pointers shows that both overloads
        // reach the same list entry rather than an equal one.
        const auto* foundConst = static_cast<const Style&> (style).findSection (c.name);
        EXPECT_EQ (found, foundConst);

        if (c.startTick < 0)
        {
            EXPECT_EQ (found, nullptr);
        }
        else
        {
            ASSERT_NE (found, nullptr);
            EXPECT_EQ (found->startTick, c.startTick);
        }
    }
}

//==============================================================================
class StyleChannelScopes : public ::testing::Test
{
protected:
    // Fill1 is the one section with a table. Its callback gets the channel number counted from 1,
    // so record 4 holds volume 5, and a test can tell by the volume which record it was given.
    void SetUp() override
    {
        style = StyleBuilder()
                    .section (SectionKind::Intro, 1, 0, 1920)
                    .section (SectionKind::Main, 2, 1920, 3840)
                    .section (SectionKind::Fill, 1, 3840, 5760)
                    .sectionTable ("Fill1", [] (ChannelSettings& s, int c) { s.volume = c; })
                    .build();

        for (auto& record : style.globalChannels)
            record.pan = 11;   // tells a copy of the global table from the presets
    }

    Style style;
};

TEST_F (StyleChannelScopes, editOfTheGlobalScope)
{
    // Addresses are compared, since an edit must reach the stored record and not a copy. Either a
    // false scope flag or an empty name selects the global table.
    EXPECT_EQ (&style.channelSettingsForEdit (false, "Main2", 3), &style.globalChannels[2]);
    EXPECT_EQ (&style.channelSettingsForEdit (true, "", 3), &style.globalChannels[2]);
    // Channels are clamped to 1..16 before 1 is taken off: 0 and -4 give record 0, and 17 gives
    // record 15.
    EXPECT_EQ (&style.channelSettingsForEdit (false, "", 0), &style.globalChannels[0]);
    EXPECT_EQ (&style.channelSettingsForEdit (false, "", -4), &style.globalChannels[0]);
    EXPECT_EQ (&style.channelSettingsForEdit (false, "", 17), &style.globalChannels[15]);
    EXPECT_EQ (describeSectionTables (style), "Fill1");
}

TEST_F (StyleChannelScopes, editOfASectionWithoutTableCreatesItAsWhatItPlays)
{
    // What the section plays without a table: the global rules, its kind's tables on channels
    // 11..16, and the mixer values of its events.
    style.globalChannels[11].ntr = TranspositionRule::guitar;
    // Record 2 is channel 3, below the range where the section kind's tables apply, so this root
    // note has to turn up in the new section tables.
    style.globalChannels[2].rootNote = 70;
    // Controller 7 for channel 4 at Main2's start tick. It is Main2's own volume, so it may show
    // in Main2's new table but not in Intro1's, which keeps 100.
    style.channelEvents[3].push_back ({ 1920, 3, StyleEventType::controller, 7, 33 });

    for (const char* name : { "Main2", "Intro1" })
    {
        SCOPED_TRACE (name);
        const auto& section = *style.findSection (name);
        // Must be read before the edit call, which creates the table; afterwards it would compare
        // the new table with itself.
        const auto before = style.sectionPartConfig (section);

        // Channel 20 is clamped to 16, hence record 15 below. Creating the table fills all the
        // records, not just the one asked for.
        auto& record = style.channelSettingsForEdit (true, name, 20);

        EXPECT_EQ (&record, &style.sectionChannels.at (name)[15]);
        EXPECT_EQ (style.sectionPartConfig (section), before);
        EXPECT_EQ (style.sectionChannels.at (name), style.playedChannelTable (section));
        EXPECT_EQ (style.sectionChannels.at (name)[2].rootNote, 70);
    }

    // Asking for an edit record is enough to create a table, even though nothing was written to
    // the records.
    EXPECT_EQ (describeSectionTables (style), "Fill1 Intro1 Main2");
    EXPECT_EQ (style.sectionChannels.at ("Main2")[3].volume, 33);
    EXPECT_EQ (style.sectionChannels.at ("Intro1")[3].volume, 100);
    EXPECT_EQ (style.sectionChannels.at ("Main2")[10].ntt, TranspositionTable::melody);
    EXPECT_EQ (style.sectionChannels.at ("Intro1")[11].ntt, TranspositionTable::bypass);
}

// Without a section there are no events and no kind to work from, so the new table is a plain copy
// of the global one, with the volume 42 set here and the pan 11 from the fixture.
TEST_F (StyleChannelScopes, editOfANameWithoutSectionCopiesTheGlobalTable)
{
    style.globalChannels[2].volume = 42;

    // Section names match exactly: "main2" is not Main2.
    for (const char* name : { "Nope", "main2" })
    {
        SCOPED_TRACE (name);
        auto& record = style.channelSettingsForEdit (true, name, 3);
        EXPECT_EQ (&record, &style.sectionChannels.at (name)[2]);
        EXPECT_EQ (style.sectionChannels.at (name), style.globalChannels);
    }
}

TEST_F (StyleChannelScopes, editOfAnExistingTableKeepsItAndTheReferenceStaysValid)
{
    // Volume 5 shows that the table from the fixture was found and not replaced by a new one.
    auto& record = style.channelSettingsForEdit (true, "Fill1", 5);
    EXPECT_EQ (record.volume, 5);

    // Creating further entries must not move the record already handed out.
    style.channelSettingsForEdit (true, "Main2", 1);
    style.channelSettingsForEdit (true, "Other", 1);
    // Written through the old reference after two more tables were added. Reading 4 back through
    // the map proves that the reference still names the stored record; a container that moves its
    // entries on insertion would break callers here.
    record.rtr = 4;

    EXPECT_EQ (style.sectionChannels.at ("Fill1")[4].rtr, 4);
    EXPECT_EQ (style.sectionChannels.at ("Fill1")[4].volume, 5);
}

// Reading differs from editing: a section without a table is shown the global record, whereas an
// edit would first create a table for it.
TEST_F (StyleChannelScopes, effectiveSettingsNeverCreateAnEntry)
{
    const auto& constStyle = style;

    // The expected value is an address, so a lookup that returns an equal copy fails. Channels are
    // clamped as for edits: 0 gives record 0 and 99 gives record 15.
    struct Case { bool sectionScope; const char* name; int channel; const ChannelSettings* expected; };

    const Case cases[] = {
        { true,  "Fill1", 5,  &style.sectionChannels.at ("Fill1")[4] },
        { true,  "Fill1", 0,  &style.sectionChannels.at ("Fill1")[0] },
        { true,  "Fill1", 99, &style.sectionChannels.at ("Fill1")[15] },
        { false, "Fill1", 5,  &style.globalChannels[4] },
        { true,  "",      5,  &style.globalChannels[4] },
        { true,  "Main2", 5,  &style.globalChannels[4] },   // a section without table shows the global record
        { true,  "Nope",  5,  &style.globalChannels[4] },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.channel));
        EXPECT_EQ (&constStyle.channelSettings (c.sectionScope, c.name, c.channel), c.expected);
    }

    // The seven lookups, among them Main2 and an unknown name, must have left Fill1 as the only
    // table.
    EXPECT_EQ (describeSectionTables (style), "Fill1");
}

//==============================================================================
TEST (StyleSetController, setupValueUpdatesTheLastSetupEvent)
{
    struct Case { const char* what; bool sectionAtSetupTick; Strings afterEdit, afterSecondEdit; };

    const Case cases[] = {
        // The first section's own value at its start is not part of the set-up.
        { "a section starts at the set-up tick", true,
          { "0:100", "960:90", "1920:70" }, { "0:100", "960:91", "1920:70" } },
        // Without one there, the event at the set-up tick is the set-up value that plays.
        { "no section there", false,
          { "0:100", "960:80", "1920:90" }, { "0:100", "960:80", "1920:91" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StyleBuilder builder;
        builder.initTick (1920);

        // This section is the only difference between the two rows. With it, tick 1920 belongs to
        // Main1 and 960 is the last set-up event; without it, 1920 is still set-up and its event
        // is the one to update.
        if (c.sectionAtSetupTick)
            builder.section (SectionKind::Main, 1, 1920, 3840);

        auto style = builder.controller (7, 0, 7, 100)
                            .controller (7, 960, 7, 80)
                            .controller (7, 1920, 7, 70)
                            .controller (7, 500, 10, 5)
                            .build();

        // The tick given is 0, but the event at 0 keeps its 100. The last set-up event is changed
        // instead, because a later set-up event would override a value written at 0.
        style.setControllerAt (7, 7, 90, 0);
        EXPECT_EQ (controllerEvents (style, 7, 7), c.afterEdit);

        // A tick inside the set-up region is a set-up edit too.
        style.setControllerAt (7, 7, 91, 1500);
        // Tick 1500 holds no event, and none is added there: the edit goes to the same event as
        // before, from 90 to 91. Controller 10 at tick 500 is on the same channel and must stay as
        // it was.
        EXPECT_EQ (controllerEvents (style, 7, 7), c.afterSecondEdit);
        EXPECT_EQ (controllerEvents (style, 7, 10), (Strings { "500:5" }));
    }
}

TEST (StyleSetController, setupValueIsAppendedAtTickZeroAfterTheEventsThere)
{
    auto style = StyleBuilder()
                     .initTick (1920)
                     .section (SectionKind::Main, 1, 1920, 3840)
                     .controller (7, 0, 10, 64)
                     .program (7, 0, 5)
                     .controller (7, 1920, 7, 70)   // Main1's own
                     .build();

    // The only controller 7 is Main1's at tick 1920, outside the set-up, so a new event is needed
    // rather than an update.
    style.setControllerAt (7, 7, 90, 0);

    const auto& list = style.channelEvents[6];
    // Order within a tick matters: the new event comes after the pan and the program already at 0,
    // at index 2, and still before tick 1920. It carries channel 6, the list index, for channel 7.
    ASSERT_EQ (list.size(), 4u);
    EXPECT_EQ (list[0].data1, 10);
    EXPECT_EQ (list[1].type, StyleEventType::programChange);
    EXPECT_EQ (list[2].tick, 0);
    EXPECT_EQ (list[2].type, StyleEventType::controller);
    EXPECT_EQ (list[2].data1, 7);
    EXPECT_EQ (list[2].value, 90);
    EXPECT_EQ (list[2].channel, 6);
    EXPECT_EQ (list[3].tick, 1920);

    // A negative tick lies before the set-up end: the value goes to the event just written.
    style.setControllerAt (7, 7, 95, -20);
    EXPECT_EQ (controllerEvents (style, 7, 7), (Strings { "0:95", "1920:70" }));
}

// A section edit looks for the controller in the section's first five ticks, here 7680..7684.
// Whatever it finds there is overwritten; if it finds nothing, one event is added at the start
// tick.
TEST (StyleSetController, sectionValueUpdatesWithinTheFirstFiveTicksOrIsAppended)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 7680, 9600)
                     .note (2, 7680, 60)
                     .controller (2, 7683, 7, 10)
                     .controller (2, 7684, 7, 11)
                     .controller (2, 7685, 10, 12)
                     .build();

    // Every one of them: the last is the one the section plays on with.
    style.setControllerAt (2, 7, 50, 7680);
    EXPECT_EQ (controllerEvents (style, 2, 7), (Strings { "7683:50", "7684:50" }));

    style.setControllerAt (2, 10, 60, 7680);   // 7685 lies past the first five ticks
    EXPECT_EQ (controllerEvents (style, 2, 10), (Strings { "7680:60", "7685:12" }));

    const auto& list = style.channelEvents[1];
    // The four built events plus the one added for controller 10. The first edit changed two
    // events in place and added none.
    ASSERT_EQ (list.size(), 5u);
    EXPECT_EQ (list[0].type, StyleEventType::noteOn);   // appended after the events already at 7680
    EXPECT_EQ (list[1].data1, 10);
    EXPECT_EQ (list[1].channel, 1);

    // The value is stored as given.
    style.setControllerAt (2, 10, 300, 7680);
    // 300 lies beyond the MIDI range of 0..127 and is kept, so any clamping is up to the caller.
    // The event at 7680 is now found and updated, and no second one appears.
    EXPECT_EQ (controllerEvents (style, 2, 10), (Strings { "7680:300", "7685:12" }));
}

// With a set-up end of 0, a value written at tick 0 must be found again by the next edit. If it
// were not, three edits would leave three events at 0.
TEST (StyleSetController, repeatedSetupEditsWithAnEmptySetupRegionKeepOneEvent)
{
    struct Case { const char* what; bool sectionAtZero; };

    const Case cases[] = { { "first section starts at 0", true }, { "no section", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StyleBuilder builder;

        if (c.sectionAtZero)
            builder.section (SectionKind::Main, 1, 0, 1920);

        auto style = builder.controller (3, 0, 11, 127)
                            .controller (3, 1920, 7, 40)
                            .build();
        // A precondition of the test: were the set-up to end later, the edits would take the
        // ordinary set-up path and the rows would prove nothing about tick 0.
        ASSERT_EQ (style.setupEndTick(), 0);

        for (const int value : { 10, 20, 30 })
            style.setControllerAt (3, 7, value, 0);

        EXPECT_EQ (controllerEvents (style, 3, 7), (Strings { "0:30", "1920:40" }));
        EXPECT_EQ (controllerEvents (style, 3, 11), (Strings { "0:127" }));
        // Controller 11 at 0, the one new controller 7 at 0 and the untouched one at 1920. A
        // different controller at the same tick must not be taken for a match.
        EXPECT_EQ (style.channelEvents[2].size(), 3u);
    }
}

TEST (StyleSetController, aSectionAtTickZeroTakesItsOwnValueThere)
{
    // As after a device file load: the controller already sits at tick 0 of the first section.
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 1920)
                     .section (SectionKind::Main, 2, 1920, 3840)
                     .note (4, 0, 60)
                     .controller (4, 0, 7, 100)
                     .controller (4, 0, 7, 101)
                     .build();
    // With the set-up switched off, tick 0 is simply Main1's start, so the edit below is a section
    // edit and overwrites both events there.
    style.initEnabled = false;

    style.setControllerAt (4, 7, 64, 0);

    EXPECT_EQ (controllerEvents (style, 4, 7), (Strings { "0:64", "0:64" }));
    EXPECT_EQ (style.channelEvents[3].size(), 3u);

    // Such a style has no set-up: a set-up value would be Main1's alone, so none is written.
    EXPECT_FALSE (style.setSetupController (4, 10, 30));
    EXPECT_FALSE (style.setSetupController (4, 7, 30));
    EXPECT_EQ (controllerEvents (style, 4, 7), (Strings { "0:64", "0:64" }));
    EXPECT_TRUE (controllerEvents (style, 4, 10).empty());
}

TEST (StyleSetController, theNewEventCarriesTheChannelOfItsList)
{
    // The index is the list expected after clamping the channel to 1..16. Tick 0 lies in the
    // set-up and 2400 past its end at 1920, so both ways of adding an event are covered.
    struct Case { int channel; size_t index; int tick; };

    const Case cases[] = {
        { 0, 0, 0 }, { -3, 0, 0 }, { 20, 15, 0 }, { 17, 15, 2400 }, { 0, 0, 2400 }, { 16, 15, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channel) + " at " + juce::String (c.tick));
        auto style = StyleBuilder().initTick (1920).build();

        style.setControllerAt (c.channel, 91, 33, c.tick);

        // Counting all sixteen lists catches an event that is written to a wrong list or written
        // twice.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ (style.channelEvents[i].size(), i == c.index ? 1u : 0u) << "list " << i;

        const auto& e = style.channelEvents[c.index].front();
        // The event must carry the clamped channel: for 20 that is 15, not 19, or the event would
        // disagree with the list that holds it.
        EXPECT_EQ ((size_t) e.channel, c.index);
        EXPECT_EQ (e.tick, c.tick);
        EXPECT_EQ (e.value, 33);
    }
}

//==============================================================================
TEST (StyleMixerDerivation, setupValuesAndEachSectionsFirstFiveTicks)
{
    auto style = StyleBuilder()
                     .initTick (1920)
                     .section (SectionKind::Main, 1, 1920, 9600)
                     .section (SectionKind::Fill, 1, 9600, 11520)
                     .controller (1, 0, 7, 90)
                     .controller (1, 960, 7, 80)        // the last set-up value wins
                     .controller (1, 100, 91, 40)
                     .controller (1, 0, 93, 10)
                     .controller (1, 0, 11, 5)          // not a mixer controller
                     .controller (1, 1920, 10, 20)      // at the set-up end: Main1's own, not global
                     .controller (1, 1924, 7, 70)
                     .controller (1, 1925, 7, 60)       // past Main1's first five ticks
                     .controller (2, 9600, 93, 7)
                     .sectionTable ("Main1", [] (ChannelSettings& s, int) { s.role = ChannelRole::pad; s.volume = 1; })
                     .build();

    // Done after build(), so a 3 left anywhere later would mean that derivation skipped a record.
    for (auto& record : style.globalChannels)
        record.volume = 3;   // replaced even where no controller says anything

    const auto globalBefore = style.globalChannels;
    // For channel 1 the set-up gives volume 80, reverb 40 and chorus 10. Main1 covers 1920..1924
    // with its own values, so it gets pan 20 and volume 70, and the 60 at 1925 comes too late.
    style.deriveMixerFromControllers();

    struct Case { const char* scope; int channel; int volume, pan, reverb, chorus; };

    // Values that no event sets read 100, 64, 0 and 0. Main1 and Fill1 take over what the set-up
    // gives and replace only what they set themselves, such as chorus 7 on Fill1's channel 2.
    const Case cases[] = {
        { "",      1, 80, 64, 40, 10 },
        { "",      2, 100, 64, 0, 0 },
        { "",      9, 100, 64, 0, 0 },
        { "Main1", 1, 70, 20, 40, 10 },
        { "Main1", 2, 100, 64, 0, 0 },
        { "Fill1", 1, 80, 64, 40, 10 },
        { "Fill1", 2, 100, 64, 0, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scope) + " channel " + juce::String (c.channel));
        // An empty scope name selects the global record even with the section flag true, which
        // lets one call serve all the rows.
        const auto& s = style.channelSettings (true, c.scope, c.channel);
        EXPECT_EQ (s.volume, c.volume);
        EXPECT_EQ (s.pan, c.pan);
        EXPECT_EQ (s.reverb, c.reverb);
        EXPECT_EQ (s.chorus, c.chorus);
    }

    // Only the four mixer values change; a missing table holds the rules the section played.
    EXPECT_EQ (style.globalChannels[8].role, globalBefore[8].role);
    // Main1's table existed before, and its role survives while its volume of 1 is replaced.
    EXPECT_EQ (style.sectionChannels.at ("Main1")[0].role, ChannelRole::pad);

    // Fill1 had no table, so derivation made one, equal in every field to what the section plays.
    EXPECT_EQ (style.sectionChannels.at ("Fill1"), style.playedChannelTable (style.sections[1]));
}

TEST (StyleMixerDerivation, everySectionGetsATable)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Intro, 1, 0, 1920)
                     .section (SectionKind::Ending, 1, 1920, 3840)
                     .controller (9, 0, 7, 50)          // at Intro1's start: its own value
                     .build();

    // Read while Ending1 still has no table, to compare with the rules after derivation has given
    // it one.
    const auto endingRules = style.sectionPartConfig (style.sections[1]);
    style.deriveMixerFromControllers();

    EXPECT_EQ (describeSectionTables (style), "Ending1 Intro1");
    // The 50 at tick 0 is on Intro1's start, so it counts neither as a global value nor as one for
    // Ending1; both stay at 100.
    EXPECT_EQ (style.globalChannels[8].volume, 100);
    EXPECT_EQ (style.sectionChannels.at ("Intro1")[8].volume, 50);
    EXPECT_EQ (style.sectionChannels.at ("Ending1")[8].volume, 100);
    EXPECT_EQ (style.sectionPartConfig (style.sections[1]), endingRules);
}

//==============================================================================
TEST (StyleNoteStats, countAndRangeOfNoteOns)
{
    // The whole style has the notes 40, 70, 50 and 30. The section covers 1920 up to but not
    // including 3840, which leaves 70 and 50. The controller at 2000 is no note and must not be
    // counted.
    const auto style = StyleBuilder()
                           .section (SectionKind::Main, 1, 1920, 3840)
                           .note (1, 0, 40, 100, 10)
                           .note (1, 1920, 70)
                           .note (1, 3839, 50)
                           .note (1, 3840, 30)      // at the section end: outside it
                           .controller (1, 2000, 7, 10)
                           .build();
    const auto& section = style.sections[0];

    // Unlike the edit calls, this index counts from 0 and is clamped to 0..15. A null section
    // means the whole style.
    struct Case { const char* what; int index; const Section* section; int count, lowest, highest; };

    // Without notes the range comes back as 127 down to 0, lowest above highest, so check the
    // count before using the range.
    const Case cases[] = {
        { "whole style",           0,  nullptr,  4, 30, 70 },
        { "one section",           0,  &section, 2, 50, 70 },
        { "index clamped low",     -1, nullptr,  4, 30, 70 },
        { "channel without notes", 1,  nullptr,  0, 127, 0 },
        { "index clamped high",    16, &section, 0, 127, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto stats = style.noteStats (c.index, c.section);
        EXPECT_EQ (stats.count, c.count);
        EXPECT_EQ (stats.lowest, c.lowest);
        EXPECT_EQ (stats.highest, c.highest);
    }
}

//==============================================================================
TEST (StyleDeviceSize, loopLengthsThatOverflowSixteenBitTicks)
{
    // The overflow depends on the measure count, not on the section's tick range, which is 100000
    // for all three. At 4/4 and 480 ticks a measure is 1920 ticks: 34 measures make 65280 and fit
    // in 65535, 35 make 67200 and do not.
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 100000, 35)
                     .section (SectionKind::Main, 2, 0, 100000, 34)
                     .section (SectionKind::Ending, 1, 0, 100000, 100)
                     .build();

    const auto report = style.deviceSizeReport();

    EXPECT_EQ (report.maxMeasures, 34);
    EXPECT_EQ (report.overflowList.toStdString(), "Main1 (35), Ending1 (100)");
    EXPECT_EQ (report.totalEvents, 0);
    EXPECT_EQ (report.maxSectionEvents, 0);
    // With no events counted, no section is named as the largest, not even the first.
    EXPECT_TRUE (report.maxSectionName.isEmpty());
    EXPECT_EQ (report.estimatedBytes, 160 + 3 * 140);
}

TEST (StyleDeviceSize, maxMeasuresByTimeSignature)
{
    struct Case { int numerator, denominator, ppqn, maxMeasures; };

    // The limit is 65535 divided by the ticks of a measure, rounded down: 6/8 at 480 has 1440
    // ticks and gives 45, and 7/8 at 96 has 336 and gives 195.
    const Case cases[] = {
        { 4, 4, 480, 34 }, { 6, 8, 480, 45 }, { 7, 8, 96, 195 },
        { 4, 0, 480, 65535 },   // no usable measure length: at least one tick
        { 4, 4, 0, 65535 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator) + " at " + juce::String (c.ppqn));
        const auto style = StyleBuilder().timeSignature (c.numerator, c.denominator).ticksPerQuarter (c.ppqn).build();
        EXPECT_EQ (style.deviceSizeReport().maxMeasures, c.maxMeasures);
    }

    // With one tick per measure only a loop of more than 65535 measures overflows.
    auto tiny = StyleBuilder().timeSignature (4, 0)
                              .section (SectionKind::Main, 1, 0, 10, 65535)
                              .section (SectionKind::Main, 2, 0, 10, 65536)
                              .build();
    // A limit of 65535 measures is inclusive: Main1 sits right on it and is not listed.
    EXPECT_EQ (tiny.deviceSizeReport().overflowList.toStdString(), "Main2 (65536)");
}

TEST (StyleDeviceSize, countsOnlyEventsInsideEachSectionsLoop)
{
    // An event counts if it lies in both the section and its loop. Main1 keeps the events at 1920
    // and 3839. Main2's loop would run to 11519 but is cut at the section end 9600, which keeps
    // those at 7680 and 9599.
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 1920, 7680, 0)   // 0 measures counts as one: 1920..3839
                     .section (SectionKind::Main, 2, 7680, 9600, 2)   // loop longer than the section
                     .note (1, 1919, 60)        // before Main1
                     .note (1, 1920, 60)
                     .controller (5, 3839, 7, 1)
                     .note (16, 3840, 60)       // inside Main1's range, past its loop
                     .note (1, 7679, 60)
                     .pitchBend (2, 7680, 8192)
                     .program (3, 9599, 1)
                     .note (1, 9600, 60)        // at Main2's end
                     .build();

    const auto report = style.deviceSizeReport();

    EXPECT_EQ (report.totalEvents, 4);
    EXPECT_EQ (report.maxSectionEvents, 2);
    EXPECT_EQ (report.maxSectionName.toStdString(), "Main1");   // the first section with the largest count
    // The estimate adds 140 for each section and 6 for each counted event to a fixed 160; events
    // outside the loops cost nothing here.
    EXPECT_EQ (report.estimatedBytes, 160 + 2 * 140 + 6 * 4);
    EXPECT_TRUE (report.overflowList.isEmpty());
}

TEST (StyleDeviceSize, estimateOfThreeSectionsWithAThousandEvents)
{
    StyleBuilder builder;
    builder.section (SectionKind::Main, 1, 0, 1920)
           .section (SectionKind::Main, 2, 1920, 3840)
           .section (SectionKind::Fill, 1, 3840, 5760);

    // Spread over all sixteen channels at ticks 0..299, so Main1's count of 300 is only reached if
    // the lists of all channels are added up.
    for (int i = 0; i < 300; ++i)
        builder.note (1 + i % 16, i, 60);

    for (int i = 0; i < 500; ++i)
        builder.controller (2, 1920 + i, 1, i % 128);

    for (int i = 0; i < 200; ++i)
        builder.pitchBend (3, 3840 + i, 8192);

    const auto report = builder.build().deviceSizeReport();

    EXPECT_EQ (report.totalEvents, 1000);
    // 160 + 3 * 140 + 6 * 1000 gives 6580.
    EXPECT_EQ (report.estimatedBytes, 6580);
    EXPECT_EQ (report.maxSectionEvents, 500);
    EXPECT_EQ (report.maxSectionName.toStdString(), "Main2");
}

//==============================================================================
TEST (StyleThinning, keepsRampEndsAndOnePointPerGap)
{
    struct Case
    {
        const char* what;
        int initTick;
        std::vector<int> sectionStarts;
        std::vector<int> ticks;
        int minGap;
        std::vector<int> kept;
    };

    // The end tick is included when the steps land on it: 2000 to 2100 by 10 gives 11 ticks.
    auto every = [] (int from, int to, int step)
    {
        std::vector<int> ticks;

        for (int t = from; t <= to; t += step)
            ticks.push_back (t);

        return ticks;
    };

    // In the first row 2000 is kept as the start of the ramp, then each point at least 30 after
    // the last kept one, and 2100 as the end, though it is only 10 after 2090. In the row with a
    // run, 3020 stays because the next event is 80 ticks away, while 3010 goes.
    const Case cases[] = {
        { "ramp after the set-up", 1920, { 1920 }, every (2000, 2100, 10), 30, { 2000, 2030, 2060, 2090, 2100 } },
        { "a section start is kept and measured from", 1920, { 1920, 2040 }, every (2000, 2100, 10), 30,
          { 2000, 2030, 2040, 2070, 2100 } },
        // The first section's start at the set-up tick is its own, kept and measured from.
        { "set-up events stay and are no reference", 1920, { 1920 }, every (1900, 1960, 5), 30,
          { 1900, 1905, 1910, 1915, 1920, 1950, 1960 } },
        { "set-up events stay with no section at the set-up tick", 1920, { 2400 }, every (1900, 1960, 5), 30,
          { 1900, 1905, 1910, 1915, 1920, 1925, 1955, 1960 } },
        { "a set-up tick of 0 before the first section", 0, { 2000 }, every (2000, 2100, 10), 30,
          { 2000, 2030, 2060, 2090, 2100 } },
        { "the last event of a run stays", 1920, { 1920 }, { 3000, 3010, 3020, 3100, 3110 }, 30,
          { 3000, 3020, 3100, 3110 } },
        { "smallest gap", 1920, { 1920 }, every (2000, 2005, 1), 2, { 2000, 2002, 2004, 2005 } },
        { "gap 1 changes nothing", 1920, { 1920 }, every (2000, 2100, 10), 1, every (2000, 2100, 10) },
        { "gap 0 changes nothing", 1920, { 1920 }, every (2000, 2100, 10), 0, every (2000, 2100, 10) },
        { "negative gap changes nothing", 1920, { 1920 }, every (2000, 2100, 10), -30, every (2000, 2100, 10) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StyleBuilder builder;
        // Places a Main section at each of the given starts; those starts and the set-up tick
        // decide which events thinning may drop.
        builder.initTick (c.initTick).mainSectionsAt (c.sectionStarts);

        for (const auto t : c.ticks)
            builder.controller (1, t, 11, t % 128);

        auto style = builder.build();
        const auto removed = style.thinControllers (c.minGap);

        EXPECT_EQ (eventTicks (style, 1, StyleEventType::controller, 11), c.kept);
        // The return value is the number of events removed, so it must be 0 for a gap of 1 or
        // less.
        EXPECT_EQ (removed, (int) (c.ticks.size() - c.kept.size()));
    }
}

TEST (StyleThinning, eachKeyAndChannelOnItsOwnAndNothingElseTouched)
{
    StyleBuilder builder;
    builder.initTick (1920);

    // Each pass adds one point to four separate ramps: pitch bend and two controllers on channel
    // 1, and one controller on channel 2. The two controllers share their ticks, so tracking the
    // last kept tick per channel alone would drop the wrong points.
    for (int t = 2000; t <= 2100; t += 10)
    {
        builder.pitchBend (1, t, 8192 + t)
               .controller (1, t + 5, 11, 1)
               .controller (1, t + 5, 1, 2)
               .note (1, t, 60, 100, 5)
               .program (1, t + 1, 3)
               .controller (2, t, 74, 3);
    }

    auto style = builder.build();
    // A full copy taken before thinning, to compare the notes and program changes with afterwards.
    const auto before = style;

    // Each of the four ramps has 11 points and keeps 5, so each loses 6.
    EXPECT_EQ (style.thinControllers (30), 4 * 6);

    const std::vector<int> keptBends { 2000, 2030, 2060, 2090, 2100 };
    const std::vector<int> keptControllers { 2005, 2035, 2065, 2095, 2105 };

    EXPECT_EQ (eventTicks (style, 1, StyleEventType::pitchBend), keptBends);
    EXPECT_EQ (eventTicks (style, 1, StyleEventType::controller, 11), keptControllers);
    EXPECT_EQ (eventTicks (style, 1, StyleEventType::controller, 1), keptControllers);
    EXPECT_EQ (eventTicks (style, 2, StyleEventType::controller, 74), keptBends);

    for (const auto type : { StyleEventType::noteOn, StyleEventType::noteOff, StyleEventType::programChange })
        EXPECT_EQ (eventTicks (style, 1, type), eventTicks (before, 1, type)) << "type " << (int) type;

    // The kept events stay in their order.
    const auto& list = style.channelEvents[0];
    // Comparing ticks alone leaves the order of events at the same tick open; it proves that
    // removal did not shuffle the list.
    EXPECT_TRUE (std::is_sorted (list.begin(), list.end(),
                                 [] (const StyleEvent& a, const StyleEvent& b) { return a.tick < b.tick; }));
}

TEST (StyleThinning, controllerNumbersBeyondTheMidiRangeAreThinnedSafely)
{
    // A damaged file can carry any byte as a controller number.
    StyleBuilder builder;
    // Controller numbers in MIDI end at 127, while the two used here are 255 and 201. What
    // thinning remembers per controller therefore has to cover the whole byte range, and the two
    // must not share an entry.
    builder.initTick (1920);

    for (int t = 2000; t <= 2100; t += 10)
        builder.controller (4, t, 255, 0).controller (4, t, 201, 0);

    auto style = builder.build();

    // Two ramps of 11 points, each losing 6.
    EXPECT_EQ (style.thinControllers (30), 12);
    EXPECT_EQ (eventTicks (style, 4, StyleEventType::controller, 255), (std::vector<int> { 2000, 2030, 2060, 2090, 2100 }));
    EXPECT_EQ (eventTicks (style, 4, StyleEventType::controller, 201), (std::vector<int> { 2000, 2030, 2060, 2090, 2100 }));
}

//==============================================================================
TEST (StyleSectionOrder, sortSectionsIsStableByKindThenNumber)
{
    // Each section's start tick is its place in the list before sorting, so the result shows where
    // it came from.
    auto style = StyleBuilder()
                     .section (SectionKind::Ending, 1, 0, 1)
                     .section (SectionKind::Main, 2, 1, 2)
                     .section (SectionKind::Main, 1, 2, 3)
                     .section (SectionKind::Intro, 1, 3, 4)
                     .section (SectionKind::Main, 1, 4, 5)
                     .section (SectionKind::Fill, 1, 5, 6)
                     .section (SectionKind::Break, 3, 6, 7)
                     .build();

    // Orders by kind, then by number, and renames nothing. The two Main1 sections compare as equal
    // and must keep their order, 2-3 before 4-5.
    style.sortSections();

    // Each entry reads name[kind/number]@start-end/measures.
    EXPECT_EQ (describeSections (style),
               "Intro1[0/1]@3-4/1 Main1[1/1]@2-3/1 Main1[1/1]@4-5/1 Main2[1/2]@1-2/1 "
               "Fill1[2/1]@5-6/1 Break3[3/3]@6-7/1 Ending1[4/1]@0-1/1");
}

/** Intro1, Intro2, Main1..Main4 at list positions 2..5, Ending1. Main1, Main2 and Main4 have
    tables of their own whose volume tells where they came from; Main3 has none. */
class StyleSectionMoves : public ::testing::Test
{
protected:
    // Start ticks are all different, so they identify a section after it has been renamed.
    // Measures also differ between the Mains, which shows whether the other fields moved along.
    void SetUp() override
    {
        StyleBuilder builder;
        builder.section (SectionKind::Intro, 1, 0, 500, 1)
               .section (SectionKind::Intro, 2, 1000, 1500, 2);

        for (int n = 1; n <= 4; ++n)
            builder.section (SectionKind::Main, n, 1000 * (n + 1), 1000 * (n + 1) + 500, n);

        builder.section (SectionKind::Ending, 1, 6000, 6500, 1)
               .note (1, 2000, 60)
               .controller (2, 3000, 7, 1);

        for (const auto* name : { "Main1", "Main2", "Main4" })
        {
            // The number at the end of the name times 10, so the tables hold 10, 20 and 40. Main3
            // has no table, which the tests write as 0.
            const auto volume = juce::String (name).getTrailingIntValue() * 10;
            builder.sectionTable (name, [volume] (ChannelSettings& s, int) { s.volume = volume; });
        }

        builder.sectionTable ("Intro2", [] (ChannelSettings& s, int) { s.volume = 99; });

        style = builder.build();
        // Ending1 gets a flag of its own, so that expectOthersUnchanged has a value to compare
        // there.
        style.sections.back().canLoop = true;
        style.sections[3].introOrFill = 7;   // Main2: a field that must travel with it
        // Must come last: a change made to the style after this copy would show up as a difference
        // in every test.
        before = style;
    }

    /** The Main places after a move: for each place, the start tick it came from and the
        volume of its table (0 = no table). */
    void expectMains (std::vector<int> formerStarts, std::vector<int> volumes) const
    {
        for (size_t j = 0; j < 4; ++j)
        {
            SCOPED_TRACE ("place " + juce::String ((int) j + 1));
            // The Mains start at list position 2, after the two Intros, so place 1 is entry 2.
            const auto& s = style.sections[j + 2];
            const auto name = "Main" + juce::String ((int) j + 1);

            EXPECT_EQ (s.kind, SectionKind::Main);
            // Number and name must follow the new place: a Main4 moved to the front is called
            // Main1 from then on, while its start tick stays 5000.
            EXPECT_EQ (s.number, (int) j + 1);
            EXPECT_EQ (s.name.toStdString(), name.toStdString());
            EXPECT_EQ (s.startTick, formerStarts[j]);

            // Every other field travels with the section.
            const auto former = std::find_if (before.sections.begin(), before.sections.end(),
                                              [&] (const Section& b) { return b.startTick == formerStarts[j]; });
            // Fatal, as the iterator is dereferenced next. It leaves only this helper, so the
            // calling test goes on.
            ASSERT_NE (former, before.sections.end());
            EXPECT_EQ (s.endTick, former->endTick);
            EXPECT_EQ (s.measures, former->measures);
            EXPECT_EQ (s.introOrFill, former->introOrFill);

            // A section without a table of its own has none under its new name either.
            const auto table = style.sectionChannels.find (name);
            // Also catches a table left behind: when Main3 moves to the last place, the old Main4
            // table must not stay under that name. Fatal because the table is read below.
            ASSERT_EQ (table != style.sectionChannels.end(), volumes[j] != 0);

            if (volumes[j] != 0)
            {
                EXPECT_EQ (table->second[0].volume, volumes[j]);
            }
        }

        expectOthersUnchanged();
    }

    void expectOthersUnchanged() const
    {
        // Positions of the two Intros and the Ending, which no move among the Mains may touch.
        for (const size_t i : { (size_t) 0, (size_t) 1, (size_t) 6 })
        {
            EXPECT_EQ (style.sections[i].name.toStdString(), before.sections[i].name.toStdString());
            EXPECT_EQ (style.sections[i].startTick, before.sections[i].startTick);
            EXPECT_EQ (style.sections[i].canLoop, before.sections[i].canLoop);
        }

        EXPECT_EQ (style.sectionChannels.at ("Intro2")[0].volume, 99);
        // Moving a section changes its place and name in the list, but no event gets a new tick.
        EXPECT_TRUE (test::sameEvents (style, before));
    }

    // For calls that are refused or have nothing to do: compares the sections as text and all the
    // channel tables by value.
    void expectUnchanged() const
    {
        EXPECT_EQ (describeSections (style), describeSections (before));
        EXPECT_EQ (style.sectionChannels, before.sectionChannels);
    }

    Style style, before;
};

TEST_F (StyleSectionMoves, movingBackwardLandsBeforeTheTarget)
{
    // Main4 goes to the front and the three others each move back one place. Their tables follow,
    // so the former Main3, now Main4, ends up without one.
    EXPECT_TRUE (style.moveSectionTo (5, 2));
    expectMains ({ 5000, 2000, 3000, 4000 }, { 40, 10, 20, 0 });
}

TEST_F (StyleSectionMoves, movingForwardLandsAfterTheTarget)
{
    // Moving forward, the section takes the target's place and those between close up: 3000 and
    // 4000 move ahead, 2000 lands third and Main4 stays where it was.
    EXPECT_TRUE (style.moveSectionTo (2, 4));
    expectMains ({ 3000, 4000, 2000, 5000 }, { 20, 0, 10, 40 });
}

TEST_F (StyleSectionMoves, refusedMovesChangeNothing)
{
    struct Case { int from, to; };

    // A move has to stay within one kind: 0 to 2 takes an Intro to a Main, and 2 to 6 takes a Main
    // to the Ending. The other pairs name the same place twice or leave the list of 0..6.
    const Case cases[] = { { 0, 2 }, { 2, 6 }, { 3, 3 }, { -1, 2 }, { 2, -1 }, { 2, 7 }, { 7, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to));
        EXPECT_FALSE (style.moveSectionTo (c.from, c.to));
        expectUnchanged();
    }
}

TEST_F (StyleSectionMoves, moveToAPlaceAmongTheKind)
{
    // The index is a position in the whole list, counted from 0, while the position is a place
    // among sections of the same kind, counted from 1.
    struct Case { int index, position; std::vector<int> formerStarts; std::vector<int> volumes; };

    // Index 5 to place 1 gives the same result as moveSectionTo (5, 2). A place past the end is
    // clamped, so 9 acts like 4.
    const Case cases[] = {
        { 5, 1, { 5000, 2000, 3000, 4000 }, { 40, 10, 20, 0 } },
        { 2, 9, { 3000, 4000, 5000, 2000 }, { 20, 0, 40, 10 } },   // beyond the last place: the last place
        { 2, 4, { 3000, 4000, 5000, 2000 }, { 20, 0, 40, 10 } },
        { 3, 2, { 2000, 3000, 4000, 5000 }, { 10, 20, 0, 40 } },   // its own place
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " to place " + juce::String (c.position));
        // Each row starts from the fixture's style; otherwise the moves would add up and the
        // expected starts would no longer fit.
        style = before;
        EXPECT_TRUE (style.moveSectionToPosition (c.index, c.position));
        expectMains (c.formerStarts, c.volumes);
    }

    style = before;
    // Place 3 is clamped to 1, where the section already is. That counts as success, whereas
    // moveSectionTo refuses a move onto itself.
    EXPECT_TRUE (style.moveSectionToPosition (6, 3));   // the only Ending stays where it is
    expectUnchanged();
}

TEST_F (StyleSectionMoves, refusedPlacesChangeNothing)
{
    struct Case { int index, position; };

    // A place below 1 is refused and not clamped, unlike one past the end. Indexes outside 0..6
    // are refused as well.
    const Case cases[] = { { 2, 0 }, { 2, -1 }, { -1, 1 }, { 7, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " to place " + juce::String (c.position));
        EXPECT_FALSE (style.moveSectionToPosition (c.index, c.position));
        expectUnchanged();
    }
}

TEST_F (StyleSectionMoves, reorderTakesAPermutationOfTheKindsPositions)
{
    // Each entry is the list position of the section that takes that place: the first is 4, so
    // Main3 with start 4000 becomes Main1.
    style.reorderSectionsOfKind (SectionKind::Main, { 4, 2, 5, 3 });
    expectMains ({ 4000, 2000, 5000, 3000 }, { 0, 10, 40, 20 });
}

TEST_F (StyleSectionMoves, reorderWithAnythingButAPermutationChangesNothing)
{
    struct Case { const char* what; int kind; std::vector<int> order; };

    // An order is accepted only if it names each position of that kind exactly once. Rows of the
    // right length still fail through a duplicate, a position outside the list or one that belongs
    // to another kind.
    const Case cases[] = {
        { "empty",                  SectionKind::Main,   {} },
        { "too short",              SectionKind::Main,   { 2, 3, 4 } },
        { "too long",               SectionKind::Main,   { 2, 3, 4, 5, 5 } },
        { "a position twice",       SectionKind::Main,   { 2, 2, 3, 4 } },
        { "past the list",          SectionKind::Main,   { 2, 3, 4, 9 } },
        { "negative",               SectionKind::Main,   { -1, 3, 4, 5 } },
        { "another kind's section", SectionKind::Main,   { 0, 3, 4, 5 } },
        { "the Ending's position",  SectionKind::Main,   { 2, 3, 4, 6 } },
        { "a kind without sections", SectionKind::Fill,  { 2 } },
        { "nothing of nothing",     SectionKind::Fill,   {} },
        { "wrong kind for the positions", SectionKind::Intro, { 2, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Returns nothing, so a refusal can only be seen from the style being unchanged. That also
        // lets the rows share one style without a reset.
        style.reorderSectionsOfKind (c.kind, c.order);
        expectUnchanged();
    }
}

TEST (StyleSectionRenumbering, reorderRenamesAndMovesTheTablesToTheNewNames)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Fill, 3, 0, 100)
                     .section (SectionKind::Fill, 7, 100, 200)
                     .sectionTable ("Fill7", [] (ChannelSettings& s, int) { s.volume = 7; })
                     .build();
    // Added by hand to show that renaming leaves a table alone when it belongs to no section of
    // the list.
    style.sectionChannels["Fill9"] = style.globalChannels;   // no section carries this name

    // The order stays as it is, yet the call still renumbers without gaps: Fill3 becomes Fill1 and
    // Fill7 becomes Fill2, together with its table. Fill1 has none, because Fill3 had none.
    style.reorderSectionsOfKind (SectionKind::Fill, { 0, 1 });

    EXPECT_EQ (describeSections (style), "Fill1[2/1]@0-100/1 Fill2[2/2]@100-200/1");
    EXPECT_EQ (describeSectionTables (style), "Fill2 Fill9");
    EXPECT_EQ (style.sectionChannels.at ("Fill2")[0].volume, 7);
}

} // namespace
} // namespace orvek

/*
 * Checks the Style model from construction and reset through values derived from its events and
 * sections, channel presets and the packing of part configs. Tests mostly build a Style with
 * StyleBuilder, move some fields off their defaults, call one method and compare whole records, so
 * a field changed by accident fails as well. Expected records come from the model's own preset and
 * encoding functions or are patched by hand from a known record. Channels are numbered 1 to 16 in
 * the builder and the preset functions, but the arrays and the index-taking methods count from 0.
 */
#include "model/Style.h"
#include "support/StyleBuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvek
{
namespace
{

using test::StyleBuilder;

//==============================================================================
/** The fields that construction and reset both bring back to their defaults. */
void expectEmptyStyleFields (const Style& style)
{
    // The helper leaves out globalChannels, the panel lines, the two keys and the import warnings,
    // because construction and reset treat those differently and each caller checks them itself.
    EXPECT_EQ (style.name.toStdString(), "New Style");
    EXPECT_TRUE (style.sourceFileName.isEmpty());
    EXPECT_EQ (style.ppqn, 480);
    EXPECT_EQ (style.styleIcon, 0);
    EXPECT_EQ (style.tempoBpm, 120.0);
    EXPECT_EQ (style.timeSigNumerator, 4);
    EXPECT_EQ (style.timeSigDenominator, 4);

    for (const auto& list : style.channelEvents)
        EXPECT_TRUE (list.empty());

    EXPECT_TRUE (style.sections.empty());
    EXPECT_EQ (style.initTick, 0);
    EXPECT_TRUE (style.initEnabled);
    EXPECT_TRUE (style.sectionChannels.empty());
    EXPECT_TRUE (style.hasCasmExtension);
    EXPECT_TRUE (style.importSummary.isEmpty());
}

// Construction leaves default ChannelSettings in globalChannels, while reset() fills in the
// presets. Code that needs the presets on a new Style has to call reset() or resetGlobalChannels()
// first.
TEST (StyleConstruction, freshStyleHoldsTheDefaults)
{
    const Style style;

    expectEmptyStyleFields (style);
    EXPECT_TRUE (style.cfgPanelLines.isEmpty());
    EXPECT_EQ (style.introKey, 0);
    EXPECT_EQ (style.endingKey, 0);
    EXPECT_TRUE (style.importWarnings.isEmpty());

    // Not yet the global presets: channel 9 is still a default chord record.
    for (const auto& record : style.globalChannels)
        EXPECT_EQ (record, ChannelSettings());
}

TEST (StyleConstruction, resetEmptiesAllButPanelLinesKeysAndWarnings)
{
    // Every field the helper checks is moved off its default here or in the assignments below, so
    // a field that reset() skipped would show up. The empty callback still creates a "Main1"
    // table, which gives reset() an entry to remove.
    auto style = StyleBuilder()
                     .timeSignature (3, 8)
                     .ticksPerQuarter (96)
                     .initTick (1920)
                     .section (SectionKind::Main, 1, 1920, 3840)
                     .note (1, 1920, 60)
                     .controller (16, 0, 7, 90)
                     .sectionTable ("Main1", [] (ChannelSettings&, int) {})
                     .build();

    style.name = "Loaded";
    style.sourceFileName = "a.sty";
    style.cfgPanelLines = juce::StringArray { "P1,a", "P2,b", "P3,c", "P4,d" };
    style.introKey = 2;
    style.endingKey = 3;
    style.styleIcon = 5;
    style.tempoBpm = 90.5;
    // Both flags default to true, so they have to be false here for the reset to be visible.
    style.initEnabled = false;
    style.hasCasmExtension = false;
    style.importSummary = "summary";
    style.importWarnings = juce::StringArray { "warning" };
    style.globalChannels[0].volume = 1;

    style.reset();

    expectEmptyStyleFields (style);

    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ (style.globalChannels[(size_t) (c - 1)], globalPresetChannelSettings (c)) << "channel " << c;

    // These four survive reset(), so a Style that is reused still carries the old warnings and
    // panel lines until something else replaces them.
    EXPECT_EQ (style.cfgPanelLines.size(), 4);
    EXPECT_EQ (style.introKey, 2);
    EXPECT_EQ (style.endingKey, 3);
    EXPECT_EQ (style.importWarnings.size(), 1);
}

TEST (StyleConstruction, aMoveCarriesEveryField)
{
    auto source = StyleBuilder()
                      .initTick (960)
                      .section (SectionKind::Fill, 2, 960, 2880)
                      .note (5, 1000, 64)
                      .sectionTable ("Fill2", [] (ChannelSettings& s, int) { s.volume = 33; })
                      .build();
    source.name = "Moved";
    source.importWarnings.add ("w");

    // Assigning to an existing Style exercises move assignment rather than move construction. The
    // source is not read afterwards, since its contents are no longer guaranteed.
    Style target;
    target = std::move (source);

    EXPECT_EQ (target.name.toStdString(), "Moved");
    EXPECT_EQ (target.initTick, 960);
    // ASSERT stops the test here, because the next line would index an empty vector if the section
    // had been lost.
    ASSERT_EQ (target.sections.size(), 1u);
    EXPECT_EQ (target.sections[0].name.toStdString(), "Fill2");
    // The note was added on channel 5, which is list index 4.
    EXPECT_EQ (target.channelEvents[4].size(), 1u);
    // The section's name is also the key of its table. Using at() makes a missing table throw and
    // fail the test, where operator[] would quietly insert one.
    EXPECT_EQ (target.sectionChannels.at ("Fill2")[0].volume, 33);
    EXPECT_EQ (target.importWarnings.size(), 1);
}

//==============================================================================
TEST (StyleDerivedValues, ticksPerMeasure)
{
    constexpr auto int32Max = std::numeric_limits<int32_t>::max();
    constexpr auto int32Min = std::numeric_limits<int32_t>::min();

    struct Case { int numerator, denominator, ppqn, expected; };

    // The expected value is numerator * 4 * ppqn / denominator. For 6/8 at 480 that is 6 * 4 * 480
    // / 8 = 1440. Multiplying first matters in the 1/3 case: 400 / 3 truncates to 133, while
    // dividing 100 by 3 first would give 33 * 4 = 132.
    const Case cases[] = {
        { 4, 4, 480, 1920 },
        { 6, 8, 480, 1440 },
        { 7, 8, 96, 336 },
        { 3, 4, 96, 288 },
        { 5, 16, 480, 600 },
        { 1, 3, 100, 133 },              // truncating division after the multiplication
        { 4, 4, 0, 0 },                  // no lower bound here
        { 4, 0, 480, 0 },                // no division by zero
        { int32Max, 4, 480, int32Max },  // computed in 64 bits and clamped to the int32 range
        { int32Max, 1, int32Max, int32Max },                 // past 64 bits before the division
        { int32Max, -1, int32Max, int32Min },
        { int32Min, int32Min, int32Min, int32Min },
        { int32Max, int32Max, int32Max, int32Max },          // 4 * 2147483647 still does not fit
        { -int32Max, 4, 480, int32Min },
        { 3, -4, 480, -1440 },
        { 1000000, 4, 960, 960000000 },  // past int32 before the division, fits after it
    };

    for (const auto& c : cases)
    {
        // All cases share one expectation, so the trace names the signature and resolution that
        // failed.
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator) + " at " + juce::String (c.ppqn));
        auto style = StyleBuilder().timeSignature (c.numerator, c.denominator).ticksPerQuarter (c.ppqn).build();
        EXPECT_EQ (ticksPerMeasure (style), c.expected);
    }
}

TEST (StyleDerivedValues, setupEndTick)
{
    // initTick wins when above 0; otherwise the first listed section, not the earliest one.
    EXPECT_EQ (StyleBuilder().build().setupEndTick(), 0);
    EXPECT_EQ (StyleBuilder().initTick (1920).build().setupEndTick(), 1920);
    EXPECT_EQ (StyleBuilder().initTick (1920).section (SectionKind::Main, 1, 7680, 9600).build().setupEndTick(), 1920);
    // An initTick of -5 is not above 0, so it counts as unset and the section's start tick, 480,
    // is used.
    EXPECT_EQ (StyleBuilder().initTick (-5).section (SectionKind::Main, 1, 480, 9600).build().setupEndTick(), 480);

    // Sorting lists Main ahead of Fill although Fill starts earlier, at 1920 against 7680. The
    // result must therefore be 7680, which shows that list order decides and not the lowest tick.
    const auto style = StyleBuilder()
                           .section (SectionKind::Fill, 1, 1920, 3840)
                           .section (SectionKind::Main, 1, 7680, 9600)
                           .sortedSections()
                           .build();
    EXPECT_EQ (style.sections.front().name.toStdString(), "Main1");
    EXPECT_EQ (style.setupEndTick(), 7680);

    // With initTick unset, switching initEnabled off does not change the fallback to the first
    // section.
    auto disabled = style;
    disabled.initEnabled = false;
    EXPECT_EQ (disabled.setupEndTick(), 7680);
}

TEST (StyleDerivedValues, sortEventListIsStableByTickOnly)
{
    struct Entry { int tick, data1; };
    // data1 records the input position. Ticks 0, 5 and 10 must come out as 2 5, then 4, then 1 3
    // 6. Keeping ties in input order means, for example, that a bank select written before a
    // program change at the same tick stays before it.
    const Entry entries[] = { { 10, 1 }, { 0, 2 }, { 10, 3 }, { 5, 4 }, { 0, 5 }, { 10, 6 } };
    EventList list;

    for (const auto& entry : entries)
    {
        StyleEvent e;
        e.tick = entry.tick;
        e.type = StyleEventType::controller;
        e.data1 = (uint8_t) entry.data1;
        list.push_back (e);
    }

    sortEventList (list);

    std::vector<int> order;

    for (const auto& e : list)
        order.push_back (e.data1);

    EXPECT_EQ (order, (std::vector<int> { 2, 5, 4, 1, 3, 6 }));
}

//==============================================================================
TEST (StylePresets, resetGlobalChannelsOverwritesEveryField)
{
    Style style;

    // Only three fields are disturbed, but the comparison below covers the whole record.
    for (auto& record : style.globalChannels)
    {
        record.volume = 5;
        record.mute = true;
        record.highKey = 2;
    }

    style.resetGlobalChannels();

    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ (style.globalChannels[(size_t) (c - 1)], globalPresetChannelSettings (c)) << "channel " << c;
}

TEST (StylePresets, initSectionChannelsReplacesAnExistingTable)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Ending, 2, 0, 1920)
                     .sectionTable ("Ending2", [] (ChannelSettings& s, int) { s.volume = 1; s.role = 4; })
                     .build();

    // The table is found by the section's name and filled by its kind, so the volume and role set
    // above must both disappear.
    style.initSectionChannels (style.sections[0]);

    const auto& table = style.sectionChannels.at ("Ending2");

    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ (table[(size_t) (c - 1)], defaultChannelSettings (SectionKind::Ending, c)) << "channel " << c;
}

TEST (StylePresets, deriveChannelRolesFromNoteRangeAndDrumBank)
{
    struct Case { const char* what; int channel; std::vector<int> notes; bool drumBank; int role; };

    // The cases fix the order of the rules: drum by channel 9 or 10 or by bank, then bass, then
    // phrase on 15 and 16, and chord for the rest. Bass needs a highest note below 60 and a narrow
    // range: 36 to 59 spans 23 and qualifies, while 30 to 55 spans 25 and becomes chord.
    const Case cases[] = {
        { "drum channel 9",             9,  { 36, 38, 42 },     false, ChannelRole::drum },
        { "drum channel 10",            10, { 80, 81 },         false, ChannelRole::drum },
        { "drum by bank 120",           4,  { 40, 41 },         true,  ChannelRole::drum },
        { "bank 120 beats phrase",      16, { 60, 84 },         true,  ChannelRole::drum },
        { "bass 36..59",                5,  { 36, 59 },         false, ChannelRole::bass },
        { "bass on channel 3",          3,  { 36, 47 },         false, ChannelRole::bass },
        { "bass beats phrase",          15, { 40, 50 },         false, ChannelRole::bass },
        { "chord: highest 63",          6,  { 40, 63 },         false, ChannelRole::chord },
        { "chord: range 25",            7,  { 30, 55 },         false, ChannelRole::chord },
        { "chord: highest exactly 60",  8,  { 50, 60 },         false, ChannelRole::chord },
        { "phrase on 15",               15, { 60, 72 },         false, ChannelRole::phrase },
        { "phrase on 16",               16, { 60, 84 },         false, ChannelRole::phrase },
        { "chord on 12",                12, { 60, 84 },         false, ChannelRole::chord },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StyleBuilder builder;

        // Controller 0 is the bank select MSB, and the value 120 marks a drum bank whatever the
        // channel number.
        if (c.drumBank)
            builder.controller (c.channel, 0, 0, 120);

        builder.notes (c.channel, 0, c.notes, 10);
        auto style = builder.build();
        style.globalChannels[(size_t) (c.channel - 1)].volume = 7;   // replaced as a whole
        style.globalChannels[(size_t) (c.channel - 1)].mute = true;

        style.deriveChannelRoles();
        const auto& s = style.globalChannels[(size_t) (c.channel - 1)];

        // Phrase differs from chord only in its role, while drum and bass also change the
        // transposition table and note limits. Fields not assigned below must equal a default
        // record.
        ChannelSettings expected;   // the chord values

        if (c.role == ChannelRole::drum)
        {
            expected.role = 0; expected.ntr = 0; expected.ntt = 0; expected.loLimit = 0; expected.hiLimit = 127;
        }
        else if (c.role == ChannelRole::bass)
        {
            expected.role = 1; expected.ntt = 1; expected.loLimit = 28; expected.rootNote = 48;
        }
        else
        {
            expected.role = c.role;
        }

        EXPECT_EQ (s, expected);
    }
}

TEST (StylePresets, deriveChannelRolesLeavesChannelsWithoutNotesAlone)
{
    auto style = StyleBuilder()
                     .controller (2, 0, 0, 120)      // a drum bank but no notes
                     .controller (4, 0, 7, 90)
                     .pitchBend (5, 10, 0)
                     .build();
    // Pushed straight into index 5, which is channel 6, so that this list holds a note-off and
    // nothing else.
    style.channelEvents[5].push_back ({ 20, 5, StyleEventType::noteOff, 40, 0 });   // note-offs are not notes
    const auto before = style.globalChannels;

    style.deriveChannelRoles();

    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (style.globalChannels[i], before[i]) << "channel index " << i;
}

TEST (StylePresets, hasDrumBank)
{
    const auto style = StyleBuilder()
                           .controller (1, 0, 0, 120)
                           .controller (2, 0, 0, 121)
                           .controller (3, 0, 32, 120)    // bank LSB, not MSB
                           .program (4, 0, 120)
                           .controller (16, 500, 0, 120)  // anywhere in the list
                           .build();

    struct Case { int index; bool expected; };

    // The argument is a 0-based index, so channel 1 is index 0 and channel 16 is index 15. Index 4
    // has no events, and -1 and 16 must give false rather than read outside the array.
    const Case cases[] = {
        { 0, true }, { 1, false }, { 2, false }, { 3, false }, { 15, true }, { 4, false }, { -1, false }, { 16, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (style.hasDrumBank (c.index), c.expected);
    }
}

TEST (StylePresets, makeDrumChannelChangesGlobalAndEverySectionTable)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 1920)
                     .section (SectionKind::Intro, 1, 1920, 3840)
                     .sectionTable ("Main1", [] (ChannelSettings& s, int) { s.volume = 77; s.highKey = 2; s.mute = true; })
                     .sectionTable ("Intro1", [] (ChannelSettings& s, int) { s.volume = 55; })
                     .build();
    // makeDrumChannel() has to walk the table map rather than the section list, or this table
    // would be missed.
    style.sectionChannels["Gone"] = style.globalChannels;   // an entry no section carries
    // rtr is not one of the drum fields, so the value 3 must still be there afterwards.
    style.globalChannels[4].rtr = 3;

    const auto before = style;
    style.makeDrumChannel (4);

    // Takes the old record by value and patches the six fields that may change; everything else,
    // such as Main1's volume of 77 and its mute, must be kept. This differs from
    // deriveChannelRoles(), which replaces the whole record.
    auto expectDrum = [] (const ChannelSettings& now, ChannelSettings was)
    {
        was.role = 0; was.ntr = 0; was.ntt = 0; was.loLimit = 0; was.hiLimit = 127; was.rootNote = 60;
        EXPECT_EQ (now, was);
    };

    expectDrum (style.globalChannels[4], before.globalChannels[4]);

    for (const auto& [name, table] : style.sectionChannels)
    {
        SCOPED_TRACE (name.toStdString());
        expectDrum (table[4], before.sectionChannels.at (name)[4]);

        // Index 4 was checked above; the other fifteen records must be untouched.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_TRUE (i == 4 || table[i] == before.sectionChannels.at (name)[i]) << "channel index " << i;
    }

    // An index outside 0 to 15 must be a no-op for the global table and for the section tables
    // alike.
    for (const int outside : { -1, 16 })
    {
        auto copy = before;
        copy.makeDrumChannel (outside);
        EXPECT_EQ (copy.globalChannels, before.globalChannels);
        EXPECT_EQ (copy.sectionChannels, before.sectionChannels);
    }
}

//==============================================================================
TEST (StylePartConfig, globalPartConfigPacksTheGlobalTableAsItIs)
{
    auto style = StyleBuilder().build();
    // Index 12 is channel 13, one of those whose table sectionPartConfig() may overwrite by
    // section kind. The global config has no section, so yChord must come through.
    style.globalChannels[12].ntt = TranspositionTable::yChord;
    style.globalChannels[3].highKey = 11;

    const auto configs = style.globalPartConfig();

    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (configs[i], encodePartConfig (style.globalChannels[i], (int) i)) << "channel index " << i;

    EXPECT_EQ (configs[12].ntt(), TranspositionTable::yChord);
}

TEST (StylePartConfig, withoutItsOwnTableTheSectionKindSetsTheTablesOf11To16)
{
    struct Case { int kind; int ntt11; int ntt12To16; };

    // Kind 7 is none of the named kinds and gets the same values as Main, so only Intro and Ending
    // use 0 for channels 11 to 16.
    const Case cases[] = {
        { SectionKind::Intro, 0, 0 }, { SectionKind::Main, 1, 2 }, { SectionKind::Fill, 1, 2 },
        { SectionKind::Break, 1, 2 }, { SectionKind::Ending, 0, 0 }, { 7, 1, 2 },
    };

    auto style = StyleBuilder().build();

    // The value 8 matches none of the values in the case table, so an overwritten channel can be
    // told from one that was kept.
    for (size_t i = 0; i < 16; ++i)
        style.globalChannels[i].ntt = TranspositionTable::yNaturalMinor;   // 8: overwritten or kept

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // This section is not added to the style and no table exists under its name, which forces
        // the fallback to the global table plus the kind rule.
        Section section;
        section.kind = c.kind;
        section.name = sectionKindName (c.kind) + "2";

        const auto configs = style.sectionPartConfig (section);

        for (size_t i = 0; i < 16; ++i)
        {
            SCOPED_TRACE ("channel index " + juce::String ((int) i));
            // Starts from the packed global record and changes byte 3 alone, the one holding the
            // transposition table. Indexes 0 to 9 keep their 8, index 10 is channel 11 and has its
            // own value, and 11 to 15 share one.
            auto expected = encodePartConfig (style.globalChannels[i], (int) i);

            if (i == 10)
                expected.bytes[3] = (uint8_t) c.ntt11;
            else if (i > 10)
                expected.bytes[3] = (uint8_t) c.ntt12To16;

            EXPECT_EQ (configs[i], expected);
        }
    }
}

TEST (StylePartConfig, aSectionWithItsOwnTableIsPackedUnchanged)
{
    // Ending is chosen because the kind rule would set channels 11 to 16 to 0, so yMelody
    // surviving there proves that the rule is skipped when a table exists. The callback's channel
    // counts from 1, so c == 13 mutes index 12.
    auto style = StyleBuilder()
                     .section (SectionKind::Ending, 1, 0, 1920)
                     .sectionTable ("Ending1", [] (ChannelSettings& s, int c)
                                    {
                                        s.ntt = c >= 11 ? TranspositionTable::yMelody : s.ntt;
                                        s.mute = c == 13;
                                    })
                     .build();

    const auto configs = style.sectionPartConfig (style.sections[0]);
    const auto& table = style.sectionChannels.at ("Ending1");

    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (configs[i], encodePartConfig (table[i], (int) i)) << "channel index " << i;

    EXPECT_EQ (configs[15].ntt(), TranspositionTable::yMelody);
    EXPECT_TRUE (configs[12].mute());

    // Names are matched exactly: "ending1" has no table and falls back to the kind rule.
    Section other = style.sections[0];
    // The copy keeps its Ending kind, so the fallback gives bypass where the section's own table
    // had yMelody.
    other.name = "ending1";
    EXPECT_EQ (style.sectionPartConfig (other)[15].ntt(), TranspositionTable::bypass);
}

} // namespace
} // namespace orvek

/*
 * Checks what edits in the main component do to the style, the MIDI output, the status line and
 * the device size label. Most tests build a small style in code, move it into a rig, call the
 * component's edit methods and compare the style with an expected one or with a snapshot taken
 * before the edit. Settings live both in per-channel records, global or per section, and as
 * controller events in the style, and many tests check that the two agree. The last tests repeat
 * this with real style files, through save and reopen.
 */
#include "MainComponentRig.h"
#include "formats/CasmJsonFile.h"
#include "formats/CfgFile.h"
#include "formats/ZkvFile.h"
#include "support/RealStyles.h"
#include "support/ScopedDarkLook.h"
#include "support/StyleBuilder.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvek
{
namespace
{

using namespace test;

/** Intro2, Main1, Main2 and Ending1, a bar each, one tick a millisecond; with a set-up bar
    before them the "SInt" tick lies at the first one's start, as in a Yamaha style. */
Style fourSections (bool setupBar = false)
{
    auto style = makeStyle();
    // A bar is 1920 ticks. Without the set-up bar the sections start at 0, 1920, 3840 and 5760;
    // with it each starts a bar later, so Main2 moves from 3840 to 5760. Tests below use these
    // ticks as literal numbers.
    const int offset = setupBar ? 1920 : 0;
    style.initTick = offset;
    style.initEnabled = setupBar;
    addSection (style, SectionKind::Intro, 2, offset, 1);
    addSection (style, SectionKind::Main, 1, offset + 1920, 1);
    addSection (style, SectionKind::Main, 2, offset + 3840, 1);
    addSection (style, SectionKind::Ending, 1, offset + 5760, 1);

    // One note on channel 9 in each section, from tick 10 to 1810 of its bar, so none reaches into
    // the next section.
    for (int bar = 0; bar < 4; ++bar)
        addNote (style, 9, offset + bar * 1920 + 10, 60, 1800);

    return style;
}

/** Every field of a record in one line, for comparisons that show what differs. */
std::string describe (const ChannelSettings& s)
{
    // The four mixer values come last and are joined by slashes without a blank. The CASM copy
    // test cuts the line at its last blank to tell rules from mixer values, so a blank added
    // behind that point would move fields from one half to the other.
    return "role" + std::to_string (s.role) + " ntr" + std::to_string (s.ntr) + " ntt" + std::to_string (s.ntt)
         + " " + std::to_string (s.loLimit) + "-" + std::to_string (s.hiLimit) + " root" + std::to_string (s.rootNote)
         + " hk" + std::to_string (s.highKey) + " rtr" + std::to_string (s.rtr) + " "
         + (s.mute ? "M" : "-") + (s.bypassChord ? "B" : "-") + (s.minorLayer ? "n" : "-") + (s.majorLayer ? "j" : "-")
         + (s.c7Bypass ? "7" : "-") + " " + std::to_string (s.volume) + "/" + std::to_string (s.pan) + "/"
         + std::to_string (s.reverb) + "/" + std::to_string (s.chorus);
}

// Channel n is line n - 1 of the result; everyKeyChangesItsFieldInTheScopeEdited relies on that to
// pick out single channels.
std::string describeTable (const Style& style, bool sectionScope, const juce::String& name)
{
    std::string text;

    for (int channel = 1; channel <= 16; ++channel)
        text += describe (style.channelSettings (sectionScope, name, channel)) + "\n";

    return text;
}

struct EditRig : ComponentRig
{
    EditRig()
    {
        // Without a set-up bar, so the first section, Intro2, starts at tick 0. Tests that need
        // another style move it in over this one.
        peer->moveStyleIn (fourSections());
    }

    /** A section selected, in its scope or, with sectionScope false, in the global one. */
    void select (const juce::String& sectionName, bool sectionScope)
    {
        // A name that matches no section leaves the selection as it was, so a misspelt name shows
        // up in the expectations and not here.
        for (size_t i = 0; i < peer->style().sections.size(); ++i)
            if (peer->style().sections[i].name == sectionName)
                peer->selectSection ((int) i);

        peer->setEditScope (sectionScope);
    }
};

//==============================================================================
TEST (ChannelEdit, everyKeyChangesItsFieldInTheScopeEdited)
{
    using Change = std::function<void (ChannelSettings&)>;

    // The change does to a copy of the record what the key must do to the stored one. Rows with an
    // empty change hold keys that must leave the record alone.
    struct Case { const char* key; int value; Change change; };

    const Case cases[] = {
        { "ntr",     2,   [] (ChannelSettings& s) { s.ntr = 2; } },
        { "ntt",     7,   [] (ChannelSettings& s) { s.ntt = 7; } },
        { "lo",      12,  [] (ChannelSettings& s) { s.loLimit = 12; } },
        { "hi",      100, [] (ChannelSettings& s) { s.hiLimit = 100; } },
        { "highKey", 11,  [] (ChannelSettings& s) { s.highKey = 11; } },
        { "rtr",     6,   [] (ChannelSettings& s) { s.rtr = 6; } },
        { "mute",    1,   [] (ChannelSettings& s) { s.mute = true; } },
        { "bypass",  5,   [] (ChannelSettings& s) { s.bypassChord = true; } },
        { "minor",   1,   [] (ChannelSettings& s) { s.minorLayer = true; } },
        { "major",   1,   [] (ChannelSettings& s) { s.majorLayer = true; } },
        { "c7",      1,   [] (ChannelSettings& s) { s.c7Bypass = true; } },
        { "volume",  77,  [] (ChannelSettings& s) { s.volume = 77; } },
        { "pan",     3,   [] (ChannelSettings& s) { s.pan = 3; } },
        { "reverb",  40,  [] (ChannelSettings& s) { s.reverb = 40; } },
        { "chorus",  127, [] (ChannelSettings& s) { s.chorus = 127; } },
        // Stored as given; the panel sends only values its controls allow.
        { "lo",      -5,  [] (ChannelSettings& s) { s.loLimit = -5; } },
        // Keys are exact: none of these is one.
        { "Volume",  10,  [] (ChannelSettings&) {} },
        { "NTR",     2,   [] (ChannelSettings&) {} },
        { "root",    40,  [] (ChannelSettings&) {} },
        { "",        1,   [] (ChannelSettings&) {} },
    };

    for (const bool sectionScope : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (sectionScope ? "section scope, " : "global scope, ") + c.key);
            EditRig rig;
            // The section is named in the global rounds too, because the same section's table then
            // serves as the other scope that must stay untouched.
            rig.select ("Main2", sectionScope);
            rig->selectChannel (12);

            const auto otherScope = describeTable (rig->style(), ! sectionScope, "Main2");
            // A copy, taken before the edit and changed by the row itself, so the expected record
            // does not depend on the code under test.
            auto expected = rig->style().channelSettings (sectionScope, "Main2", 12);
            c.change (expected);
            // Also taken before the edit. Channel 12 is left out of the later comparison because
            // its line is the one meant to differ.
            auto otherChannels = describeTable (rig->style(), sectionScope, "Main2");

            rig->applyChannelSetting (c.key, c.value);

            EXPECT_EQ (describe (rig->style().channelSettings (sectionScope, "Main2", 12)), describe (expected));
            EXPECT_EQ (describeTable (rig->style(), ! sectionScope, "Main2"), otherScope);

            // Only channel 12's line changed.
            auto after = describeTable (rig->style(), sectionScope, "Main2");
            const auto line = [] (const std::string& table, int channel)
            {
                return juce::StringArray::fromLines (table)[channel - 1].toStdString();
            };

            for (int channel = 1; channel <= 16; ++channel)
            {
                if (channel == 12)
                    continue;

                EXPECT_EQ (line (after, channel), line (otherChannels, channel)) << channel;
            }
        }
    }
}

TEST (ChannelEdit, theSectionScopeGivesTheSectionATableOfWhatItPlays)
{
    EditRig rig;
    // The second argument leaves the sections without tables of their own, which the assertion
    // below confirms; the test is about how Intro2 gets one.
    rig->moveStyleIn (fourSections(), false);   // as a device file without its settings block
    ASSERT_EQ (rig->style().sectionChannels.count ("Intro2"), 0u);

    const auto rulesBefore = rig->style().sectionPartConfig (rig->style().sections[0]);
    const auto shownBefore = describeTable (rig->style(), true, "Intro2");

    rig->setEditScope (true);
    ASSERT_TRUE (rig->editScope());
    // An unknown key changes no field, so any difference found afterwards comes from making the
    // table and not from an edit.
    rig->applyChannelSetting ("no such key", 1);

    // The new table holds what the section played: nothing the device gets or the preview plays changes.
    ASSERT_EQ (rig->style().sectionChannels.count ("Intro2"), 1u);
    // sectionPartConfig gives the rules the section works with, whether or not it has a table.
    // Equal results before and after mean that the new table stated them and altered none.
    EXPECT_EQ (rig->style().sectionPartConfig (rig->style().sections[0]), rulesBefore);
    // The expected side starts from a fresh fourSections(), stores playedChannelTable for its
    // first section under Intro2 and describes that. The rig's own style is not used for it, since
    // it already carries the result.
    EXPECT_EQ (describeTable (rig->style(), true, "Intro2"),
               describeTable ([] { auto s = fourSections(); s.sectionChannels["Intro2"] = s.playedChannelTable (s.sections[0]); return s; }(),
                              true, "Intro2"));

    // Channels 11..16 show the tables the Intro plays, where the global records showed others.
    EXPECT_NE (describeTable (rig->style(), true, "Intro2"), shownBefore);
}

TEST (ChannelEdit, rolePresetsFollowTheSelectedSectionInBothScopes)
{
    // The table a role gets depends on the section's kind as well: role 1 gives ntt 1 in Main1 but
    // 0 in Intro2 and Ending1. Roles 5, 9 and -1 give the same values as one another and leave the
    // limits and the root alone.
    struct Case
    {
        int role;
        const char* section;
        int ntr, ntt, lo, hi, root;
    };

    // -1 for a limit or the root: the preset leaves it as it was (1, 2 and 3 here).
    const Case cases[] = {
        { 0,  "Main1",   0, 0, 0,  127, 60 },
        { 0,  "Intro2",  0, 0, 0,  127, 60 },
        { 1,  "Intro2",  1, 0, 28, 96,  48 },
        { 1,  "Main1",   1, 1, 28, 96,  48 },
        { 1,  "Ending1", 1, 0, 28, 96,  48 },
        { 2,  "Main1",   1, 2, 36, 96,  60 },
        { 2,  "Ending1", 1, 0, 36, 96,  60 },
        { 3,  "Main2",   1, 2, 36, 96,  60 },
        { 3,  "Intro2",  1, 0, 36, 96,  60 },
        { 4,  "Main1",   1, 2, 36, 96,  60 },
        { 5,  "Main1",   0, 0, -1, -1,  -1 },
        { 5,  "Intro2",  0, 0, -1, -1,  -1 },
        { 9,  "Main1",   0, 0, -1, -1,  -1 },
        { -1, "Main1",   0, 0, -1, -1,  -1 },
    };

    for (const bool sectionScope : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (sectionScope ? "section scope, " : "global scope, ") + c.section + " role "
                          + juce::String (c.role));
            // A new rig for each row, so no preset starts from what the row before it left.
            EditRig rig;
            rig.select (c.section, sectionScope);
            rig->selectChannel (5);

            // Fields no preset touches, and limits the bypass preset keeps.
            auto& record = rig->style().channelSettingsForEdit (sectionScope, c.section, 5);
            // ntr 2, ntt 8 and the limits and root 1, 2 and 3 are values no row expects from a
            // preset, so a field the preset forgot to set cannot match by chance.
            record.ntr = 2;
            record.ntt = 8;
            record.loLimit = 1;
            record.hiLimit = 2;
            record.rootNote = 3;
            record.highKey = 9;
            record.rtr = 4;
            record.mute = record.c7Bypass = true;
            record.volume = 50;
            record.pan = 51;
            record.reverb = 52;
            record.chorus = 53;

            // record is a reference into the style and changes with the edit below; expected has
            // to be a copy taken before that.
            auto expected = record;
            expected.role = c.role;
            expected.ntr = c.ntr;
            expected.ntt = c.ntt;
            // A row with -1 falls back to the 1, 2 and 3 stored above. For role 5 the limits thus
            // stay 1 and 2, while role 1 replaces them with 28 and 96.
            expected.loLimit = c.lo >= 0 ? c.lo : 1;
            expected.hiLimit = c.hi >= 0 ? c.hi : 2;
            expected.rootNote = c.root >= 0 ? c.root : 3;

            rig->applyChannelSetting ("role", c.role);
            EXPECT_EQ (describe (rig->style().channelSettings (sectionScope, c.section, 5)), describe (expected));
        }
    }
}

TEST (ChannelEdit, mixerKeysAreSentAtOnceAndWrittenWhereTheScopeStarts)
{
    struct Case { const char* key; int controller; };

    // The standard MIDI controller numbers for volume, pan, reverb send and chorus send.
    const Case cases[] = { { "volume", 7 }, { "pan", 10 }, { "reverb", 91 }, { "chorus", 93 } };

    for (const bool setupBar : { true, false })
    {
        for (const bool sectionScope : { true, false })
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (setupBar ? "set-up bar, " : "no set-up, ")
                              + (sectionScope ? "section scope, " : "global scope, ") + c.key);
                EditRig rig;
                rig->moveStyleIn (fourSections (setupBar));
                rig.select ("Main2", sectionScope);
                rig->selectChannel (12);
                // Loading and selecting may have sent messages already, so the edit is judged by
                // how many came after this point.
                const auto from = rig.recording.size();

                rig->applyChannelSetting (c.key, 77);

                const auto sent = rig.recording.hex();
                ASSERT_EQ (sent.size(), from + 1);
                // 0xB0 is a control change on the first channel; channel 12 adds 11, which makes
                // 0xBB.
                EXPECT_EQ (sent.back(), hexOf ({ 0xBB, (uint8_t) c.controller, 77 }));

                // Without a set-up region (a section starts at tick 0) a global value has no
                // place in the device file: nothing is written, and the status line says so.
                const auto tick = sectionScope ? (setupBar ? 5760 : 3840) : 0;
                const auto written = sectionScope || setupBar;
                // A section value is written at the start of Main2, 5760 with the set-up bar and
                // 3840 without. A global value goes to tick 0 of the set-up bar, and without that
                // bar the list of events stays empty.
                EXPECT_EQ (controllerEvents (rig->style(), 12, c.controller),
                           written ? std::vector<std::string> { std::to_string (tick) + ":77" } : std::vector<std::string>());
                // The message has to appear in exactly one of the four combinations, the global
                // scope without a set-up bar, and be absent in the other three.
                EXPECT_EQ (rig->status().startsWith (utf8 ("Genel mixer değeri cihaz dosyasına yazılamaz")), ! written);
            }
        }
    }

    // Without an output the edit still reaches the style; only nothing is heard.
    EditRig rig;
    rig.select ("Main1", true);
    rig->player().closeOutput();
    const auto from = rig.recording.size();
    rig->applyChannelSetting ("volume", 33);

    EXPECT_EQ (rig.recording.size(), from);
    EXPECT_EQ (rig->style().channelSettings (true, "Main1", 9).volume, 33);
    // No channel was selected here, so the edit lands on channel 9, the one the rig starts with.
    // Its event lies at tick 1920, where Main1 starts.
    EXPECT_EQ (controllerEvents (rig->style(), 9, 7), (std::vector<std::string> { "1920:33" }));
}

TEST (ChannelEdit, anEditWhilePlayingIsHeardAtOnce)
{
    EditRig rig;
    auto style = fourSections();
    // A second note in Intro2, still ahead when playback stops at 100. The first one, at tick 10,
    // has been played by then, so this is the note that the mute must hold back.
    addNote (style, 9, 1000, 64, 100);
    rig->moveStyleIn (std::move (style));
    rig.pressSpace();
    rig.playTo (100);

    // The muted channel's next note within this pass is not played.
    rig->applyChannelSetting ("mute", 1);
    // Notes before this count were played ahead of the mute and are left out of the check.
    const auto from = rig.recording.notes().size();
    // 1500 is past the note at 1000 but short of the bar's end at 1920, so the section has not
    // started over and the edit must work within the running pass.
    rig.playTo (1500);

    const auto notes = rig.recording.notes();
    // 0x98 is a note-on for channel 9. rfind with position 0 matches at the start of the text
    // alone, so 98 as a data byte further on does not count.
    EXPECT_EQ (std::count_if (notes.begin() + (std::ptrdiff_t) from, notes.end(),
                              [] (const std::string& m) { return m.rfind ("98 ", 0) == 0; }), 0);
}

//==============================================================================
//==============================================================================
/** One section of each kind after a set-up bar, global rules that differ from every kind's
    presets, and no section table: as after a CASM JSON file that holds only the global one. */
Style kindsWithoutTables()
{
    auto style = StyleBuilder()
                     .initTick (1920)
                     .section (SectionKind::Intro, 1, 1920, 3840)
                     .section (SectionKind::Main, 1, 3840, 5760)
                     .section (SectionKind::Fill, 1, 5760, 7680)
                     .section (SectionKind::Break, 1, 7680, 9600)
                     .section (SectionKind::Ending, 1, 9600, 11520)
                     .controller (11, 0, 7, 90)
                     .controller (11, 3840, 7, 60)   // Main1's own volume
                     .build();
    // The array counts from 0: index 1 is channel 2 and index 15 is channel 16.
    style.globalChannels[1].role = ChannelRole::bass;
    style.globalChannels[11].ntr = TranspositionRule::guitar;
    style.globalChannels[13].ntt = TranspositionTable::yMelodicMinor;
    style.globalChannels[14].rtr = 3;
    style.globalChannels[15].majorLayer = true;

    juce::String error;
    // The JSON names a style but no channels, and loading it has to leave the style without
    // section tables. The next check makes sure of that, since the tests that use this style start
    // from there.
    EXPECT_TRUE (loadCasmJsonText ("{\"styleName\": \"x\", \"channels\": {}}", style, error)) << error;
    EXPECT_TRUE (style.sectionChannels.empty());
    return style;
}

TEST (SectionTables, aTableMadeOnDemandLeavesWhatTheSectionPlays)
{
    // Each entry is one way in which a section without a table comes to have one. They share a
    // single check, so a new way of making tables needs just another entry here.
    struct Creator { const char* how; std::function<void (ComponentRig&, const juce::String& name, int index)> create; };

    const Creator creators[] = {
        { "a click on the section", [] (ComponentRig& rig, const juce::String&, int index) { rig->selectSection (index); } },
        { "an edit in its scope", [] (ComponentRig& rig, const juce::String&, int index)
          {
              rig->selectSection (index);
              // Selecting the section has already made its table, as the first entry shows, so it
              // is removed again to let the edit itself make one.
              rig->style().sectionChannels.clear();   // as a CASM JSON load leaves it while selected
              rig->selectChannel (5);
              // The comparison after this requires sectionPartConfig to stay equal in spite of the
              // edit, so the edit has to go to a channel and a field that do not show there.
              rig->applyChannelSetting ("highKey", 6);
          } },
        { "a mixer copy to it", [] (ComponentRig& rig, const juce::String& name, int)
          {
              // In the global scope the source of the copy is the global records, whose rules
              // differ from the section's. Only mixer values may travel, or the rules compared
              // below would change.
              rig->setEditScope (false);
              rig->applyMixerCopy ({ name });
          } },
        { "a CFG line for it", [] (ComponentRig& rig, const juce::String& name, int)
          {
              const auto& section = *rig->style().findSection (name);
              applyCfgChannelLine (rig->style(), section, 12, 1, 2, 3, 4);
          } },
    };

    for (const auto& creator : creators)
    {
        for (int index = 0; index < 5; ++index)
        {
            ComponentRig rig;
            rig->moveStyleIn (kindsWithoutTables(), false);
            // A copy, because the creators change the style that holds the original.
            const auto name = rig->style().sections[(size_t) index].name;
            SCOPED_TRACE (juce::String (creator.how) + ", " + name);
            ASSERT_EQ (rig->style().sectionChannels.count (name), 0u);

            // Read before the table exists, so it reflects what the section plays from its kind
            // and the global records.
            const auto rulesBefore = rig->style().sectionPartConfig (rig->style().sections[(size_t) index]);
            creator.create (rig, name, index);

            ASSERT_EQ (rig->style().sectionChannels.count (name), 1u);
            EXPECT_EQ (rig->style().sectionPartConfig (rig->style().sections[(size_t) index]), rulesBefore);
        }
    }
}

//==============================================================================
TEST (MixerSync, everySectionShowsAndSavesWhatItPlaysAfterAMixerEdit)
{
    // The expected volume of Main1 and of the four other sections after channel 11 is set to 33.
    // In the global scope Main1 keeps 60 from its own event at its start, while the others follow
    // the set-up from 90 to 33. In the section scope it is the other way round: Main1 goes to 33
    // and the others keep 90.
    struct Case { const char* what; bool sectionScope; int main1, others; };

    // Main1 sets its own volume on channel 11; the other sections play the set-up's.
    const Case cases[] = {
        { "a global edit reaches every section without its own value", false, 60, 33 },
        { "a section edit stays in its section", true, 33, 90 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ComponentRig rig;
        rig->moveStyleIn (kindsWithoutTables());
        // Index 1 is Main1, the second section of kindsWithoutTables(), so the section edit hits
        // the one with its own volume.
        rig->selectSection (1);
        rig->setEditScope (c.sectionScope);
        rig->selectChannel (11);

        rig->applyChannelSetting ("volume", 33);

        for (const auto& section : rig->style().sections)
        {
            SCOPED_TRACE (section.name);
            const auto expected = section.name == "Main1" ? c.main1 : c.others;
            ChannelSettings played;
            // This index counts from 0, so 10 is channel 11, while channelSettings below takes 11
            // for the same channel.
            rig->style().playedMixerValues (&section, 10, played);

            EXPECT_EQ (played.volume, expected);
            // The value shown in the section's record must equal the one its events play; if an
            // edit updated just one of them, the panel and the sound would part.
            EXPECT_EQ (rig->style().channelSettings (true, section.name, 11).volume, expected);
        }

        // The CFG file beside a ZKV says the same, and loaded again changes nothing that plays.
        auto reloaded = rig->style();
        juce::String summary, error;
        // The text is loaded into a copy of the style it was written from. Anything that differs
        // afterwards was lost or changed on the way through the CFG text.
        ASSERT_TRUE (loadCfgText (writeCfgText (rig->style()), "x.cfg", reloaded, summary, error)) << error;
        EXPECT_EQ (reloaded.sectionChannels, rig->style().sectionChannels);

        for (const auto& section : reloaded.sections)
        {
            // Channels 9 to 16, the eight that have lines in a CFG text.
            for (int index = 8; index < 16; ++index)
            {
                ChannelSettings before, after;
                rig->style().playedMixerValues (&section, index, before);
                reloaded.playedMixerValues (&section, index, after);
                EXPECT_EQ (after, before) << section.name << " channel " << index + 1;
            }
        }
    }
}

TEST (ChannelCopy, casmSettingsGoToEachTargetWithItsOwnMixerKept)
{
    for (const bool sectionScope : { true, false })
    {
        SCOPED_TRACE (sectionScope ? "from Main1" : "from the global defaults");
        EditRig rig;
        rig.select ("Main1", sectionScope);

        // Channel 3 of the source gets unusual rules and a volume of 1. The rules must arrive at
        // both targets and the volume at neither.
        auto& source = rig->style().channelSettingsForEdit (sectionScope, "Main1", 3);
        source.role = ChannelRole::phrase;
        source.ntr = 2;
        source.ntt = 1;
        source.loLimit = 20;
        source.hiLimit = 90;
        source.rootNote = 50;
        source.highKey = 4;
        source.rtr = 5;
        source.mute = source.bypassChord = source.minorLayer = source.majorLayer = source.c7Bypass = true;
        source.volume = 1;

        // A mixer value of Main2's own, which the copy must not replace with the source's 1.
        rig->style().channelSettingsForEdit (true, "Main2", 3).volume = 66;
        ASSERT_EQ (rig->style().sectionChannels.count ("Ending1"), 0u);
        const auto sourceTable = describeTable (rig->style(), sectionScope, "Main1");
        // A copy of the whole table, since the copy below writes to the one in the style.
        const auto main2Before = rig->style().sectionChannels.at ("Main2");

        rig->applyCasmCopy ({ "Main2", "Ending1" });

        EXPECT_EQ (rig->status(), utf8 ("CASM ayarları 2 hedefe kopyalandı"));
        EXPECT_EQ (rig->statusColour(), theme::textDim);
        EXPECT_EQ (describeTable (rig->style(), sectionScope, "Main1"), sourceTable);

        // Ending1 first got its kind's presets, so its mixer values are those.
        auto presets = fourSections();
        // Ending1 is the fourth section, index 3. It has no table before the copy, so its expected
        // mixer values come from a fresh style whose table is set up from the presets.
        presets.initSectionChannels (presets.sections[3]);

        // describe() ends with a blank and the mixer values, so cutting at the last blank gives
        // the rules with casmOf and, for example, " 66/64/40/0" with mixerOf.
        const auto casmOf = [] (const ChannelSettings& s) { const auto d = describe (s); return d.substr (0, d.rfind (' ')); };
        const auto mixerOf = [] (const ChannelSettings& s) { const auto d = describe (s); return d.substr (d.rfind (' ')); };

        for (int channel = 1; channel <= 16; ++channel)
        {
            SCOPED_TRACE (channel);
            const auto& from = rig->style().channelSettings (sectionScope, "Main1", channel);
            const auto& main2 = rig->style().channelSettings (true, "Main2", channel);
            const auto& ending = rig->style().channelSettings (true, "Ending1", channel);

            EXPECT_EQ (casmOf (main2), casmOf (from));
            EXPECT_EQ (casmOf (ending), casmOf (from));
            // The saved table counts from 0 and channels from 1, hence the minus one.
            EXPECT_EQ (mixerOf (main2), mixerOf (main2Before[(size_t) (channel - 1)]));
            EXPECT_EQ (mixerOf (ending), mixerOf (presets.channelSettings (true, "Ending1", channel)));
        }

        EXPECT_EQ (rig->style().channelSettings (true, "Main2", 3).volume, 66);
        EXPECT_EQ (rig->style().channelSettings (true, "Main2", 3).role, ChannelRole::phrase);
    }
}

TEST (ChannelCopy, mixerValuesGoToEachTargetAndIntoItsEventsWithoutAMessage)
{
    EditRig rig;
    rig.select ("Main1", true);

    for (int channel = 1; channel <= 16; ++channel)
    {
        // Written straight into the record and not through applyChannelSetting, so Main1 gets no
        // events of its own and the event lists below hold the two targets alone.
        auto& s = rig->style().channelSettingsForEdit (true, "Main1", channel);
        // The four ranges do not overlap: 1 to 16, 21 to 36, 41 to 56 and 61 to 76. A value that
        // ends up in another field or on another channel therefore never matches.
        s.volume = channel;
        s.pan = 20 + channel;
        s.reverb = 40 + channel;
        s.chorus = 60 + channel;
        // A rule that must stay behind; the targets are checked for not having it.
        s.ntt = TranspositionTable::fixed;
    }

    const auto from = rig.recording.size();
    rig->applyMixerCopy ({ "Intro2", "Ending1" });

    EXPECT_EQ (rig->status(), utf8 ("Mixer ayarları 2 hedefe kopyalandı"));
    // The targets are not the section being edited, and the copy must send nothing to the output,
    // unlike a single mixer edit.
    EXPECT_EQ (rig.recording.size(), from);

    for (int channel = 1; channel <= 16; ++channel)
    {
        SCOPED_TRACE (channel);

        for (const auto* target : { "Intro2", "Ending1" })
        {
            const auto& s = rig->style().channelSettings (true, target, channel);
            EXPECT_EQ (s.volume, channel);
            EXPECT_EQ (s.pan, 20 + channel);
            EXPECT_EQ (s.reverb, 40 + channel);
            EXPECT_EQ (s.chorus, 60 + channel);
            EXPECT_NE (s.ntt, TranspositionTable::fixed);
        }

        // Intro2 starts at 0, Ending1 at 5760.
        EXPECT_EQ (controllerEvents (rig->style(), channel, 7),
                   (std::vector<std::string> { "0:" + std::to_string (channel), "5760:" + std::to_string (channel) }));
        EXPECT_EQ (controllerEvents (rig->style(), channel, 93).back(), "5760:" + std::to_string (60 + channel));
    }
}

TEST (ChannelCopy, noDialogWithoutASection)
{
    for (const bool casm : { true, false })
    {
        SCOPED_TRACE (casm ? "CASM" : "mixer");
        ComponentRig rig;

        if (casm)
            rig->showCasmCopyDialog();
        else
            rig->showMixerCopyDialog();

        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        EXPECT_EQ (rig.alerts.alerts[0].message, utf8 ("Önce bir ritim yükleyin."));
        // The refusal must come instead of the dialog and not on top of it, so no window may be
        // open.
        EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    }
}

//==============================================================================
/** Controller 1 on channel 2 every `step` ticks through Main1 (a bar from 0). */
Style rampStyle (int ppqn, int step)
{
    auto style = makeStyle();
    style.ppqn = ppqn;
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, 4 * ppqn, 1);

    // A bar of 4 * ppqn ticks: 192 events at 480 with a step of 10, and 96 at 24 with a step of 1.
    // The values count up and start over after 127, so neighbours always differ and none can be
    // dropped as a mere repeat.
    for (int tick = 0; tick < 4 * ppqn; tick += step)
        style.channelEvents[1].push_back ({ tick, 1, StyleEventType::controller, 1, (tick / step) % 128 });

    return style;
}

TEST (Thinning, aSecondPassWithTwiceTheGapOnlyWhenTheFirstRemovedNothing)
{
    // At 480 ticks a quarter the first gap is 20 and the second 40. Events 10 apart are thinned by
    // the first, so there is no second pass; events 30 apart pass the first and are thinned by the
    // second; events 50 apart pass both. At 24 ticks both gaps are 2.
    struct Case
    {
        const char* name;
        int ppqn, step;
        std::vector<int> gaps;   // what a copy of the style is thinned with to compare
    };

    const Case cases[] = {
        { "480, every 10 ticks: the first pass", 480, 10, { 20 } },
        { "480, every 30 ticks: the second",     480, 30, { 20, 40 } },
        { "480, every 50 ticks: neither",        480, 50, { 20, 40 } },
        { "24, every tick: gaps of 2",           24,  1,  { 2 } },
        { "24, every 2 ticks: both of 2",        24,  2,  { 2, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditRig rig;
        rig->moveStyleIn (rampStyle (c.ppqn, c.step));

        auto expected = rampStyle (c.ppqn, c.step);
        const auto before = expected.deviceSizeReport();
        // Overwritten by each pass and not added up. A row lists a second gap only where the first
        // removes nothing, so the last count is also the total.
        int removed = 0;

        for (const auto gap : c.gaps)
            removed = expected.thinControllers (gap);

        const auto after = expected.deviceSizeReport();
        rig->thin();

        // The expected style was thinned with the gaps listed in the row, so equal events show
        // that thin() chose the same gaps and stopped at the same pass.
        EXPECT_TRUE (sameEvents (rig->style(), expected));
        EXPECT_EQ (rig->status(), "Seyreltme: " + juce::String (removed) + utf8 (" PB/CC olayı silindi  (")
                                      + juce::String (before.totalEvents) + utf8 (" → ") + juce::String (after.totalEvents)
                                      + " olay, " + juce::String (after.estimatedBytes / 1024) + " KB)");
        EXPECT_EQ (rig->statusColour(), theme::textDim);
        EXPECT_EQ (rig->deviceSizeLabel().getText(), "Cihaz: " + juce::String (after.totalEvents) + " olay / "
                                                         + juce::String (after.estimatedBytes / 1024) + " KB");
    }
}

TEST (Thinning, whilePlayingTheThinnedSectionIsQueued)
{
    EditRig rig;
    rig->moveStyleIn (rampStyle (480, 10));
    rig.pressSpace();
    rig.playTo (100);
    // -1 means that nothing is queued, so the 0 found after thinning is the work of thin().
    ASSERT_EQ (rig->player().getQueuedSection(), -1);

    rig->thin();

    EXPECT_TRUE (rig->player().isPlaying());
    // Main1 is playing and is queued behind itself, which brings in its thinned events without
    // stopping the player.
    EXPECT_EQ (rig->player().getQueuedSection(), 0);

    // Without a section it refuses.
    ComponentRig empty;
    empty->thin();
    ASSERT_EQ (empty.alerts.alerts.size(), 1u);
    EXPECT_EQ (empty.alerts.alerts[0].message, utf8 ("Önce bir ritim yükleyin."));
}

//==============================================================================
/** Main1 with `main1` events and Main2 with `main2`, Main1 `measures` bars long. */
Style sizedStyle (int main1, int main2, int measures = 1)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, measures);

    if (main2 >= 0)
        addSection (style, SectionKind::Main, 2, measures * 1920, 1);

    // Ticks wrap within the bar so that any number of events fits: with 12000 of them, ticks 0 to
    // 479 hold seven each and the rest six. For 35 bars they still lie in the first one.
    for (int i = 0; i < main1; ++i)
        style.channelEvents[0].push_back ({ i % 1920, 0, StyleEventType::controller, 1, 0 });

    for (int i = 0; i < main2; ++i)
        style.channelEvents[0].push_back ({ measures * 1920 + i % 1920, 0, StyleEventType::controller, 1, 0 });

    // The wrapping makes ticks fall back, as event 1920 is at tick 0 again, so the list has to be
    // brought into tick order.
    sortEventList (style.channelEvents[0]);
    return style;
}

/** Whether some drawn pixel has this colour (the text's solid strokes). */
bool drawnIn (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            // A pixel counts when it is opaque and each component is within 2 of the colour. That
            // allows for rounding in the drawing but leaves out the blended edges of the letters.
            if (p.getAlpha() == 255 && std::abs (p.getRed() - colour.getRed()) <= 2
                && std::abs (p.getGreen() - colour.getGreen()) <= 2 && std::abs (p.getBlue() - colour.getBlue()) <= 2)
                return true;
        }

    return false;
}

TEST (DeviceSizeLabel, textColourAndTooltipAtTheThresholds)
{
    // A main2 of -1 leaves the second section out altogether, while 0 would add an empty one.
    struct Case
    {
        const char* name;
        int main1, main2, measures;
        const char* text;
        juce::Colour colour;
    };

    // 18000 events in all and 12000 in one section are still fine, and one more of either brings
    // the warning. The tick warning wins when both apply, as the row with 13000 events shows.
    // Kilobytes are whole ones rounded down: 120 events take 1020 bytes and give 0 KB, and one
    // more gives 1026 and 1 KB.
    const Case cases[] = {
        { "18000 in all, 12000 in one", 12000, 6000, 1,  "Cihaz: 18000 olay / 105 KB",                 theme::textDim },
        { "18001 in all",               12000, 6001, 1,  "Cihaz: 18001 olay / 105 KB  ⚠ RAM",          theme::warning },
        { "12001 in one",               12001, 10,   1,  "Cihaz: 12011 olay / 70 KB  ⚠ RAM",           theme::warning },
        { "a loop too long",            100,   10,   35, "Cihaz: 110 olay / 1 KB  ⚠ TICK TAŞMASI",     theme::danger },
        { "too long and too big",       13000, 10,   35, "Cihaz: 13010 olay / 76 KB  ⚠ TICK TAŞMASI",  theme::danger },
        { "1020 bytes",                 120,   -1,   1,  "Cihaz: 120 olay / 0 KB",                     theme::textDim },
        { "1026 bytes",                 121,   -1,   1,  "Cihaz: 121 olay / 1 KB",                     theme::textDim },
    };

    ScopedDarkLook look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComponentRig rig;
        rig.component->setSize (1600, 900);   // where the label gets its whole width
        rig->moveStyleIn (sizedStyle (c.main1, c.main2, c.measures));

        auto& label = rig->deviceSizeLabel();
        EXPECT_EQ (label.getText(), utf8 (c.text));
        EXPECT_EQ (label.findColour (juce::Label::textColourId), c.colour);

        // The tooltip names the section with the most events, whether or not a warning is shown.
        // With main2 at -1 this is Main1.
        const auto largest = c.main1 >= c.main2 ? "Main1" : "Main2";
        EXPECT_EQ (label.getTooltip(), utf8 ("En büyük bölüm: ") + largest + " (" + juce::String (juce::jmax (c.main1, c.main2))
                                           + utf8 (" olay). Uyarı eşiği: toplam 18000 / bölüm 12000"));

        // Painted in its colour, the warning sign with it: without the sign the picture differs.
        const auto painted = label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (drawnIn (painted, c.colour));

        // 0x26a0 is the warning sign in the expected texts. Finding the colour above proves just
        // that some text was drawn, so rows with the sign need this further check.
        if (label.getText().containsChar (0x26a0))
        {
            // The same text, colour, justification and bounds, with a blank in place of the sign.
            // If the font drew nothing for the sign, the two pictures could come out alike.
            juce::Label plain;
            plain.setColour (juce::Label::textColourId, c.colour);
            plain.setJustificationType (label.getJustificationType());
            plain.setBounds (label.getBounds());
            plain.setText (label.getText().replaceCharacter (0x26a0, ' '), juce::dontSendNotification);
            const auto withoutSign = plain.createComponentSnapshot (plain.getLocalBounds(), true, 1.0f);

            bool differs = false;

            // Both loops stop at the first pixel that differs.
            for (int y = 0; y < painted.getHeight() && ! differs; ++y)
                for (int x = 0; x < painted.getWidth() && ! differs; ++x)
                    differs = painted.getPixelAt (x, y) != withoutSign.getPixelAt (x, y);

            EXPECT_TRUE (differs) << "the warning sign was not drawn";
        }
    }
}

TEST (DeviceSizeLabel, emptyWithoutASectionTooltipIncluded)
{
    ComponentRig rig;
    rig->moveStyleIn (sizedStyle (10, 10));
    // The label has to be filled first, or the empty texts below could be those of a label that
    // was never set.
    ASSERT_TRUE (rig->deviceSizeLabel().getTooltip().isNotEmpty());

    rig->moveStyleIn (makeStyle());
    EXPECT_EQ (rig->deviceSizeLabel().getText(), "");
    EXPECT_EQ (rig->deviceSizeLabel().getTooltip(), "");

    // An edit refreshes it too.
    rig->moveStyleIn (sizedStyle (10, 10));
    // Changing the events directly does not touch the label, so the edit that follows has to
    // refresh it. Muting adds no event, which is why the count comes out as 0.
    rig->style().channelEvents[0].clear();
    rig->applyChannelSetting ("mute", 1);
    EXPECT_EQ (rig->deviceSizeLabel().getText(), "Cihaz: 0 olay / 0 KB");
}

//==============================================================================
/** The volume a section plays on a channel (1..16) from its first tick, as the player starts it. */
int playedVolumeAtStart (const Style& style, size_t sectionIndex, int channel)
{
    PreparedSection prepared;
    StylePlayer::prepareSection (style, (int) sectionIndex, prepared);
    // -1 stays when the section starts without any volume event.
    int volume = -1;

    auto take = [&volume, channel] (const StyleEvent& e)
    {
        // Events count channels from 0 and the caller from 1. A later event overwrites an earlier
        // one, as it would at the receiving device.
        if (e.channel == channel - 1 && e.type == StyleEventType::controller && e.data1 == 7)
            volume = e.value;
    };

    for (const auto& e : prepared.initialEvents)
        take (e);

    // The initial events come before those of the section, so a volume the section sets itself in
    // its first ticks, up to tick 4, wins over one carried in from the set-up.
    for (const auto& e : prepared.events)
        if (e.tick <= 4)
            take (e);

    return volume;
}

/** The volume of a channel (9..16) in each section's lines of a CFG text, in section order. */
std::vector<int> cfgVolumes (const juce::String& text, int channel)
{
    // In channel order from 9 to 16, so channel 9 is Perc and channel 16 is Phr2. Any other
    // channel would index outside the array.
    static const char* const names[] = { "Perc", "Drum", "Bass", "Chord1", "Chord2", "Pad", "Phr1", "Phr2" };
    std::vector<int> volumes;

    // The comma belongs to the match so that a name has to be complete. The number behind it is
    // the volume: a line that starts with "Perc,90," gives 90, since getIntValue stops at the next
    // comma.
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith (juce::String (names[channel - 9]) + ","))
            volumes.push_back (line.fromFirstOccurrenceOf (",", false, false).getIntValue());

    return volumes;
}

TEST (RealStyleEdits, aVolumeSetOnTheFirstSectionStaysInThatSectionAfterSaveAndReopen)
{
    ORVEK_REQUIRE_FIXTURES();
    constexpr int channel = 9;

    for (const auto* name : realStyleFiles)
    {
        SCOPED_TRACE (name);
        ComponentRig rig;
        juce::String message;
        ASSERT_TRUE (rig->openMidiStyle (fixtureFile (name), message)) << message;

        // The section at the set-up tick, where a Yamaha style's first section starts.
        const auto& sections = rig->style().sections;
        const auto first = (size_t) (std::find_if (sections.begin(), sections.end(),
                                                   [&rig] (const Section& s) { return s.startTick == rig->style().initTick; })
                                     - sections.begin());
        // find_if returns the end when no section starts at the set-up tick, which makes first
        // equal to the size; the test stops here before using it as an index.
        ASSERT_LT (first, sections.size());

        std::vector<int> expected;

        // Computed before the edit, from what each section plays then. The first is to become 11
        // and the others keep their value, although the first section's events share their tick
        // with the set-up.
        for (size_t i = 0; i < sections.size(); ++i)
            expected.push_back (i == first ? 11 : playedVolumeAtStart (rig->style(), i, channel));

        rig->selectSection ((int) first);
        rig->selectChannel (channel);
        rig->applyChannelSetting ("volume", 11);

        TemporaryFolder folder;
        rig.component->menuItemSelected (4, 0);
        // The menu call has merely asked for a file; the saving runs when the dialog is answered
        // here.
        rig.dialogs.choose (folder.file ("Edited.zkv"));
        ASSERT_TRUE (rig->status().startsWith ("Kaydedildi: Edited.zkv  +  Edited.cfg")) << rig->status();

        ComponentRig reopened;
        reopened.component->openFile (folder.file ("Edited.zkv"));
        // An assertion, because the loop below uses the same index for both lists of sections.
        ASSERT_EQ (reopened->style().sections.size(), sections.size());

        std::vector<int> shown, played;

        for (size_t i = 0; i < sections.size(); ++i)
        {
            const auto& section = reopened->style().sections[i];
            ASSERT_EQ (section.name, sections[i].name);
            shown.push_back (reopened->style().channelSettings (true, section.name, channel).volume);
            played.push_back (playedVolumeAtStart (reopened->style(), i, channel));
        }

        // The same values have to come out in three places: the section's record, the events the
        // player would start with, and the CFG file saved beside the ZKV. A volume that spread to
        // another section would show in one of them.
        EXPECT_EQ (shown, expected);
        EXPECT_EQ (played, expected);
        EXPECT_EQ (cfgVolumes (folder.file ("Edited.cfg").loadFileAsString(), channel), expected);
    }
}

TEST (RealStyleEdits, theDeviceSizeLabelCountsTheFileTheWriterWrites)
{
    ORVEK_REQUIRE_FIXTURES();

    for (const auto* name : realStyleFiles)
    {
        SCOPED_TRACE (name);
        ComponentRig rig;
        juce::String message;
        ASSERT_TRUE (rig->openMidiStyle (fixtureFile (name), message)) << message;

        // After a mixer edit too, which adds an event.
        for (const bool edited : { false, true })
        {
            // The first round measures the style as it was opened and the second after the edit,
            // so a label that was set once on opening fails in the second.
            if (edited)
            {
                rig->selectSection (0);
                rig->selectChannel (16);
                rig->applyChannelSetting ("chorus", 77);
            }

            juce::MemoryBlock written;
            juce::String error;
            ASSERT_TRUE (writeZkvStyle (rig->style(), written, error)) << error;
            const auto size = measureZkvFile (rig->style());
            // measureZkvFile works out the size that the label shows, so it has to agree to the
            // byte with what writeZkvStyle really produces.
            ASSERT_EQ (size.bytes, (int64_t) written.getSize());

            const auto text = rig->deviceSizeLabel().getText();
            // Only the beginning is compared, because a warning may follow for a large style. The
            // division drops the remainder, as the label does.
            EXPECT_TRUE (text.startsWith ("Cihaz: " + juce::String (size.totalEvents) + " olay / "
                                          + juce::String ((int) written.getSize() / 1024) + " KB"))
                << text << (edited ? " after an edit" : "");

            const auto largest = *std::max_element (size.sectionEvents.begin(), size.sectionEvents.end());
            EXPECT_TRUE (rig->deviceSizeLabel().getTooltip().contains (" (" + juce::String (largest) + " olay)"));
        }
    }
}

} // namespace
} // namespace orvek

/*
 * Exercises the CFG text format in both directions: a style is turned into lines for the device,
 * and lines are applied to a style that already has sections. The helpers build styles from
 * section kinds and numbers, then read back what a load changed, both in the channel tables and in
 * the controller events. Reading matches file headers against existing sections, so a style needs
 * its sections before a load can succeed. The writer tests pin exact lines, the reader tests pin
 * the status summary and the resulting style, and a round trip joins the two.
 */
#include "formats/CfgFile.h"

#include "support/Fixtures.h"
#include "support/StyleBuilder.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace orvek
{
namespace
{
    constexpr int tpm = 1920;   // 4/4 at 480 ticks per quarter

    /** Sections of two measures laid end to end after a one-measure set-up region. */
    Style styleWith (std::initializer_list<std::pair<int, int>> kindsAndNumbers)
    {
        test::StyleBuilder builder;
        // The first measure stays free for the set-up region, so sections start at tick 1920. Each
        // spans 3840 ticks: the first runs from 1920 to 5760 and the second from 5760 to 9600.
        builder.initTick (tpm);
        int tick = tpm;

        for (const auto& [kind, number] : kindsAndNumbers)
        {
            builder.section (kind, number, tick, tick + 2 * tpm, 2);
            tick += 2 * tpm;
        }

        return builder.build();
    }

    // The reader tests rely on this mix: two Mains tell index 0 from index 1, while Fill1 and
    // Break1 both answer to the header word Fill. Main1 comes second and so starts at tick 5760,
    // three measures in.
    Style sixSections()
    {
        using K = SectionKind;
        return styleWith ({ { K::Intro, 1 }, { K::Main, 1 }, { K::Main, 2 }, { K::Fill, 1 }, { K::Break, 1 }, { K::Ending, 1 } });
    }

    const Section& sectionNamed (const Style& style, const juce::String& name)
    {
        const auto* s = style.findSection (name);
        // EXPECT_NE records the failure but does not leave the function, so a reference is still
        // needed below. The fallback to the first section requires a style that has at least one.
        EXPECT_NE (s, nullptr) << name;
        return s != nullptr ? *s : style.sections.front();
    }

    /** The value of the first controller event with that number at that tick, or -1. */
    int controllerAt (const Style& style, int channel, int controller, int tick)
    {
        // Channels are counted from 1 here and in the calls to channelSettings, while the event
        // lists are indexed from 0. Controller values run from 0 to 127, so -1 cannot be mistaken
        // for one.
        for (const auto& e : style.channelEvents[(size_t) (channel - 1)])
            if (e.type == StyleEventType::controller && e.data1 == controller && e.tick == tick)
                return e.value;

        return -1;
    }

    // Volume, pan, reverb, chorus is also the order of the four values on a channel line and of
    // the controllers 7, 10, 91 and 93 in controllersAt. Keeping the same order lets one expected
    // array check the table and the events.
    std::array<int, 4> mixerOf (const ChannelSettings& s)
    {
        return { s.volume, s.pan, s.reverb, s.chorus };
    }

    std::array<int, 4> controllersAt (const Style& style, int channel, int tick)
    {
        return { controllerAt (style, channel, 7, tick), controllerAt (style, channel, 10, tick),
                 controllerAt (style, channel, 91, tick), controllerAt (style, channel, 93, tick) };
    }

    // Compares stored settings as well as events, because a load writes mixer values to both. A
    // failed load that had changed just one of them would still show up here.
    void expectSameStyle (const Style& before, const Style& after)
    {
        EXPECT_EQ (after.cfgPanelLines, before.cfgPanelLines);
        EXPECT_EQ (after.introKey, before.introKey);
        EXPECT_EQ (after.endingKey, before.endingKey);
        EXPECT_TRUE (after.globalChannels == before.globalChannels);
        EXPECT_TRUE (after.sectionChannels == before.sectionChannels);

        EXPECT_TRUE (test::sameEvents (after, before));
    }

    juce::String crlfLines (const juce::StringArray& lines)
    {
        // joinIntoString puts the separator between lines only, so the break after the last line
        // has to be added.
        return lines.joinIntoString ("\r\n") + "\r\n";
    }
}

//==============================================================================
TEST (CfgWriter, WritesTheDeviceLayoutByteForByte)
{
    auto style = styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 } });
    // INTRO,2 is expected at the end of the file, after the panel lines. The ending key is left as
    // built, and no ENDING line is expected for it.
    style.introKey = 2;

    test::TemporaryFolder folder;
    const auto file = folder.file ("style.cfg");
    juce::String error;
    ASSERT_TRUE (saveCfgFile (style, file, error)) << error;

    juce::StringArray expected { "CFG3" };

    // The index in a header is the section number less one, so Main 1 is written as [Main:0] and
    // Main 2 as [Main:1].
    for (auto header : { "[Main:0]", "[Main:1]" })
    {
        expected.add (header);

        // These eight names stand for channels 9 to 16 in this order: Perc is 9, Drum 10, Bass 11
        // and so on up to Phr2 on 16.
        for (auto name : { "Perc", "Drum", "Bass", "Chord1", "Chord2", "Pad", "Phr1", "Phr2" })
            expected.add (juce::String (name) + ",100,64,0,0");
    }

    expected.addArray ({ "P1,0", "P2,0", "P3,0", "P4,0", "INTRO,2" });
    // Checks the expected list itself: one version line, two sections of nine lines, four panel
    // lines and one key line make 24.
    ASSERT_EQ (expected.size(), 24);

    // CR LF after every line, the last one included, and no byte-order mark.
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    const auto text = crlfLines (expected);
    // Compares raw bytes, since decoding the file to a string first would hide a byte-order mark.
    EXPECT_EQ (written, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    EXPECT_EQ (writeCfgText (style), text);
}

// Covers the header words, the choice between a section's own table and the global channels, and
// the range of written values. The fixed line positions follow from one version line and nine
// lines per section, so the headers stand at 1, 10, 19, 28 and 37.
TEST (CfgWriter, SectionWordsOwnTablesAndClampedValues)
{
    using K = SectionKind;
    auto style = styleWith ({ { K::Intro, 1 }, { K::Fill, 2 }, { K::Break, 1 }, { K::Ending, 3 } });
    style.sections.push_back (styleWith ({ { 9, 1 } }).sections.front());   // a kind the device has no word for

    // Asking for settings to edit gives Fill2 a table of its own. Channels not edited there keep
    // the values they had, as the Drum line with 100,64,0,0 shows.
    auto& perc = style.channelSettingsForEdit (true, "Fill2", 9);
    perc.volume = 200;   // out of range values must not reach the device's file
    perc.pan = -4;
    perc.reverb = 17;
    perc.chorus = 127;
    // Index 15 is channel 16, written as Phr2. Break1 has no table, so its Phr2 line shows the 33.
    style.globalChannels[15].volume = 33;   // shown by every section without a table
    style.endingKey = 3;
    style.introKey = 1;   // 1 is the default and is not written

    // Without trimEnd the closing CR LF would yield one more, empty entry and upset the count and
    // the last index.
    const auto lines = juce::StringArray::fromLines (writeCfgText (style).trimEnd());

    // One version line, five sections of a header and eight channels, four panel lines and the
    // single ENDING line: 51 in all.
    EXPECT_EQ (lines.size(), 1 + 5 * 9 + 4 + 1);
    EXPECT_EQ (lines[1], "[Intro:0]");
    EXPECT_EQ (lines[10], "[Fill:1]");
    // 200 is lowered to 127 and -4 raised to 0, while 17 and 127 are in range and pass unchanged.
    EXPECT_EQ (lines[11], "Perc,127,0,17,127");
    EXPECT_EQ (lines[12], "Drum,100,64,0,0");
    // Break 1 is written with the word Fill and its own number less one, so it gets index 0
    // although it follows [Fill:1]. An index is therefore not a running count of the headers with
    // that word.
    EXPECT_EQ (lines[19], "[Fill:0]");
    EXPECT_EQ (lines[27], "Phr2,33,64,0,0");
    EXPECT_EQ (lines[28], "[Ending:2]");
    EXPECT_EQ (lines[37], "[Main:0]");
    EXPECT_EQ (lines[lines.size() - 1], "ENDING,3");
    EXPECT_FALSE (lines.contains ("INTRO,1"));
}

// Four stored lines are written as they stand, even out of order. Any other number, here none,
// three or five, gives way to the four defaults as a whole, without filling up or cutting the
// stored ones.
TEST (CfgWriter, PanelLinesOnlyWhenThereAreExactlyFour)
{
    struct Case
    {
        juce::StringArray stored;
        juce::StringArray written;
    };

    const juce::StringArray defaults { "P1,0", "P2,0", "P3,0", "P4,0" };
    const Case cases[] = {
        { {}, defaults },
        { { "P2,7", "P1,3", "P4,1", "P3,0" }, { "P2,7", "P1,3", "P4,1", "P3,0" } },
        { { "P1,1", "P2,2", "P3,3" }, defaults },
        { { "P1,1", "P2,2", "P3,3", "P4,4", "P1,5" }, defaults },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.joinIntoString (" "));
        auto style = styleWith ({ { SectionKind::Main, 1 } });
        style.cfgPanelLines = c.stored;

        const auto lines = juce::StringArray::fromLines (writeCfgText (style).trimEnd());
        // With one section, entry 0 is the version line and entries 1 to 9 are the section, so the
        // panel lines take entries 10 to 13.
        EXPECT_EQ (juce::StringArray (lines.strings.begin() + 10, 4), c.written);
    }
}

TEST (CfgWriter, SaveFailuresWriteNothing)
{
    test::TemporaryFolder folder;
    juce::String error;

    // A style without sections is refused with its own message before a file appears at the path.
    auto empty = styleWith ({});
    EXPECT_FALSE (saveCfgFile (empty, folder.file ("a.cfg"), error));
    EXPECT_EQ (error, test::utf8 ("Önce bir ritim yükleyin (bölüm yok)"));
    EXPECT_FALSE (folder.file ("a.cfg").exists());

    // The parent folder is not created, and saving is expected to fail rather than to create it.
    const auto target = folder.file ("missing").getChildFile ("b.cfg");
    EXPECT_FALSE (saveCfgFile (styleWith ({ { SectionKind::Main, 1 } }), target, error));
    EXPECT_EQ (error, test::utf8 ("Dosya yazılamadı: ") + target.getFullPathName());
    EXPECT_FALSE (target.exists());
}

//==============================================================================
TEST (CfgReader, ReadRules)
{
    struct Case
    {
        const char* name;
        juce::StringArray lines;                       // after the "CFG3" line
        const char* summary;
        // May be null for cases where the summary says enough; the loop tests for that before
        // calling.
        std::function<void (const Style&)> check;
    };

    // A header that matches counts as a section in the summary, but it gives the section no table
    // of its own until a usable channel line follows it.
    auto unchangedMain1 = [] (const Style& s) { EXPECT_EQ (s.sectionChannels.count ("Main1"), 0u); };

    // The summary goes to the status line: it names ten headers that matched nothing, each in
    // a readable length, and counts the rest.
    juce::StringArray twelveUnmatched { "[Main:0]" };

    // The indices 100 to 1200 match no section, while [Main:0] ahead of them does. At least one
    // match is needed in a CFG3 file, or the load would fail instead of giving a summary.
    for (int i = 1; i <= 12; ++i)
        twelveUnmatched.add ("[Main:" + juce::String (i * 100) + "]");

    // One character above the limit of 40: the full name is cut to 40 with an ellipsis, and the
    // same name less its first character is shown whole.
    const auto longName = juce::String::repeatedString ("x", 41);

    // Each case holds the lines, the expected summary and a check of the style. A channel line
    // needs its name and four values, so "Drum, 90 ,70,20" with three is skipped and not counted.
    // A header without a colon reads as index 0, and a missing closing bracket is accepted. An
    // index that is no number, too large or negative leaves the header unmatched.
    const Case cases[] = {
        { "four pieces are too few", { "[Main:0]", "Drum, 90 ,70,20" }, "1 bölüm, 0 kanal satırı", unchangedMain1 },
        { "values are clamped and read by their leading integer", { "[Main:0]", "Pad,300,-5,12abc,64,99" },
          "1 bölüm, 1 kanal satırı",
          [] (const Style& s)
          {
              const auto& main1 = sectionNamed (s, "Main1");
              // 300 is held at 127, -5 at 0, and 12abc reads as 12. The fifth value, 99, has no
              // place and is ignored.
              EXPECT_EQ (mixerOf (s.channelSettings (true, "Main1", 14)), (std::array<int, 4> { 127, 0, 12, 64 }));
              // The same four values must stand as controller events on the section's first tick,
              // not just in its table.
              EXPECT_EQ (controllersAt (s, 14, main1.startTick), (std::array<int, 4> { 127, 0, 12, 64 }));
          } },
        { "blanks around the kind and the index", { "[ Main : 1 ]", " Perc ,1, 2,3 ,4" }, "1 bölüm, 1 kanal satırı",
          [] (const Style& s)
          {
              // Index 1 selects the section numbered 2. Main1 must stay without a table, as its
              // header is absent.
              EXPECT_EQ (mixerOf (s.channelSettings (true, "Main2", 9)), (std::array<int, 4> { 1, 2, 3, 4 }));
              EXPECT_EQ (s.sectionChannels.count ("Main1"), 0u);
          } },
        { "kind words are case-sensitive", { "[main:1]", "[Main:0]" }, "1 bölüm, 0 kanal satırı; eşleşmeyen bölüm: main:1", nullptr },
        { "ten unmatched headers named, two counted", twelveUnmatched,
          "1 bölüm, 0 kanal satırı; eşleşmeyen bölüm: Main:100, Main:200, Main:300, Main:400, Main:500, Main:600, "
          "Main:700, Main:800, Main:900, Main:1000 … ve 2 daha", nullptr },
        { "a long unmatched header is cut", { "[Main:0]", "[" + longName + "]", "[" + longName.substring (1) + "]" },
          "1 bölüm, 0 kanal satırı; eşleşmeyen bölüm: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…, "
          "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", nullptr },
        { "Break has no word of its own", { "[Break:0]", "[Main:0]" }, "1 bölüm, 0 kanal satırı; eşleşmeyen bölüm: Break:0", nullptr },
        { "a channel line before the first header is skipped", { "Perc,1,2,3,4", "[Main:0]" }, "1 bölüm, 0 kanal satırı", unchangedMain1 },
        { "a channel line after an unmatched header is skipped", { "[Main:0]", "[Main:7]", "Perc,1,2,3,4" },
          "1 bölüm, 0 kanal satırı; eşleşmeyen bölüm: Main:7", unchangedMain1 },
        { "channel names are case-sensitive", { "[Main:0]", "perc,1,2,3,4", "Perc1,1,2,3,4" }, "1 bölüm, 0 kanal satırı", unchangedMain1 },
        { "empty pieces read as 0, further pieces are ignored", { "[Main:0]", "Chord1,,,,", "Chord2,5,6,7,8,9,x" }, "1 bölüm, 2 kanal satırı",
          [] (const Style& s)
          {
              // Empty pieces still count as pieces, so "Chord1,,,," is a complete line with four
              // zeros, unlike a line that is too short.
              EXPECT_EQ (mixerOf (s.channelSettings (true, "Main1", 12)), (std::array<int, 4> { 0, 0, 0, 0 }));
              EXPECT_EQ (mixerOf (s.channelSettings (true, "Main1", 13)), (std::array<int, 4> { 5, 6, 7, 8 }));
          } },
        { "a new section table starts as what the section played", { "[Main:0]", "Bass,10,20,30,40" }, "1 bölüm, 1 kanal satırı",
          [] (const Style& s)
          {
              // Channel 1 stays the chord channel it is globally, not the drum of a Main's presets.
              const auto& main1 = sectionNamed (s, "Main1");
              // Creating the table for the Bass line must not alter which parts the section has,
              // so it is compared with an untouched style of the same sections.
              EXPECT_EQ (s.sectionPartConfig (main1), Style (sixSections()).sectionPartConfig (main1));
              // The played table is indexed from 0: entry 0 is channel 1, copied from what was in
              // force, and entry 10 is channel 11, the Bass line just read.
              auto played = s.playedChannelTable (main1);
              EXPECT_TRUE (s.channelSettings (true, "Main1", 1) == played[0]);
              EXPECT_EQ (mixerOf (s.channelSettings (true, "Main1", 11)), (std::array<int, 4> { 10, 20, 30, 40 }));
              EXPECT_EQ (mixerOf (played[10]), (std::array<int, 4> { 10, 20, 30, 40 }));
          } },
        { "headers without closing bracket, colon or number", { "[Main]", "Perc,1,1,1,1", "[Main:1", "[Main:x]", "[Main:99999999999]", "[Fill:-1" },
          "2 bölüm, 1 kanal satırı; eşleşmeyen bölüm: Main:x, Main:99999999999, Fill:-1",
          [] (const Style& s) { EXPECT_EQ (s.channelSettings (true, "Main1", 9).volume, 1); } },
        { "each header takes the first section not matched yet", { "[Fill:0]", "Perc,1,0,0,0", "[Fill:0]", "Perc,2,0,0,0", "[Fill:0]" },
          "2 bölüm, 2 kanal satırı; eşleşmeyen bölüm: Fill:0",
          [] (const Style& s)
          {
              // The first [Fill:0] takes Fill1. The second finds that taken and goes to Break1,
              // which is written under the same word, and the third has nothing left.
              EXPECT_EQ (s.channelSettings (true, "Fill1", 9).volume, 1);
              EXPECT_EQ (s.channelSettings (true, "Break1", 9).volume, 2);
          } },
        { "keys are held within 1..3", { "[Main:0]", "INTRO,0", "ENDING,  9x" }, "1 bölüm, 0 kanal satırı",
          [] (const Style& s)
          {
              // 0 is raised to 1. The 9 of "  9x" is read past the blanks, stops at the letter and
              // is lowered to 3.
              EXPECT_EQ (s.introKey, 1);
              EXPECT_EQ (s.endingKey, 3);
          } },
        { "a missing key line leaves the key unset", { "[Main:0]", "INTRO,2" }, "1 bölüm, 0 kanal satırı",
          [] (const Style& s)
          {
              // The style started with an ending key of 2, so the 0 shows that a load replaces the
              // keys rather than merging them.
              EXPECT_EQ (s.introKey, 2);
              EXPECT_EQ (s.endingKey, 0);
          } },
        { "four panel lines are kept in their order", { "P2,7", "[Main:0]", "P1,3", "P4,1", "P3,0", "P5,1", "P1" }, "1 bölüm, 0 kanal satırı",
          [] (const Style& s) { EXPECT_EQ (s.cfgPanelLines, juce::StringArray ({ "P2,7", "P1,3", "P4,1", "P3,0" })); } },
        { "five panel lines are dropped", { "P1,1", "P2,2", "P3,3", "P4,4", "P1,5", "[Main:0]" }, "1 bölüm, 0 kanal satırı",
          [] (const Style& s) { EXPECT_TRUE (s.cfgPanelLines.isEmpty()); } },
        { "three panel lines are dropped", { "P1,1", "P2,2", "P3,3", "[Main:0]" }, "1 bölüm, 0 kanal satırı",
          [] (const Style& s) { EXPECT_TRUE (s.cfgPanelLines.isEmpty()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = sixSections();
        // Panel lines and keys start with values no case would leave by chance. With empty ones,
        // the cases that expect dropped lines or an unset key would pass even if the load had not
        // touched them.
        style.cfgPanelLines = juce::StringArray { "P1,9", "P2,9", "P3,9", "P4,9" };
        style.introKey = 3;
        style.endingKey = 2;

        juce::StringArray lines { "CFG3" };
        lines.addArray (c.lines);
        juce::String summary, error;

        ASSERT_TRUE (loadCfgText (lines.joinIntoString ("\n"), "x.cfg", style, summary, error)) << error;
        EXPECT_EQ (summary, test::utf8 (c.summary));

        if (c.check != nullptr)
            c.check (style);
    }
}

// In these two versions the headers choose nothing: each channel line goes to all six sections,
// even below a header that matches none. The unmatched name is still reported, but it does not
// make the load fail.
TEST (CfgReader, Cfg2AndCfg1ApplyEveryChannelLineToAllSections)
{
    for (auto header : { "CFG2", "CFG1" })
    {
        SCOPED_TRACE (header);
        auto style = sixSections();

        juce::StringArray lines { header, "[Nope:0]" };
        // The volume equals the channel number, as in Perc,9,1,2,3 and Drum,10,1,2,3, so a line
        // applied to the wrong channel shows in the result.
        int channel = 9;

        for (auto name : { "Perc", "Drum", "Bass", "Chord1", "Chord2", "Pad", "Phr1", "Phr2" })
            lines.add (juce::String (name) + "," + juce::String (channel++) + ",1,2,3");

        juce::String summary, error;
        ASSERT_TRUE (loadCfgText (lines.joinIntoString ("\r\n"), "x.cfg", style, summary, error)) << error;
        // The count is of channel lines, 8, and not of the 48 table entries they fill.
        EXPECT_EQ (summary, test::utf8 ("8 kanal (tüm bölümlere, ") + header + test::utf8 ("); eşleşmeyen bölüm: Nope:0"));

        for (const auto& section : style.sections)
        {
            SCOPED_TRACE (section.name);
            ASSERT_EQ (style.sectionChannels.count (section.name), 1u);
            // Channel 1 has no line in the file, so its role in the new tables must still be the
            // global one.
            EXPECT_EQ (style.channelSettings (true, section.name, 1).role, style.globalChannels[0].role);

            for (int ch = 9; ch <= 16; ++ch)
            {
                EXPECT_EQ (mixerOf (style.channelSettings (true, section.name, ch)), (std::array<int, 4> { ch, 1, 2, 3 }));
                EXPECT_EQ (controllersAt (style, ch, section.startTick), (std::array<int, 4> { ch, 1, 2, 3 }));
            }
        }
    }
}

// The same four lines must load alike with each line ending. The last case also puts blank lines
// before CFG3, so the version has to be the first line that is not blank rather than the first
// line of the file.
TEST (CfgReader, ReadsAnyLineEndingAndAByteOrderMark)
{
    struct Case
    {
        const char* name;
        const char* prefix;
        const char* newline;
    };

    const Case cases[] = {
        { "CR LF", "", "\r\n" },
        { "LF", "", "\n" },
        { "CR", "", "\r" },
        { "byte-order mark", "\xEF\xBB\xBF", "\r\n" },
        { "blank lines and blanks around lines", "\r\n  \r\n", " \r\n\t\r\n" },
    };

    test::TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::StringArray lines { "CFG3", "[Main:1]", "Phr1,7,8,9,10", "INTRO,3" };
        const auto file = folder.file ("endings.cfg");
        ASSERT_TRUE (test::writeBytes (file, (std::string (c.prefix) + lines.joinIntoString (c.newline).toStdString()).c_str()));

        auto style = sixSections();
        juce::String summary, error;
        ASSERT_TRUE (loadCfgFile (file, style, summary, error)) << error;
        EXPECT_EQ (summary, test::utf8 ("1 bölüm, 1 kanal satırı"));
        EXPECT_EQ (mixerOf (style.channelSettings (true, "Main2", 15)), (std::array<int, 4> { 7, 8, 9, 10 }));
        EXPECT_EQ (style.introKey, 3);
    }
}

// A load that fails must not leave half of its work behind. That includes the last case, where the
// panel lines and the key are valid and only the matching of sections fails.
TEST (CfgReader, FailuresLeaveTheStyleAsItWas)
{
    struct Case
    {
        const char* name;
        const char* content;           // nullptr: no file at all
        bool withSections;
        const char* error;             // the file name follows where the message names it
        const char* then;              // "name", "path" or ""
    };

    const Case cases[] = {
        { "no sections", "CFG3\r\n[Main:0]\r\nPerc,1,2,3,4\r\n", false, "Önce bir ritim yükleyin (bölüm yok)", "" },
        { "missing file", nullptr, true, "Dosya okunamadı: ", "path" },
        { "empty file", "", true, "CFG dosyası boş: ", "name" },
        { "only blanks", " \r\n\t\n\r", true, "CFG dosyası boş: ", "name" },
        { "lower-case header", "cfg3\r\n[Main:0]\r\nPerc,1,2,3,4\r\n", true, "CFG başlığı yok (CFG3/CFG2/CFG1 bekleniyor): ", "name" },
        { "unknown version", "CFG4\r\n[Main:0]\r\n", true, "CFG başlığı yok (CFG3/CFG2/CFG1 bekleniyor): ", "name" },
        { "header not first", "[Main:0]\r\nCFG3\r\n", true, "CFG başlığı yok (CFG3/CFG2/CFG1 bekleniyor): ", "name" },
        // Panel lines and keys of a file whose sections match nothing are not taken over.
        { "no section matches", "CFG3\r\nP1,1\r\nP2,2\r\nP3,3\r\nP4,4\r\nINTRO,1\r\n[Main:5]\r\nPerc,1,2,3,4\r\n[Break:0]\r\n",
          true, "CFG'deki bölümler bu ritmin bölümleriyle eşleşmedi: Main:5, Break:0", "" },
    };

    test::TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("bad.cfg");
        // All cases share one path, so the file of the case before has to go. Otherwise the
        // missing-file case would find the content written by the first one.
        file.deleteFile();

        if (c.content != nullptr)
        {
            ASSERT_TRUE (test::writeBytes (file, c.content));
        }

        auto style = c.withSections ? sixSections() : styleWith ({});
        style.cfgPanelLines = juce::StringArray { "P1,9", "P2,9", "P3,9", "P4,9" };
        style.introKey = 3;
        style.endingKey = 2;
        style.channelSettingsForEdit (true, "Main1", 9).volume = 55;
        // Three measures in is where Main1 starts, the tick a load would write its controllers to.
        // A value there makes an overwritten or removed event visible.
        style.setControllerAt (9, 7, 55, tpm * 3);
        // Taken after all the preparations and before the load, so that it holds exactly the state
        // to be kept.
        const auto before = style;

        juce::String summary, error;
        EXPECT_FALSE (loadCfgFile (file, style, summary, error));
        const juce::String then (c.then);
        EXPECT_EQ (error, test::utf8 (c.error) + (then == "name" ? "bad.cfg" : then == "path" ? file.getFullPathName() : ""));
        expectSameStyle (before, style);
    }
}

// Leading blanks and one minus sign are accepted, then digits up to the first other character. A
// plus sign is not, so "+5" gives 0, as does text without digits. Numbers beyond the range of int
// stop at its ends: 2147483648 gives 2147483647.
TEST (CfgReader, LeadingIntegers)
{
    constexpr int minInt = std::numeric_limits<int>::min();
    constexpr int maxInt = std::numeric_limits<int>::max();

    struct Case
    {
        const char* text;
        int expected;
    };

    const Case cases[] = {
        { "12abc", 12 }, { "  -5", -5 }, { "\t7 8", 7 }, { "", 0 }, { "abc", 0 }, { "+5", 0 }, { "-", 0 },
        { "2147483647", maxInt }, { "2147483648", maxInt }, { "-2147483648", minInt }, { "-2147483649", minInt },
        { "99999999999999999999999999", maxInt }, { "-99999999999999999999999999", minInt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (leadingInteger (c.text), c.expected);
    }
}

//==============================================================================
TEST (CfgRoundTrip, StyleToCfgToStyle)
{
    using K = SectionKind;
    // Fill1, Fill2 and Break1 are written as [Fill:0], [Fill:1] and [Fill:0]. Reading back puts
    // the second [Fill:0] on Break1 only because Fill1 is already taken, so the order of the
    // headers carries meaning.
    auto style = styleWith ({ { K::Intro, 1 }, { K::Main, 1 }, { K::Main, 2 }, { K::Fill, 1 },
                              { K::Fill, 2 }, { K::Break, 1 }, { K::Ending, 1 } });
    // Four lines, so they are kept, but out of order and with one value that is text beyond ASCII.
    // They have to return as text, neither sorted nor read as numbers.
    style.cfgPanelLines = juce::StringArray { "P3,1", "P1,2", test::utf8 ("P2,Işık"), "P4,0" };
    style.introKey = 2;
    style.endingKey = 3;

    // Spreads the values so that a mix-up of sections, channels or fields shows. Section 1,
    // channel 9 gives 94, 107, 120 and, from 133 % 128, 5. The remainder keeps them within 0 to
    // 127, so clamping cannot change them.
    auto valueFor = [] (size_t section, int channel, int which) { return (int) ((section * 31 + (size_t) channel * 7 + (size_t) which * 13) % 128); };

    for (size_t i = 0; i < style.sections.size(); ++i)
    {
        for (int ch = 9; ch <= 16; ++ch)
        {
            auto& s = style.channelSettingsForEdit (true, style.sections[i].name, ch);
            s.volume = valueFor (i, ch, 0);
            s.pan = valueFor (i, ch, 1);
            s.reverb = valueFor (i, ch, 2);
            s.chorus = valueFor (i, ch, 3);
        }
    }

    test::TemporaryFolder folder;
    const auto file = folder.file ("round.cfg");
    juce::String error;
    ASSERT_TRUE (saveCfgFile (style, file, error)) << error;

    // Read into the same sections without tables, keys or panel lines.
    auto loaded = style;
    loaded.sectionChannels.clear();
    loaded.cfgPanelLines.clear();
    loaded.introKey = loaded.endingKey = 0;

    juce::String summary;
    ASSERT_TRUE (loadCfgFile (file, loaded, summary, error)) << error;
    // Seven sections with eight channel lines each make 56.
    EXPECT_EQ (summary, test::utf8 ("7 bölüm, 56 kanal satırı"));
    EXPECT_EQ (loaded.cfgPanelLines, style.cfgPanelLines);
    EXPECT_EQ (loaded.introKey, 2);
    EXPECT_EQ (loaded.endingKey, 3);

    for (size_t i = 0; i < style.sections.size(); ++i)
    {
        const auto& section = style.sections[i];
        SCOPED_TRACE (section.name);

        for (int ch = 9; ch <= 16; ++ch)
        {
            const std::array<int, 4> expected { valueFor (i, ch, 0), valueFor (i, ch, 1), valueFor (i, ch, 2), valueFor (i, ch, 3) };
            EXPECT_EQ (mixerOf (loaded.channelSettings (true, section.name, ch)), expected) << "channel " << ch;
            EXPECT_EQ (controllersAt (loaded, ch, section.startTick), expected) << "channel " << ch;
        }
    }

    // Writing the loaded style again must give the same text, which also covers the headers and
    // the order of lines.
    EXPECT_EQ (writeCfgText (loaded), writeCfgText (style));
}

} // namespace orvek

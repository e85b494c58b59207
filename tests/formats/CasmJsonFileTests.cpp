/*
 * Checks the writer and the reader of CASM JSON on a small style with three sections. The writer
 * tests parse the text again and compare member names, order and values; the reader tests load
 * short texts into a prepared style and compare it with a copy or with expected tables. A load can
 * change the global table, the section tables and the controller events behind volume, pan, reverb
 * and chorus, so the tests look at tables and events separately. A failed load must change none of
 * them, and a save followed by a load must give the same tables back.
 */
#include "formats/CasmJsonFile.h"

#include "support/Fixtures.h"
#include "support/StyleBuilder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

namespace orvek
{
namespace
{
    constexpr int tpm = 1920;   // 4/4 at 480 ticks per quarter

    /** Main1, Fill1 and Ending1 of two measures after a one-measure set-up region, with a
        note in each section. */
    Style threeSections()
    {
        // Main1 covers ticks 1920 to 5760, Fill1 5760 to 9600 and Ending1 9600 to 13440; in the
        // vector they are sections[0], [1] and [2]. Tests that expect an event at 1920 or 5760
        // mean the start of Main1 or Fill1.
        return test::StyleBuilder()
                   .initTick (tpm)
                   .section (SectionKind::Main, 1, tpm, 3 * tpm, 2)
                   .section (SectionKind::Fill, 1, 3 * tpm, 5 * tpm, 2)
                   .section (SectionKind::Ending, 1, 5 * tpm, 7 * tpm, 2)
                   .note (1, tpm, 60, 100, 100)
                   .note (1, 3 * tpm, 60, 100, 100)
                   .note (1, 5 * tpm, 60, 100, 100)
                   .build();
    }

    /** A CASM JSON text whose "sectionChannels" holds this many empty tables. */
    std::string withSectionTables (int count)
    {
        std::string members;

        // A count of 2 gives "0": {},"1": {}. The numbers keep the names different, so the count
        // is also the number of tables.
        for (int i = 0; i < count; ++i)
            members += (i > 0 ? ",\"" : "\"") + std::to_string (i) + "\": {}";

        return R"({"styleName": "a", "channels": {}, "sectionChannels": {)" + members + "}}";
    }

    /** A CASM JSON text of four thousand and more different member names: its three own and
        this many more, in objects of a thousand members in a member "x" that the reader skips. */
    std::string withMemberNames (int count)
    {
        std::string objects;

        // Names 0 to 999 fill the first object; name 1000 closes it and opens the next. The count
        // must be at least 1, since the closing brace added below would otherwise have no partner.
        for (int i = 0; i < count; ++i)
            objects += (i == 0 ? "{\"" : i % 1000 == 0 ? "}, {\"" : ",\"") + std::to_string (i) + "\": 0";

        return R"({"styleName": "a", "channels": {}, "x": [)" + objects + "}]}";
    }

    juce::var parse (const char* json)
    {
        return juce::JSON::parse (juce::String::fromUTF8 (json));
    }

    juce::StringArray memberNames (const juce::var& object)
    {
        // The names come in the order they were parsed, so comparing the list also checks the
        // order in the text. A value that is no object gives an empty list, the same as an object
        // without members.
        juce::StringArray names;

        if (auto* o = object.getDynamicObject())
            for (const auto& member : o->getProperties())
                names.add (member.name.toString());

        return names;
    }

    /** Notes, programs and bends: everything of a channel but controllers. */
    std::vector<std::tuple<int, int, int, int>> nonControllerEvents (const Style& style)
    {
        // The last number folds two fields into one: data1 60 and value 100 become 6000100.
        // Different pairs stay apart as long as value lies between 0 and 99999. Fields outside the
        // tuple take no part in the comparison.
        std::vector<std::tuple<int, int, int, int>> events;

        for (const auto& list : style.channelEvents)
            for (const auto& e : list)
                if (e.type != StyleEventType::controller)
                    events.emplace_back (e.tick, e.channel, e.type, e.data1 * 100000 + e.value);

        return events;
    }

    int controllerCount (const Style& style)
    {
        // Counts over all channels, so a test can prove that a load wrote no controller anywhere,
        // not just on the channels it looks at.
        int count = 0;

        for (const auto& list : style.channelEvents)
            for (const auto& e : list)
                count += e.type == StyleEventType::controller ? 1 : 0;

        return count;
    }
}

//==============================================================================
TEST (CasmJsonWriter, MembersInOrderAndValuesAsStored)
{
    auto style = threeSections();
    style.name = test::utf8 ("Şarkı 1");
    style.hasCasmExtension = false;
    // The rule and the table are set together because the name of a table is tied to its rule: the
    // reader does not accept gtrArpeggio under rootTrans.
    style.globalChannels[2].ntr = TranspositionRule::guitar;
    style.globalChannels[2].ntt = TranspositionTable::gtrArpeggio;
    // 300 here and the volume of 200 below lie outside 0 to 127 on purpose. The writer stores
    // numbers as they are; limiting the mixer values is left to the reader.
    style.globalChannels[2].loLimit = 300;
    style.globalChannels[3].role = 9;   // no such role: written as its fallback text
    style.globalChannels[4].volume = 200;
    style.globalChannels[4].c7Bypass = true;
    // The tables are made in the reverse of the section order, so the expected Main1, Ending1
    // cannot come from the order of creation.
    style.initSectionChannels (style.sections[2]);   // Ending1
    style.initSectionChannels (style.sections[0]);   // Main1
    style.sectionChannels["Ghost"] = style.globalChannels;   // no section carries it

    const auto text = writeCasmJson (style);
    EXPECT_TRUE (text.containsChar ('\n'));

    const auto root = juce::JSON::parse (text);
    EXPECT_EQ (memberNames (root), juce::StringArray ({ "styleName", "channels", "sectionChannels", "hasCasmExtension" }));
    EXPECT_EQ (root["styleName"].toString(), style.name);
    EXPECT_FALSE ((bool) root["hasCasmExtension"]);

    juce::StringArray channelNames;

    for (int c = 1; c <= 16; ++c)
        channelNames.add (juce::String (c));

    EXPECT_EQ (memberNames (root["channels"]), channelNames);
    // The order of the sections, not of the table's names; Fill1 has no table of its own.
    EXPECT_EQ (memberNames (root["sectionChannels"]), juce::StringArray ({ "Main1", "Ending1" }));
    EXPECT_EQ (memberNames (root["sectionChannels"]["Ending1"]), channelNames);

    // The JSON counts channels from 1 and the array from 0: "3" is globalChannels[2], "4" is [3]
    // and "5" is [4].
    const auto third = root["channels"]["3"];
    EXPECT_EQ (memberNames (third), juce::StringArray ({ "channel", "role", "ntr", "ntt", "loLimit", "hiLimit", "rootNote",
                                                         "highKey", "rtr", "volume", "pan", "reverb", "chorus", "flags" }));
    EXPECT_EQ (memberNames (third["flags"]), juce::StringArray ({ "mute", "bypassChord", "minorLayer", "majorLayer", "c7Bypass" }));
    EXPECT_EQ ((int) third["channel"], 3);
    EXPECT_EQ (third["ntr"].toString(), "guitar");
    EXPECT_EQ (third["ntt"].toString(), "gtrArpeggio");
    EXPECT_EQ ((int) third["loLimit"], 300);
    EXPECT_EQ (root["channels"]["4"]["role"].toString(), "chord");
    EXPECT_EQ ((int) root["channels"]["5"]["volume"], 200);
    EXPECT_TRUE ((bool) root["channels"]["5"]["flags"]["c7Bypass"]);
    // Ending1 writes its own table: channel 3 has bypass there, although global channel 3 was set
    // to gtrArpeggio.
    EXPECT_EQ (root["sectionChannels"]["Ending1"]["3"]["ntt"].toString(), "bypass");

    // A style without tables of its own still writes the member, as an empty object.
    auto plain = threeSections();
    EXPECT_TRUE (memberNames (juce::JSON::parse (writeCasmJson (plain))["sectionChannels"]).isEmpty());
    // The empty name list above would also fit a missing member; this check tells the two apart.
    EXPECT_TRUE (juce::JSON::parse (writeCasmJson (plain))["sectionChannels"].isObject());
}

TEST (CasmJsonWriter, SaveWritesAStyleWithoutSectionsAndReportsFailures)
{
    test::TemporaryFolder folder;
    juce::String error;

    Style empty;
    empty.reset();
    const auto file = folder.file ("empty.casm.json");
    ASSERT_TRUE (saveCasmJsonFile (empty, file, error)) << error;
    EXPECT_EQ (file.loadFileAsString(), writeCasmJson (empty));

    // The parent folder does not exist, and saving must not create it: the call fails and its
    // error ends with the full path of the target.
    const auto target = folder.file ("missing").getChildFile ("a.casm.json");
    EXPECT_FALSE (saveCasmJsonFile (empty, target, error));
    EXPECT_EQ (error, test::utf8 ("Dosya yazılamadı: ") + target.getFullPathName());
}

//==============================================================================
TEST (CasmJsonReader, ChannelObjectMembers)
{
    struct Case
    {
        const char* json;
        // Null means the base must come back unchanged, as when the flags are an array or the
        // channel itself is an array or a number.
        std::function<void (ChannelSettings&)> expectedChange;   // applied to the base
    };

    // The base differs from the fallbacks for role, rule and table, so each case shows whether a
    // bad member falls back or leaves the base alone. A null role becomes chord, for example,
    // while a null flag keeps c7Bypass true.
    ChannelSettings base;
    base.role = ChannelRole::bass;
    base.ntr = TranspositionRule::rootFixed;
    base.ntt = TranspositionTable::yChord;
    base.mute = true;
    base.c7Bypass = true;
    base.volume = 90;

    // Three treatments of numbers are covered: rtr is limited to 0 to 6 and the mixer values to 0
    // to 127, while the note limits, the root note and the high key are taken as given, even 300
    // or -2. Text is converted first, so a chorus of "200" ends as 127. An unknown name falls
    // back, and so does a table name that belongs to another rule.
    const Case cases[] = {
        { R"({"volume": 20})", [] (ChannelSettings& s) { s.volume = 20; } },
        { R"({"rtr": 9})", [] (ChannelSettings& s) { s.rtr = 6; } },
        { R"({"rtr": -1})", [] (ChannelSettings& s) { s.rtr = 0; } },
        { R"({"loLimit": 300, "hiLimit": -2, "rootNote": 1000, "highKey": 40})",
          [] (ChannelSettings& s) { s.loLimit = 300, s.hiLimit = -2, s.rootNote = 1000, s.highKey = 40; } },
        { R"({"volume": 300, "pan": -4, "reverb": 128, "chorus": "200"})",
          [] (ChannelSettings& s) { s.volume = 127, s.pan = 0, s.reverb = 127, s.chorus = 127; } },
        { R"({"role": "Drum"})", [] (ChannelSettings& s) { s.role = ChannelRole::chord; } },
        { R"({"role": "pad", "ntr": "guitar", "ntt": "gtrArpeggio"})",
          [] (ChannelSettings& s) { s.role = ChannelRole::pad, s.ntr = TranspositionRule::guitar, s.ntt = TranspositionTable::gtrArpeggio; } },
        { R"({"ntr": "rootTrans", "ntt": "gtrArpeggio"})",
          [] (ChannelSettings& s) { s.ntr = TranspositionRule::rootTrans, s.ntt = TranspositionTable::chord; } },
        { R"({"role": null, "ntr": null, "ntt": null})",
          [] (ChannelSettings& s) { s.role = ChannelRole::chord, s.ntr = TranspositionRule::rootTrans, s.ntt = TranspositionTable::chord; } },
        { R"({"ntt": "Y-chd", "ntr": 7})", [] (ChannelSettings& s) { s.ntt = TranspositionTable::chord, s.ntr = TranspositionRule::rootTrans; } },
        { R"({"flags": {"mute": false, "minorLayer": true, "c7Bypass": null}})",
          [] (ChannelSettings& s) { s.mute = false, s.minorLayer = true; } },
        { R"({"flags": [true], "channel": 5})", nullptr },
        { R"([{"volume": 1}])", nullptr },
        { "7", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        auto expected = base;

        if (c.expectedChange != nullptr)
            c.expectedChange (expected);

        // fromString also accepts a bare value; JSON::parse takes only an object or an array at
        // the top, so the case "7" would not arrive as a number.
        const auto object = juce::JSON::fromString (c.json);
        const auto result = channelSettingsFromJson (object, base);
        EXPECT_TRUE (result == expected) << juce::JSON::toString (channelSettingsToJson (result, 1), true);
    }
}

TEST (CasmJsonReader, IntPropertyConversions)
{
    constexpr int minInt = std::numeric_limits<int>::min();
    constexpr int maxInt = std::numeric_limits<int>::max();

    struct Case
    {
        const char* json;
        int expected;   // with a default of -7
    };

    // The default of -7 is no case's converted value, so it shows that a member was treated as
    // absent: that holds for a missing name, for null and for a holder that is no object. Text
    // without a number, an array or an object gives 0 instead. Fractions are cut towards zero, 3.9
    // to 3 and -3.9 to -3, and values beyond the range of int stop at its ends.
    const Case cases[] = {
        { R"({"v": 42})", 42 },
        { R"({"v": 3.9})", 3 },
        { R"({"v": -3.9})", -3 },
        { R"({"v": "12abc"})", 12 },
        { R"({"v": "  -5 "})", -5 },
        { R"({"v": "abc"})", 0 },
        { R"({"v": true})", 1 },
        { R"({"v": false})", 0 },
        { R"({"v": null})", -7 },
        { R"({"w": 1})", -7 },
        { R"({"v": 1e300})", maxInt },
        { R"({"v": -1e300})", minInt },
        { R"({"v": 99999999999})", maxInt },
        { R"({"v": -99999999999})", minInt },
        { R"({"v": "99999999999999999999999"})", maxInt },
        { R"({"v": "-2147483648"})", minInt },
        { R"({"v": [5]})", 0 },
        { R"({"v": {"x": 5}})", 0 },
        { R"([5])", -7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        EXPECT_EQ (intProperty (parse (c.json), "v", -7), c.expected);
    }
}

TEST (CasmJsonReader, NameTablesAndFlag)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::function<void (const Style& before, const Style& after)> check;
    };

    const Case cases[] = {
        { "only the name and an empty channels object", R"({"styleName": "Yeni", "channels": {}})",
          [] (const Style& before, const Style& after)
          {
              EXPECT_EQ (after.name, "Yeni");
              EXPECT_TRUE (after.globalChannels == before.globalChannels);
              // The Fill1 table made before the load is gone: the file's tables replace the old
              // ones and are not merged with them. The flag was true before, and without a member
              // of its own it turns false when no table is read.
              EXPECT_TRUE (after.sectionChannels.empty());
              EXPECT_FALSE (after.hasCasmExtension);
          } },
        { "member names by their leading integer",
          R"({"styleName": "", "channels": {"17": {"volume": 1}, "x": {"volume": 2}, "0": {"volume": 3}, "3abc": {"volume": 4}}})",
          [] (const Style& before, const Style& after)
          {
              // "3abc" is read as 3 and changes index 2. 17, 0 and "x", which is read as 0, lie
              // outside 1 to 16 and are dropped.
              auto expected = before.globalChannels;
              expected[2].volume = 4;
              EXPECT_TRUE (after.globalChannels == expected);
          } },
        { "a section table starts from the section presets, any other from the global table",
          R"({"styleName": "s", "channels": {"2": {"role": "pad"}},
              "sectionChannels": {"Ending1": {"1": {"volume": 11}, "9": {"volume": 19}}, "Ghost": {"1": {"volume": 21}}}})",
          [] (const Style&, const Style& after)
          {
              ASSERT_EQ (after.sectionChannels.size(), 2u);
              auto ending = after.sectionChannels.at ("Ending1");
              auto ghost = after.sectionChannels.at ("Ghost");

              for (int ch = 1; ch <= 16; ++ch)
              {
                  auto preset = defaultChannelSettings (SectionKind::Ending, ch);
                  // Channels without a volume in the file show 100. That includes channel 7,
                  // although its global volume was set to 77 before the load: the section table
                  // does not start from the global one.
                  preset.volume = ch == 1 ? 11 : ch == 9 ? 19 : 100;
                  EXPECT_TRUE (ending[(size_t) ch - 1] == preset) << ch;

                  auto global = after.globalChannels[(size_t) ch - 1];
                  global.volume = ch == 1 ? 21 : global.volume;
                  EXPECT_TRUE (ghost[(size_t) ch - 1] == global) << ch;
              }

              // Ghost has the role that this same file gives to global channel 2, which works only
              // if "channels" is applied before the section tables are built.
              EXPECT_EQ (ghost[1].role, (int) ChannelRole::pad);
              EXPECT_TRUE (after.hasCasmExtension);
          } },
        { "members of the wrong type are skipped",
          R"({"styleName": 5, "channels": [1, 2], "sectionChannels": "Main1", "hasCasmExtension": null})",
          [] (const Style& before, const Style& after)
          {
              // The two required members only have to be there; their types are not part of that
              // check. The number 5 becomes the name "5", a channels array changes nothing, and a
              // null flag counts as absent.
              EXPECT_EQ (after.name, "5");
              EXPECT_TRUE (after.globalChannels == before.globalChannels);
              EXPECT_TRUE (after.sectionChannels.empty());
              EXPECT_FALSE (after.hasCasmExtension);
          } },
        { "a name that is an object keeps the style's name", R"({"styleName": {"a": 1}, "channels": {}, "hasCasmExtension": "1"})",
          [] (const Style& before, const Style& after)
          {
              // An object under styleName still counts as present, so the load succeeds and "Old"
              // stays. For the flag, the text "1" reads as true.
              EXPECT_EQ (after.name, before.name);
              EXPECT_TRUE (after.hasCasmExtension);
          } },
        { "a section table that is not an object is the section presets",
          R"({"styleName": "s", "channels": {}, "sectionChannels": {"Main1": 3}, "hasCasmExtension": false})",
          [] (const Style&, const Style& after)
          {
              for (int ch = 1; ch <= 16; ++ch)
                  EXPECT_TRUE (after.sectionChannels.at ("Main1")[(size_t) ch - 1] == defaultChannelSettings (SectionKind::Main, ch)) << ch;

              // A flag in the file wins over the presence of a table. Without one, reading tables
              // is enough to set it, as in the case with Ending1 and Ghost.
              EXPECT_FALSE (after.hasCasmExtension);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Everything a load may replace gets a recognisable value first: the name, a Fill1 table,
        // a global volume and the flag. What is left over or lost then shows in the checks.
        auto style = threeSections();
        style.name = "Old";
        style.initSectionChannels (style.sections[1]);
        style.sectionChannels["Fill1"][4].volume = 3;
        style.globalChannels[6].volume = 77;
        style.hasCasmExtension = true;
        const auto before = style;

        juce::String error;
        ASSERT_TRUE (loadCasmJsonText (juce::String::fromUTF8 (c.json), style, error)) << error;
        c.check (before, style);

        EXPECT_EQ (style.sections.size(), before.sections.size());
        // Controllers are left out of this comparison because a load may write them for mixer
        // values; notes, programs and bends must never change.
        EXPECT_EQ (nonControllerEvents (style), nonControllerEvents (before));
    }
}

TEST (CasmJsonReader, MixerValuesTheFileCarriesReachTheControllersWhereTheyChangeWhatPlays)
{
    auto style = threeSections();
    style.channelEvents[4].push_back ({ 0, 4, StyleEventType::controller, 7, 40 });   // the set-up volume of channel 5
    test::StyleBuilder extra;
    // The builder serves only to make the event list. Its channel 3 is index 2 here, with volume
    // 55 from the set-up and 90 from the start of Fill1 at tick 5760.
    style.channelEvents[2] = extra.controller (3, 0, 7, 55).controller (3, 3 * tpm, 7, 90).build().channelEvents[2];

    const auto json = R"({"styleName": "s",
        "channels": {"5": {"volume": 90, "pan": 300}, "16": {"reverb": 20}, "3": {"volume": 55, "ntt": "bypass"}},
        "sectionChannels": {"Main1": {"5": {"volume": 70, "chorus": -9}, "3": {"ntt": "melody"}},
                            "Fill1": {"3": {"volume": 90}}, "Ending1": {}}})";

    juce::String error;
    ASSERT_TRUE (loadCasmJsonText (json, style, error)) << error;

    // The set-up value was changed in place, not doubled; a value equal to what plays, or one
    // the file leaves out, writes nothing.
    using Events = std::vector<std::string>;
    // The set-up volume of 40 becomes the file's global 90, and Main1's 70 is added at its first
    // tick, 1920.
    EXPECT_EQ (test::controllerEvents (style, 5, 7), (Events { "0:90", "1920:70" }));
    EXPECT_EQ (test::controllerEvents (style, 5, 10), (Events { "0:127" }));
    // A chorus of -9 is limited to 0, which is what plays already, so no event is written. The pan
    // of 300 above became 127 and did need one.
    EXPECT_EQ (test::controllerEvents (style, 5, 93), Events());
    EXPECT_EQ (test::controllerEvents (style, 16, 91), (Events { "0:20" }));
    EXPECT_EQ (test::controllerEvents (style, 3, 7), (Events { "0:55", "5760:90" }));
    EXPECT_EQ (test::controllerEvents (style, 1, 7), Events());
    EXPECT_EQ (controllerCount (style), 6);   // three written, three there before

    // A section table shows what its section plays where the file is silent.
    const auto& main1 = style.sectionChannels.at ("Main1");
    EXPECT_EQ (main1[4].volume, 70);
    EXPECT_EQ (main1[4].pan, 127);
    EXPECT_EQ (main1[4].chorus, 0);
    EXPECT_EQ (main1[2].volume, 55);
    EXPECT_EQ (main1[2].ntt, (int) TranspositionTable::melody);
    EXPECT_EQ (style.sectionChannels.at ("Fill1")[2].volume, 90);
    // Main1's 70 does not carry over: a section is taken to start from the set-up values and its
    // own controllers, not from the section before it in ticks. In the same way channel 3 is back
    // at 55 here after Fill1's 90.
    EXPECT_EQ (style.sectionChannels.at ("Ending1")[4].volume, 90);
    EXPECT_EQ (style.sectionChannels.at ("Ending1")[2].volume, 55);
    EXPECT_EQ (style.globalChannels[2].ntt, (int) TranspositionTable::bypass);

    // What the tables show is what plays.
    auto derived = style;
    // The copy has its mixer values worked out again from the events alone. If the load had
    // changed a table without writing the matching controller, or the reverse, the two would
    // differ below.
    derived.deriveMixerFromControllers();

    for (const auto& [name, table] : style.sectionChannels)
        for (size_t c = 0; c < 16; ++c)
        {
            SCOPED_TRACE (name.toStdString() + " channel " + std::to_string (c + 1));
            EXPECT_EQ (table[c].volume, derived.sectionChannels.at (name)[c].volume);
            EXPECT_EQ (table[c].pan, derived.sectionChannels.at (name)[c].pan);
            EXPECT_EQ (table[c].reverb, derived.sectionChannels.at (name)[c].reverb);
            EXPECT_EQ (table[c].chorus, derived.sectionChannels.at (name)[c].chorus);
        }
}

TEST (CasmJsonReader, APartialFileChangesOnlyWhatItHolds)
{
    // A mixed style: the bass at volume 55 and pan 20 from the set-up, louder in Fill1.
    auto style = threeSections();
    test::StyleBuilder mix;
    style.channelEvents[10] = mix.controller (11, 0, 7, 55).controller (11, 0, 10, 20).controller (11, 3 * tpm, 7, 80)
                                  .note (11, tpm, 40, 90, 100).build().channelEvents[10];
    // Brings the tables in line with the events before the copy is taken, so the global volume is
    // 55 already and the check at the end proves it was kept.
    style.deriveMixerFromControllers();
    const auto before = style;

    const auto json = R"({"styleName": "s", "channels": {}, "sectionChannels": {"Main1": {"11": {"ntt": "yChord"}},
                                                                               "Fill1": {"11": {"rtr": 4}}}})";
    juce::String error;
    ASSERT_TRUE (loadCasmJsonText (json, style, error)) << error;

    // The file names no mixer value, so no controller may be added, moved or changed. Section
    // tables filled with a default volume and written back would fail here, since channel 11 plays
    // at 55 and 80.
    EXPECT_TRUE (test::sameEvents (style, before));
    EXPECT_EQ (style.sectionChannels.at ("Main1")[10].ntt, (int) TranspositionTable::yChord);
    EXPECT_EQ (style.sectionChannels.at ("Main1")[10].volume, 55);
    EXPECT_EQ (style.sectionChannels.at ("Main1")[10].pan, 20);
    EXPECT_EQ (style.sectionChannels.at ("Fill1")[10].volume, 80);
    EXPECT_EQ (style.sectionChannels.at ("Fill1")[10].rtr, 4);
    EXPECT_EQ (style.globalChannels[10].volume, 55);
}

TEST (CasmJsonReader, FailuresLeaveTheStyleAsItWas)
{
    enum class At { text, nothing, folder };   // what lies at the file's name

    struct Case
    {
        const char* name;
        std::string content;
        const char* error;        // followed by the file's full path when no text is there
        At at = At::text;
    };

    const char* parseFailed = "JSON çözümlenemedi";
    const char* schema = "Geçersiz CASM şeması (styleName/channels yok)";
    // nested (2) gives [[]]. The brackets balance, so only the depth can make such a text fail.
    auto nested = [] (int depth) { return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']'); };

    // Several cases lie one step past a limit whose last accepted value is in
    // AcceptsWhatTheParserReadsSafely: an integer of 19 digits against 18, an exponent of 10
    // digits against 9, 2049 section tables against 2048, and 4097 member names (4094 and the
    // text's own three) against 4096.
    const Case cases[] = {
        { "missing file", "", "Dosya okunamadı: ", At::nothing },
        { "a folder", "", "Dosya okunamadı: ", At::folder },
        { "empty file", "", parseFailed },
        { "syntax error", R"({"styleName": "a", "channels": {})", parseFailed },
        { "a bare number", "42", parseFailed },
        { "a bare string", R"("styleName")", parseFailed },
        { "an array", R"([{"styleName": "a", "channels": {}}])", parseFailed },
        // Text that would overflow the JSON parser's stack or its number accumulators.
        { "nested too deep", R"({"styleName": "a", "channels": {}, "x": )" + nested (64) + "}", parseFailed },
        { "nested far too deep", std::string (200000, '['), parseFailed },
        { "an integer too long", R"({"styleName": "a", "channels": {"1": {"volume": 1234567890123456789}}})", parseFailed },
        { "an exponent too long", R"({"styleName": "a", "channels": {"1": {"volume": 1.5e+1234567890}}})", parseFailed },
        // More section tables than a style could have: the parser would take minutes for many more.
        { "2049 section tables", withSectionTables (2049), parseFailed },
        { "4097 member names", withMemberNames (4094), parseFailed },
        { "no channels", R"({"styleName": "a", "sectionChannels": {}})", schema },
        { "no name", R"({"channels": {"1": {"volume": 1}}})", schema },
    };

    test::TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("bad.casm.json");
        // All cases share one name, so the file or folder of the case before must go first; the
        // missing file case relies on it.
        file.deleteRecursively();

        // Empty content still creates a file, which fails in parsing, while a missing file or a
        // folder fails in reading. Only the reading errors carry the path.
        if (c.at == At::text)
        {
            ASSERT_TRUE (test::writeBytes (file, c.content.c_str()));
        }
        else if (c.at == At::folder)
        {
            ASSERT_TRUE (file.createDirectory());
        }

        auto style = threeSections();
        style.initSectionChannels (style.sections[0]);
        style.hasCasmExtension = false;
        const auto before = style;

        juce::String error;
        EXPECT_FALSE (loadCasmJsonFile (file, style, error));
        EXPECT_EQ (error, test::utf8 (c.error) + (c.at != At::text ? file.getFullPathName() : juce::String()));
        EXPECT_EQ (style.name, before.name);
        EXPECT_TRUE (style.globalChannels == before.globalChannels);
        EXPECT_TRUE (style.sectionChannels == before.sectionChannels);
        EXPECT_EQ (style.hasCasmExtension, before.hasCasmExtension);
        // The style starts with notes alone, so any controller found here would have been written
        // by the failed load.
        EXPECT_EQ (controllerCount (style), 0);
    }
}

TEST (CasmJsonReader, AcceptsWhatTheParserReadsSafely)
{
    // Brackets inside a string are text and not nesting: six hundred of them must not count
    // towards the depth limit.
    const auto brackets = std::string (300, '[') + std::string (300, '{');
    const std::string json = R"({"styleName": ")" + brackets + R"(", "x": [[[[[[[[[[]]]]]]]]]],
        "channels": {"1": {"volume": 123456789012345678, "pan": 2e123456789, "reverb": 0.0000000000000000000000000000001,
                           "chorus": 12.5e-3}}})";

    auto style = threeSections();
    juce::String error;
    ASSERT_TRUE (loadCasmJsonText (juce::String::fromUTF8 (json.c_str()), style, error)) << error;
    EXPECT_EQ (style.name, juce::String (brackets));
    // The 18-digit volume and the pan of 2e123456789 are far too large and stop at 127. The tiny
    // reverb and the chorus of 0.0125 are cut to 0.
    EXPECT_EQ (style.globalChannels[0].volume, 127);
    EXPECT_EQ (style.globalChannels[0].pan, 127);
    EXPECT_EQ (style.globalChannels[0].reverb, 0);
    EXPECT_EQ (style.globalChannels[0].chorus, 0);

    ASSERT_TRUE (loadCasmJsonText (withSectionTables (2048), style, error)) << error;
    // No section is named "0" to "2047", yet the reader keeps every table; the writer would leave
    // them out.
    EXPECT_EQ (style.sectionChannels.size(), 2048u);
    EXPECT_TRUE (loadCasmJsonText (withMemberNames (4093), style, error)) << error;
}

//==============================================================================
TEST (CasmJsonRoundTrip, StyleToCasmJsonToStyle)
{
    auto style = threeSections();
    style.name = test::utf8 ("Çiftetelli \"özel\"");
    style.hasCasmExtension = true;

    // Spreads different values over the channels, all within what the reader keeps unchanged; one
    // that was limited or replaced by a fallback would break the comparison. Seed 20, for example,
    // gives role 2, rtr 6 and volume 140 % 128 = 12. The global table uses seeds 1 to 16, Main1 20
    // to 35 and Ending1 40 to 55, so mixing up tables or channels shows.
    auto vary = [] (ChannelSettings& s, int seed)
    {
        s.role = seed % 6;
        s.ntr = seed % 3;
        // The valid table numbers depend on the rule, 0 to 2 under guitar and 0 to 8 otherwise, so
        // ntr has to be set first.
        s.ntt = s.ntr == TranspositionRule::guitar ? seed % 3 : seed % 9;
        s.loLimit = seed % 40;
        s.hiLimit = 80 + seed % 40;
        s.rootNote = 40 + seed % 30;
        s.highKey = seed % 12;
        s.rtr = seed % 7;
        s.mute = seed % 2 == 0;
        s.bypassChord = seed % 3 == 0;
        s.minorLayer = seed % 5 == 0;
        s.majorLayer = seed % 7 == 0;
        s.c7Bypass = seed % 11 == 0;
        s.volume = (seed * 7) % 128;
        s.pan = (seed * 11) % 128;
        s.reverb = (seed * 13) % 128;
        s.chorus = (seed * 17) % 128;
    };

    for (int ch = 0; ch < 16; ++ch)
        vary (style.globalChannels[(size_t) ch], ch + 1);

    // Fill1 gets no table, so comparing sectionChannels later also shows that loading does not
    // invent one.
    style.initSectionChannels (style.sections[0]);
    style.initSectionChannels (style.sections[2]);

    for (int ch = 0; ch < 16; ++ch)
    {
        vary (style.sectionChannels["Main1"][(size_t) ch], ch + 20);
        vary (style.sectionChannels["Ending1"][(size_t) ch], ch + 40);
    }

    test::TemporaryFolder folder;
    const auto file = folder.file ("round.casm.json");
    juce::String error;
    ASSERT_TRUE (saveCasmJsonFile (style, file, error)) << error;

    // Read into the same sections and notes with fresh settings.
    auto loaded = threeSections();
    // Starts as the opposite of the saved flag, so the true found afterwards comes from the file.
    loaded.hasCasmExtension = false;
    ASSERT_TRUE (loadCasmJsonFile (file, loaded, error)) << error;

    EXPECT_EQ (loaded.name, style.name);
    EXPECT_TRUE (loaded.globalChannels == style.globalChannels);
    EXPECT_TRUE (loaded.sectionChannels == style.sectionChannels);
    EXPECT_TRUE (loaded.hasCasmExtension);
    // Controllers may differ: the saved style had mixer values in its tables without events for
    // them, and loading writes the missing ones.
    EXPECT_EQ (nonControllerEvents (loaded), nonControllerEvents (style));
    EXPECT_EQ (loaded.sections.size(), style.sections.size());
    EXPECT_EQ (writeCasmJson (loaded), writeCasmJson (style));
}

} // namespace orvek

// The real style files through every writer and back: what the import made of them must
// survive the device file, the MIDI export, the CFG file and the CASM JSON file.

#include "formats/CasmJsonFile.h"
#include "formats/CfgFile.h"
#include "formats/MidiExport.h"
#include "formats/ZkvFile.h"
#include "support/RealStyles.h"
#include "support/StyleBuilder.h"
#include "support/TickOrder.h"

namespace orvek
{
namespace
{

// The tests compare and trace sections through this text, so a mismatch shows in words. A field
// left out of it is not compared.
std::string describe (const Section& s)
{
    return (s.name + " kind " + juce::String (s.kind) + " number " + juce::String (s.number)
            + " ticks " + juce::String (s.startTick) + ".." + juce::String (s.endTick)
            + " measures " + juce::String (s.measures)).toStdString();
}

std::vector<std::string> describeSections (const Style& style)
{
    std::vector<std::string> result;

    for (const auto& s : style.sections)
        result.push_back (describe (s));

    return result;
}

// The channel is printed as stored, from 0, while the traces in the tests add 1 to it.
std::string describe (const StyleEvent& e)
{
    return std::to_string (e.tick) + " ch" + std::to_string (e.channel) + " t" + std::to_string (e.type)
         + " " + std::to_string (e.data1) + " " + std::to_string (e.value);
}

// Keeps the order of the list, so two lists with the same events in another order within a tick
// compare as different.
std::vector<std::string> describeEvents (const EventList& list)
{
    std::vector<std::string> result;

    for (const auto& e : list)
        result.push_back (describe (e));

    return result;
}

// Flattens a table to four numbers per channel: the values of index 10 stand at places 40 to 43.
// Other fields, such as ntt, stay out, so tables that differ only there still compare as equal.
std::vector<int> mixerValues (const ChannelSettingsTable& table)
{
    std::vector<int> values;

    for (const auto& s : table)
        values.insert (values.end(), { s.volume, s.pan, s.reverb, s.chorus });

    return values;
}

class RealStyleRoundTrip : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_FIXTURES();
        original = test::importRealStyle (GetParam());
        // The tests loop over the sections, and a style without any would pass them unchecked. A
        // fatal failure here also keeps the test body from running.
        ASSERT_FALSE (original.sections.empty());
    }

    Style original;
};

// Goes from style to bytes to style to bytes. The first half compares what was read with the
// original, the second compares the two byte blocks.
TEST_P (RealStyleRoundTrip, deviceFileKeepsSectionsRulesAndEventsAndReadsBackToTheSameBytes)
{
    juce::MemoryBlock written;
    juce::String error;
    ASSERT_TRUE (writeZkvStyle (original, written, error)) << error;

    Style loaded;
    ASSERT_TRUE (readZkvStyle (written, "style.zkv", loaded, error)) << error;
    ASSERT_EQ (loaded.sections.size(), original.sections.size());
    EXPECT_TRUE (loaded.hasCasmExtension);
    EXPECT_FALSE (loaded.initEnabled);

    const auto setup = collectInitSetup (original);
    // The sections read back must lie end to end from tick 0, wherever they stood in the original.
    // If the first ends at 7680, the second has to start at 7680.
    int runningTick = 0;

    for (size_t i = 0; i < original.sections.size(); ++i)
    {
        const auto& before = original.sections[i];
        const auto& after = loaded.sections[i];
        SCOPED_TRACE (describe (before));

        EXPECT_EQ (after.kind, before.kind);
        EXPECT_EQ (after.number, before.number);
        EXPECT_EQ (after.name, before.name);
        EXPECT_EQ (after.measures, before.measures);
        EXPECT_EQ (after.startTick, runningTick);
        runningTick = after.endTick;

        EXPECT_EQ (loaded.sectionPartConfig (after), original.sectionPartConfig (before));

        // The expected number comes from encoding the original section with the init setup, not
        // from counting its own events, as the encoded list can hold a different number.
        const auto device = encodeSectionEvents (original, before, ticksPerMeasure (original), before.measures, setup);
        size_t count = 0;

        for (const auto& list : loaded.channelEvents)
            count += (size_t) std::count_if (list.begin(), list.end(), [&after] (const StyleEvent& e)
            {
                // The end tick is excluded, so an event on the border of two sections counts for
                // the later one only.
                return e.tick >= after.startTick && e.tick < after.endTick;
            });

        EXPECT_EQ (count, device.size());
    }

    juce::MemoryBlock rewritten;
    // The source is now the style that was read, so whatever the writer needs and the reader
    // dropped or changed would show up as different bytes.
    ASSERT_TRUE (writeZkvStyle (loaded, rewritten, error)) << error;
    EXPECT_TRUE (rewritten == written) << "a device file read and written again must not change";
}

TEST_P (RealStyleRoundTrip, theMeasuredSizeIsTheWrittenFileSectionBySection)
{
    juce::MemoryBlock written;
    juce::String error;
    ASSERT_TRUE (writeZkvStyle (original, written, error)) << error;

    const auto size = measureZkvFile (original);
    EXPECT_EQ (size.bytes, (int64_t) written.getSize());
    ASSERT_EQ (size.sectionEvents.size(), original.sections.size());

    const auto* bytes = static_cast<const uint8_t*> (written.getData());
    int64_t total = 0;

    for (size_t i = 0; i < original.sections.size(); ++i)
    {
        // Table entries are 12 bytes long from byte 152, with the size of the section's events in
        // bytes 8 to 11. Entry 2 starts at 176 and has its size at 184.
        const auto* entry = bytes + 152 + 12 * i;
        // The lowest byte comes first. The cast keeps the top byte out of the sign bit: 00 00 00
        // 80 gives 2147483648 and not a negative size.
        const auto sizeInFile = (int64_t) (entry[8] | (entry[9] << 8) | (entry[10] << 16) | ((uint32_t) entry[11] << 24));
        // Multiplies the measured count instead of dividing the size, so a size that is no
        // multiple of 6 fails here and is not rounded away as in the total below.
        EXPECT_EQ (size.sectionEvents[i] * 6, sizeInFile) << original.sections[i].name;
        total += sizeInFile / 6;
    }

    EXPECT_EQ (size.totalEvents, total);
}

TEST_P (RealStyleRoundTrip, midiExportImportsBackToTheSameStyle)
{
    juce::MemoryBlock exported;
    juce::String message;
    ASSERT_TRUE (exportMidiStyle (original, exported, message)) << message;

    Style reimported;
    ASSERT_TRUE (importMidiStyle (exported, "export.mid", reimported, message, 2)) << message;

    // Start and end ticks are part of the text, so the sections must come back at their old
    // places, unlike in the device file, where they are laid out anew from 0.
    EXPECT_EQ (describeSections (reimported), describeSections (original));
    EXPECT_EQ (reimported.initTick, original.initTick);
    EXPECT_EQ (reimported.ppqn, original.ppqn);
    EXPECT_EQ (reimported.timeSigNumerator, original.timeSigNumerator);
    EXPECT_EQ (reimported.timeSigDenominator, original.timeSigDenominator);

    // The file holds whole microseconds per quarter note.
    const auto microseconds = std::lround (60000000.0 / original.tempoBpm);
    // At 130 BPM a quarter note is 461538.46 microseconds, stored as 461538, which reads back as
    // about 130.00013. Comparing with the original tempo would fail for such styles.
    EXPECT_DOUBLE_EQ (reimported.tempoBpm, 60000000.0 / (double) microseconds);

    for (size_t c = 0; c < 16; ++c)
    {
        SCOPED_TRACE ("channel " + std::to_string (c + 1));
        EXPECT_EQ (describeEvents (reimported.channelEvents[c]), describeEvents (original.channelEvents[c]));
    }

    EXPECT_EQ (reimported.importWarnings, original.importWarnings);
}

TEST_P (RealStyleRoundTrip, cfgFileRestoresTheMixerOfChannels9To16InEverySection)
{
    const auto text = writeCfgText (original);

    auto edited = original;

    // Indices 8 to 15 are channels 9 to 16. Overwriting their values in the copy means that the
    // old ones can only come back from the text.
    for (auto& [name, table] : edited.sectionChannels)
        for (size_t c = 8; c < 16; ++c)
            table[c].volume = table[c].pan = table[c].reverb = table[c].chorus = 1;

    juce::String summary, error;
    ASSERT_TRUE (loadCfgText (text, "style.cfg", edited, summary, error)) << error;

    const auto sections = (int) original.sections.size();
    // Eight lines are counted per section: 12 sections give 12 and 96. The parts with Turkish
    // letters go through fromUTF8 because juce::String takes a plain literal as ASCII.
    EXPECT_EQ (summary, juce::String (sections) + juce::String::fromUTF8 (" bölüm, ")
                            + juce::String (sections * 8) + " kanal sat" + juce::String::fromUTF8 ("ırı"));

    for (const auto& section : original.sections)
    {
        SCOPED_TRACE (describe (section));
        const auto& before = original.sectionChannels.at (section.name);
        const auto& after = edited.sectionChannels.at (section.name);

        for (size_t c = 8; c < 16; ++c)
        {
            EXPECT_EQ (after[c].volume, before[c].volume);
            EXPECT_EQ (after[c].pan, before[c].pan);
            EXPECT_EQ (after[c].reverb, before[c].reverb);
            EXPECT_EQ (after[c].chorus, before[c].chorus);
        }
    }

    // What the mixer shows is what plays: the controllers say the same.
    auto derived = edited;
    // The overwriting above touched the tables and not the events. Here a copy has its mixer
    // worked out from the events again, and it must agree with the loaded tables on every channel,
    // 1 to 8 included.
    derived.deriveMixerFromControllers();

    for (const auto& section : original.sections)
        EXPECT_EQ (mixerValues (derived.sectionChannels.at (section.name)),
                   mixerValues (edited.sectionChannels.at (section.name))) << describe (section);
}

TEST_P (RealStyleRoundTrip, casmJsonFileRestoresEveryChannelTable)
{
    const auto text = writeCasmJson (original);

    auto cleared = original;
    // Name, section tables and global channels are wiped first, so that a loader that skips one of
    // them cannot pass on what the copy already held.
    cleared.name = "other";
    cleared.sectionChannels.clear();
    cleared.resetGlobalChannels();

    juce::String error;
    ASSERT_TRUE (loadCasmJsonText (text, cleared, error)) << error;

    EXPECT_EQ (cleared.name, original.name);
    EXPECT_EQ (cleared.globalChannels, original.globalChannels);
    EXPECT_EQ (cleared.hasCasmExtension, original.hasCasmExtension);
    // Equal sizes, together with finding each original name in the loop below, also rule out extra
    // tables.
    ASSERT_EQ (cleared.sectionChannels.size(), original.sectionChannels.size());

    for (const auto& [name, table] : original.sectionChannels)
    {
        SCOPED_TRACE (name.toStdString());
        ASSERT_EQ (cleared.sectionChannels.count (name), 1u);
        EXPECT_EQ (cleared.sectionChannels.at (name), table);
    }
}

// Loads the file over a style that already holds the same tables. Nothing may move: neither the
// events in memory nor a byte of the device file written from them.
TEST_P (RealStyleRoundTrip, casmJsonFileLoadedAgainLeavesTheDeviceFileAsItWas)
{
    juce::MemoryBlock before, after;
    juce::String error;
    ASSERT_TRUE (writeZkvStyle (original, before, error)) << error;

    test::TemporaryFolder folder;
    const auto file = folder.file ("style.casm.json");
    ASSERT_TRUE (saveCasmJsonFile (original, file, error)) << error;

    auto loaded = original;
    ASSERT_TRUE (loadCasmJsonFile (file, loaded, error)) << error;
    EXPECT_TRUE (test::sameEvents (loaded, original));
    ASSERT_TRUE (writeZkvStyle (loaded, after, error)) << error;
    EXPECT_TRUE (after == before);
}

TEST_P (RealStyleRoundTrip, partialCasmJsonFileKeepsTheMix)
{
    const auto* main = std::find_if (original.sections.data(), original.sections.data() + original.sections.size(),
                                     [] (const Section& s) { return s.kind == SectionKind::Main; });
    // Must hold before main is used, since the end pointer cannot be read. The pointer stays good
    // because only copies of original are changed below.
    ASSERT_NE (main, original.sections.data() + original.sections.size());

    // Only the bass table of the first Main section.
    const auto json = "{\"styleName\": \"x\", \"channels\": {}, \"sectionChannels\": {\"" + main->name
                    + "\": {\"11\": {\"ntt\": \"yChord\"}}}}";
    auto loaded = original;
    juce::String error;
    ASSERT_TRUE (loadCasmJsonText (json, loaded, error)) << error;

    EXPECT_TRUE (test::sameEvents (loaded, original));
    const auto& before = original.sectionChannels.at (main->name);
    const auto& after = loaded.sectionChannels.at (main->name);
    EXPECT_EQ (mixerValues (after), mixerValues (before));
    // The JSON counts channels from 1 and the table from 0, so key "11" lands at index 10.
    EXPECT_EQ (after[10].ntt, (int) TranspositionTable::yChord);
    // The tables in the file replace the whole set: sections it does not name have no table of
    // their own afterwards.
    EXPECT_EQ (loaded.sectionChannels.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (RealStyles, RealStyleRoundTrip, ::testing::ValuesIn (test::realStyleFiles),
                          [] (const auto& paramInfo)
                          {
                              auto name = std::string (paramInfo.param);
                              // GoogleTest takes only letters, digits and underscores in these
                              // names, so "Pop 1.mid" becomes Pop_1_mid. Names must also be
                              // unique, so two files may not differ in punctuation alone. The cast
                              // is needed because isalnum is undefined for negative values, which
                              // bytes of non-ASCII letters can be.
                              std::replace_if (name.begin(), name.end(), [] (char ch) { return ! std::isalnum ((unsigned char) ch); }, '_');
                              return name;
                          });

/** The events of a device file's section table entry i: tick, channel, type, data1, data2. */
std::vector<std::array<int, 5>> deviceEvents (const juce::MemoryBlock& bytes, size_t i)
{
    const auto* b = static_cast<const uint8_t*> (bytes.getData());
    auto u32 = [b] (size_t at) { return (size_t) (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24)); };
    const auto offset = u32 (152 + 12 * i + 4);
    const auto size = u32 (152 + 12 * i + 8);
    std::vector<std::array<int, 5>> events;

    // Each event takes 6 bytes, the first two being the tick, low byte first: 80 07 is 1920. An
    // incomplete event at the end is left out: a size of 14 gives two events.
    for (auto at = offset; at + 6 <= offset + size; at += 6)
        events.push_back ({ b[at] | (b[at + 1] << 8), b[at + 2], b[at + 3], b[at + 4], b[at + 5] });

    return events;
}

TEST (RealStyleDeviceFile, programsAndControllersStandBeforeTheNoteOnsOfTheirTick)
{
    ORVEK_REQUIRE_FIXTURES();
    size_t checked = 0;

    for (const auto* name : test::realStyleFiles)
    {
        SCOPED_TRACE (name);
        const auto style = test::importRealStyle (name);
        juce::MemoryBlock written;
        juce::String error;
        ASSERT_TRUE (writeZkvStyle (style, written, error)) << error;

        for (size_t i = 0; i < style.sections.size(); ++i)
        {
            const auto& section = style.sections[i];
            SCOPED_TRACE (section.name.toStdString());
            const auto events = deviceEvents (written, i);
            // A section without a measure count is taken as four measures long: 7680 ticks where a
            // measure has 1920.
            const auto loopTicks = ticksPerMeasure (style) * (section.measures > 0 ? section.measures : 4);

            auto firstIndex = [&events] (auto&& matches)
            {
                // Gives events.size() when nothing matches, which both uses below rely on.
                return (size_t) (std::find_if (events.begin(), events.end(), matches) - events.begin());
            };

            for (const auto& lead : test::eventsLeadingNoteOns (style, section, loopTicks))
            {
                const auto noteOn = firstIndex ([&lead] (const std::array<int, 5>& e)
                {
                    return e[0] == lead.tick && e[1] == lead.channel && e[2] == StyleEventType::noteOn;
                });

                if (noteOn == events.size())
                    continue;   // a note-on at the last tick of the loop is not written

                // In the device file a program change has its number in data1 and 0 in the last
                // byte, whatever value the style's event holds.
                const auto value = lead.type == StyleEventType::programChange ? 0 : lead.value;
                const auto event = firstIndex ([&lead, value] (const std::array<int, 5>& e)
                {
                    return e[0] == lead.tick && e[1] == lead.channel && e[2] == lead.type && e[3] == lead.data1 && e[4] == value;
                });

                // An event missing from the file has the index events.size(), which is above that
                // of any note-on found, so it fails here too.
                EXPECT_LT (event, noteOn) << "tick " << lead.tick << " channel " << lead.channel + 1
                                          << " type " << (int) lead.type << " " << (int) lead.data1;
                ++checked;
            }
        }
    }

    // Without this the test would pass even if no event had been compared.
    EXPECT_GT (checked, 0u);
}

} // namespace
} // namespace orvek

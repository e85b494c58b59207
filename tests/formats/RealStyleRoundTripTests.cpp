// The real style files through every writer and back: what the import made of them must
// survive the device file, the MIDI export, the CFG file and the CASM JSON file.

#include "formats/CasmJsonFile.h"
#include "formats/CfgFile.h"
#include "formats/MidiExport.h"
#include "formats/ZkvFile.h"
#include "support/RealStyles.h"

namespace orvek
{
namespace
{

// Puts the compared fields into one line of text, so a failed comparison prints readable sections.
// A field missing here would go unchecked in the MIDI test, which compares sections only through
// this text.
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

// Tick 480, channel 9, type 1, data1 60 and value 100 give "480 ch9 t1 60 100". The channel
// appears as stored, while the trace in the MIDI test counts from one.
std::string describe (const StyleEvent& e)
{
    return std::to_string (e.tick) + " ch" + std::to_string (e.channel) + " t" + std::to_string (e.type)
         + " " + std::to_string (e.data1) + " " + std::to_string (e.value);
}

std::vector<std::string> describeEvents (const EventList& list)
{
    std::vector<std::string> result;

    for (const auto& e : list)
        result.push_back (describe (e));

    return result;
}

// Flattens four values per table entry, in the order volume, pan, reverb, chorus. A mismatch at
// index 34 is therefore the reverb of entry 8, as 34 = 8 * 4 + 2.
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
        // A fatal failure in SetUp keeps the test body from running, so the loops over sections
        // below can't pass by having nothing to check.
        ASSERT_FALSE (original.sections.empty());
    }

    // Imported afresh for each test. Tests that need to change a style do it on a copy, so this
    // stays the reference.
    Style original;
};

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
    // Start ticks are not compared with the original: loaded sections must lie back to back from
    // tick 0. If the first ends at 1920, the second has to start at 1920.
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

        // Encodes the original section again to learn how many events it should have on the
        // device. Only the number is compared, summed over all channel lists.
        const auto device = encodeSectionEvents (original, before, ticksPerMeasure (original), before.measures, setup);
        size_t count = 0;

        for (const auto& list : loaded.channelEvents)
            count += (size_t) std::count_if (list.begin(), list.end(), [&after] (const StyleEvent& e)
            {
                // The end is exclusive: an event on the tick where two sections meet belongs to
                // the later one and is not counted twice.
                return e.tick >= after.startTick && e.tick < after.endTick;
            });

        EXPECT_EQ (count, device.size());
    }

    // Equal bytes show only that a second pass changes nothing. What the first write kept is
    // covered by the section checks above.
    juce::MemoryBlock rewritten;
    ASSERT_TRUE (writeZkvStyle (loaded, rewritten, error)) << error;
    EXPECT_TRUE (rewritten == written) << "a device file read and written again must not change";
}

TEST_P (RealStyleRoundTrip, midiExportImportsBackToTheSameStyle)
{
    const auto exported = exportMidiStyle (original);

    Style reimported;
    juce::String message;
    ASSERT_TRUE (importMidiStyle (exported, "export.mid", reimported, message, 2)) << message;

    EXPECT_EQ (describeSections (reimported), describeSections (original));
    EXPECT_EQ (reimported.initTick, original.initTick);
    EXPECT_EQ (reimported.ppqn, original.ppqn);
    EXPECT_EQ (reimported.timeSigNumerator, original.timeSigNumerator);
    EXPECT_EQ (reimported.timeSigDenominator, original.timeSigDenominator);

    // The file holds whole microseconds per quarter note.
    const auto microseconds = std::lround (60000000.0 / original.tempoBpm);
    // The expected tempo goes through the same rounding: 117 BPM is 512820.51 microseconds, stored
    // as 512821, which reads back as about 116.99989. 120 BPM gives exactly 500000 and survives
    // unchanged.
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

    // The text was taken before this copy is altered. Setting channels 9 to 16 (indices 8 to 15)
    // to 1 makes the load bring the old values back; otherwise a load that did nothing could pass.
    auto edited = original;

    for (auto& [name, table] : edited.sectionChannels)
        for (size_t c = 8; c < 16; ++c)
            table[c].volume = table[c].pan = table[c].reverb = table[c].chorus = 1;

    juce::String summary, error;
    ASSERT_TRUE (loadCfgText (text, "style.cfg", edited, summary, error)) << error;

    const auto sections = (int) original.sections.size();
    // Eight channel lines are expected per section, so 5 sections give 40. The parts with Turkish
    // letters need fromUTF8, since a plain literal is taken as ASCII.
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
    // Derives into a second copy, so the loaded tables remain for comparison. This check covers
    // the whole table, not just channels 9 to 16.
    derived.deriveMixerFromControllers();

    for (const auto& section : original.sections)
        EXPECT_EQ (mixerValues (derived.sectionChannels.at (section.name)),
                   mixerValues (edited.sectionChannels.at (section.name))) << describe (section);
}

TEST_P (RealStyleRoundTrip, casmJsonFileRestoresEveryChannelTable)
{
    const auto text = writeCasmJson (original);

    // Name and channel tables are wiped so that they have to come from the JSON text, not from the
    // copy.
    auto cleared = original;
    cleared.name = "other";
    cleared.sectionChannels.clear();
    cleared.resetGlobalChannels();

    juce::String error;
    ASSERT_TRUE (loadCasmJsonText (text, cleared, error)) << error;

    EXPECT_EQ (cleared.name, original.name);
    EXPECT_EQ (cleared.globalChannels, original.globalChannels);
    EXPECT_EQ (cleared.hasCasmExtension, original.hasCasmExtension);
    // Equal sizes, together with every original name being found below, rule out extra tables as
    // well as lost ones.
    ASSERT_EQ (cleared.sectionChannels.size(), original.sectionChannels.size());

    for (const auto& [name, table] : original.sectionChannels)
    {
        SCOPED_TRACE (name.toStdString());
        ASSERT_EQ (cleared.sectionChannels.count (name), 1u);
        EXPECT_EQ (cleared.sectionChannels.at (name), table);
    }
}

INSTANTIATE_TEST_SUITE_P (RealStyles, RealStyleRoundTrip, ::testing::ValuesIn (test::realStyleFiles),
                          [] (const auto& paramInfo)
                          {
                              auto name = std::string (paramInfo.param);
                              // Test names may hold only letters, digits and underscores, so "Slow
                              // Rock.sty" becomes "Slow_Rock_sty". Names must also stay unique
                              // after this: two files differing only in replaced characters would
                              // collide. The cast is needed because isalnum is undefined for
                              // negative char values.
                              std::replace_if (name.begin(), name.end(), [] (char ch) { return ! std::isalnum ((unsigned char) ch); }, '_');
                              return name;
                          });

} // namespace
} // namespace orvek

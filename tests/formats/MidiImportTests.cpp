/*
 * Runs the MIDI style importer on Standard MIDI Files and compares the resulting Style, message,
 * summary and warnings with fixed expectations. Most tests describe a small file through a
 * builder, turn it into bytes and pass it to importBytes, which imports into a fresh Style, so no
 * state passes from one case to the next. Tests that need a prepared Style, a file on disk or a
 * refusal call importMidiStyle or loadMidiStyleFile directly. The malformed and real-file groups
 * at the end check the same results on damaged bytes and on fixture files with recorded facts.
 * Channels count from 1 in the builders and warning texts, and from 0 in the Style's lists.
 */
#include "formats/MidiImport.h"
#include "support/Fixtures.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using test::Bytes;
using test::SmfBuilder;

using test::utf8;

/** The outcome of one import into a fresh style. */
struct Imported
{
    bool ok = false;
    // Empty after a plain success. A refusal puts its reason here, and a success without section
    // markers puts a warning here, so a filled message alone does not mean failure; look at ok as
    // well.
    juce::String message;
    Style style;
};

// With the default bendRange of 0 the importer inserts no controllers of its own, so event lists
// can be compared with just what the file holds. Tests of the bend range pass a positive number of
// semitones.
Imported importBytes (const Bytes& bytes, int bendRange = 0, const juce::String& fileName = "test.mid")
{
    Imported result;
    result.ok = importMidiStyle (juce::MemoryBlock (bytes.data(), bytes.size()), fileName,
                                 result.style, result.message, bendRange);
    return result;
}

/** A file of one track holding the given markers (text, tick) and a note at lastNoteTick. */
Bytes markerFile (const std::vector<std::pair<std::string, uint32_t>>& markers, uint32_t lastNoteTick = 19200)
{
    // 480 ticks to the quarter note gives 1920 ticks to a 4/4 measure, the unit behind the marker
    // ticks used in the tables below.
    SmfBuilder smf (480, 0);
    auto& t = smf.track();

    for (const auto& m : markers)
        t.marker (m.second, m.first);

    // This note is the file's last channel event, and its tick closes the last section. The
    // default of 19200 is ten 4/4 measures from the start.
    t.noteOn (lastNoteTick, 1, 60, 100);
    return smf.build();
}

// Keeps the order in which the style stores its sections, so comparing the result also checks the
// sorting by kind and number.
juce::StringArray sectionNames (const Style& style)
{
    juce::StringArray names;

    for (const auto& s : style.sections)
        names.add (s.name);

    return names;
}

// A missing section fails the test but still gives a usable reference, so the checks that follow
// report differences instead of reading through null. A found section lives inside the style
// passed in, so the reference must not outlast that style.
const Section& sectionAt (const Style& style, const juce::String& name)
{
    const auto* s = style.findSection (name);
    EXPECT_NE (s, nullptr) << name;
    // Static because a reference to it is returned; a local object would be gone when the caller
    // reads it.
    static const Section none;
    return s != nullptr ? *s : none;
}

//==============================================================================
TEST (MidiImportVariationNumber, namesTheVariationOfEveryMarkerForm)
{
    struct Case { const char* text; const char* kind; int expected; };
    // Zero means that no variation is named. Digits win over letters ("Main 2B" is 2), and for a
    // pair of letters the first one decides ("Main BA" is 2, "Fill AB" is 1). Fill with BA is the
    // exception and gives 5, the break fill. A single letter counts from A to H only, so "Main I"
    // is 0, while the doubled "ZZ" of a Fill still gives 26.
    const Case cases[] = {
        { "Main A", "Main", 1 },        { "Main D", "Main", 4 },         { "Intro C", "Intro", 3 },
        { "Ending B", "Ending", 2 },    { "Fill In AA", "Fill", 1 },     { "Fill In BA", "Fill", 5 },
        { "Fill In CC", "Fill", 3 },    { "Fill In DD", "Fill", 4 },     { "Break", "Break", 0 },
        { "Main-2", "Main", 2 },        { "Main 12", "Main", 12 },       { "Main 2B", "Main", 2 },
        { "MainA", "Main", 1 },         { "  Main   C  ", "Main", 3 },   { "Main a", "Main", 1 },
        { "Main H", "Main", 8 },        { "Main I", "Main", 0 },         { "Main_3.", "Main", 3 },
        { "Intro: B", "Intro", 2 },     { "Fill in bb", "Fill", 2 },     { "Fill IN ba", "Fill", 5 },
        { "Fill AB", "Fill", 1 },       { "Fill In A", "Fill", 1 },      { "Main BB", "Main", 2 },
        { "Main BA", "Main", 2 },       { "Fill In ZZ", "Fill", 26 },    { "Main Intro", "Main", 0 },
        { "Main 40", "Main", 40 },      { "Main 0", "Main", 0 },         { "Main ?", "Main", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The raw number is checked here, before any section takes it: "Main 40" stays 40 although
        // the import later refuses to use a number that high for a section.
        EXPECT_EQ (parseVariationNumber (c.text, c.kind), c.expected);
    }
}

TEST (MidiImportMarkers, classifiesByExactPrefixAndNumbersEachKind)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> markers;
        std::vector<const char*> expectedNames;   // in (kind, number) order
    };

    // In the case with "Main 40", 40 is above 32 and becomes Main1, "Main 3" gets its own 3, and
    // the bare "Main" takes 2, the smallest number still free. "Break" names no variation and
    // starts its own kind at 1. Kinds are matched with their capital letter, so "main A" makes no
    // section.
    const Case cases[] = {
        { "lower case and unknown texts are ignored",
          { { "main A", 1920 }, { "Verse", 3840 }, { "Main A", 5760 } }, { "Main1" } },
        { "repeated text gets the next free number",
          { { "Main A", 1920 }, { "Main A", 3840 } }, { "Main1", "Main2" } },
        { "a taken number falls back to the smallest free one",
          { { "Main B", 1920 }, { "Main 2", 3840 } }, { "Main1", "Main2" } },
        { "numbers above 32 and unnamed variations take the first free number",
          { { "Main 40", 1920 }, { "Main 3", 3840 }, { "Break", 5760 }, { "Main", 7680 } },
          { "Main1", "Main2", "Main3", "Break1" } },
        { "each kind numbers on its own; sorted by kind then number",
          { { "Ending A", 1920 }, { "Fill In BA", 3840 }, { "Intro B", 5760 }, { "Main A", 7680 }, { "Fill In AA", 9600 } },
          { "Intro2", "Main1", "Fill1", "Fill5", "Ending1" } },
        { "Main A and MainA name the same variation",
          { { "Main A", 1920 }, { "MainA", 3840 } }, { "Main1", "Main2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = importBytes (markerFile (c.markers));
        ASSERT_TRUE (r.ok) << r.message;

        // Built as a StringArray so that one comparison covers the count, spelling and order of
        // the names.
        juce::StringArray expected;
        for (auto* n : c.expectedNames)
            expected.add (n);

        EXPECT_EQ (sectionNames (r.style), expected);
    }
}

TEST (MidiImportMarkers, repeatedMarkerTextMapsToTheLaterSection)
{
    // Main B names variation 2, then Main 2 is taken and becomes Main1: the numbers of the
    // sections built so far decide, in tick order.
    const auto r = importBytes (markerFile ({ { "Main B", 1920 }, { "Main 2", 3840 } }));
    // The set of names is the same whichever marker takes which number, so the start ticks are
    // what tells the two sections apart.
    EXPECT_EQ (sectionAt (r.style, "Main2").startTick, 1920);
    EXPECT_EQ (sectionAt (r.style, "Main1").startTick, 3840);
}

TEST (MidiImportMarkers, textEventsCountLikeMarkersAndTextIsTrimmed)
{
    SmfBuilder smf (480, 0);
    // Uses one text event and one marker, padded with spaces and a tab. "Intro" names no
    // variation, so it becomes Intro1; without trimming, neither text would begin with its section
    // kind.
    smf.track().text (1920, "  Intro  ").marker (3840, "\tMain B ").noteOn (7680, 1, 60, 90);
    const auto r = importBytes (smf.build());

    EXPECT_EQ (sectionNames (r.style), juce::StringArray ({ "Intro1", "Main2" }));
}

TEST (MidiImportMarkers, setUpTickComesFromSIntOrTheFirstSectionMarker)
{
    struct Case { const char* what; std::vector<std::pair<std::string, uint32_t>> markers; int initTick; };
    // A set-up tick of 0 moves to the first section marker, so in the first case SInt at 0 gives
    // 1920. An SInt at 480 stays where it is, and a second SInt changes nothing. When the first
    // section itself starts at 0, there is nothing later to move to and the tick remains 0.
    const Case cases[] = {
        { "SInt at 0 gives way to the first section marker", { { "SInt", 0 }, { "Main A", 1920 } }, 1920 },
        { "no SInt: the first section marker", { { "Main A", 960 }, { "Main B", 2880 } }, 960 },
        { "SInt later than 0 stands", { { "SInt", 480 }, { "Main A", 1920 } }, 480 },
        { "the first SInt counts", { { "SInt", 240 }, { "SInt", 480 }, { "Main A", 1920 } }, 240 },
        { "first section at 0: stays 0", { { "Main A", 0 }, { "Main B", 1920 } }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = importBytes (markerFile (c.markers));
        EXPECT_EQ (r.style.initTick, c.initTick);
        EXPECT_TRUE (r.style.initEnabled);
    }
}

TEST (MidiImportSections, endsAtTheNextMarkerOrTheLastEvent)
{
    // 4/4 at 480: 1920 ticks a measure. Events end at 19200.
    const auto r = importBytes (markerFile ({ { "Main A", 1920 }, { "Main B", 5760 }, { "Fill In AA", 6000 } }, 19200));
    ASSERT_TRUE (r.ok);

    // introOrFill is 1 for the Fill and 0 for both Mains. Measures are rounded up: Fill1 covers
    // 19200 - 6000 = 13200 ticks, which is 6.875 measures and counts as 7.
    struct Case { const char* name; int start, end, measures, introOrFill; };
    const Case cases[] = {
        { "Main1", 1920, 5760, 2, 0 },
        { "Main2", 5760, 6000, 1, 0 },       // ceil (240 / 1920)
        { "Fill1", 6000, 19200, 7, 1 },      // the last event's tick, exclusive
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& s = sectionAt (r.style, c.name);
        EXPECT_EQ (s.startTick, c.start);
        EXPECT_EQ (s.endTick, c.end);
        EXPECT_EQ (s.measures, c.measures);
        EXPECT_EQ (s.introOrFill, c.introOrFill);
        EXPECT_FALSE (s.isEnding);
        EXPECT_FALSE (s.canLoop);
    }
}

TEST (MidiImportSections, emptyRangesGetFourMeasures)
{
    // Two markers at one tick: the first gets four measures and overlaps the second;
    // an Ending after every event also gets four.
    const auto r = importBytes (markerFile ({ { "Main A", 1920 }, { "Main B", 1920 }, { "Ending A", 20000 } }, 19200));

    // The section would have no length, since the next marker is on the same tick. Four measures
    // of 1920 take it to 9600, well into Main2, so code that walks the sections cannot assume that
    // their ranges are disjoint.
    EXPECT_EQ (sectionAt (r.style, "Main1").endTick, 1920 + 4 * 1920);
    EXPECT_EQ (sectionAt (r.style, "Main1").measures, 4);
    EXPECT_EQ (sectionAt (r.style, "Main2").endTick, 20000);
    const auto& ending = sectionAt (r.style, "Ending1");
    // The marker at 20000 lies past the last event at 19200, so ending at the last event would
    // give a negative length. The fallback ends it at 27680.
    EXPECT_EQ (ending.endTick, 20000 + 4 * 1920);
    EXPECT_EQ (ending.measures, 4);
    EXPECT_TRUE (ending.isEnding);
}

TEST (MidiImportSections, lastSectionExcludesAnEventAtItsEnd)
{
    // The one note sits at 3840, which is also where the section ends. The end tick is exclusive,
    // so the note statistics of that range count nothing.
    const auto r = importBytes (markerFile ({ { "Main A", 0 } }, 3840));
    EXPECT_EQ (sectionAt (r.style, "Main1").endTick, 3840);
    EXPECT_EQ (r.style.noteStats (0, &sectionAt (r.style, "Main1")).count, 0);
}

//==============================================================================
TEST (MidiImportEvents, convertsChannelMessagesByTheTable)
{
    // Each message has its own tick, so a wrong or missing conversion can be traced to a single
    // line of the chain. Channel 16 is used to check the upper end of the channel range.
    SmfBuilder smf (96, 0);
    smf.track()
        .marker (0, "Main A")
        .noteOn (0, 16, 60, 100)
        .noteOn (10, 16, 60, 0)          // velocity 0: a note-off with value 0
        .noteOff (20, 16, 62, 33)
        .controller (30, 16, 7, 99)
        .controller (31, 16, 110, 5)     // dropped
        .program (40, 16, 12)
        .pitchBend (50, 16, 0x2001)
        .channelPressure (60, 16, 40)    // dropped
        .raw (61, { 0xAF, 60, 20 })      // polyphonic aftertouch: dropped
        .sysEx (62, { 0x43, 0x10, 0x4C })
        .noteOn (70, 1, 36, 1);
    const auto r = importBytes (smf.build());
    ASSERT_TRUE (r.ok);

    // data1 holds the note, controller or program number, and value holds the velocity or
    // controller value. A program change leaves value at 0. A pitch bend leaves data1 at 0 and
    // puts its full 14-bit number in value, so 0x2001 is 8193, one above the centre.
    struct Expected { int tick; int type; int data1; int value; };
    const Expected expected[] = {
        { 0, StyleEventType::noteOn, 60, 100 },
        { 10, StyleEventType::noteOff, 60, 0 },
        { 20, StyleEventType::noteOff, 62, 33 },
        { 30, StyleEventType::controller, 7, 99 },
        { 40, StyleEventType::programChange, 12, 0 },
        { 50, StyleEventType::pitchBend, 0, 0x2001 },
    };

    const auto& list = r.style.channelEvents[15];
    // Nine messages were written for channel 16; controller 110, channel pressure and polyphonic
    // aftertouch are dropped, which leaves six. The size must match before the loop, because the
    // loop reads expected by the index of list.
    ASSERT_EQ (list.size(), std::size (expected));

    for (size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (list[i].tick, expected[i].tick);
        EXPECT_EQ (list[i].channel, 15);
        EXPECT_EQ (list[i].type, expected[i].type);
        EXPECT_EQ (list[i].data1, expected[i].data1);
        EXPECT_EQ (list[i].value, expected[i].value);
    }

    // The note comes after the dropped messages and the system exclusive data, so finding it shows
    // that the reader stepped over them by the right number of bytes.
    ASSERT_EQ (r.style.channelEvents[0].size(), 1u);
    EXPECT_EQ (r.style.channelEvents[0][0].channel, 0);
}

TEST (MidiImportEvents, mergesTracksIntoTickOrderedChannelLists)
{
    // The second track's note at 200 falls between the first track's notes at 100 and 300, so
    // appending one track after the other would give the wrong order.
    SmfBuilder smf (480, 1);
    smf.track().marker (0, "Main A").noteOn (100, 2, 50, 90).noteOn (300, 2, 52, 90);
    smf.track().noteOn (200, 2, 51, 90).noteOn (300, 2, 53, 90);
    const auto r = importBytes (smf.build());

    // Every note number differs, so the numbers alone show where each event ended up. Both tracks
    // have a note at tick 300, and 52 from the first track must come before 53 from the second.
    std::vector<int> notes;
    for (const auto& e : r.style.channelEvents[1])
        notes.push_back (e.data1);

    // Equal ticks keep track order.
    EXPECT_EQ (notes, (std::vector<int> { 50, 51, 52, 53 }));
}

TEST (MidiImportEvents, readsTempoAndTimeSignatureFromTheFirstEvents)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, uint32_t>> tempos;          // (track, microseconds per quarter)
        std::vector<std::pair<int, int>> timeSignatures;       // (numerator, denominator power)
        double bpm;
        int numerator, denominator;
    };

    // BPM is 60,000,000 divided by the microseconds per quarter: 600000 gives 100 and 750000 gives
    // 80. The last case gives about 66.00007, which would come out as 66 if it were rounded. A
    // signature's second number is a power of two, so { 6, 3 } means 6/8.
    const Case cases[] = {
        { "none: 120 BPM and 4/4", {}, {}, 120.0, 4, 4 },
        { "the conductor track's first tempo wins", { { 0, 500000 }, { 1, 250000 } }, { { 3, 2 }, { 6, 3 } }, 120.0, 3, 4 },
        { "a later tempo is ignored", { { 0, 600000 }, { 0, 300000 } }, { { 6, 3 } }, 100.0, 6, 8 },
        { "a zero tempo is passed over", { { 0, 0 }, { 0, 750000 } }, {}, 80.0, 4, 4 },
        { "tempo not rounded", { { 0, 909090 } }, { { 7, 3 } }, 60.0 / 0.90909, 7, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SmfBuilder smf (480, 1);
        auto& conductor = smf.track();
        auto& other = smf.track();
        // One counter for both lists gives every tempo and signature its own tick in table order,
        // which makes "first" unambiguous. The longest case uses ticks 0 to 3, all before the
        // marker at 10.
        uint32_t tick = 0;

        for (const auto& t : c.tempos)
            (t.first == 0 ? conductor : other).tempo (tick++, t.second);

        for (const auto& ts : c.timeSignatures)
            conductor.timeSignature (tick++, ts.first, ts.second);

        conductor.marker (10, "Main A");
        other.noteOn (1000, 1, 60, 1);
        const auto r = importBytes (smf.build());
        ASSERT_TRUE (r.ok);
        // Compares to within a few units in the last place, close enough to notice a rounded tempo
        // yet tolerant of a different order of division.
        EXPECT_DOUBLE_EQ (r.style.tempoBpm, c.bpm);
        EXPECT_EQ (r.style.timeSigNumerator, c.numerator);
        EXPECT_EQ (r.style.timeSigDenominator, c.denominator);
    }
}

TEST (MidiImportEvents, fillsNameResolutionAndKeepsTheRest)
{
    const auto bytes = test::sectionedStyle().build();
    Style style;
    // The style starts out with values from an earlier state. Panel lines and introKey do not come
    // from a MIDI file and must survive, while the old warning and the cleared initEnabled must be
    // replaced.
    style.cfgPanelLines = { "P1,a", "P2,b", "P3,c", "P4,d" };
    style.introKey = 2;
    style.importWarnings = { "old warning" };
    style.initEnabled = false;
    juce::String message ("keep me");

    ASSERT_TRUE (importMidiStyle (juce::MemoryBlock (bytes.data(), bytes.size()), "My Style.v2.sty", style, message, 0));
    // A success with nothing to report leaves the caller's message as it was, so callers that
    // reuse a string have to clear it themselves.
    EXPECT_EQ (message, "keep me");
    // Only the last extension is removed; the earlier dot belongs to the name.
    EXPECT_EQ (style.name, "My Style.v2");
    EXPECT_EQ (style.sourceFileName, "My Style.v2.sty");
    EXPECT_EQ (style.ppqn, 480);
    EXPECT_DOUBLE_EQ (style.tempoBpm, 100.0);
    EXPECT_EQ (style.cfgPanelLines.size(), 4);
    EXPECT_EQ (style.introKey, 2);
    EXPECT_TRUE (style.importWarnings.isEmpty());   // replaced by this import's (none)
    EXPECT_TRUE (style.initEnabled);
    // This flag is set although the empty summary shows that no CASM settings were taken, so it
    // cannot be read as proof that CASM data was imported.
    EXPECT_TRUE (style.hasCasmExtension);
    EXPECT_TRUE (style.importSummary.isEmpty());
}

//==============================================================================
TEST (MidiImportBendRange, insertsRpnZeroWhereAChannelBendsWithoutARange)
{
    // Channels 2 and 3 bend at tick 10 but send controller 100 or 101 only at 3000. Either
    // controller, anywhere in the file, counts as the channel handling its own range, even if it
    // comes after the bend. Channel 4 has no bend and so needs none.
    SmfBuilder smf (480, 0);
    smf.track()
        .marker (0, "Main A")
        .program (0, 1, 5).pitchBend (0, 1, 8192).pitchBend (100, 1, 9000)   // gets a range
        .pitchBend (10, 2, 8000).controller (3000, 2, 100, 0)                 // has RPN: nothing
        .pitchBend (10, 3, 8000).controller (3000, 3, 101, 0)                 // has RPN: nothing
        .noteOn (0, 4, 60, 90)                                                 // no bend: nothing
        .pitchBend (20, 5, 100);                                               // gets a range

    struct Case { int bendRange; int expectedRange; int channels; const char* summary; };
    // A range of 30 is written to the events as 24, while the summary names the 30 that was asked
    // for. Zero and negative ranges turn the insertion off and leave the summary empty.
    const Case cases[] = {
        { 2, 2, 2, "Bend aralığı eklendi: 2 kanal (RPN yoktu, 2 yarım ton)" },
        { 30, 24, 2, "Bend aralığı eklendi: 2 kanal (RPN yoktu, 30 yarım ton)" },
        { 0, 0, 0, "" },
        { -1, 0, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bendRange);
        const auto r = importBytes (smf.build(), c.bendRange);
        ASSERT_TRUE (r.ok);
        EXPECT_EQ (r.style.importSummary, utf8 (c.summary));
        // Sizes 2, 2 and 1 are what the file itself holds for channels 2, 3 and 4, so nothing was
        // inserted there in any of the cases.
        EXPECT_EQ (r.style.channelEvents[1].size(), 2u);
        EXPECT_EQ (r.style.channelEvents[2].size(), 2u);
        EXPECT_EQ (r.style.channelEvents[3].size(), 1u);

        const auto& ch1 = r.style.channelEvents[0];

        if (c.channels == 0)
        {
            // The program change and the two bends of the file, with nothing added.
            EXPECT_EQ (ch1.size(), 3u);
            continue;
        }

        // 101 and 100 lead tick 0, the file's own tick-0 events follow, then 6 and 38.
        ASSERT_EQ (ch1.size(), 7u);
        struct Expected { int type, data1, value; };
        // Controllers 101 and 100 at 0 select the bend range parameter; 6 then sets the semitones
        // and 38 the cents. The selection has to come before the data entry, or the value would go
        // to whichever parameter was selected earlier. The seventh event, the bend at tick 100, is
        // not listed, as the loop covers the events at tick 0.
        const Expected expected[] = {
            { StyleEventType::controller, 101, 0 }, { StyleEventType::controller, 100, 0 },
            { StyleEventType::programChange, 5, 0 }, { StyleEventType::pitchBend, 0, 8192 },
            { StyleEventType::controller, 6, c.expectedRange }, { StyleEventType::controller, 38, 0 },
        };

        for (size_t i = 0; i < std::size (expected); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (ch1[i].tick, 0);
            EXPECT_EQ (ch1[i].type, expected[i].type);
            EXPECT_EQ (ch1[i].data1, expected[i].data1);
            EXPECT_EQ (ch1[i].value, expected[i].value);
        }

        // The file's one bend plus four inserted controllers. They go to the start of the file
        // although the bend comes at tick 20, so the range holds before the first bend.
        EXPECT_EQ (r.style.channelEvents[4].size(), 5u);
        EXPECT_EQ (r.style.channelEvents[4].front().data1, 101);
    }
}

TEST (MidiImportBendRange, ordersParameterAndDataEntryControllersAtOneTick)
{
    // The controllers are written nearly backwards at one tick. Parameter selection must come
    // first and data entry last, since a receiver applies 6 and 38 to the parameter selected at
    // that moment.
    SmfBuilder smf (480, 0);
    smf.track()
        .marker (0, "Main A")
        .controller (960, 1, 38, 0).controller (960, 1, 6, 12).controller (960, 1, 7, 100)
        .controller (960, 1, 100, 0).controller (960, 1, 98, 1).controller (960, 1, 101, 0)
        .controller (960, 1, 99, 2).noteOn (960, 1, 60, 90);
    const auto r = importBytes (smf.build(), 2);

    // The note-on is recorded as -1, which no controller number can equal, so its place between
    // controller 7 and the data entry shows up as well.
    std::vector<int> order;
    for (const auto& e : r.style.channelEvents[0])
        order.push_back (e.type == StyleEventType::controller ? e.data1 : -1);

    EXPECT_EQ (order, (std::vector<int> { 101, 99, 100, 98, 7, -1, 6, 38 }));
}

TEST (MidiImportBendRange, aTickThatSetsSeveralParametersKeepsItsOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> controllers;   // number, value, at tick 960 of channel 1
        std::vector<int> order;
    };

    // In the first three cases a selection or data entry controller occurs more than once at the
    // tick, and the written order stands. Moving the data entry to the end in the first case would
    // put 6 and 38 after the null parameter 127/127, and the range would be lost. In the last case
    // each number occurs once, so sorting applies and 6 moves behind 101 and 100.
    const Case cases[] = {
        { "a bend range followed by the null parameter", { { 101, 0 }, { 100, 0 }, { 6, 2 }, { 38, 0 }, { 101, 127 }, { 100, 127 } },
          { 101, 100, 6, 38, 101, 100 } },
        { "two parameters", { { 101, 0 }, { 100, 0 }, { 6, 12 }, { 7, 90 }, { 101, 0 }, { 100, 1 }, { 6, 64 } },
          { 101, 100, 6, 7, 101, 100, 6 } },
        { "an NRPN and an RPN", { { 99, 1 }, { 98, 8 }, { 6, 70 }, { 101, 0 }, { 100, 0 }, { 6, 2 } }, { 99, 98, 6, 101, 100, 6 } },
        { "one parameter, its data entry written first", { { 6, 2 }, { 7, 90 }, { 101, 0 }, { 100, 0 } }, { 101, 100, 7, 6 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SmfBuilder smf (480, 0);
        auto& track = smf.track().marker (0, "Main A");

        for (const auto& [number, value] : c.controllers)
            track.controller (960, 1, number, value);

        const auto r = importBytes (smf.build(), 2);
        std::vector<int> order;

        // The file has nothing but controllers on this channel, so data1 is the controller number
        // throughout.
        for (const auto& e : r.style.channelEvents[0])
            order.push_back (e.data1);

        EXPECT_EQ (order, c.order);
    }
}

//==============================================================================
TEST (MidiImportFailures, refusesWhatItCannotReadAndLeavesTheStyleUntouched)
{
    SmfBuilder smpte (480, 1);
    // The top bit of the division word marks SMPTE time: the high byte 0xE7 is -25 as a signed
    // byte, and the low byte 0x28 is 40. Read as a plain number it would pass for a very large
    // PPQN.
    smpte.setDivisionWord (0xE728);   // 25 fps, 40 subframes
    smpte.track().marker (0, "Main A").noteOn (10, 1, 60, 90);

    SmfBuilder noDivision (0, 1);
    noDivision.track().marker (0, "Main A").noteOn (10, 1, 60, 90);

    auto cutTrack = test::sectionedStyle().build();
    // The track header still declares its full length, so the track now claims ten bytes more than
    // the file has.
    cutTrack.resize (cutTrack.size() - 10);

    struct Case { const char* what; Bytes bytes; const char* message; };
    // SMPTE time and a division of 0 have messages of their own; the damaged or foreign files
    // share one general message.
    const Case cases[] = {
        { "SMPTE time", smpte.build(), "SMPTE zaman formatı desteklenmiyor (PPQN gerekli)" },
        { "division 0", noDivision.build(), "MIDI başlığının zaman bölümü 0: çeyrek nota başına tick sayısı (PPQN) yok" },
        { "empty", {}, "MIDI dosyası çözümlenemedi" },
        { "not MIDI", { 'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E' }, "MIDI dosyası çözümlenemedi" },
        { "header only half there", { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 }, "MIDI dosyası çözümlenemedi" },
        { "track cut short", cutTrack, "MIDI dosyası çözümlenemedi" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Style style;
        // Name and tempo get values that neither a default Style nor the files would give, so an
        // importer that wrote to the style before finding the error would be noticed.
        style.name = "Current";
        style.tempoBpm = 91.0;
        juce::String message;
        EXPECT_FALSE (importMidiStyle (juce::MemoryBlock (c.bytes.data(), c.bytes.size()), "x.mid", style, message, 2));
        // The expected texts hold Turkish letters as UTF-8 bytes. They go through utf8 because the
        // juce::String constructor for a plain char pointer expects ASCII.
        EXPECT_EQ (message, utf8 (c.message));
        EXPECT_EQ (style.name, "Current");
        EXPECT_EQ (style.tempoBpm, 91.0);
    }
}

TEST (MidiImportFailures, noSectionMarkerIsASuccessWithAWarning)
{
    SmfBuilder smf (480, 0);
    // "Verse" is no section kind, so the file yields events but no sections. The bend without a
    // range checks that the later import steps still run.
    smf.track().tempo (0, 500000).marker (0, "Verse").noteOn (0, 1, 60, 90).pitchBend (10, 1, 0);
    const auto r = importBytes (smf.build(), 2);

    ASSERT_TRUE (r.ok);
    EXPECT_EQ (r.message, utf8 ("Uyarı: dosyada bölüm marker'ı (Intro/Main/Fill/Ending) bulunamadı"));
    EXPECT_TRUE (r.style.sections.empty());
    // The note and the bend from the file plus the four bend range controllers: events are kept
    // even when no section covers them.
    EXPECT_EQ (r.style.channelEvents[0].size(), 6u);
    EXPECT_EQ (r.style.importSummary, utf8 ("Bend aralığı eklendi: 1 kanal (RPN yoktu, 2 yarım ton)"));
}

TEST (MidiImportFailures, loadsFilesAndNamesTheOneItCannotRead)
{
    test::TemporaryFolder folder;
    // The path is never written to, so reading it must fail, and the message must end with the
    // full path to tell the user which file is meant.
    const auto missing = folder.file ("missing.sty");
    Style style;
    juce::String message;

    EXPECT_FALSE (loadMidiStyleFile (missing, style, message, 2));
    EXPECT_EQ (message, utf8 ("Dosya okunamadı: ") + missing.getFullPathName());

    const auto bytes = test::yamahaStyle().build();
    const auto file = folder.file ("Pop Ballad.S001.sty");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    // The failed load left its text here and a successful one does not clear it, so the old
    // message would otherwise be printed if the next assertion failed.
    message.clear();
    ASSERT_TRUE (loadMidiStyleFile (file, style, message, 2)) << message;
    EXPECT_EQ (style.sourceFileName, "Pop Ballad.S001.sty");
    // The name comes from the file on disk with its last extension removed; ".S001" stays in it.
    EXPECT_EQ (style.name, "Pop Ballad.S001");
    EXPECT_EQ (style.sections.size(), 3u);
}

TEST (MidiImportFailures, dropsChunksAfterTheTracksBeforeParsing)
{
    auto withJunk = test::sectionedStyle().build();
    withJunk.insert (withJunk.end(), { 'X', 'Y' });   // fewer than 8 bytes: cut as well

    struct Case { const char* what; Bytes bytes; };
    // Whatever follows the tracks may be a known chunk, an unknown one or too short to hold the 8
    // bytes of a chunk header. In each case the tracks must import as if the file ended after
    // them, giving the same three sections.
    const Case cases[] = {
        { "CASM and OTSc chunks", test::yamahaStyle().build() },
        { "a few stray bytes", withJunk },
        { "an unknown chunk", test::sectionedStyle().trailingChunk (test::chunk ("MHhd", Bytes (3, 1))).build() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = importBytes (c.bytes);
        ASSERT_TRUE (r.ok) << r.message;
        EXPECT_EQ (r.style.sections.size(), 3u);
    }
}

//==============================================================================
TEST (MidiImportSetUpChecks, warnWhereTheDeviceAndASequencerWouldDiffer)
{
    // SInt sets channel 2 to bank 0/0, program 12. Main A switches to program 20 mid-way,
    // so a sequencer entering Main B still has 20 while the device starts from the set-up.
    SmfBuilder smf (480, 0);
    // Channel 2 in Main B and channel 4 in Main C play without setting a program of their own, so
    // the sound depends on what came before. On channel 4 the program arrives 241 ticks into Main
    // B, just past half a beat of 240, so it counts as a change within the section and not as a
    // late set-up. The note at 12000 keeps Main C open past the notes at 9600 and 9700.
    smf.track()
        .marker (0, "SInt").marker (1920, "Main A").marker (5760, "Main B").marker (9600, "Main C")
        .controller (0, 2, 0, 0).controller (0, 2, 32, 0).program (0, 2, 12)
        .note (1920, 2, 60).program (3000, 2, 20).note (3100, 2, 62)
        .note (5760, 2, 64)                              // Main B: device 12, sequencer 20
        .program (9600, 2, 12).note (9600, 2, 65)        // Main C sets its own: no warning
        .note (1920, 3, 40).program (1921, 3, 7)         // late program, one tick after
        .note (5760, 4, 40).program (5760 + 241, 4, 9)   // beyond half a beat: not late
        .note (9700, 4, 41)                              // Main C: the sequencer still has 9
        .noteOn (12000, 1, 1, 1);
    const auto r = importBytes (smf.build());
    ASSERT_TRUE (r.ok);

    // Voices are written as bank MSB, bank LSB and program, with -1 for a value that was not set.
    // The set-up gives channel 4 nothing, hence -1/-1/-1, while a sequencer still holds program 9
    // from tick 6001. The warnings follow the order of the sections.
    const juce::StringArray expected {
        utf8 ("Main1 ch3: program değişimi bölüm başından 1 tick sonra, notalar ondan önce — kurulum sayılmaz, marker tick'ine taşıyın"),
        utf8 ("Main2 ch2: cihazda SInt sesi 0/0/12 çalar; DAW'da önceki bölümden 0/0/20 sürerdi — istenen program bölüm başına yazılmalı"),
        utf8 ("Main3 ch4: cihazda SInt sesi -1/-1/-1 çalar; DAW'da önceki bölümden -1/-1/9 sürerdi — istenen program bölüm başına yazılmalı"),
    };

    EXPECT_EQ (r.style.importWarnings, expected);
}

TEST (MidiImportSetUpChecks, theFirstSectionsOwnProgramAtTheSetUpTickIsNoSetUpValue)
{
    // "SInt" at 0 puts the set-up tick at Main A's start; the program Main A sets there is its
    // own, so Main B, which sets none, starts on the device from the set-up's program 12.
    SmfBuilder smf (480, 0);
    smf.track()
        .marker (0, "SInt").marker (1920, "Main A").marker (5760, "Main B")
        .program (0, 2, 12)
        .program (1920, 2, 20).note (1920, 2, 60)
        .note (5760, 2, 64)
        .noteOn (9000, 1, 1, 1);
    const auto r = importBytes (smf.build());
    ASSERT_TRUE (r.ok);
    // The rest of the test depends on the set-up tick having moved to Main A's start, so it stops
    // here if that is not so.
    ASSERT_EQ (r.style.initTick, 1920);

    // If program 20 at tick 1920 were taken as the set-up value, device and sequencer would both
    // have 20 in Main B and this warning would be missing.
    EXPECT_EQ (r.style.importWarnings,
               (juce::StringArray { utf8 ("Main2 ch2: cihazda SInt sesi -1/-1/12 çalar; DAW'da önceki bölümden -1/-1/20 "
                                          "sürerdi — istenen program bölüm başına yazılmalı") }));
}

TEST (MidiImportSetUpChecks, lateProgramNeedsANoteBeforeItAndOneWithinHalfABeat)
{
    // expectedDistance is the number of ticks from the section start to the late program; -1
    // stands for no warning.
    struct Case { const char* what; int ppqn; uint32_t noteAt, programAt; int expectedDistance; };
    // The limit is half a beat, inclusive: at 480 ticks, 240 still warns and 241 does not. At ppqn
    // 1 half a beat rounds down to 0, so the limit is held at one tick or more. With the note at
    // 10 and the program at 5, the program arrives in time and nothing is reported.
    const Case cases[] = {
        { "one tick after the note", 480, 0, 1, 1 },
        { "exactly half a beat", 480, 0, 240, 240 },
        { "past half a beat", 480, 0, 241, -1 },
        { "program before any note", 480, 10, 5, -1 },
        { "at the section start itself", 480, 0, 0, -1 },
        { "ppqn 1 still allows one tick", 1, 0, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SmfBuilder smf (c.ppqn, 0);
        // The note on channel 6 moves the section end far behind the events under test. Without it
        // the first case would end the section at tick 1, exclusive, and the program change at 1
        // would fall outside. Channel 6 sets no program, so it adds no warning of its own.
        smf.track().marker (0, "Main A").noteOn (c.noteAt, 5, 60, 90).program (c.programAt, 5, 3)
                   .noteOn (c.noteAt + 2000, 6, 1, 1);
        const auto r = importBytes (smf.build());

        juce::StringArray expected;
        if (c.expectedDistance >= 0)
            expected.add (utf8 ("Main1 ch5: program değişimi bölüm başından ") + juce::String (c.expectedDistance)
                          + utf8 (" tick sonra, notalar ondan önce — kurulum sayılmaz, marker tick'ine taşıyın"));

        EXPECT_EQ (r.style.importWarnings, expected);
    }
}

//==============================================================================
TEST (MidiImportChannels, drumBankMakesDrumChannelsOutsideNineAndTen)
{
    SmfBuilder smf (480, 0);
    // Controller 0 is the bank MSB, and 120 marks a drum bank. Channels 5 and 12 change role,
    // giving the count of 2 in the summary; channel 12 shows that notes are not needed, and
    // channel 6 with 121 shows that a neighbouring bank number has no effect.
    smf.track()
        .marker (0, "Main A").marker (1920, "Intro A")
        .controller (0, 5, 0, 120).note (0, 5, 70)
        .controller (0, 10, 0, 120).note (0, 10, 36)     // already a drum channel: not counted
        .controller (0, 12, 0, 120)                      // no notes, still a drum bank
        .controller (0, 6, 0, 121).note (0, 6, 72)
        .noteOn (3840, 1, 1, 1);
    const auto r = importBytes (smf.build());

    EXPECT_EQ (r.style.importSummary, utf8 ("Davul bankası (MSB 120): 2 kanal Drum rolü aldı"));

    for (int channel : { 5, 12 })
    {
        SCOPED_TRACE (channel);
        const auto index = (size_t) channel - 1;

        // The role has to reach the global table as well as the table of each section, because
        // every section holds its own copy of the channel settings.
        for (const auto* table : { &r.style.globalChannels, &r.style.sectionChannels.at ("Main1"),
                                   &r.style.sectionChannels.at ("Intro1") })
        {
            const auto& s = (*table)[index];
            EXPECT_EQ (s.role, ChannelRole::drum);
            EXPECT_EQ (s.ntr, TranspositionRule::rootFixed);
            EXPECT_EQ (s.ntt, TranspositionTable::bypass);
            EXPECT_EQ (s.loLimit, 0);
            EXPECT_EQ (s.hiLimit, 127);
        }
    }

    // Index 5 is channel 6, whose bank of 121 leaves it with its ordinary role.
    EXPECT_EQ (r.style.sectionChannels.at ("Main1")[5].role, ChannelRole::chord);
    // Index 4 is channel 5, already turned into a drum channel above. The change overwrites the
    // role, transposition and limits but not the rest of the section's settings.
    EXPECT_TRUE (r.style.sectionChannels.at ("Intro1")[4].minorLayer);   // other fields stay
}

TEST (MidiImportChannels, rolesPresetsAndMixerValues)
{
    // The bend range stays at its default of 0 here, which is one reason the summary at the end of
    // the test must be empty.
    const auto r = importBytes (test::sectionedStyle().build());
    const auto& g = r.style.globalChannels;

    EXPECT_EQ (g[9].role, ChannelRole::drum);
    EXPECT_EQ (g[2].role, ChannelRole::bass);    // notes 40..43
    EXPECT_EQ (g[3].role, ChannelRole::chord);   // notes 60..64
    EXPECT_EQ (g[2].volume, 90);                 // the set-up's controller 7
    // One table for each section, in addition to the global one. The volume from the set-up is
    // copied into them, as the check on Fill1 shows.
    EXPECT_EQ (r.style.sectionChannels.size(), 3u);
    EXPECT_EQ (r.style.sectionChannels.at ("Fill1")[2].volume, 90);
    EXPECT_EQ (r.style.sectionChannels.at ("Fill1")[14].role, ChannelRole::phrase);   // section preset
    EXPECT_EQ (r.style.importSummary, "");
}

TEST (MidiImportSummary, joinsItsPiecesWithASeparator)
{
    auto smf = test::yamahaStyle();
    // One extra track on channel 6 triggers two pieces at once: the bank of 120 gives the drum
    // role, and the bend without a range gets one inserted. Together with the style's CASM data,
    // all three pieces appear in the order CASM, drum bank, bend range.
    smf.track().controller (0, 6, 0, 120).note (0, 6, 80).pitchBend (10, 6, 100);
    const auto r = importBytes (smf.build(), 12);

    EXPECT_EQ (r.style.importSummary,
               utf8 ("Yamaha CASM alındı: 6 kanal/bölüm ayarı (NTT → ölçülmüş Yamaha tabloları)"
                     "  -  Davul bankası (MSB 120): 1 kanal Drum rolü aldı"
                     "  -  Bend aralığı eklendi: 1 kanal (RPN yoktu, 12 yarım ton)"));
}

//==============================================================================
// Time signatures that leave no usable measure.
TEST (MidiImportTimeSignature, acceptsOnlyNumerators1To255AndPowers0To6)
{
    struct Case { const char* what; int ppqn; std::vector<std::pair<int, int>> signatures; int numerator, denominator, measureTicks; };
    // measureTicks is ppqn x 4 x numerator / denominator: 3/4 at 480 gives 1440 and 1/64 gives 30.
    // At ppqn 8, 1/64 comes to half a tick, which is 0 in whole numbers and is raised to 1. An
    // ignored signature leaves 4/4 in place without blocking a valid one that follows.
    const Case cases[] = {
        { "numerator 0 is ignored", 480, { { 0, 2 } }, 4, 4, 1920 },
        { "power 7 is ignored", 480, { { 4, 7 } }, 4, 4, 1920 },
        { "power 255 is ignored", 480, { { 3, 255 } }, 4, 4, 1920 },
        { "a valid one after an invalid one counts", 480, { { 0, 2 }, { 3, 2 } }, 3, 4, 1440 },
        { "1/64 is accepted", 480, { { 1, 6 } }, 1, 64, 30 },
        { "255/1 is accepted", 480, { { 255, 0 } }, 255, 1, 255 * 1920 },
        { "1/64 at ppqn 8 gives 0 ticks a measure, used as 1", 8, { { 1, 6 } }, 1, 64, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SmfBuilder smf (c.ppqn, 0);
        auto& t = smf.track();
        uint32_t tick = 0;

        for (const auto& s : c.signatures)
            t.timeSignature (tick++, s.first, s.second);

        t.marker (100, "Main A").marker (100, "Main B").noteOn (400, 1, 60, 90);
        const auto r = importBytes (smf.build());
        ASSERT_TRUE (r.ok);
        EXPECT_EQ (r.style.timeSigNumerator, c.numerator);
        EXPECT_EQ (r.style.timeSigDenominator, c.denominator);

        // Main1 shares its tick with Main2, so it gets four measures of the signature.
        const auto& main1 = sectionAt (r.style, "Main1");
        // Shows the measure length through the four-measure fallback: the 1/64 case at ppqn 8 ends
        // at 104, one tick for each measure.
        EXPECT_EQ (main1.endTick, 100 + 4 * c.measureTicks);
        EXPECT_EQ (main1.measures, 4);
        // Main2 runs from 100 to 400, and its measure count divides by the measure length. A
        // length of 0 would make that a division by zero; with 1 it counts 300 measures.
        EXPECT_GE (sectionAt (r.style, "Main2").measures, 1);
    }
}

//==============================================================================
// Malformed files: nothing crashes, reads outside or hangs.
TEST (MidiImportMalformed, metaEventsCutShortByTheTrackAreIgnored)
{
    struct Case { const char* what; Bytes bytes; double bpm; int numerator; };
    // The arguments are the meta type (0x51 tempo, 0x58 time signature, 0x06 marker), the declared
    // length and the bytes present. A length of 0x81 has its continuation bit set, so the length
    // itself is unfinished. The complete tempo 0x0927C0 is 600000 microseconds, or 100 BPM. For a
    // time signature the first two bytes are enough, so { 3, 3 } gives numerator 3.
    const Case cases[] = {
        { "tempo with one of three bytes", test::truncatedMetaFile (0x51, 3, { 0x07 }), 120.0, 4 },
        { "tempo declaring fewer than three bytes", test::truncatedMetaFile (0x51, 2, { 0x07, 0xA1 }), 120.0, 4 },
        { "time signature with one byte", test::truncatedMetaFile (0x58, 4, { 0x03 }), 120.0, 4 },
        { "time signature declaring one byte", test::truncatedMetaFile (0x58, 1, { 0x03 }), 120.0, 4 },
        { "marker text past the end", test::truncatedMetaFile (0x06, 40, { 'M', 'a', 'i', 'n', ' ', 'B' }), 120.0, 4 },
        { "meta event without its length", test::truncatedMetaFile (0x51, 0x81, {}), 120.0, 4 },
        { "complete tempo", test::truncatedMetaFile (0x51, 3, { 0x09, 0x27, 0xC0 }), 100.0, 4 },
        { "complete time signature", test::truncatedMetaFile (0x58, 2, { 0x03, 0x03 }), 120.0, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = importBytes (c.bytes);
        ASSERT_TRUE (r.ok) << r.message;
        EXPECT_DOUBLE_EQ (r.style.tempoBpm, c.bpm);
        EXPECT_EQ (r.style.timeSigNumerator, c.numerator);
        // The damaged event must not cost the file its one good section, and the "Main B" text
        // with a declared length of 40 must not add a second.
        EXPECT_EQ (sectionNames (r.style), juce::StringArray ({ "Main1" }));
    }
}

TEST (MidiImportMalformed, markerTextsDecodeWithinTheirBytes)
{
    struct Case { const char* what; std::string text; const char* expectedMarker; };
    // Bytes that do not form valid UTF-8 are taken one by one as Latin-1: 0xDC becomes U+00DC,
    // which is C3 9C in UTF-8. The cut sequence F0 9F likewise becomes two characters, and so does
    // the overlong C0 AF. The last text is given with its length of 11, because a std::string made
    // from the pointer alone would stop at the zero byte.
    const Case cases[] = {
        { "valid UTF-8", "Main A \xC3\x9C", "Main A \xC3\x9C" },
        { "invalid UTF-8 is Latin-1", "Main B \xDC", "Main B \xC3\x9C" },
        { "a sequence cut by the end of the text", "Main C \xF0\x9F", "Main C \xC3\xB0\xC2\x9F" },
        { "an overlong form is not UTF-8", "Main D \xC0\xAF", "Main D \xC3\x80\xC2\xAF" },
        { "text ends at a zero byte", std::string ("Main E\0junk", 11), "Main E" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SmfBuilder smf (480, 0);
        smf.track().marker (0, c.text).noteOn (100, 1, 60, 90);
        const auto bytes = smf.build();

        // The decoded text is what the CASM reader's section names are matched against.
        test::CasmBuilder casm;
        // The section is named Main1 in the style, but the CASM group refers to it by the marker
        // text, so the settings apply only if both texts agree character by character.
        casm.group().sdec (c.expectedMarker).ctab ({ 4, 0, 0, 2, 6, 0, 127, 0 });
        auto withCasm = bytes;
        const auto casmBytes = casm.build();
        withCasm.insert (withCasm.end(), casmBytes.begin(), casmBytes.end());

        const auto r = importBytes (withCasm);
        ASSERT_TRUE (r.ok);
        ASSERT_EQ (r.style.sections.size(), 1u);
        // A count of 1 shows that the decoded marker matched. The space after the number keeps a
        // count such as 10 from passing too.
        EXPECT_TRUE (r.style.importSummary.startsWith (utf8 ("Yamaha CASM alındı: 1 ")));
    }
}

TEST (MidiImportMalformed, ticksBeyondThirtyTwoBitsAreRefused)
{
    // Nine deltas of the largest length there is pass 2^31 ticks; built by hand because the
    // builder's 32-bit ticks would wrap.
    Bytes body;
    // A delta of 0 followed by a marker event of six bytes, "Main A", so the file has a section
    // and can be refused only for its ticks.
    test::appendVarLength (body, 0);
    body.insert (body.end(), { 0xFF, 0x06, 0x06, 'M', 'a', 'i', 'n', ' ', 'A' });

    // Each delta adds 268,435,455 ticks. Eight of them reach 2,147,483,640, still 7 below the
    // largest signed 32-bit value; the ninth goes past it.
    for (int k = 0; k < 9; ++k)
    {
        test::appendVarLength (body, 0x0FFFFFFF);
        body.insert (body.end(), { 0x90, 60, 90 });
    }

    // A delta of 0 and the end-of-track event, so the track is complete and its structure gives no
    // reason for a refusal.
    body.insert (body.end(), { 0x00, 0xFF, 0x2F, 0x00 });
    // The header declares format 0, one track and 0x01E0 = 480 ticks to the quarter note.
    const auto bytes = test::concat ({ test::chunk ("MThd", { 0, 0, 0, 1, 0x01, 0xE0 }), test::chunk ("MTrk", body) });
    const auto r = importBytes (bytes);

    EXPECT_FALSE (r.ok);
    EXPECT_EQ (r.message, utf8 ("MIDI dosyası çözümlenemedi"));
}

TEST (MidiImportMalformed, dataBytesWithTheTopBitStayInRange)
{
    SmfBuilder smf (96, 0);
    // Data bytes of a MIDI message stay below 0x80, but these are 0xC8, 0x85 and 0xFF. Taken as
    // they are, they would give a note number of 200 and a bend above 14 bits.
    smf.track().marker (0, "Main A").raw (10, { 0x90, 0xC8, 0x85 }).raw (20, { 0xE0, 0xFF, 0xFF });
    const auto r = importBytes (smf.build());

    ASSERT_TRUE (r.ok);

    // Checks just the ranges: 127 for data1 and 16383, the largest 14-bit number, for value. It
    // does not settle whether such an event is kept with masked bytes or left out.
    for (const auto& e : r.style.channelEvents[0])
    {
        EXPECT_LT (e.data1, 128);
        EXPECT_LE (e.value, 16383);
    }
}

//==============================================================================
// The real style files against facts read from their bytes by an independent reader.
struct RealFile
{
    const char* file;
    // Also the exclusive end of the file's last section, which has no following marker to close
    // it.
    int lastEventTick;                 // largest tick of any channel event
    int casmCount;                     // records x sections named by the Sdec texts
    // Numbered from 1, as on a keyboard. Each of these channels gains four inserted controllers,
    // which the event counts below allow for.
    std::vector<int> bendChannels;     // channels with pitch bend and no RPN
    int warnings;
};

const RealFile realFiles[] = {
    { "16BeatBallad2.S014.prs", 245760, 154, { 3, 8, 11, 16 }, 0 },
    { "8Beat.T160.STY", 468480, 121, {}, 3 },
    { "BluesRock.S524.sst", 345600, 220, { 2, 3, 4, 6, 7, 8, 11, 12, 13, 15, 16 }, 12 },
    { "CountryShuffle.S477.bcs", 199680, 138, { 11, 13, 14 }, 0 },
    { "Salsa_P9kFlash.sty", 9600, 102, { 15 }, 0 },
};

// Each line of the facts file is a JSON object of its own, so the lines are parsed one at a time
// until the file name matches. With no match the result is a void var, which the caller has to
// test with isObject before reading from it.
juce::var factsFor (const juce::String& file)
{
    juce::StringArray lines;
    lines.addLines (test::fixtureFile ("facts.jsonl").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto facts = juce::JSON::parse (line);

        if (facts["file"].toString() == file)
            return facts;
    }

    return {};
}

/** Section name a marker text gives in these files, by the letters a keyboard uses. */
juce::String expectedSectionName (const juce::String& marker)
{
    // Repeats the letter rule as a plain table instead of calling parseVariationNumber, so a
    // mistake in that function cannot hide in the expectation. "Fill In BA" gives "BA" after its
    // last space, then 5 and the name Fill5. Letters not in the table make at throw, so a new
    // fixture may need a new entry.
    static const std::map<juce::String, int> letters {
        { "A", 1 }, { "B", 2 }, { "C", 3 }, { "D", 4 }, { "AA", 1 }, { "BB", 2 }, { "CC", 3 }, { "DD", 4 }, { "BA", 5 }
    };

    for (const auto* kind : { "Intro", "Main", "Fill", "Ending" })
        if (marker.startsWith (kind))
            return juce::String (kind) + juce::String (letters.at (marker.fromLastOccurrenceOf (" ", false, false)));

    return {};
}

TEST (MidiImportRealFiles, sectionsTimingAndEventsAgreeWithTheFacts)
{
    ORVEK_REQUIRE_FIXTURES();

    for (const auto& real : realFiles)
    {
        SCOPED_TRACE (real.file);
        const auto facts = factsFor (real.file);
        // Stops here if the facts have no entry for this file, since every expectation below is
        // read from them.
        ASSERT_TRUE (facts.isObject());

        Style style;
        juce::String message;
        ASSERT_TRUE (loadMidiStyleFile (test::fixtureFile (real.file), style, message, 2)) << message;
        EXPECT_TRUE (message.isEmpty());

        EXPECT_EQ (style.ppqn, (int) facts["division"]);
        // The tempo is not rounded on import, and the recorded value has been through decimal
        // text, so a tiny tolerance is allowed.
        EXPECT_NEAR (style.tempoBpm, (double) facts["tempo_bpm"], 1e-9);
        EXPECT_EQ (style.timeSigNumerator, (int) facts["time_sig"][0]);
        EXPECT_EQ (style.timeSigDenominator, (int) facts["time_sig"][1]);

        // Markers: SInt first, then the sections in tick order.
        const auto* markers = facts["markers"].getArray();
        ASSERT_NE (markers, nullptr);
        ASSERT_EQ ((*markers)[0][1].toString(), "SInt");
        // SInt marks the set-up and makes no section, hence one fewer than the markers.
        ASSERT_EQ (style.sections.size(), (size_t) markers->size() - 1);
        // The marker after SInt is the first section, and the set-up tick must have moved to it.
        EXPECT_EQ (style.initTick, (int) (*markers)[1][0]);

        // Holds for 4/4 only; a fixture in another time signature would need its numerator and
        // denominator here.
        const int measureTicks = style.ppqn * 4;

        for (int i = 1; i < markers->size(); ++i)
        {
            const auto text = (*markers)[i][1].toString();
            SCOPED_TRACE (text);
            const int start = (*markers)[i][0];
            const int end = i + 1 < markers->size() ? (int) (*markers)[i + 1][0] : real.lastEventTick;
            const auto& s = sectionAt (style, expectedSectionName (text));

            // Taking the digits off the name leaves the kind, so the stored kind and the name
            // cannot drift apart.
            EXPECT_EQ (sectionKindName (s.kind), s.name.trimCharactersAtEnd ("0123456789"));
            EXPECT_EQ (s.startTick, start);
            EXPECT_EQ (s.endTick, end);
            // Adding one tick less than a measure before dividing rounds up in whole numbers, so a
            // section that runs one tick over counts a further measure.
            EXPECT_EQ (s.measures, (end - start + measureTicks - 1) / measureTicks);
        }

        // Sorted by kind, then number.
        for (size_t i = 1; i < style.sections.size(); ++i)
        {
            const auto& a = style.sections[i - 1];
            const auto& b = style.sections[i];
            // The strict comparison also rules out two sections with the same kind and number.
            EXPECT_TRUE (a.kind < b.kind || (a.kind == b.kind && a.number < b.number)) << b.name;
        }

        for (int c = 0; c < 16; ++c)
        {
            SCOPED_TRACE (c + 1);
            const auto& list = style.channelEvents[(size_t) c];
            const bool bendAdded = std::find (real.bendChannels.begin(), real.bendChannels.end(), c + 1) != real.bendChannels.end();
            // The recorded counts cover the file's own events; a channel that got a bend range has
            // four controllers more: 101, 100, 6 and 38.
            EXPECT_EQ ((int) list.size(), (int) facts["events_per_channel"][c] + (bendAdded ? 4 : 0));
            // A null section means the whole style, unlike the call earlier that passes one
            // section to limit the count.
            EXPECT_EQ (style.noteStats (c, nullptr).count, (int) facts["note_ons_per_channel"][c]);
            // Comparing by tick alone lets events share a tick in any order, which suits the
            // rearranging of controllers within one tick.
            EXPECT_TRUE (std::is_sorted (list.begin(), list.end(),
                                         [] (const StyleEvent& x, const StyleEvent& y) { return x.tick < y.tick; }));
        }

        // Put together in the importer's order, CASM first and bend range second. Files without
        // such channels must end after the first piece, with no separator left over.
        juce::String summary = utf8 ("Yamaha CASM alındı: ") + juce::String (real.casmCount)
                             + utf8 (" kanal/bölüm ayarı (NTT → ölçülmüş Yamaha tabloları)");

        if (! real.bendChannels.empty())
            summary << "  -  " << utf8 ("Bend aralığı eklendi: ") << (int) real.bendChannels.size()
                    << utf8 (" kanal (RPN yoktu, 2 yarım ton)");

        EXPECT_EQ (style.importSummary, summary);
        EXPECT_EQ (style.importWarnings.size(), real.warnings);
        EXPECT_EQ (style.sectionChannels.size(), style.sections.size());
    }
}

TEST (MidiImportRealFiles, setUpWarningsOfTheFilesThatNeedThem)
{
    ORVEK_REQUIRE_FIXTURES();

    // 8Beat: the set-up gives channel 9 bank 126/0 program 43, the sections before Intro2,
    // Intro3 and Fill5 leave 127/0/8 behind.
    Style style;
    juce::String message;
    ASSERT_TRUE (loadMidiStyleFile (test::fixtureFile ("8Beat.T160.STY"), style, message, 2));

    juce::StringArray expected;
    // The three warnings differ only in the section name, and the names are listed in the order in
    // which the style sorts its sections.
    for (const auto* name : { "Intro2", "Intro3", "Fill5" })
        expected.add (juce::String (name) + utf8 (" ch9: cihazda SInt sesi 126/0/43 çalar; DAW'da önceki bölümden "
                                                  "127/0/8 sürerdi — istenen program bölüm başına yazılmalı"));
    EXPECT_EQ (style.importWarnings, expected);

    // Loads into the same style on purpose or not, the effect is that the three warnings of the
    // first file must be gone for the count of 12 to hold.
    ASSERT_TRUE (loadMidiStyleFile (test::fixtureFile ("BluesRock.S524.sst"), style, message, 2));
    ASSERT_EQ (style.importWarnings.size(), 12);
    // The first and last entries stand for the whole list; together with the count they also fix
    // where it starts and ends.
    EXPECT_EQ (style.importWarnings[0], utf8 ("Fill3 ch7: cihazda SInt sesi 0/118/66 çalar; DAW'da önceki bölümden "
                                              "0/0/61 sürerdi — istenen program bölüm başına yazılmalı"));
    EXPECT_EQ (style.importWarnings[11], utf8 ("Fill5 ch16: cihazda SInt sesi 0/118/66 çalar; DAW'da önceki bölümden "
                                               "0/0/61 sürerdi — istenen program bölüm başına yazılmalı"));
}

} // namespace
} // namespace orvek

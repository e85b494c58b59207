/*
 * Feeds hand-built and real Yamaha style bytes to the CASM import and compares the channel
 * settings that come out. Most tests assemble groups of chunks with CasmBuilder, put a MIDI header
 * in front with withPrefix and read the result into a CasmTarget, whose preset tables show which
 * sections and channels were written. The preset high key on the channels tested is 6, so several
 * tests store another high key to make a write visible. Later tests damage chunk lengths, hide the
 * CASM id in track data and load fixture files through the whole MIDI import.
 */
#include "formats/MidiImport.h"
#include "formats/YamahaCasm.h"
#include "support/Fixtures.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orvek
{
namespace
{

using test::Bytes;
using test::CasmBuilder;
using test::CasmRecord;

/** A style as the import hands it to the CASM reader: sorted sections with their preset tables
    and the marker texts they were built from. */
struct CasmTarget
{
    Style style;
    // Maps the marker text to the name of the section made from it, so "Main A" leads to "Main1".
    // The names in an Sdec chunk are looked up by the left side; a name that is no key here
    // reaches no section.
    MarkerSections markers;

    // Sections go in by kind and then by number. The global table test relies on Main1 being the
    // first Main section in that order.
    CasmTarget()
    {
        // reset leaves a style without sections, so it has to run before the sections are added.
        style.reset();
        add ("Intro A", SectionKind::Intro, 1);
        add ("Main A", SectionKind::Main, 1);
        add ("Main B", SectionKind::Main, 2);
        add ("Fill In AA", SectionKind::Fill, 1);
        add ("Ending A", SectionKind::Ending, 1);
    }

    // Kind and number make the name: Main and 2 give "Main2". The name must be set before
    // initSectionChannels, because the preset table is found under that name later, by the import
    // and by at().
    void add (const juce::String& marker, int kind, int number)
    {
        Section s;
        s.kind = kind;
        s.number = number;
        s.name = sectionKindName (kind) + juce::String (number);
        style.sections.push_back (s);
        style.initSectionChannels (s);
        markers[marker] = s.name;
    }

    // Returns what the import counts: one for each section a Ctab or Ctb2 record was written to. A
    // record that lands in two sections counts as 2, and a Cntt correction adds nothing.
    int read (const Bytes& fileBytes)
    {
        return importYamahaCasm (juce::MemoryBlock (fileBytes.data(), fileBytes.size()), style, markers);
    }

    // Takes a MIDI channel of 1 to 16, while the table is indexed from 0. A section name without a
    // table makes the map's at() throw, so a misspelt name cannot pass as a preset.
    const ChannelSettings& at (const juce::String& section, int midiChannel) const
    {
        return style.sectionChannels.at (section)[(size_t) midiChannel - 1];
    }
};

/** The settings a CASM record writes. */
struct CasmFields
{
    // The expected rows below fill these by position, so { 2, 1, 5, 62, 6, 36, 96, 1, false }
    // means role 2, ntr 1, ntt 5, root 62 and so on. Swapping two of the int members would still
    // compile and silently change what the rows mean.
    int role, ntr, ntt, rootNote, highKey, loLimit, hiLimit, rtr;
    bool c7Bypass;
};

// Uses EXPECT, so one run reports each field that differs. A failure points at these lines and not
// at the caller, which is why callers set a SCOPED_TRACE first.
void expectFields (const ChannelSettings& s, const CasmFields& f)
{
    EXPECT_EQ (s.role, f.role);
    EXPECT_EQ (s.ntr, f.ntr);
    EXPECT_EQ (s.ntt, f.ntt);
    EXPECT_EQ (s.rootNote, f.rootNote);
    EXPECT_EQ (s.highKey, f.highKey);
    EXPECT_EQ (s.loLimit, f.loLimit);
    EXPECT_EQ (s.hiLimit, f.hiLimit);
    EXPECT_EQ (s.rtr, f.rtr);
    EXPECT_EQ (s.c7Bypass, f.c7Bypass);
}

/** Some bytes before the chunk, as a MIDI part would stand there. */
Bytes withPrefix (const Bytes& casm)
{
    // The header chunk is 8 + 6 bytes long, so the CASM bytes start at offset 14, exactly where a
    // walk from chunk to chunk arrives.
    return test::concat ({ test::chunk ("MThd", { 0, 0, 0, 1, 0, 96 }), casm });
}

//==============================================================================
TEST (YamahaCasmRecords, mapYamahaNumbersOntoOurRulesTablesAndRoles)
{
    // Row 1 shows the arithmetic: source channel 4 is MIDI channel 5, source root 2 becomes note
    // 60 + 2 = 62, and RTR 0 becomes 1. A bass channel counts its root from 48 instead, so root 5
    // gives 53. Out-of-range values are clipped before they are mapped: root 14 becomes 11 and
    // then 71, RTR 7 becomes 5 and then 6. Drum channels end with role, ntr and ntt at 0 and root
    // 60 whatever the record says.
    struct Case
    {
        const char* what;
        // Chooses the chunk: true writes a Ctab, false a Ctb2. The same NTT number can mean
        // different tables in the two, such as 3, which is the bass melody table in a Ctab and
        // melodic minor in a Ctb2.
        bool olderFormat;
        CasmRecord record;
        CasmFields expected;
    };

    // record: source channel, source root, NTR, NTT, high key, low limit, high limit, RTR
    const Case cases[] = {
        { "newer: root trans, chord table", false, { 4, 2, 0, 2, 6, 36, 96, 0 }, { 2, 1, 5, 62, 6, 36, 96, 1, false } },
        { "newer: root fixed, melody table", false, { 4, 0, 1, 1, 6, 0, 127, 1 }, { 2, 0, 4, 60, 6, 0, 127, 2, false } },
        { "newer: an unknown rule is root trans", false, { 4, 0, 5, 0, 6, 0, 127, 1 }, { 2, 1, 0, 60, 6, 0, 127, 2, false } },
        { "newer: guitar on MIDI channel 10 is a guitar chord channel", false, { 9, 3, 2, 5, 6, 0, 127, 0 }, { 2, 2, 2, 63, 6, 0, 127, 1, true } },
        { "newer: guitar stroke", false, { 4, 0, 2, 1, 6, 0, 127, 0 }, { 2, 2, 1, 60, 6, 0, 127, 1, true } },
        { "newer: drums on MIDI channels 9 and 10", false, { 8, 0, 0, 2, 6, 0, 127, 0 }, { 0, 0, 0, 60, 6, 0, 127, 1, false } },
        { "newer: top bit of NTT dropped, bass on channel 11", false, { 10, 5, 0, 0x81, 8, 28, 127, 2 }, { 1, 1, 4, 53, 8, 28, 127, 3, false } },
        { "newer: bypass table on channel 11 is bass too", false, { 10, 0, 1, 0, 6, 0, 127, 0 }, { 1, 0, 0, 48, 6, 0, 127, 1, false } },
        { "newer: melodic minor on channel 11 is a chord channel", false, { 10, 0, 0, 3, 6, 0, 127, 0 }, { 2, 1, 6, 60, 6, 0, 127, 1, false } },
        { "newer: NTT 7..10 natural minor", false, { 4, 0, 0, 10, 6, 0, 127, 0 }, { 2, 1, 8, 60, 6, 0, 127, 1, false } },
        { "newer: NTT 11 and above chord", false, { 4, 0, 0, 100, 6, 0, 127, 0 }, { 2, 1, 5, 60, 6, 0, 127, 1, false } },
        { "newer: values clipped", false, { 4, 14, 0, 6, 12, 200, 255, 7 }, { 2, 1, 7, 71, 11, 127, 127, 6, false } },
        { "older: NTT 3 is bass, melody on channel 11", true, { 10, 2, 0, 3, 8, 28, 127, 2 }, { 1, 1, 4, 50, 8, 28, 127, 3, false } },
        { "older: NTT 4 is melodic minor", true, { 4, 0, 0, 4, 6, 0, 127, 0 }, { 2, 1, 6, 60, 6, 0, 127, 1, false } },
        { "older: NTT 1 melody", true, { 4, 0, 0, 1, 6, 0, 127, 0 }, { 2, 1, 4, 60, 6, 0, 127, 1, false } },
        { "older: NTT 5 harmonic minor", true, { 4, 0, 0, 5, 6, 0, 127, 0 }, { 2, 1, 7, 60, 6, 0, 127, 1, false } },
        { "older: NTT 4 on channel 11 is no bass", true, { 10, 0, 0, 4, 6, 0, 127, 0 }, { 2, 1, 6, 60, 6, 0, 127, 1, false } },
        { "older: top bit dropped before the renumbering", true, { 10, 0, 0, 0x83, 6, 0, 127, 0 }, { 1, 1, 4, 48, 6, 0, 127, 1, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new target for each case keeps the settings written by one row from standing in the
        // table when the next is checked.
        CasmTarget target;
        CasmBuilder casm;
        // This has to be a reference to the group inside the builder; a record added to a copy
        // would not appear in casm.build().
        auto& group = casm.group().sdec ("Main A");

        if (c.olderFormat)
            group.ctab (c.record);
        else
            group.ctb2 (c.record);

        EXPECT_EQ (target.read (withPrefix (casm.build())), 1);

        const auto& s = target.at ("Main1", c.record.sourceChannel + 1);
        expectFields (s, c.expected);

        // Fields the record does not carry stay as the preset had them.
        const auto preset = defaultChannelSettings (SectionKind::Main, c.record.sourceChannel + 1);
        // expectFields does not look at these three, so they are compared with the preset of the
        // same channel here.
        EXPECT_EQ (s.mute, preset.mute);
        EXPECT_EQ (s.minorLayer, preset.minorLayer);
        EXPECT_EQ (s.volume, preset.volume);
    }
}

TEST (YamahaCasmRecords, recordsNeedTheirMinimumLength)
{
    // The shortest record accepted is 26 bytes for a Ctab and 34 for a Ctb2, and a longer Ctab is
    // fine. One byte less and the record is skipped, with a count of 0.
    struct Case { const char* what; bool olderFormat; size_t length; int applied; };
    const Case cases[] = {
        { "Ctab of 25 bytes", true, 25, 0 },
        { "Ctab of 26 bytes", true, 26, 1 },
        { "Ctab of 31 bytes", true, 31, 1 },
        { "Ctb2 of 33 bytes", false, 33, 0 },
        { "Ctb2 of 34 bytes", false, 34, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CasmTarget target;
        CasmBuilder casm;
        // Source channel 5 is MIDI channel 6, and high key 3 differs from the preset 6, so the
        // check below can tell a written record from a skipped one.
        const CasmRecord record { 5, 0, 1, 0, 3, 0, 127, 0 };

        if (c.olderFormat)
            casm.group().sdec ("Main A").ctab (record, c.length);
        else
            casm.group().sdec ("Main A").ctb2 (record, c.length);

        EXPECT_EQ (target.read (withPrefix (casm.build())), c.applied);
        EXPECT_EQ (target.at ("Main1", 6).highKey, c.applied > 0 ? 3 : 6);
    }
}

TEST (YamahaCasmGroups, recordsApplyToTheSectionsNamedSoFarInTheirGroup)
{
    CasmTarget target;
    CasmBuilder casm;
    casm.group()
        .ctab ({ 3, 0, 0, 2, 1, 0, 127, 0 })                  // before any name: nowhere
        .sdec (" Main A , main b,Nope,,")                       // Main A only: case-sensitive
        .ctab ({ 4, 0, 0, 2, 2, 0, 127, 0 })
        .sdec ("Intro A")                                       // adds to the list
        .ctab ({ 5, 0, 0, 2, 3, 0, 127, 0 })
        .ctab ({ 16, 0, 0, 2, 4, 0, 127, 0 });                 // source channel 16: ignored
    casm.subChunk ("Xtra", Bytes (5, 0xEE));                    // other sub-chunks are skipped
    // A new group starts with an empty list of names: Intro A from the first group is not reached.
    // Each record in this test has its own high key, which tells which record wrote a channel.
    casm.group().sdec ("Main B,Main A").ctb2 ({ 6, 0, 0, 2, 5, 0, 127, 0 });

    // The 1 is source channel 4, which reaches Main1 only. The first 2 is source channel 5, which
    // reaches Main1 and Intro1 because the second Sdec adds to the list. The last 2 is the Ctb2 of
    // the second group.
    EXPECT_EQ (target.read (withPrefix (casm.build())), 1 + 2 + 2);

    struct Case { const char* section; int channel; int highKey; };
    // A high key of 6 here means that no record touched the channel. Main1 channel 4 stays at 6
    // because its record came before any Sdec, and Main2 channel 5 because "main b" is not "Main
    // B".
    const Case cases[] = {
        { "Main1", 4, 6 }, { "Main1", 5, 2 }, { "Main1", 6, 3 }, { "Main1", 7, 5 },
        { "Intro1", 5, 6 }, { "Intro1", 6, 3 },
        { "Main2", 5, 6 }, { "Main2", 7, 5 },
        { "Fill1", 5, 6 }, { "Ending1", 6, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.section) + " ch" + juce::String (c.channel));
        EXPECT_EQ (target.at (c.section, c.channel).highKey, c.highKey);
    }
}

TEST (YamahaCasmGroups, globalTableBecomesTheFirstMainSectionsTable)
{
    {
        SCOPED_TRACE ("groups naming no known section");
        CasmTarget target;
        // Makes the global table differ from Main1's beforehand, so that the equality below can
        // only come from the copy.
        target.style.globalChannels[0].volume = 5;
        CasmBuilder casm;
        casm.group().sdec ("Main Z").ctab ({ 0, 0, 0, 2, 1, 0, 127, 0 });
        // Nothing is applied, yet the global table is still replaced: finding a CASM chunk is
        // enough for that, whether or not a record matched a section.
        EXPECT_EQ (target.read (withPrefix (casm.build())), 0);
        EXPECT_EQ (target.style.globalChannels, target.style.sectionChannels.at ("Main1"));
    }
    {
        SCOPED_TRACE ("Main1 is first in (kind, number) order");
        CasmTarget target;
        CasmBuilder casm;
        casm.group().sdec ("Main A").ctab ({ 0, 0, 0, 2, 9, 0, 127, 0 });
        target.read (withPrefix (casm.build()));
        EXPECT_EQ (target.style.globalChannels[0].highKey, 9);
    }
    {
        SCOPED_TRACE ("no CASM id: nothing changes");
        CasmTarget target;
        const auto before = target.style.globalChannels;
        // With no CASM id anywhere in the bytes the import returns 0 before it touches the global
        // table, unlike the case above where the chunk exists but names nothing known.
        EXPECT_EQ (target.read (withPrefix (test::chunk ("CASX", Bytes (20, 0)))), 0);
        EXPECT_EQ (target.style.globalChannels, before);
    }
    {
        SCOPED_TRACE ("no Main section: the global table stays");
        // Built by hand because CasmTarget always has Main sections. The record is still applied
        // to Intro1 and counted, but there is no Main table to copy.
        Style style;
        style.reset();
        Section intro;
        intro.kind = SectionKind::Intro;
        intro.name = "Intro1";
        style.sections.push_back (intro);
        style.initSectionChannels (intro);
        const auto before = style.globalChannels;
        CasmBuilder casm;
        casm.group().sdec ("Intro A").ctab ({ 0, 0, 0, 2, 9, 0, 127, 0 });
        const auto bytes = withPrefix (casm.build());
        EXPECT_EQ (importYamahaCasm (juce::MemoryBlock (bytes.data(), bytes.size()), style, { { "Intro A", "Intro1" } }), 1);
        EXPECT_EQ (style.globalChannels, before);
    }
}

//==============================================================================
// An older-format "Cntt" chunk corrects the table and role that its group's "Ctab" wrote.
TEST (YamahaCasmTableCorrection, cnttOverridesTheTableOfTheGroupsCtabRecord)
{
    struct Case
    {
        const char* what;
        // Adds the case's chunks to a group that has already named its sections, in the order the
        // case wants them. The order matters: a Cntt works only on a Ctab of its channel that came
        // before it in the group.
        std::function<void (test::CasmGroupBuilder&)> build;
        int channel;   // MIDI channel checked in Main1 and Fill1
        // These are the settings a Cntt can change. The root goes with the role: when a bass
        // channel with root 2 becomes a chord channel, its root note moves from 48 + 2 = 50 to 60
        // + 2 = 62.
        int role, ntt, rootNote;
        // Two sections are named, so one Ctab or Ctb2 gives 2 and a pair of them gives 4. The Cntt
        // is not counted even when it changes the table.
        int applied;
    };

    const Case cases[] = {
        { "bass becomes a chord channel",
          [] (auto& g) { g.ctab ({ 10, 2, 0, 3, 6, 0, 127, 0 }).cntt (10, 0x02); }, 11, 2, 5, 62, 2 },
        { "top bit of the Cntt byte dropped: melody, bass on channel 11",
          [] (auto& g) { g.ctab ({ 10, 2, 0, 2, 6, 0, 127, 0 }).cntt (10, 0x81); }, 11, 1, 4, 50, 2 },
        { "newer numbering: 3 is melodic minor",
          [] (auto& g) { g.ctab ({ 4, 0, 0, 1, 6, 0, 127, 0 }).cntt (4, 0x03); }, 5, 2, 6, 60, 2 },
        { "drum channels stay drums",
          [] (auto& g) { g.ctab ({ 9, 0, 1, 0, 6, 0, 127, 0 }).cntt (9, 0x02); }, 10, 0, 0, 60, 2 },
        { "guitar keeps the guitar list",
          [] (auto& g) { g.ctab ({ 4, 0, 2, 0, 6, 0, 127, 0 }).cntt (4, 0x05); }, 5, 2, 2, 60, 2 },
        { "Cntt before any Ctab of its channel does nothing",
          [] (auto& g) { g.cntt (4, 0x03).ctab ({ 4, 0, 0, 1, 6, 0, 127, 0 }); }, 5, 2, 4, 60, 2 },
        { "Cntt after a Ctb2 does nothing",
          [] (auto& g) { g.ctb2 ({ 4, 0, 0, 1, 6, 0, 127, 0 }).cntt (4, 0x03); }, 5, 2, 4, 60, 2 },
        { "Cntt of another channel does nothing",
          [] (auto& g) { g.ctab ({ 4, 0, 0, 1, 6, 0, 127, 0 }).cntt (5, 0x03).cntt (20, 0x03); }, 5, 2, 4, 60, 2 },
        { "Cntt of one byte is ignored",
          [] (auto& g) { g.ctab ({ 4, 0, 0, 1, 6, 0, 127, 0 }).inner ("Cntt", { 4 }); }, 5, 2, 4, 60, 2 },
        { "a later Ctb2 of the channel ends the correction",
          [] (auto& g) { g.ctab ({ 4, 0, 0, 1, 6, 0, 127, 0 }).ctb2 ({ 4, 0, 0, 2, 6, 0, 127, 0 }).cntt (4, 0x03); }, 5, 2, 5, 60, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CasmTarget target;
        CasmBuilder casm;
        // Two sections are named so that the correction is seen in both tables the Ctab wrote, not
        // just in the first.
        auto& group = casm.group().sdec ("Main A,Fill In AA");
        c.build (group);
        casm.group().sdec ("Main B").cntt (c.channel - 1, 0x07);   // another group's Cntt: no effect

        EXPECT_EQ (target.read (withPrefix (casm.build())), c.applied);

        for (const auto* section : { "Main1", "Fill1" })
        {
            SCOPED_TRACE (section);
            const auto& s = target.at (section, c.channel);
            EXPECT_EQ (s.role, c.role);
            EXPECT_EQ (s.ntt, c.ntt);
            EXPECT_EQ (s.rootNote, c.rootNote);
        }

        // Main2's group holds a Cntt but no Ctab, so the whole channel must equal its preset. This
        // would fail if the memory of earlier Ctab records carried over from one group to the
        // next.
        EXPECT_EQ (target.at ("Main2", c.channel), defaultChannelSettings (SectionKind::Main, c.channel));
    }
}

//==============================================================================
TEST (YamahaCasmMalformed, truncatedAndInconsistentChunksEndTheWalkWhereTheyStopFitting)
{
    // The two records go to channels 5 and 6 with high keys 1 and 2. Channel 6 of Main1 therefore
    // shows whether the walk got as far as the second record.
    const CasmRecord first { 4, 0, 0, 2, 1, 0, 127, 0 };
    const CasmRecord second { 5, 0, 0, 2, 2, 0, 127, 0 };

    // Wraps the group's chunks by hand, without CasmBuilder, so that a test can change length
    // bytes or put foreign chunks between groups.
    auto groupBytes = [] (const test::CasmGroupBuilder& g) { return test::chunk ("CSEG", g.bytes); };
    test::CasmGroupBuilder both;
    both.sdec ("Main A").ctab (first).ctab (second);

    // A CASM chunk whose length runs past the file: cut to the file.
    auto longCasm = test::chunk ("CASM", groupBytes (both));
    // Bytes 4 to 7 of a chunk are its length, highest byte first. Setting the last two to FF
    // claims 65535 bytes, far more than the two records take.
    longCasm[7] = 0xFF;
    longCasm[6] = 0xFF;

    // A group whose length runs past the CASM chunk: cut to the chunk.
    auto longGroup = groupBytes (both);
    longGroup[4] = 0x7F;

    // An inner chunk that claims more than its group holds stops that group only.
    test::CasmGroupBuilder lying;
    // Eight bytes that look like a Ctab header with a length of FFFFFFF0. The record before it
    // stays applied, and the walk goes on with the next group.
    lying.sdec ("Main A").ctab (first).rawBytes ({ 'C', 't', 'a', 'b', 0xFF, 0xFF, 0xFF, 0xF0 });
    test::CasmGroupBuilder afterwards;
    afterwards.sdec ("Main B").ctab (second);

    // The file ends in the middle of the second record.
    auto cutFile = withPrefix (test::chunk ("CASM", groupBytes (both)));
    // The second Ctab is the last thing in the file, so losing 10 bytes cuts that record and
    // leaves the first one whole.
    cutFile.resize (cutFile.size() - 10);

    // A sub-chunk length near 2^32 must not wrap the walk back to an earlier offset.
    test::CasmGroupBuilder onlyFirst;
    onlyFirst.sdec ("Main A").ctab (first);
    // Header and claimed length add up to 8 + FFFFFFF8 = 2^32, which is 0 in 32 bits: a walk that
    // wrapped would stay on this chunk forever. Here the chunk ends the walk, so the Main B group
    // behind it is not read and the count is 1.
    const auto wrapping = test::chunk ("CASM", test::concat ({ groupBytes (onlyFirst),
                                                              { 'X', 'x', 'x', 'x', 0xFF, 0xFF, 0xFF, 0xF8 },
                                                              groupBytes (afterwards) }));

    // The last member is 2 when the second record reached Main1 and the preset 6 when it did not.
    // In the case with the lying inner chunk the count is 2 while this stays 6, because the second
    // record went to Main B.
    struct Case { const char* what; Bytes bytes; int applied; int main1Channel6HighKey; };
    const Case cases[] = {
        { "CASM longer than the file", withPrefix (longCasm), 2, 2 },
        { "CSEG longer than CASM", withPrefix (test::chunk ("CASM", longGroup)), 2, 2 },
        { "inner chunk longer than its group",
          withPrefix (test::chunk ("CASM", test::concat ({ groupBytes (lying), groupBytes (afterwards) }))), 2, 6 },
        { "file cut inside a record", cutFile, 1, 6 },
        { "sub-chunk length near 2^32", withPrefix (wrapping), 1, 6 },
        { "CASM id in the last 7 bytes", test::concat ({ withPrefix ({}), { 'C', 'A', 'S', 'M', 0, 0, 0 } }), 0, 6 },
        { "CASM header only", withPrefix (test::chunk ("CASM", {})), 0, 6 },
        { "CSEG header cut", withPrefix (test::chunk ("CASM", { 'C', 'S', 'E', 'G', 0 })), 0, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CasmTarget target;
        EXPECT_EQ (target.read (c.bytes), c.applied);
        EXPECT_EQ (target.at ("Main1", 6).highKey, c.main1Channel6HighKey);
    }
}

TEST (YamahaCasmMalformed, theChunkAtAChunkBoundaryComesFirstThenTheFirstCasmBytesAnywhere)
{
    // The two chunks write to different sections: this one sets Main1 to high key 1, the earlier
    // one sets Main2 to 2. The pair of values in each case shows which chunk was read and that the
    // other was not.
    CasmBuilder real;
    real.group().sdec ("Main A").ctab ({ 4, 0, 0, 2, 1, 0, 127, 0 });
    CasmBuilder earlier;
    earlier.group().sdec ("Main B").ctab ({ 4, 0, 0, 2, 2, 0, 127, 0 });

    // The earlier one sits inside a track's body, not at a chunk boundary.
    const auto trackHoldingCasm = test::chunk ("MTrk", test::concat ({ { 1, 2, 3 }, earlier.build() }));
    // The length becomes 7F000003, so the chunk walk leaves the file without meeting a CASM chunk.
    // The import then searches for the id byte by byte and finds the real one after the track.
    auto trackTooLong = test::chunk ("MTrk", { 1, 2, 3 });
    trackTooLong[4] = 0x7F;

    struct Case { const char* what; Bytes bytes; int main1HighKey, main2HighKey; };
    const Case cases[] = {
        { "the chunk after the tracks, not the bytes inside one", withPrefix (test::concat ({ trackHoldingCasm, real.build() })), 1, 6 },
        { "the chunk after other chunks",
          withPrefix (test::concat ({ trackHoldingCasm, test::chunk ("OTSc", { 'C', 'A', 'S', 'M' }), real.build() })), 1, 6 },
        { "no chunk at a boundary: the bytes inside the track", withPrefix (trackHoldingCasm), 6, 2 },
        { "a chunk walk that runs past the file", test::concat ({ withPrefix (trackTooLong), real.build() }), 1, 6 },
        { "a file that does not begin as a MIDI file", test::concat ({ { 'R', 'I', 'F', 'F', 0, 0, 0, 0 }, real.build() }), 1, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CasmTarget target;
        EXPECT_EQ (target.read (c.bytes), 1);
        EXPECT_EQ (target.at ("Main1", 5).highKey, c.main1HighKey);
        EXPECT_EQ (target.at ("Main2", 5).highKey, c.main2HighKey);
    }
}

TEST (YamahaCasmMalformed, casmBytesInTheNoteDataOfATrackDoNotHideTheChunk)
{
    // A note-on 43 41, a delta of 0x53 and a running-status note 4D: the bytes "CASM".
    auto smf = test::yamahaStyle();
    // The second event leaves out its status byte, which running status allows. Otherwise a 90
    // would stand between the 53 and the 4D and the four letters would not be adjacent.
    smf.track().raw (0, { 0x90, 0x43, 0x41 }).raw (0x53, { 0x4D, 0x40 });
    const auto bytes = smf.build();
    const Bytes id { 'C', 'A', 'S', 'M' };
    // search finds the first place of the id and find_end the last. The assertion below makes sure
    // that they differ, so the file really holds the letters in the track ahead of the chunk.
    const auto inTrack = std::search (bytes.begin(), bytes.end(), id.begin(), id.end()) - bytes.begin();
    const auto chunk = std::find_end (bytes.begin(), bytes.end(), id.begin(), id.end()) - bytes.begin();
    ASSERT_LT (inTrack, chunk);

    const auto import = [] (const Bytes& file)
    {
        Style style;
        juce::String message;
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns from its function without a
        // value and cannot stand in a lambda that returns a Style.
        EXPECT_TRUE (importMidiStyle (juce::MemoryBlock (file.data(), file.size()), "test.sty", style, message, 0)) << message;
        return style;
    };

    const auto withNote = import (bytes);
    const auto without = import (test::yamahaStyle().build());
    // Only the summary and the channel tables are compared, since the extra notes make the event
    // lists differ.
    EXPECT_EQ (withNote.importSummary, without.importSummary);
    // Equal summaries would also result if neither import had found the chunk. This line rules
    // that out.
    EXPECT_TRUE (withNote.importSummary.startsWith (juce::String::fromUTF8 ("Yamaha CASM alındı: ")));
    EXPECT_EQ (withNote.sectionChannels, without.sectionChannels);
    EXPECT_EQ (withNote.globalChannels, without.globalChannels);
}

TEST (YamahaCasmMalformed, sectionNamesDecodeAsUtf8OrLatin1)
{
    struct Case { const char* what; Bytes sdec; const char* marker; };
    // The single byte DC is not valid UTF-8, so it is read as Latin-1 and gives the same letter as
    // C3 9C. In the last row E2 82 begins a three-byte sequence that never ends; both bytes are
    // then read as Latin-1, which in UTF-8 makes C3 A2 and C2 82.
    const Case cases[] = {
        { "UTF-8", { 'M', 'a', 'i', 'n', ' ', 0xC3, 0x9C }, "Main \xC3\x9C" },
        { "Latin-1", { 'M', 'a', 'i', 'n', ' ', 0xDC }, "Main \xC3\x9C" },
        { "cut sequence at the end", { 'M', 'a', 'i', 'n', ' ', 0xE2, 0x82 }, "Main \xC3\xA2\xC2\x82" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CasmTarget target;
        // Gives Main2 a second marker text. If the name were decoded differently it would match no
        // key, and the count below would be 0.
        target.markers[juce::String::fromUTF8 (c.marker)] = "Main2";
        CasmBuilder casm;
        // inner takes the name as raw bytes, which the invalid sequences need.
        casm.group().inner ("Sdec", c.sdec).ctab ({ 4, 0, 0, 2, 1, 0, 127, 0 });
        EXPECT_EQ (target.read (withPrefix (casm.build())), 1);
        EXPECT_EQ (target.at ("Main2", 5).highKey, 1);
    }
}

//==============================================================================
// Real files: records decoded by hand from their bytes.
struct HandChecked
{
    const char* file;
    const char* section;
    int channel;          // MIDI channel
    const char* record;   // where the bytes stand, for the reader of this table
    CasmFields expected;
};

const HandChecked handChecked[] = {
    // CSEG 1 "Main A,...,Intro A", Ctab 0a "Bass": root 0, NTR 00, NTT 03 (older bass), key 08,
    // limits 1c..7f, RTR 02; Cntt 0a 81 keeps melody and bass.
    { "16BeatBallad2.S014.prs", "Main1", 11, "CSEG 1", { 1, 1, 4, 48, 8, 28, 127, 3, false } },
    { "16BeatBallad2.S014.prs", "Intro1", 11, "CSEG 1", { 1, 1, 4, 48, 8, 28, 127, 3, false } },
    // Ctab 03 "EP Rt": NTR 00, NTT 03 -> melody (the older numbering), key 06, RTR 02; Cntt 03 81.
    { "16BeatBallad2.S014.prs", "Fill3", 4, "CSEG 1", { 2, 1, 4, 60, 6, 0, 127, 3, false } },
    // Ctab 00 "CC Crash" (31 bytes): NTR 01 root fixed, NTT 00, RTR 03.
    { "16BeatBallad2.S014.prs", "Main2", 1, "CSEG 1", { 2, 0, 0, 60, 6, 0, 127, 4, false } },
    // CSEG 2 "Main D,Fill In DD,Ending A,Fill In BA", Ctab 03: NTT 02 chord, RTR 01.
    { "16BeatBallad2.S014.prs", "Fill5", 4, "CSEG 2", { 2, 1, 5, 60, 6, 0, 127, 2, false } },
    { "16BeatBallad2.S014.prs", "Main4", 4, "CSEG 2", { 2, 1, 5, 60, 6, 0, 127, 2, false } },
    // 8Beat CSEG 1 "Main A": Ctb2 0b "CleanGtr" at 33152: NTR 02 guitar, NTT 01 stroke, key 07, RTR 01.
    { "8Beat.T160.STY", "Main1", 12, "offset 33152", { 2, 2, 1, 60, 7, 0, 127, 2, true } },
    // Ctb2 0a "Bass" at 33262: NTR 00, NTT 81 (melody, bass bit), key 08, limits 1c..7f, RTR 02.
    { "8Beat.T160.STY", "Main1", 11, "offset 33262", { 1, 1, 4, 48, 8, 28, 127, 3, false } },
    // Ctb2 0c "E.Piano" at 33207: NTR 01 root fixed, NTT 02 chord, key 07, RTR 01.
    { "8Beat.T160.STY", "Main1", 13, "offset 33207", { 2, 0, 5, 60, 7, 0, 127, 2, false } },
    // BluesRock CSEG 1: Ctab 0a "Bass S" at 39831: NTT 04 (older melodic minor), key 08, RTR 02;
    // Cntt 0a 84 at 40101 keeps melodic minor; no bass role for that table.
    { "BluesRock.S524.sst", "Fill5", 11, "offset 39831", { 2, 1, 6, 60, 8, 28, 127, 3, false } },
    // Ctab 0c "Pno S" at 39901: NTT 04, key 02, limits 36..7f, RTR 01; Cntt 0c 03.
    { "BluesRock.S524.sst", "Ending1", 13, "offset 39901", { 2, 1, 6, 60, 2, 54, 127, 2, false } },
};

TEST (YamahaCasmRealFiles, recordsLandInTheSectionsTheirSdecNames)
{
    ORVEK_REQUIRE_FIXTURES();

    for (const auto& h : handChecked)
    {
        SCOPED_TRACE (juce::String (h.file) + " " + h.section + " ch" + juce::String (h.channel) + " " + h.record);
        Style style;
        juce::String message;
        // The file is loaded through the whole import, so the section names come from its own
        // markers. ASSERT ends the test when a file cannot be loaded, as at() on the missing table
        // would throw.
        ASSERT_TRUE (loadMidiStyleFile (test::fixtureFile (h.file), style, message, 0));

        expectFields (style.sectionChannels.at (h.section)[(size_t) h.channel - 1], h.expected);
    }
}

TEST (YamahaCasmRealFiles, globalTableIsMain1sAndUnnamedSectionsKeepTheirPresets)
{
    ORVEK_REQUIRE_FIXTURES();

    Style style;
    juce::String message;
    ASSERT_TRUE (loadMidiStyleFile (test::fixtureFile ("16BeatBallad2.S014.prs"), style, message, 0));

    // The mixer values are derived from the controllers afterwards; compare the rest.
    auto withoutMixer = [] (ChannelSettings s)
    {
        s.volume = s.pan = s.reverb = s.chorus = 0;
        return s;
    };

    const auto& main1 = style.sectionChannels.at ("Main1");

    for (size_t c = 0; c < 16; ++c)
        EXPECT_EQ (withoutMixer (style.globalChannels[c]), withoutMixer (main1[c])) << c + 1;

    // Channel 2 has no record in any group: the Main preset (a drum channel) stays.
    EXPECT_EQ (withoutMixer (main1[1]), withoutMixer (defaultChannelSettings (SectionKind::Main, 2)));
}

} // namespace
} // namespace orvek

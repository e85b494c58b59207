/*
 * Checks how a source note becomes a sounding note for a chord and a channel record, and pins the
 * tables behind that step. The tests build a chord with chordOf or invalidChord and a rule set
 * with Record, then compare transposeNote or one of its building blocks with literal numbers
 * worked out by hand. Small tables of named rows cover single rules, while nested loops cover
 * ranges and bounds. The helpers return fresh values and the tests share no mutable state, so they
 * can run in any order.
 */
#include "player/ChordEngine.h"
#include "player/ChordType.h"
#include "player/GuitarVoicings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvek
{
namespace
{
    // Unscoped on purpose of use: the values convert to int, so they can be passed straight to
    // chordOf, and the distance between two roots in semitones is a plain subtraction, such as G -
    // C = 7.
    enum PitchClass { C = 0, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

    /** The default chord channel's record (source root 60, limits 36..96, high key 6),
        changed byte by byte so that any value a file may carry can be set. */
    struct Record
    {
        PartConfig config = encodePartConfig (ChannelSettings(), 0);

        // A record with the bass role, whose fold point differs when the high key field is 0:
        // shifts above +3 fold down, where a chord channel folds only above +6. Its table is
        // Melody and its low limit 28, so rows that need Bypass call table (0) on it.
        static Record bass()
        {
            ChannelSettings settings;
            settings.role = ChannelRole::bass;
            settings.ntt = TranspositionTable::melody;
            settings.loLimit = 28;
            return { encodePartConfig (settings, 2) };
        }

        // Like the other setters it returns *this for chaining. On a temporary the reference dies
        // with the full expression, so callers must copy the result, as "auto rules = ..." does;
        // "auto&" would dangle. The cast keeps eight bits, so 255 arrives as it is.
        Record& rule (int ntr)                { config.bytes[2] = (uint8_t) ntr; return *this; }
        Record& table (int ntt)               { config.bytes[3] = (uint8_t) ntt; return *this; }
        // The pair is not checked for order, which lets tests set limits such as (127, 1) that no
        // note can satisfy.
        Record& limits (int low, int high)    { config.bytes[4] = (uint8_t) low; config.bytes[5] = (uint8_t) high; return *this; }
        Record& sourceRoot (int note)         { config.bytes[6] = (uint8_t) note; return *this; }
        // The high key shares its byte with flags: the mask keeps the low four bits, where
        // chordBypass sets its bit, and the field goes into the high four. Fields run from 0 to
        // 15, and a non-zero field means a high key one lower, so 12 stands for high key 11.
        Record& highKeyField (int field)      { config.bytes[7] = (uint8_t) ((config.bytes[7] & 0x0F) | (field << 4)); return *this; }
        // ORs the flag in, so it can be switched on but not off again. The other bits of the byte
        // survive, and the order of setter calls does not matter.
        Record& c7()                          { config.bytes[0] |= 0x80; return *this; }
        Record& chordBypass()                 { config.bytes[7] |= 0x02; return *this; }

        // Lets a chain of setters be used wherever a PartConfig is expected, including the rows of
        // Case and the vector of records in the sweep.
        operator PartConfig() const { return config; }
    };

    // The init call must come first: it supplies the default source root 60, which setChordState
    // leaves as it finds it. Roots outside 0..11 are wrapped by setChordState; types are passed on
    // unchecked, so 16 and 255 can be tried.
    ChordState chordOf (int root, int type)
    {
        ChordState chord;
        initChordState (chord);
        setChordState (chord, root, type);
        return chord;
    }

    // Initialised but never set, so valid stays false. The shift is then 0 and melodic rules
    // return the note unchanged, while the guitar rule still plays, as C Major.
    ChordState invalidChord()
    {
        ChordState chord;
        initChordState (chord);
        return chord;
    }

    // One row of a table test. The expected value is an int so that it can hold a note or
    // doNotPlayNote alike.
    struct Case
    {
        const char* what;
        ChordState chord;
        PartConfig rules;
        int note;
        int expected;
    };

    void expectCases (const std::vector<Case>& cases)
    {
        for (auto& c : cases)
        {
            // Names the row in a failure message, since the rows share one EXPECT line. That check
            // does not stop the loop, so one run reports every failing row.
            SCOPED_TRACE (c.what);
            EXPECT_EQ ((int) transposeNote (c.chord, c.rules, (uint8_t) c.note), c.expected);
        }
    }
}

//==============================================================================
TEST (ChordEngine, ChordStateIsSetAsTheChordSelectorsPassIt)
{
    ChordState chord;
    // Starts from values that differ from the defaults, so the checks below fail if initChordState
    // skips one of these fields.
    chord.root = 5;
    chord.valid = true;
    chord.defaultSourceRoot = 0;
    initChordState (chord);
    EXPECT_EQ (chord.root, 0);
    EXPECT_EQ (chord.type, 0);
    EXPECT_FALSE (chord.valid);
    EXPECT_EQ (chord.defaultSourceRoot, 60);

    struct RootCase { int root; int expected; };

    // Roots wrap into 0..11 in both directions: 127 = 10 * 12 + 7 gives 7, and -13 + 24 gives 11.
    // The negative rows matter because % in C++ keeps the sign, so -13 % 12 is -1 and needs a
    // correction. The same chord is reused, which also shows that setting it repeatedly leaves the
    // default source root alone.
    for (auto c : { RootCase { 0, 0 }, { 11, 11 }, { 14, 2 }, { 127, 7 }, { -1, 11 }, { -13, 11 } })
    {
        SCOPED_TRACE (c.root);
        setChordState (chord, c.root, ChordType::m7b5);
        EXPECT_EQ (chord.root, c.expected);
        EXPECT_EQ (chord.type, ChordType::m7b5);
        EXPECT_TRUE (chord.valid);
        EXPECT_EQ (chord.defaultSourceRoot, 60);
    }
}

// The position in the list is the display order and the id is the type number, and the two differ:
// position 2 holds id 6. Code that has a type number must therefore search by id rather than index
// the list.
TEST (ChordEngine, ChordTypeListHoldsTheSixteenTestChordsInDisplayOrder)
{
    struct Entry { int id; const char* name; };
    const Entry expected[] = {
        { 0, "Major" }, { 1, "Minor" }, { 6, "7" }, { 7, "Maj7" }, { 8, "m7" }, { 5, "sus4" },
        { 4, "sus2" }, { 3, "aug" }, { 2, "dim" }, { 9, "dim7" }, { 10, "m7b5" }, { 11, "5 (power)" },
        { 12, "6" }, { 13, "m6" }, { 14, "9" }, { 15, "add9" }
    };

    // The loop runs to the size of chordTypeList, so expected needs a row for each entry. The last
    // check also pins which of these types count as major: only 0, 6 and 7, leaving out 6, 9 and
    // add9 although they contain a major third.
    for (size_t i = 0; i < chordTypeList.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (chordTypeList[i].id, expected[i].id);
        EXPECT_STREQ (chordTypeList[i].name, expected[i].name);
        EXPECT_EQ (isMajorChordType (expected[i].id), expected[i].id == 0 || expected[i].id == 6 || expected[i].id == 7);
    }
}

//==============================================================================
TEST (ChordEngine, RootShiftFoldsByTheHighKey)
{
    // Source root 60: the raw shift is the chord root itself, 0..11.
    for (int field = 0; field < 16; ++field)
    {
        for (bool bass : { false, true })
        {
            SCOPED_TRACE (juce::String ("high key field ") + juce::String (field) + (bass ? " bass" : " chord"));
            auto rules = (bass ? Record::bass() : Record()).sourceRoot (60).highKeyField (field);
            // The highest shift allowed. Field 1 gives 0, so each root except C folds down; fields
            // 13 to 15 give 12 to 14, above the largest raw shift of 11, so nothing folds.
            auto limit = field != 0 ? field - 1 : (bass ? 3 : 6);

            for (int root = 0; root < 12; ++root)
            {
                auto shift = rootShift (chordOf (root, ChordType::major), rules);
                // The three checks together fix the result: it lies in the window from limit - 12
                // to limit and still has the chord's pitch class. Adding 24 keeps the left side of
                // % positive, since the lowest shift is -12 at field 1. For a bass with field 0,
                // root 4 exceeds 3 and becomes 4 - 12 = -8, and (-8 + 24) % 12 is 4 again.
                EXPECT_GE (shift, limit - 12) << "root " << root;
                EXPECT_LE (shift, limit) << "root " << root;
                EXPECT_EQ ((shift + 24) % 12, root) << "root " << root;
            }
        }
    }

    // The raw shift is the chord root minus the pitch class of the source root. With source root
    // 127, pitch class 7, a C chord gives 0 - 7 = -7, which is below 6 - 12 = -6 and so folds up
    // to 5. Both ends of the window are allowed, so +6 and -6 each stay although they name the
    // same pitch class.
    struct ShiftCase { const char* what; ChordState chord; PartConfig rules; int expected; };
    const ShiftCase cases[] = {
        { "G over C, high key 6: +7 folds down", chordOf (G, 0), Record(), -5 },
        { "F# over C, high key 6: +6 stays", chordOf (Fs, 0), Record(), 6 },
        { "C over F#, high key 6: -6 stays", chordOf (C, 0), Record().sourceRoot (66), -6 },
        { "G over C, high key 11: +7 stays", chordOf (G, 0), Record().highKeyField (12), 7 },
        { "E over C, bass without high key: +4 folds", chordOf (E, 0), Record::bass().highKeyField (0), -8 },
        { "D# over C, bass without high key: +3 stays", chordOf (Ds, 0), Record::bass().highKeyField (0), 3 },
        { "E over C, chord without high key: +4 stays", chordOf (E, 0), Record().highKeyField (0), 4 },
        { "no chord", invalidChord(), Record(), 0 },
        { "source root 0 takes the default 60", chordOf (E, 0), Record().sourceRoot (0), 4 },
        { "source root 127 (G)", chordOf (C, 0), Record().sourceRoot (127), 5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (rootShift (c.chord, c.rules), c.expected);
    }

    // The row with source root 0 above gives 4 whether 0 is read as a C or replaced by 60. A
    // default of 62 tells the two apart: E is 2 above D, so the shift must be 2.
    auto chord = chordOf (E, 0);
    chord.defaultSourceRoot = 62;
    EXPECT_EQ (rootShift (chord, Record().sourceRoot (0)), 2);
}

//==============================================================================
TEST (ChordEngine, EveryRuleAndTableValueTakesItsBranch)
{
    // F# 9 over a source B (71), root shift +6. The Melody and Chord tables share one rule;
    // the three minor Y tables leave the 9 chord alone.
    const auto chord = chordOf (Fs, ChordType::ninth);
    // Column order for the rows below. Source 71 is interval 11 over 60. Melody and Chord take it
    // to 10, so 71 - 1 + 6 = 76. Y-Chord, column 5, takes it to 2 by going up three semitones, so
    // 71 + 3 + 6 = 80. Columns 6 to 8 leave the interval alone and add only the shift, giving 77.
    // Values 3, 9 and 255 return the note untouched, without even the shift.
    const std::vector<int> tables { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255 };

    // Rules 3 and 255 stand for values with no rule of their own. A new rule or table value needs
    // its own row or column here, because these rows also pin the fallback.
    struct Row { int ntr; std::vector<int> expected; };
    const Row rows[] = {
        { 0,   { 71, 76, 76, 71, 76, 68, 77, 77, 77, 71, 71 } },    // Root Fixed folds 80 to 68
        { 1,   { 77, 76, 76, 71, 76, 80, 77, 77, 77, 71, 71 } },
        { 3,   { 71, 76, 76, 71, 76, 80, 77, 77, 77, 71, 71 } },    // Root Trans, but Bypass keeps
        { 255, { 71, 76, 76, 71, 76, 80, 77, 77, 77, 71, 71 } },
    };

    for (auto& row : rows)
    {
        for (size_t i = 0; i < tables.size(); ++i)
        {
            SCOPED_TRACE (juce::String ("NTR ") + juce::String (row.ntr) + " NTT " + juce::String (tables[i]));
            EXPECT_EQ ((int) transposeNote (chord, Record().rule (row.ntr).table (tables[i]), 71), row.expected[i]);
        }
    }

    // The guitar rule: C Major's slot E (source 52) sounds only in All-Purpose, G 7's slot F
    // (source 53) differs between All-Purpose and Arpeggio; other values take Stroke.
    struct GuitarRow { int ntt; int cMajorE; int g7F; };
    const GuitarRow guitarRows[] = {
        { 0, 48, 50 }, { 1, doNotPlayNote, 50 }, { 2, doNotPlayNote, 53 },
        { 3, doNotPlayNote, 50 }, { 9, doNotPlayNote, 50 }, { 255, doNotPlayNote, 50 }
    };

    for (auto& row : guitarRows)
    {
        SCOPED_TRACE (juce::String ("guitar NTT ") + juce::String (row.ntt));
        auto rules = Record().rule (TranspositionRule::guitar).table (row.ntt);
        EXPECT_EQ ((int) transposeNote (chordOf (C, ChordType::major), rules, 52), row.cMajorE);
        EXPECT_EQ ((int) transposeNote (chordOf (G, ChordType::seventh), rules, 53), row.g7F);
    }
}

// Most rows isolate one step by using Bypass, where the result is source plus shift before any
// fold. Limits and C7 look at both ends: the source decides whether the note is transposed at all,
// the result decides whether it is folded by octaves.
TEST (ChordEngine, EdgeCases)
{
    // These three are Record copies, not references, and const. A row that needs more changes
    // wraps one in Record (...) first, so its setters alter a copy and cannot leak into other
    // rows.
    const auto bypassTable = Record().table (TranspositionTable::bypass);
    const auto melody = Record().table (TranspositionTable::melody);
    const auto rootFixedMelody = Record().rule (TranspositionRule::rootFixed).table (TranspositionTable::melody);

    // Some rows traced: Melody with source 20 is interval 8, goes to 7, giving 19, and two octaves
    // lift it over the low limit 36 to 43. F# Major on 63 goes to 64, then +6 gives 70; Root Fixed
    // sees 7 above the source and drops to 58. Low limit 127 lifts 115 to 127 but leaves 116, as
    // 128 would pass the top. High limit 1 leaves 6, as 6 - 12 would be negative. Sources 0..127
    // thus stay in range even with limits that cannot be met.
    expectCases ({
        { "Root Trans bypass, G: +7 folds to -5", chordOf (G, 0), bypassTable, 60, 55 },
        { "high key 11 keeps +7", chordOf (G, 0), Record (bypassTable).highKeyField (12), 60, 67 },
        { "bass without high key, E: -8", chordOf (E, 0), Record::bass().table (0).highKeyField (0), 48, 40 },
        { "bass without high key, D#: +3", chordOf (Ds, 0), Record::bass().table (0).highKeyField (0), 48, 51 },

        { "Melody, C Major: E stays", chordOf (C, ChordType::major), melody, 64, 64 },
        { "Melody, C Major: F goes to E", chordOf (C, ChordType::major), melody, 65, 64 },
        { "Melody, C Major: B goes to G", chordOf (C, ChordType::major), melody, 71, 67 },
        { "Chord, C Major: F goes to E", chordOf (C, ChordType::major), Record(), 65, 64 },
        { "Chord, C Minor: E goes to Eb", chordOf (C, ChordType::minor), Record(), 64, 63 },
        { "source root D: intervals count from D", chordOf (D, ChordType::major), Record (melody).sourceRoot (62), 67, 66 },
        { "Y-Melody, C Major: B rises to C", chordOf (C, ChordType::major), Record().table (TranspositionTable::yMelody), 71, 72 },

        { "Root Fixed folds down within six", chordOf (Fs, ChordType::major), rootFixedMelody, 63, 58 },
        { "Root Trans does not", chordOf (Fs, ChordType::major), melody, 63, 70 },
        { "Root Fixed folds up within six", chordOf (Fs, ChordType::major), Record (rootFixedMelody).highKeyField (1), 61, 66 },

        { "C7: source 84 is never transposed", chordOf (F, 0), Record (bypassTable).c7(), 84, 84 },
        { "C7: 80 + 5 folds below 84", chordOf (F, 0), Record (bypassTable).c7(), 80, 73 },
        { "without C7: 80 + 5", chordOf (F, 0), bypassTable, 80, 85 },

        { "above the high limit: unchanged", chordOf (F, 0), Record (bypassTable).limits (36, 70), 72, 72 },
        { "high limit 0: no high test, no high fold", chordOf (F, 0), Record (bypassTable).limits (36, 0), 120, 125 },
        { "high limit 0: clamped to 127", chordOf (F, 0), Record (bypassTable).limits (36, 0), 125, 127 },
        { "low limit 127: raised to 127 at most", chordOf (F, 0), Record (bypassTable).limits (127, 0), 110, 127 },
        { "low limit 127: 116 is not raised past 127", chordOf (F, 0), Record (bypassTable).limits (127, 0), 111, 116 },
        { "low limit 0: a note below 0 folds up", chordOf (G, 0), Record (bypassTable).limits (0, 0), 2, 9 },
        { "high limit 1: never lowered below 0", chordOf (F, 0), Record (bypassTable).limits (36, 1), 1, 6 },
        { "Bypass with no shift skips the limit folds", chordOf (C, 0), bypassTable, 20, 20 },
        { "Melody with no shift still folds", chordOf (C, 0), melody, 20, 43 },

        { "chord bypass flag", chordOf (G, 0), Record().chordBypass(), 60, 60 },
        { "no chord", invalidChord(), Record(), 60, 60 },
        { "chord type 16: Melody moves by the shift only", chordOf (G, 16), melody, 65, 60 },
        { "chord type 16: Y tables read the Major row", chordOf (G, 16), Record().table (TranspositionTable::yMelody), 71, 67 },
        { "chord type 255: Melody moves by the shift only", chordOf (G, 255), melody, 65, 60 },

        { "NTT 9 under Root Fixed: unchanged", chordOf (G, 0), Record().rule (0).table (9), 64, 64 },
        { "NTT 9 under Root Trans: unchanged", chordOf (G, 0), Record().table (9), 64, 64 },
        { "NTT 200 under Root Trans: unchanged", chordOf (G, 0), Record().table (200), 64, 64 },
    });
}

// Root Fixed picks the octave of the result closest to the source, so parts keep their register
// whatever the chord root. Type 16 is included to cover the fallback for unknown types.
TEST (ChordEngine, RootFixedStaysWithinSixSemitonesOfTheSource)
{
    // Tables 0, 3 and 9 are left out, as under Root Fixed they return the source itself. Limits of
    // 0 and 0 switch off the high test and fold only below 0, so no limit fold can carry a note
    // further than six.
    for (int ntt : { 1, 2, 4, 5, 6, 7, 8 })
    {
        auto rules = Record().rule (TranspositionRule::rootFixed).table (ntt).limits (0, 0);

        for (int type = 0; type < 17; ++type)
        {
            for (int root = 0; root < 12; ++root)
            {
                // Stops an octave short of each end, so that a fold of 12 in either direction
                // stays inside 0..127 and clamping cannot blur the distance.
                for (int note = 12; note <= 115; ++note)
                {
                    auto out = (int) transposeNote (chordOf (root, type), rules, (uint8_t) note);
                    // ASSERT rather than EXPECT: a broken fold would fail for many of these
                    // combinations, and the first one is enough to find it.
                    ASSERT_LE (std::abs (out - note), 6) << "NTT " << ntt << " type " << type << " root " << root << " note " << note;
                }
            }
        }
    }
}

//==============================================================================
TEST (ChordEngine, YTablesDifferAsTheirScalesDo)
{
    // C Minor over source A, B and E; then the 6 chord, whose Y-Chord row adds the sixth.
    struct YCase { int type; int note; std::array<int, 5> expected; };
    // The chord is on C and the source root is 60, so the shift is 0 and each result is the source
    // plus the table's move alone. The five columns run Y-Melody, Y-Chord, then Melodic, Harmonic
    // and Natural Minor. For Minor, source 71 is interval 11: the first two raise it to 72, the
    // next two keep it, and Natural Minor lowers it to 70.
    const YCase cases[] = {
        { ChordType::minor, 69, { 67, 67, 69, 68, 68 } },
        { ChordType::minor, 71, { 72, 72, 71, 71, 70 } },
        { ChordType::minor, 64, { 63, 63, 63, 63, 63 } },
        { ChordType::sixth, 67, { 67, 69, 67, 67, 67 } },
        { ChordType::add9,  71, { 72, 74, 71, 71, 71 } },
        { ChordType::power, 63, { 60, 60, 60, 60, 60 } },
        { ChordType::maj7,  71, { 71, 71, 71, 71, 71 } },
    };

    for (auto& c : cases)
    {
        for (int table = 0; table < 5; ++table)
        {
            SCOPED_TRACE (juce::String ("type ") + juce::String (c.type) + " note " + juce::String (c.note) + " Y table " + juce::String (table));
            // Relies on the five Y values being consecutive from yMelody, in the same order as
            // scaleTables and as the columns of expected.
            auto rules = Record().table (TranspositionTable::yMelody + table);
            EXPECT_EQ ((int) transposeNote (chordOf (C, c.type), rules, (uint8_t) c.note), c.expected[(size_t) table]);
        }
    }

    // Called directly: a table value outside the Y range reads Y-Melody, and the C7 flag
    // passed in folds a note from below 84 under 84, a note from 84 up not at all.
    const auto cMajor = chordOf (C, ChordType::major);
    // The last argument is the C7 flag, which this function takes from its caller instead of
    // reading it from the record. With an F chord, 80 + 5 = 85 stays without it and becomes 73
    // with it. Source 90 still moves to 95 with the flag on, whereas transposeNote in EdgeCases
    // leaves a C7 source of 84 where it is.
    EXPECT_EQ (transposeByScaleTable (cMajor, Record().table (TranspositionTable::chord), 71, false), 72);
    EXPECT_EQ (transposeByScaleTable (cMajor, Record().table (200), 71, false), 72);
    EXPECT_EQ (transposeByScaleTable (chordOf (F, 0), Record().table (4), 80, false), 85);
    EXPECT_EQ (transposeByScaleTable (chordOf (F, 0), Record().table (4), 80, true), 73);
    EXPECT_EQ (transposeByScaleTable (chordOf (F, 0), Record().table (4), 90, true), 95);
}

// An entry holds the target interval for a source interval, and one equal to its own index means
// no move. The totals catch an entry that starts or stops moving; they cannot see a move to a
// different target, which is what the spot checks are for. A deliberate table edit must update
// both.
TEST (ChordEngine, ScaleTablesHoldTheListedMovesOnly)
{
    // Moves per table: Y-Melody, Y-Chord, Y-Melodic Minor, Y-Harmonic Minor, Y-Natural Minor.
    const int expectedMoves[5] = { 58, 61, 10, 15, 20 };

    for (size_t table = 0; table < 5; ++table)
    {
        int moves = 0;

        for (auto& row : scaleTables[table])
            for (int interval = 0; interval < 12; ++interval)
                moves += row[(size_t) interval] != interval ? 1 : 0;

        EXPECT_EQ (moves, expectedMoves[table]) << "table " << table;
    }

    // Indexed as table, chord type, source interval. The last row checks an entry that must stay:
    // dim7 keeps its interval 9 in the Natural Minor table.
    struct Move { int table; int type; int from; int to; };
    const Move spots[] = {
        { 4, ChordType::minor, 11, 10 }, { 2, ChordType::dim7, 11, 9 }, { 3, ChordType::power, 3, 0 },
        { 1, ChordType::sixth, 7, 9 }, { 1, ChordType::m6, 7, 9 }, { 1, ChordType::ninth, 11, 2 },
        { 1, ChordType::ninth, 7, 10 }, { 0, ChordType::add9, 11, 0 }, { 0, ChordType::m7b5, 2, 1 },
        { 0, ChordType::seventh, 2, 0 }, { 0, ChordType::dim, 9, 6 }, { 0, ChordType::aug, 8, 7 },
        { 0, ChordType::sus4, 5, 4 }, { 0, ChordType::sus2, 4, 2 }, { 4, ChordType::dim7, 9, 9 },
    };

    for (auto& m : spots)
        EXPECT_EQ (scaleTables[(size_t) m.table][(size_t) m.type][(size_t) m.from], m.to)
            << "table " << m.table << " type " << m.type << " interval " << m.from;
}

TEST (ChordEngine, NearestChordToneKeepsChordTonesAndMovesTheRest)
{
    // Indexed by chord type, for the 12 types that have rows of their own. Interval 0 is in every
    // set, so a source root note keeps its place in each chord.
    const std::vector<std::vector<int>> chordTones {
        { 0, 4, 7 }, { 0, 3, 7 }, { 0, 3, 6 }, { 0, 4, 8 }, { 0, 2, 7 }, { 0, 5, 7 },
        { 0, 4, 7, 10 }, { 0, 4, 7, 11 }, { 0, 3, 7, 10 }, { 0, 3, 6, 9 }, { 0, 3, 6, 10 }, { 0, 7 }
    };

    for (uint8_t type = 0; type < 12; ++type)
    {
        const auto& tones = chordTones[type];

        for (uint8_t interval = 0; interval < 12; ++interval)
        {
            SCOPED_TRACE (juce::String ("type ") + juce::String (type) + " interval " + juce::String (interval));
            // Preset to a value that is no interval, so a call that returns true without writing
            // its output fails the next check.
            uint8_t target = 255;
            ASSERT_TRUE (nearestChordTone (type, interval, target));
            EXPECT_NE (std::find (tones.begin(), tones.end(), target), tones.end());

            if (std::find (tones.begin(), tones.end(), interval) != tones.end())
            {
                EXPECT_EQ (target, interval);
            }
        }
    }

    // 6 and add9 read the Major row, m6 the Minor row, 9 the 7 row.
    const std::pair<uint8_t, uint8_t> aliases[] = { { 12, 0 }, { 13, 1 }, { 14, 6 }, { 15, 0 } };

    // The aliases drop the added notes: a 6 chord uses the Major row, where interval 9 goes to 7,
    // so the Chord table does not sound the sixth. For that the channel needs Y-Chord, whose row
    // for 6 moves 7 to 9.
    for (auto [type, row] : aliases)
    {
        for (uint8_t interval = 0; interval < 12; ++interval)
        {
            uint8_t target = 255, rowTarget = 255;
            ASSERT_TRUE (nearestChordTone (type, interval, target));
            ASSERT_TRUE (nearestChordTone (row, interval, rowTarget));
            EXPECT_EQ (target, rowTarget) << "type " << (int) type << " interval " << (int) interval;
        }
    }

    // Which chord tone a note between two of them takes is the table's choice, not always
    // the nearer one (in 7, the sixth goes down to the fifth).
    struct Choice { uint8_t type; uint8_t interval; uint8_t target; };
    // Distance cannot replace this table. Major sends 11 down to 7 although the octave is one
    // semitone away, and the power chord sends 4 to 0 although 7 is closer.
    const Choice choices[] = {
        { 0, 2, 0 }, { 0, 9, 7 }, { 0, 11, 7 }, { 2, 9, 6 }, { 4, 1, 0 }, { 4, 4, 2 }, { 4, 5, 7 },
        { 6, 9, 7 }, { 9, 4, 3 }, { 9, 5, 6 }, { 9, 7, 6 }, { 10, 5, 6 }, { 10, 8, 6 }, { 11, 3, 0 }, { 11, 4, 0 }
    };

    for (auto t : choices)
    {
        uint8_t target = 255;
        ASSERT_TRUE (nearestChordTone (t.type, t.interval, target));
        EXPECT_EQ (target, t.target) << "type " << (int) t.type << " interval " << (int) t.interval;
    }

    // 16 and 12 are the first type and interval past the end. A failed lookup must leave the
    // output alone, so callers have to test the return value before using it.
    uint8_t untouched = 42;
    EXPECT_FALSE (nearestChordTone (16, 0, untouched));
    EXPECT_FALSE (nearestChordTone (255, 0, untouched));
    EXPECT_FALSE (nearestChordTone (0, 12, untouched));
    EXPECT_FALSE (nearestChordTone (0, 255, untouched));
    EXPECT_EQ (untouched, 42);
}

//==============================================================================
TEST (ChordEngine, GuitarRule)
{
    // The guitar rule does not transpose: sources 48 to 95 pick a slot, and the chord's voicing
    // supplies the note for it. That is why slot C# (49) sounds 43, below its source, and slot B
    // in the highest octave (95) sounds 76.
    const auto allPurpose = Record().rule (TranspositionRule::guitar).table (GuitarTableId::allPurpose);
    const auto cMajor = chordOf (C, ChordType::major);

    // A slot can be silent in two ways: D#, F#, G# and A# have no voice in these rows, and an
    // entry of 0 in the voicing means the same for one chord. The row with C7, limits 127..50 and
    // chord bypass still gives 60, since the guitar rule ignores those fields.
    expectCases ({
        { "below 48", cMajor, allPurpose, 47, doNotPlayNote },
        { "0", cMajor, allPurpose, 0, doNotPlayNote },
        { "96 and above sound as written", cMajor, allPurpose, 96, 96 },
        { "127", cMajor, allPurpose, 127, 127 },
        { "D#", cMajor, allPurpose, 51, doNotPlayNote },
        { "F#", cMajor, allPurpose, 66, doNotPlayNote },
        { "G#", cMajor, allPurpose, 80, doNotPlayNote },
        { "A#", cMajor, allPurpose, 94, doNotPlayNote },
        { "an entry of 0", cMajor, allPurpose, 50, doNotPlayNote },
        { "slot C, lowest octave", cMajor, allPurpose, 48, 48 },
        { "slot C#", cMajor, allPurpose, 49, 43 },
        { "slot B, highest octave", cMajor, allPurpose, 95, 76 },
        { "no C7, limits or chord bypass", cMajor, Record (allPurpose).c7().limits (127, 50).chordBypass(), 88, 60 },
        { "no chord plays C Major", invalidChord(), allPurpose, 52, 48 },
        { "G 7 slot E", chordOf (G, ChordType::seventh), allPurpose, 52, 47 },
    });

    // A chord type above 15 plays the Major voicings of its root.
    for (int note = 48; note < 96; ++note)
        EXPECT_EQ (transposeNote (chordOf (G, 16), allPurpose, (uint8_t) note),
                   transposeNote (chordOf (G, ChordType::major), allPurpose, (uint8_t) note)) << note;
}

//==============================================================================
TEST (ChordEngine, SweepAlwaysGivesANoteOrTheGuitarSilence)
{
    // Each Record is converted to a PartConfig as the list is built. The nine records take the
    // extremes: limits that cannot be met, source roots 0 and 127, chord bypass, and a rule and
    // table without a meaning of their own.
    std::vector<PartConfig> records { Record(), Record::bass(), Record().limits (0, 0), Record().limits (127, 0),
                                      Record().limits (127, 1), Record().chordBypass(), Record().sourceRoot (0),
                                      Record().sourceRoot (127), Record().rule (3).table (9) };

    for (int field = 0; field < 16; ++field)
    {
        records.push_back (Record().highKeyField (field));
        records.push_back (Record::bass().highKeyField (field));
    }

    // Each rule and table pair is tried with default limits, with limits and high key off, and
    // with C7 plus a low limit of 127. That adds 4 * 11 * 3 = 132 records to the 9 above and the
    // 32 from the high key loop, 173 in all.
    for (int ntr : { 0, 1, 2, 3 })
    {
        for (int ntt : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255 })
        {
            records.push_back (Record().rule (ntr).table (ntt));
            records.push_back (Record().rule (ntr).table (ntt).limits (0, 0).highKeyField (0));
            records.push_back (Record().rule (ntr).table (ntt).c7().limits (127, 0));
        }
    }

    int calls = 0;

    for (auto& rules : records)
    {
        // Decides which promise applies: melodic rules must stay at or below 127, while the guitar
        // rule passes 96 and up through and otherwise gives silence or a note from 40 to 80.
        const auto guitar = rules.ntr() == TranspositionRule::guitar;

        for (int type = 0; type < 16; ++type)
        {
            for (int root = 0; root < 12; ++root)
            {
                auto chord = chordOf (root, type);

                for (int note = 0; note < 128; ++note)
                {
                    auto out = (int) transposeNote (chord, rules, (uint8_t) note);
                    ++calls;

                    if (! guitar)
                    {
                        ASSERT_LE (out, 127) << "note " << note << " type " << type << " root " << root
                                             << " NTR " << rules.ntr() << " NTT " << rules.ntt();
                    }
                    else if (note >= 96)
                    {
                        ASSERT_EQ (out, note);
                    }
                    else
                    {
                        ASSERT_TRUE (out == doNotPlayNote || (out >= 40 && out <= 80)) << out;
                    }
                }
            }
        }
    }

    // Shows that no loop was cut short: 173 records times 16 types, 12 roots and 128 notes are
    // 4,251,648 calls.
    EXPECT_EQ (calls, (int) records.size() * 16 * 12 * 128);
}

} // namespace orvek

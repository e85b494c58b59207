/*
 * Checks the default values of a channel record and the functions that turn its role, rule and
 * table numbers into texts and back. The tests are tables of cases, each row run under a
 * SCOPED_TRACE so that a failure names its row. Both directions need a fallback: an unknown number
 * or text gives a fixed default instead of an error. The table lookups also depend on the
 * transposition rule, so the same number has one name under guitar and another under the other
 * rules. The last tests pin the note names and the clamping of note numbers.
 */
#include "model/ChannelSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvek
{
namespace
{

TEST (ChannelSettingsDefaults, aDefaultRecordHoldsTheChordDefaults)
{
    const ChannelSettings s;

    EXPECT_EQ (s.role, ChannelRole::chord);
    EXPECT_EQ (s.ntr, TranspositionRule::rootTrans);
    EXPECT_EQ (s.ntt, TranspositionTable::chord);
    EXPECT_EQ (s.loLimit, 36);
    EXPECT_EQ (s.hiLimit, 96);
    EXPECT_EQ (s.rootNote, 60);
    EXPECT_EQ (s.highKey, 6);
    EXPECT_EQ (s.rtr, 0);
    EXPECT_FALSE (s.mute);
    EXPECT_FALSE (s.bypassChord);
    EXPECT_FALSE (s.minorLayer);
    EXPECT_FALSE (s.majorLayer);
    EXPECT_FALSE (s.c7Bypass);
    EXPECT_EQ (s.volume, 100);
    EXPECT_EQ (s.pan, 64);
    EXPECT_EQ (s.reverb, 0);
    EXPECT_EQ (s.chorus, 0);

    // Empty braces must give sixteen default records rather than zeroed ones, so the member
    // initialisers have to run for array elements too.
    const ChannelSettingsTable table {};

    for (const auto& record : table)
        EXPECT_EQ (record, s);
}

TEST (ChannelSettingsDefaults, equalityLooksAtEveryField)
{
    const ChannelSettings base;
    ChannelSettings other = base;
    EXPECT_EQ (other, base);

    other.chorus = 1;
    EXPECT_NE (other, base);

    // Starting again from base undoes the chorus change, so the second inequality can come from
    // c7Bypass alone.
    other = base;
    other.c7Bypass = true;
    EXPECT_NE (other, base);
}

//==============================================================================
TEST (ChannelRoleTexts, everyRoleAndItsFallback)
{
    struct Case { int role; const char* text; };

    const Case cases[] = {
        { ChannelRole::drum, "drum" }, { ChannelRole::bass, "bass" }, { ChannelRole::chord, "chord" },
        { ChannelRole::phrase, "phrase" }, { ChannelRole::pad, "pad" }, { ChannelRole::bypass, "bypass" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (roleKey (c.role).toStdString(), c.text);
        EXPECT_EQ (roleFromKey (c.text), c.role);
    }

    // 6 is the first number past bypass. 256 would turn into 0, the drum role, if it were cut to a
    // byte before the lookup; the expected "chord" rules that out.
    for (const int outside : { -1, 6, 9, 256 })
    {
        SCOPED_TRACE (outside);
        EXPECT_EQ (roleKey (outside).toStdString(), "chord");
    }

    // The match is exact: another case or a trailing space already makes a text unknown.
    for (const char* unknown : { "Drum", "DRUM", "drum ", "", "percussion" })
    {
        SCOPED_TRACE (unknown);
        EXPECT_EQ (roleFromKey (unknown), ChannelRole::chord);
    }
}

TEST (TranspositionRuleTexts, everyRuleAndItsFallback)
{
    struct Case { int ntr; const char* key; };

    // The rules end at 2, so 3 is the first number outside. Outsiders on both sides read as
    // rootTrans, which is also the default rule of a record.
    const Case keys[] = {
        { 0, "rootFixed" }, { 1, "rootTrans" }, { 2, "guitar" },
        { 7, "rootTrans" }, { -1, "rootTrans" }, { 3, "rootTrans" },
    };

    for (const auto& c : keys)
    {
        SCOPED_TRACE (c.ntr);
        EXPECT_EQ (ntrKey (c.ntr).toStdString(), c.key);
    }

    struct TextCase { const char* text; int ntr; };

    // Wrong case, an empty text and a part of a name fall back to 1, the same rule that ntrKey
    // uses for unknown numbers.
    const TextCase texts[] = {
        { "rootFixed", 0 }, { "rootTrans", 1 }, { "guitar", 2 },
        { "RootFixed", 1 }, { "Guitar", 1 }, { "", 1 }, { "fixed", 1 },
    };

    for (const auto& c : texts)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ntrFromKey (c.text), c.ntr);
    }
}

//==============================================================================
struct TableText { int ntt; const char* text; const char* label; };

// Key and label agree for entries 0 to 3 and differ from 4 on, so a mix-up of the two functions
// shows there: 4 has the key "yMelody" and the label "Y-mel".
constexpr TableText nineTables[] = {
    { 0, "bypass", "bypass" },          { 1, "melody", "melody" },          { 2, "chord", "chord" },
    { 3, "fixed", "fixed" },            { 4, "yMelody", "Y-mel" },          { 5, "yChord", "Y-chd" },
    { 6, "yMelodicMinor", "Y-mmin" },   { 7, "yHarmonicMinor", "Y-hmin" },  { 8, "yNaturalMinor", "Y-nmin" },
};

constexpr TableText guitarTables[] = {
    { 0, "gtrAllPurpose", "gtr-all" }, { 1, "gtrStroke", "gtr-strk" }, { 2, "gtrArpeggio", "gtr-arp" },
};

TEST (TranspositionTableTexts, theNineTablesUnderTheRootRules)
{
    // Every rule but guitar reads the nine-entry table, values outside 0..2 included.
    for (const int ntr : { 0, 1, 3, -1 })
    {
        for (const auto& c : nineTables)
        {
            SCOPED_TRACE (juce::String (ntr) + " " + c.text);
            EXPECT_EQ (nttKeyFor (ntr, c.ntt).toStdString(), c.text);
            EXPECT_EQ (nttShortLabel (ntr, c.ntt).toStdString(), c.label);
        }

        for (const int outside : { -1, 9, 100 })
        {
            SCOPED_TRACE (outside);
            EXPECT_EQ (nttKeyFor (ntr, outside).toStdString(), "chord");
            EXPECT_EQ (nttShortLabel (ntr, outside).toStdString(), "chord");
        }
    }
}

TEST (TranspositionTableTexts, theGuitarList)
{
    for (const auto& c : guitarTables)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (nttKeyFor (TranspositionRule::guitar, c.ntt).toStdString(), c.text);
        EXPECT_EQ (nttShortLabel (TranspositionRule::guitar, c.ntt).toStdString(), c.label);
    }

    // The guitar list ends at 2, so 3, 5 and 8 are outsiders here although the nine-entry table
    // has them. The fallback is gtrStroke, entry 1, not the chord entry of the other table.
    for (const int outside : { -1, 3, 5, 8 })
    {
        SCOPED_TRACE (outside);
        EXPECT_EQ (nttKeyFor (TranspositionRule::guitar, outside).toStdString(), "gtrStroke");
        EXPECT_EQ (nttShortLabel (TranspositionRule::guitar, outside).toStdString(), "gtr-strk");
    }
}

TEST (TranspositionTableTexts, readingATextIgnoresTheRule)
{
    for (const auto& c : nineTables)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (nttFromKey (c.text), c.ntt);
    }

    // Guitar keys give numbers that the nine tables use as well: "gtrStroke" and "melody" both
    // read as 1. The number therefore means something only together with the rule.
    for (const auto& c : guitarTables)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (nttFromKey (c.text), c.ntt);
    }

    // Short labels are not keys, and the comparison is exact.
    for (const char* unknown : { "YChord", "Y-chd", "gtr-arp", "Bypass", "", "chord " })
    {
        SCOPED_TRACE (unknown);
        EXPECT_EQ (nttFromKey (unknown), TranspositionTable::chord);
    }
}

//==============================================================================
TEST (NoteNames, theTwelvePitchClasses)
{
    const char* expected[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_STREQ (noteNames[i], expected[i]);
}

TEST (NoteNames, noteNameWithOctaveAndClamping)
{
    struct Case { int note; const char* name; };

    // The octave is the note divided by 12, less one: 126 / 12 = 10 gives octave 9, and the
    // remainder 6 gives F#. Notes are first pulled into 0..127, so -5 reads as note 0, "C-1", and
    // the two int limits must not upset the arithmetic.
    const Case cases[] = {
        { 60, "C4" },  { 61, "C#4" }, { 59, "B3" },   { 48, "C3" },   { 0, "C-1" },   { 11, "B-1" },
        { 12, "C0" },  { 127, "G9" }, { 126, "F#9" }, { -5, "C-1" },  { 200, "G9" },
        { std::numeric_limits<int>::min(), "C-1" },   { std::numeric_limits<int>::max(), "G9" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        EXPECT_EQ (noteName (c.note).toStdString(), c.name);
    }
}

} // namespace
} // namespace orvek

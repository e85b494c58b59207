/*
 * Pins the eight-byte record that channel settings are packed into, and the preset settings a
 * channel starts with. Encoding clamps or masks each field to fit its bits, while decoding takes
 * the bits as they are, so only values within range survive a round trip. Volume, pan, reverb and
 * chorus have no place in the record and come back as defaults. The preset tests compare whole
 * records with expected rows, once for the global table and once for each section kind.
 */
#include "model/PartConfig.h"
#include "model/Section.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace orvek
{
namespace
{

// Writes the bytes as upper-case pairs with a space between them, so a failed comparison shows the
// whole record at once. The padding keeps a small byte at two digits: 5 becomes "05".
std::string hex (const PartConfig& config)
{
    std::string text;

    for (const auto b : config.bytes)
        text += (text.empty() ? "" : " ") + juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase().toStdString();

    return text;
}

// Fills the record from the front. The list must not be longer than config.bytes, because i simply
// follows it; the tests here pass eight values.
PartConfig bytes (std::initializer_list<uint8_t> values)
{
    PartConfig config;
    size_t i = 0;

    for (const auto v : values)
        config.bytes[i++] = v;

    return config;
}

using Change = void (*) (ChannelSettings&);

//==============================================================================
TEST (PartConfigEncoding, packsEachFieldWithItsClampOrMask)
{
    // Byte 0 holds the C7 bypass in bit 7, the retrigger rule in bits 4 to 6 and the channel index
    // in the low four bits. Bytes 1 to 6 are role, rule, table, low limit, high limit and root.
    // Byte 7 holds the high key plus one in its upper half, then major layer (8), minor layer (4),
    // chord bypass (2) and mute (1).
    struct Case { const char* what; Change change; int channelIndex; const char* expected; };

    // C7 bypass with rule 6 on index 15 gives 0x80 + 0x60 + 0x0F = EF. Role, rule and table are
    // cut to their low byte, so 258 becomes 02, while limits, root, high key and retrigger rule
    // are clamped. Bass is written with root 48 (30), phrase and pad with root 60 (3C), whatever
    // the record says; drum, bypass and the unknown role 6 keep their own root.
    const Case cases[] = {
        { "default record",            [] (ChannelSettings&) {},                                   2,  "02 02 01 02 24 60 3C 70" },
        { "channel index low 4 bits",  [] (ChannelSettings&) {},                                   17, "01 02 01 02 24 60 3C 70" },
        { "negative channel index",    [] (ChannelSettings&) {},                                   -1, "0F 02 01 02 24 60 3C 70" },
        { "bass ignores its root",     [] (ChannelSettings& s) { s.role = 1; s.rootNote = 62; },   0,  "00 01 01 02 24 60 30 70" },
        { "phrase ignores its root",   [] (ChannelSettings& s) { s.role = 3; s.rootNote = 10; },   0,  "00 03 01 02 24 60 3C 70" },
        { "pad ignores its root",      [] (ChannelSettings& s) { s.role = 4; s.rootNote = 10; },   0,  "00 04 01 02 24 60 3C 70" },
        { "drum root clamped high",    [] (ChannelSettings& s) { s.role = 0; s.rootNote = 200; },  0,  "00 00 01 02 24 60 7F 70" },
        { "bypass root clamped low",   [] (ChannelSettings& s) { s.role = 5; s.rootNote = -3; },   0,  "00 05 01 02 24 60 00 70" },
        { "unknown role keeps root",   [] (ChannelSettings& s) { s.role = 6; s.rootNote = 70; },   0,  "00 06 01 02 24 60 46 70" },
        { "role, rule, table masked",  [] (ChannelSettings& s) { s.role = 0x1FF; s.ntr = -1; s.ntt = 258; s.rootNote = 1; },
                                                                                                   0,  "00 FF FF 02 24 60 01 70" },
        { "limits clamped",            [] (ChannelSettings& s) { s.loLimit = -5; s.hiLimit = 200; }, 0, "00 02 01 02 00 7F 3C 70" },
        { "limits clamped the other way", [] (ChannelSettings& s) { s.loLimit = 130; s.hiLimit = -1; }, 0, "00 02 01 02 7F 00 3C 70" },
        { "high key 11 is nibble 12",  [] (ChannelSettings& s) { s.highKey = 11; },                0,  "00 02 01 02 24 60 3C C0" },
        { "high key 0 is nibble 1",    [] (ChannelSettings& s) { s.highKey = 0; },                 0,  "00 02 01 02 24 60 3C 10" },
        { "high key clamped low",      [] (ChannelSettings& s) { s.highKey = -4; },                0,  "00 02 01 02 24 60 3C 10" },
        { "high key clamped high",     [] (ChannelSettings& s) { s.highKey = 12; },                0,  "00 02 01 02 24 60 3C C0" },
        { "retrigger rule 3",          [] (ChannelSettings& s) { s.rtr = 3; },                     0,  "30 02 01 02 24 60 3C 70" },
        { "retrigger rule 9 is 6",     [] (ChannelSettings& s) { s.rtr = 9; },                     0,  "60 02 01 02 24 60 3C 70" },
        { "retrigger rule -2 is 0",    [] (ChannelSettings& s) { s.rtr = -2; },                    0,  "00 02 01 02 24 60 3C 70" },
        { "C7 bypass",                 [] (ChannelSettings& s) { s.c7Bypass = true; s.rtr = 6; },  15, "EF 02 01 02 24 60 3C 70" },
        { "major layer",               [] (ChannelSettings& s) { s.majorLayer = true; },           0,  "00 02 01 02 24 60 3C 78" },
        { "minor layer",               [] (ChannelSettings& s) { s.minorLayer = true; },           0,  "00 02 01 02 24 60 3C 74" },
        { "chord bypass",              [] (ChannelSettings& s) { s.bypassChord = true; },          0,  "00 02 01 02 24 60 3C 72" },
        { "mute",                      [] (ChannelSettings& s) { s.mute = true; },                 0,  "00 02 01 02 24 60 3C 71" },
        { "no mixer values",           [] (ChannelSettings& s) { s.volume = 20; s.pan = 0; s.reverb = 127; s.chorus = 99; },
                                                                                                   0,  "00 02 01 02 24 60 3C 70" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh default record for each case, so the expected bytes differ from the default row
        // by that one change and the channel index.
        ChannelSettings s;
        c.change (s);
        EXPECT_EQ (hex (encodePartConfig (s, c.channelIndex)), c.expected);
    }
}

//==============================================================================
TEST (PartConfigDecoding, theAllZeroRecord)
{
    const auto s = decodePartConfig (PartConfig {});

    EXPECT_EQ (s.role, ChannelRole::drum);
    EXPECT_EQ (s.ntr, TranspositionRule::rootFixed);
    EXPECT_EQ (s.ntt, TranspositionTable::bypass);
    EXPECT_EQ (s.loLimit, 0);
    EXPECT_EQ (s.hiLimit, 0);
    EXPECT_EQ (s.rootNote, 0);
    // Less one, an empty nibble would give -1. It reads as 6 instead, the default high key.
    EXPECT_EQ (s.highKey, 6);
    EXPECT_EQ (s.rtr, 0);
    EXPECT_FALSE (s.c7Bypass || s.mute || s.bypassChord || s.minorLayer || s.majorLayer);
    // The record has no bytes for the mixer, so these four keep the values of a default record
    // even when the input is all zero.
    EXPECT_EQ (s.volume, 100);
    EXPECT_EQ (s.pan, 64);
    EXPECT_EQ (s.reverb, 0);
    EXPECT_EQ (s.chorus, 0);
}

TEST (PartConfigDecoding, theHighKeyNibble)
{
    struct Case { int nibble; int highKey; };

    // The high key is the nibble less one, with 0 as the exception. 13 and 15 come back as 12 and
    // 14: reading does not repeat the clamp to 0..11 that encoding applies.
    const Case cases[] = { { 0, 6 }, { 1, 0 }, { 7, 6 }, { 12, 11 }, { 13, 12 }, { 15, 14 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.nibble);
        // The flag bits below the nibble must not leak into it.
        const auto s = decodePartConfig (bytes ({ 0, 2, 1, 2, 36, 96, 60, (uint8_t) ((c.nibble << 4) | 0x0F) }));
        EXPECT_EQ (s.highKey, c.highKey);
        // The 0x0F in the last byte sets all four flag bits, so each flag must read as true
        // whatever the nibble above holds.
        EXPECT_TRUE (s.majorLayer && s.minorLayer && s.bypassChord && s.mute);
    }
}

TEST (PartConfigDecoding, byteFieldsTakeTheirWholeRange)
{
    // Such a record does not survive a second encoding: rule 7 would be clamped to 6 and the low
    // limit -128 to 0. Code that must keep foreign bytes has to hold on to the bytes themselves.
    const auto s = decodePartConfig (bytes ({ 0xF0, 0xFF, 200, 9, 0x80, 0xFF, 0x7F, 0x70 }));

    EXPECT_TRUE (s.c7Bypass);
    EXPECT_EQ (s.rtr, 7);          // three bits, not clamped when read
    EXPECT_EQ (s.role, 255);
    EXPECT_EQ (s.ntr, 200);
    EXPECT_EQ (s.ntt, 9);
    EXPECT_EQ (s.loLimit, -128);   // the note bytes are signed
    EXPECT_EQ (s.hiLimit, -1);
    EXPECT_EQ (s.rootNote, 127);
}

TEST (PartConfigDecoding, eachFlagBitReadsAlone)
{
    struct Case { uint8_t byte7; bool major, minor, bypass, mute; };

    // The upper half stays at 7, a high key of 6, and one low bit is set per row, so a mask that
    // is one bit off fails in two columns.
    const Case cases[] = {
        { 0x78, true, false, false, false }, { 0x74, false, true, false, false },
        { 0x72, false, false, true, false }, { 0x71, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        // Without the cast the byte would be printed as a character instead of a number.
        SCOPED_TRACE ((int) c.byte7);
        const auto s = decodePartConfig (bytes ({ 0, 2, 1, 2, 36, 96, 60, c.byte7 }));
        EXPECT_EQ (s.majorLayer, c.major);
        EXPECT_EQ (s.minorLayer, c.minor);
        EXPECT_EQ (s.bypassChord, c.bypass);
        EXPECT_EQ (s.mute, c.mute);
        EXPECT_FALSE (s.c7Bypass);
    }
}

TEST (PartConfigDecoding, theChannelIndexIsIgnored)
{
    // The two first bytes differ in the low half alone, 5 against 10, and share retrigger rule 3.
    // Equal results mean that the channel has to be known from elsewhere, as the decoded settings
    // don't carry it.
    EXPECT_EQ (decodePartConfig (bytes ({ 0x35, 1, 1, 1, 28, 96, 48, 0x70 })),
               decodePartConfig (bytes ({ 0x3A, 1, 1, 1, 28, 96, 48, 0x70 })));
}

TEST (PartConfigRoundTrip, inRangeRulesComeBackAndMixerValuesDoNot)
{
    struct Case { const char* what; Change change; };

    // The values are chosen so that encoding leaves them alone. A bass with root 62, for example,
    // would come back with 48 and fail the comparison.
    const Case cases[] = {
        { "drum with every flag", [] (ChannelSettings& s)
          {
              s.role = 0; s.ntr = 0; s.ntt = 0; s.loLimit = 0; s.hiLimit = 127; s.rootNote = 35; s.highKey = 0;
              s.rtr = 6; s.c7Bypass = s.mute = s.bypassChord = s.minorLayer = s.majorLayer = true;
          } },
        { "bypass role keeps its root", [] (ChannelSettings& s) { s.role = 5; s.rootNote = 0; s.highKey = 11; s.rtr = 1; } },
        { "guitar rule", [] (ChannelSettings& s) { s.ntr = 2; s.ntt = 2; s.rtr = 4; s.loLimit = 40; s.hiLimit = 80; } },
        { "mixer values are dropped", [] (ChannelSettings& s) { s.volume = 20; s.pan = 1; s.reverb = 2; s.chorus = 3; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChannelSettings original;
        c.change (original);

        // Everything but the mixer must come back unchanged, so the expectation is the original
        // with those four values set to their defaults.
        auto expected = original;
        expected.volume = 100;
        expected.pan = 64;
        expected.reverb = 0;
        expected.chorus = 0;

        EXPECT_EQ (decodePartConfig (encodePartConfig (original, 7)), expected);
    }
}

TEST (PartConfigRoundTrip, accessorsReadThePackedFields)
{
    ChannelSettings s;
    s.role = 5; s.ntr = 2; s.ntt = 1; s.loLimit = 12; s.hiLimit = 100; s.rootNote = 40; s.highKey = 3;
    s.rtr = 5; s.c7Bypass = true; s.majorLayer = true; s.mute = true;

    const auto p = encodePartConfig (s, 4);
    EXPECT_TRUE (p.c7Bypass());
    EXPECT_EQ (p.retriggerRule(), 5);
    EXPECT_EQ (p.role(), 5);
    EXPECT_EQ (p.ntr(), 2);
    EXPECT_EQ (p.ntt(), 1);
    EXPECT_EQ (p.loLimit(), 12);
    EXPECT_EQ (p.hiLimit(), 100);
    EXPECT_EQ (p.sourceRoot(), 40);
    // This accessor gives the stored nibble, one above the high key of 3 set here;
    // decodePartConfig is the one that takes the one off again.
    EXPECT_EQ (p.highKeyField(), 4);
    EXPECT_TRUE (p.majorLayer());
    // The two clear flags lie between the two set ones, so a mask that reaches a neighbouring bit
    // shows up here.
    EXPECT_FALSE (p.minorLayer());
    EXPECT_FALSE (p.chordBypass());
    EXPECT_TRUE (p.mute());
}

//==============================================================================
// The preset rows, as the device's conventions give them.
struct PresetRow { int role, ntr, nttMain, nttIntroEnding, lo, hi, root; };

// The columns are role, rule, main table, intro and ending table, low limit, high limit and root.
// The intro and ending table is 0 in all four rows. Phrase and chord differ in their role alone,
// and the drum row is the one with the full range 0 to 127.
constexpr PresetRow drumRow   { ChannelRole::drum,   0, 0, 0, 0,  127, 60 };
constexpr PresetRow bassRow   { ChannelRole::bass,   1, 1, 0, 28, 96,  48 };
constexpr PresetRow phraseRow { ChannelRole::phrase, 1, 2, 0, 36, 96,  60 };
constexpr PresetRow chordRow  { ChannelRole::chord,  1, 2, 0, 36, 96,  60 };

// Starts from a default record and sets the preset fields. The tests compare whole records, so a
// preset that also changed the high key, the retrigger rule, a mixer value or the mute would fail.
ChannelSettings presetRecord (const PresetRow& row, bool introEnding, bool minor, bool major)
{
    ChannelSettings s;
    s.role = row.role;
    s.ntr = row.ntr;
    s.ntt = introEnding ? row.nttIntroEnding : row.nttMain;
    s.loLimit = row.lo;
    s.hiLimit = row.hi;
    s.rootNote = row.root;
    s.minorLayer = minor;
    s.majorLayer = major;
    return s;
}

TEST (ChannelPresets, globalPresetOfEveryChannel)
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        SCOPED_TRACE (channel);
        // Channels 9 and 10 are drums, 11 is bass and the rest chords. The global table has no
        // phrase channels, unlike the section presets, where 15 and 16 are phrases.
        const auto& row = (channel == 9 || channel == 10) ? drumRow : channel == 11 ? bassRow : chordRow;
        EXPECT_EQ (globalPresetChannelSettings (channel), presetRecord (row, false, false, false));
    }
}

TEST (ChannelPresets, sectionPresetOfEveryKindAndChannel)
{
    // The row is held by reference, which is fine because the rows are constants that outlive the
    // table.
    struct Case { int channel; const PresetRow& row; };

    // Channels 1 to 3 repeat the drum, drum, bass start of 9 to 11, giving each half of the
    // sixteen its own rhythm part. The halves are not full copies: 15 and 16 are phrases, while 7
    // and 8 are chords.
    const Case rows[] = {
        { 1, drumRow },   { 2, drumRow },   { 3, bassRow },   { 4, chordRow },  { 5, chordRow },   { 6, chordRow },
        { 7, chordRow },  { 8, chordRow },  { 9, drumRow },   { 10, drumRow },  { 11, bassRow },   { 12, chordRow },
        { 13, chordRow }, { 14, chordRow }, { 15, phraseRow }, { 16, phraseRow },
        // Channel numbers outside 1..16 take the last row.
        { 0, chordRow },  { 17, chordRow },
    };

    struct Kind { int kind; bool introEnding; };

    // Kind 9 is none of the five and must behave like Main: main table, no layers.
    const Kind kinds[] = {
        { SectionKind::Intro, true }, { SectionKind::Main, false }, { SectionKind::Fill, false },
        { SectionKind::Break, false }, { SectionKind::Ending, true }, { 9, false },
    };

    for (const auto& k : kinds)
    {
        for (const auto& c : rows)
        {
            SCOPED_TRACE ("kind " + juce::String (k.kind) + " channel " + juce::String (c.channel));
            // The layers split between channels 8 and 9. Both tests are open-ended, so channel 0
            // lands in the minor half and 17 in the major half.
            const bool minor = k.introEnding && c.channel <= 8;
            const bool major = k.introEnding && c.channel >= 9;
            EXPECT_EQ (defaultChannelSettings (k.kind, c.channel), presetRecord (c.row, k.introEnding, minor, major));
        }
    }
}

TEST (ChannelPresets, introAndEndingSplitIntoLayersWithoutTables)
{
    const auto introDrum = defaultChannelSettings (SectionKind::Intro, 9);
    EXPECT_EQ (introDrum.role, ChannelRole::drum);
    EXPECT_TRUE (introDrum.majorLayer);
    EXPECT_FALSE (introDrum.minorLayer);

    // The same channel in both kinds shows the difference: bass on channel 3 has the bypass table
    // and the minor layer in an Ending, the melody table and no layer in a Main.
    const auto endingBass = defaultChannelSettings (SectionKind::Ending, 3);
    EXPECT_EQ (endingBass.role, ChannelRole::bass);
    EXPECT_EQ (endingBass.ntt, TranspositionTable::bypass);
    EXPECT_TRUE (endingBass.minorLayer);
    EXPECT_FALSE (endingBass.majorLayer);

    const auto mainBass = defaultChannelSettings (SectionKind::Main, 3);
    EXPECT_EQ (mainBass.ntt, TranspositionTable::melody);
    EXPECT_FALSE (mainBass.minorLayer || mainBass.majorLayer);
}

} // namespace
} // namespace orvek

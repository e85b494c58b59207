/*
 * Packs one channel's settings into the eight-byte record, unpacks such a record, and supplies
 * preset settings by channel and section kind. Packing loses information: numbers are clamped or
 * cut to a byte, the source root is forced for bass, chord, phrase and pad, and mixer values are
 * left out. The encoder takes a channel index from 0, while the presets take channel numbers from
 * 1.
 */
#include "PartConfig.h"

#include "Section.h"

namespace orvek
{

namespace
{
    uint8_t clampedByte (int value, int low, int high)
    {
        return (uint8_t) juce::jlimit (low, high, value);
    }

    // Bytes from 128 up come out negative, 0xFF as -1, where the accessors of PartConfig would
    // give 255. The encoder writes 0..127 to these bytes, so its own records read the same either
    // way.
    int signedByte (uint8_t b)
    {
        return (int) (int8_t) b;
    }
}

PartConfig encodePartConfig (const ChannelSettings& s, int channelIndex)
{
    PartConfig p;
    auto& b = p.bytes;

    // Clamping the retrigger rule to 6 keeps it out of bit 7. With C7 bypass, rule 4 and index 10
    // the byte is 0x80 + 0x40 + 0x0A = 0xCA.
    b[0] = (uint8_t) ((s.c7Bypass ? 0x80 : 0)
                      | (clampedByte (s.rtr, 0, 6) << 4)
                      | (channelIndex & 0x0F));
    // Role, NTR and NTT are cut to their low eight bits, not clamped.
    b[1] = (uint8_t) (s.role & 0xFF);
    b[2] = (uint8_t) (s.ntr & 0xFF);
    b[3] = (uint8_t) (s.ntt & 0xFF);
    b[4] = clampedByte (s.loLimit, 0, 127);
    b[5] = clampedByte (s.hiLimit, 0, 127);

    // The device and the player take 48 and 60 as the source root of these roles,
    // whatever the record holds.
    if (s.role == ChannelRole::bass)
        b[6] = 48;
    else if (s.role >= ChannelRole::chord && s.role <= ChannelRole::pad)
        b[6] = 60;
    else
        b[6] = clampedByte (s.rootNote, 0, 127);

    // The added 1 keeps 0 free for "not given": high key 6 is stored as 7, giving 0x70, and 11 as
    // 12, which still fits the four bits.
    b[7] = (uint8_t) (((clampedByte (s.highKey, 0, 11) + 1) << 4)
                      | (s.majorLayer ? 0x08 : 0)
                      | (s.minorLayer ? 0x04 : 0)
                      | (s.bypassChord ? 0x02 : 0)
                      | (s.mute ? 0x01 : 0));
    return p;
}

ChannelSettings decodePartConfig (const PartConfig& p)
{
    ChannelSettings s;
    s.c7Bypass = p.c7Bypass();
    s.rtr = p.retriggerRule();
    s.role = p.role();
    s.ntr = p.ntr();
    s.ntt = p.ntt();
    s.loLimit = signedByte (p.bytes[4]);
    s.hiLimit = signedByte (p.bytes[5]);
    s.rootNote = signedByte (p.bytes[6]);
    // A stored 0 takes the default 6; otherwise the added 1 comes off again, so 12 gives 11.
    s.highKey = p.highKeyField() == 0 ? 6 : p.highKeyField() - 1;
    s.majorLayer = p.majorLayer();
    s.minorLayer = p.minorLayer();
    s.bypassChord = p.chordBypass();
    s.mute = p.mute();
    // The record carries no mixer values; the defaults of ChannelSettings stand.
    return s;
}

// Channels other than 9, 10 and 11 keep the chord defaults of ChannelSettings.
ChannelSettings globalPresetChannelSettings (int channel)
{
    ChannelSettings s;

    if (channel == 9 || channel == 10)
    {
        s.role = ChannelRole::drum;
        s.ntr = TranspositionRule::rootFixed;
        s.ntt = TranspositionTable::bypass;
        s.loLimit = 0;
        s.hiLimit = 127;
        s.rootNote = 60;
    }
    else if (channel == 11)
    {
        s.role = ChannelRole::bass;
        s.ntr = TranspositionRule::rootTrans;
        s.ntt = TranspositionTable::melody;
        s.loLimit = 28;
        s.hiLimit = 96;
        s.rootNote = 48;
    }

    return s;
}

ChannelSettings defaultChannelSettings (int kind, int channel)
{
    const bool introEnding = kind == SectionKind::Intro || kind == SectionKind::Ending;

    ChannelSettings s;
    // In an Intro or Ending, channels 1..8 belong to the minor layer and 9..16 to the major layer;
    // in other kinds both flags stay off.
    s.minorLayer = introEnding && channel <= 8;
    s.majorLayer = introEnding && channel >= 9;

    switch (channel)
    {
        case 1: case 2: case 9: case 10:
            s.role = ChannelRole::drum;
            s.ntr = TranspositionRule::rootFixed;
            s.ntt = TranspositionTable::bypass;
            s.loLimit = 0;
            s.hiLimit = 127;
            s.rootNote = 60;
            break;

        case 3: case 11:
            s.role = ChannelRole::bass;
            s.ntr = TranspositionRule::rootTrans;
            // Intros and Endings bypass the transposition table on the pitched channels too; in
            // other kinds the bass follows the melody table.
            s.ntt = introEnding ? TranspositionTable::bypass : TranspositionTable::melody;
            s.loLimit = 28;
            s.hiLimit = 96;
            s.rootNote = 48;
            break;

        case 15: case 16:
            s.role = ChannelRole::phrase;
            s.ntr = TranspositionRule::rootTrans;
            s.ntt = introEnding ? TranspositionTable::bypass : TranspositionTable::chord;
            break;

        default:
            s.role = ChannelRole::chord;
            s.ntr = TranspositionRule::rootTrans;
            s.ntt = introEnding ? TranspositionTable::bypass : TranspositionTable::chord;
            break;
    }

    return s;
}

} // namespace orvek

#pragma once

#include "ChannelSettings.h"

#include <array>
#include <cstdint>

namespace orvek
{

/** The 8-byte packed form of one channel's rules, as the device file stores it and the
    player reads it for every note.

    byte 0: bit 7 C7 bypass, bits 6..4 retrigger rule, bits 3..0 channel index
    byte 1: role        byte 2: NTR        byte 3: NTT
    byte 4: low limit   byte 5: high limit byte 6: source root
    byte 7: bits 7..4 high key + 1 (0 = not given), bit 3 major layer, bit 2 minor layer,
            bit 1 chord bypass, bit 0 mute */
struct PartConfig
{
    std::array<uint8_t, 8> bytes {};

    bool c7Bypass() const noexcept        { return (bytes[0] & 0x80) != 0; }
    int retriggerRule() const noexcept    { return (bytes[0] >> 4) & 0x07; }
    int role() const noexcept             { return bytes[1]; }
    int ntr() const noexcept              { return bytes[2]; }
    int ntt() const noexcept              { return bytes[3]; }
    int loLimit() const noexcept          { return bytes[4]; }
    int hiLimit() const noexcept          { return bytes[5]; }
    int sourceRoot() const noexcept       { return bytes[6]; }
    int highKeyField() const noexcept     { return bytes[7] >> 4; }
    bool majorLayer() const noexcept      { return (bytes[7] & 0x08) != 0; }
    bool minorLayer() const noexcept      { return (bytes[7] & 0x04) != 0; }
    bool chordBypass() const noexcept     { return (bytes[7] & 0x02) != 0; }
    bool mute() const noexcept            { return (bytes[7] & 0x01) != 0; }

    bool operator== (const PartConfig& other) const noexcept { return bytes == other.bytes; }
    bool operator!= (const PartConfig& other) const noexcept { return bytes != other.bytes; }
};

/** One section's rules: sixteen records by channel index. */
using PartConfigSet = std::array<PartConfig, 16>;

PartConfig encodePartConfig (const ChannelSettings& settings, int channelIndex);
ChannelSettings decodePartConfig (const PartConfig& config);

/** The per-section preset of one channel (1..16) for a section of the given kind. */
ChannelSettings defaultChannelSettings (int kind, int channel);

/** The global preset of one channel (1..16). */
ChannelSettings globalPresetChannelSettings (int channel);

} // namespace orvek

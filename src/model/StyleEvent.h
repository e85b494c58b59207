#pragma once

#include <cstdint>

namespace orvek
{

/** The kind of a StyleEvent. A note-on with velocity 0 is always stored as noteOff. */
struct StyleEventType
{
    enum : uint8_t
    {
        noteOn = 0,
        noteOff = 1,
        controller = 2,
        programChange = 3,
        pitchBend = 4
    };
};

/** One channel event of a style's timeline. */
struct StyleEvent
{
    int32_t tick = 0;      // absolute tick (relative to the section start in the player's copies)
    uint8_t channel = 0;   // 0..15, equal to the index of the list holding it
    uint8_t type = StyleEventType::noteOn;
    uint8_t data1 = 0;     // note, controller or program number; 0 for pitch bend
    int32_t value = 0;     // velocity, controller value, 0 for programs, bend 0..16383
};

/** Orders events that share a tick so that an RPN/NRPN write reaches the receiver whole:
    parameter-number MSB (99, 101) 0, parameter-number LSB (98, 100) 1, data entry MSB (6) 3,
    data entry LSB (38) 4, everything else 2. */
constexpr int rpnOrderRankOfController (int controller) noexcept
{
    switch (controller)
    {
        case 99: case 101: return 0;
        case 98: case 100: return 1;
        case 6:            return 3;
        case 38:           return 4;
        default:           return 2;
    }
}

constexpr int rpnOrderRank (const StyleEvent& e) noexcept
{
    return e.type == StyleEventType::controller ? rpnOrderRankOfController (e.data1) : 2;
}

} // namespace orvek

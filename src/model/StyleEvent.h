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

/** Tells, from the controllers of one tick of a channel fed in list order, whether they go
    in rpnOrderRank order (parameter selects first, data entries last). That order mends a data
    entry written ahead of its select and keeps every value with its parameter while the tick
    selects one parameter at most. A tick that selects several parameters (RPN 101/100, NRPN
    99/98), each ahead of its data entries, keeps its own order: only that pairs the values
    with their parameters. */
class ParameterOrderCheck
{
public:
    void add (int controller) noexcept
    {
        if (controller >= 98 && controller <= 101)
            ++selects[controller - 98];
        else if ((controller == 6 || controller == 38) && ! anySelect())
            dataEntryFirst = true;
    }

    bool wantsRpnOrder() const noexcept
    {
        return dataEntryFirst || selectsAtMostOneParameter();
    }

private:
    bool anySelect() const noexcept
    {
        return selects[0] + selects[1] + selects[2] + selects[3] > 0;
    }

    bool selectsAtMostOneParameter() const noexcept
    {
        for (auto count : selects)
            if (count > 1)
                return false;

        return ! (selects[0] + selects[1] > 0 && selects[2] + selects[3] > 0);
    }

    int selects[4] {};
    bool dataEntryFirst = false;
};

} // namespace orvek

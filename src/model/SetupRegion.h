#pragma once

#include <cstdint>
#include <vector>

namespace orvek
{

class Style;

/** The events every section starts from on the device: those at or before the "SInt" tick
    while the set-up is switched on, except the ones at a section's start tick, which belong
    to that section. Without that exception a value the first section sets at its own start
    (where the set-up tick usually lies) would reach every section that sets none itself.

    The ZKV writer, the player, the import's set-up warnings, the mixer derivation, controller
    edits and the thinning all ask this one rule. Built from a style and valid until its
    sections or set-up tick change. */
class SetupRegion final
{
public:
    explicit SetupRegion (const Style& style);

    /** Whether an event at this tick is a set-up event. */
    bool contains (int64_t tick) const noexcept;

    /** No event can be a set-up event beyond this tick. */
    int64_t lastTick() const noexcept    { return last; }

private:
    bool enabled = false;
    int64_t last = -1;
    std::vector<int64_t> sectionStarts;   // sorted, only those at or before last
};

} // namespace orvek

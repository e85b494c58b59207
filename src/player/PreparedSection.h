#pragma once

#include "model/PartConfig.h"
#include "model/Section.h"
#include "model/StyleEvent.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvek
{

/** One section of a style, copied out of it so that the timer thread never reads the Style. */
struct PreparedSection
{
    int index = -1;                       // position in Style::sections; -1 = empty
    int kind = SectionKind::Main;
    int lengthTicks = 0;                  // loop length, a whole number of bars
    int ticksPerBar = 0;
    bool isEnding = false;                // ends playback after one pass
    std::vector<StyleEvent> events;       // ticks relative to the section start, sorted by tick
    PartConfigSet rules {};
    std::array<bool, 16> hasEvents {};
    std::vector<StyleEvent> initialEvents;   // set-up events, all at tick 0
    int startTick = 0;                    // the section's start in the style; with the kind it tells a
                                          // refresh whether the index still names this section
};

} // namespace orvek

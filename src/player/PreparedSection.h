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
};

/** A note that was sent and has not ended yet. */
struct SoundingNote
{
    uint8_t note = 0;        // output note now sounding
    uint8_t velocity = 0;    // 1..127
    uint32_t startMs = 0;    // millisecond counter of the callback that started it
    uint8_t sentNote = 0;    // note number last sent; note-offs, retriggers and CC#84 use it
};

} // namespace orvek

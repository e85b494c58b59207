#pragma once

#include "model/Style.h"

#include <algorithm>
#include <vector>

namespace orvek::test
{

/** A program change or controller that stands, in a style's list, before a note-on of its
    channel at the same tick. */
struct LeadingEvent
{
    int tick = 0;          // relative to the section start
    int channel = 0;       // 0..15
    uint8_t type = StyleEventType::controller;
    uint8_t data1 = 0;
    int value = 0;
};

/** Every such event of one section, within its loop of `loopTicks` ticks. */
inline std::vector<LeadingEvent> eventsLeadingNoteOns (const Style& style, const Section& section, int loopTicks)
{
    std::vector<LeadingEvent> result;

    for (const auto& list : style.channelEvents)
    {
        for (auto first = list.begin(); first != list.end();)
        {
            const auto tick = first->tick;
            const auto last = std::find_if (first, list.end(), [tick] (const StyleEvent& e) { return e.tick != tick; });
            const auto rel = (int64_t) tick - section.startTick;

            if (tick >= section.startTick && tick < section.endTick && rel < loopTicks)
            {
                const auto lastNoteOn = std::find_if (std::make_reverse_iterator (last), std::make_reverse_iterator (first),
                                                      [] (const StyleEvent& e) { return e.type == StyleEventType::noteOn; });

                for (auto e = first; e != lastNoteOn.base(); ++e)
                    if (e->type == StyleEventType::controller || e->type == StyleEventType::programChange)
                        result.push_back ({ (int) rel, e->channel, e->type, e->data1, e->value });
            }

            first = last;
        }
    }

    return result;
}

} // namespace orvek::test

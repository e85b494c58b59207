/*
 * Copies the section start ticks up to the set-up tick into a sorted list, which each membership
 * question then searches.
 */
#include "SetupRegion.h"

#include "Style.h"

#include <algorithm>

namespace orvek
{

SetupRegion::SetupRegion (const Style& style)
    : enabled (style.initEnabled),
      last (style.initTick)
{
    if (! enabled)
        return;

    for (const auto& section : style.sections)
        if (section.startTick <= last)
            sectionStarts.push_back (section.startTick);

    // Sections may be listed out of tick order, while the binary search in contains needs
    // ascending ticks.
    std::sort (sectionStarts.begin(), sectionStarts.end());
    sectionStarts.erase (std::unique (sectionStarts.begin(), sectionStarts.end()), sectionStarts.end());
}

bool SetupRegion::contains (int64_t tick) const noexcept
{
    return enabled && tick <= last && ! std::binary_search (sectionStarts.begin(), sectionStarts.end(), tick);
}

} // namespace orvek

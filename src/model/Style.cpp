/*
 * Edits and measures a style held as sixteen tick-ordered event lists, over which sections are
 * windows, plus channel tables: one global, and optional ones keyed by section name. Mixer values
 * run from the controller events into the tables: set-up events give the base, a section's first
 * five ticks go over it, and the result fills four fields of a record. Range lookups are binary
 * searches, so code that adds events must restore the order with sortEventList. Walks over many
 * sections build one SetupRegion and pass it along.
 */
#include "Style.h"

#include "SetupRegion.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace orvek
{

namespace
{
    bool isController (const StyleEvent& e, int number)
    {
        return e.type == StyleEventType::controller && e.data1 == number;
    }

    // The starting values stand where a list has no such controller. Events are fed in tick order
    // and each overwrites the one before, so the last one counts.
    struct MixerValues
    {
        int volume = 100, pan = 64, reverb = 0, chorus = 0;

        bool take (const StyleEvent& e)
        {
            if (e.type != StyleEventType::controller)
                return false;

            switch (e.data1)
            {
                case 7:  volume = e.value; return true;
                case 10: pan = e.value;    return true;
                case 91: reverb = e.value; return true;
                case 93: chorus = e.value; return true;
                default: return false;
            }
        }

        void writeTo (ChannelSettings& s) const
        {
            s.volume = volume;
            s.pan = pan;
            s.reverb = reverb;
            s.chorus = chorus;
        }
    };

    ChannelSettingsTable sectionPresets (int kind)
    {
        ChannelSettingsTable table;

        for (int c = 1; c <= 16; ++c)
            table[(size_t) (c - 1)] = defaultChannelSettings (kind, c);

        return table;
    }

    /** The events of a tick-ordered list with from <= tick < to, found by binary search. */
    std::pair<EventList::const_iterator, EventList::const_iterator> eventsInTicks (const EventList& list,
                                                                                 int64_t from, int64_t to)
    {
        auto tickBelow = [] (const StyleEvent& e, int64_t tick) { return (int64_t) e.tick < tick; };
        const auto first = std::lower_bound (list.begin(), list.end(), from, tickBelow);
        return { first, std::lower_bound (first, list.end(), std::max (from, to), tickBelow) };
    }

    // Takes channel numbers 1..16 and clamps the rest: 0 gives slot 0 and 20 gives slot 15, so the
    // arrays are not read outside their bounds.
    size_t channelSlot (int channel)
    {
        return (size_t) (juce::jlimit (1, 16, channel) - 1);
    }

    /** The last mixer controllers among a list's set-up events. */
    MixerValues setupMixerValues (const EventList& list, const SetupRegion& setup)
    {
        MixerValues values;
        // The upper bound is exclusive, hence the + 1. Each event is still put to contains,
        // because section starts within the range do not count and a switched-off set-up has no
        // events.
        const auto [first, last] = eventsInTicks (list, std::numeric_limits<int32_t>::min(), setup.lastTick() + 1);

        for (auto e = first; e != last; ++e)
            if (setup.contains (e->tick))
                values.take (*e);

        return values;
    }

    /** The table a section without its own plays on channel index 10..15, set by its kind;
        -1 where the global table's own holds. */
    int kindTableOfChannel (int kind, size_t channelIndex)
    {
        if (channelIndex < 10)
            return -1;

        if (kind == SectionKind::Intro || kind == SectionKind::Ending)
            return TranspositionTable::bypass;

        return channelIndex == 10 ? TranspositionTable::melody : TranspositionTable::chord;
    }

    bool startsAt (const std::vector<Section>& sections, int tick)
    {
        return std::any_of (sections.begin(), sections.end(), [tick] (const Section& s) { return s.startTick == tick; });
    }

    /** The section's own mixer controllers within its first five ticks, over the given values. */
    void takeSectionStartValues (MixerValues& values, const EventList& list, const Section& section)
    {
        // A section starting at 1920 is read from tick 1920 to 1924. setControllerAt writes to the
        // same five ticks, so the two widths have to stay equal.
        const auto [first, last] = eventsInTicks (list, section.startTick, (int64_t) section.startTick + 5);

        for (auto e = first; e != last; ++e)
            values.take (*e);
    }
}

//==============================================================================
int ticksPerMeasure (const Style& style)
{
    constexpr auto int32Min = (int64_t) std::numeric_limits<int32_t>::min();
    constexpr auto int32Max = (int64_t) std::numeric_limits<int32_t>::max();

    const auto denominator = (int64_t) style.timeSigDenominator;

    if (denominator == 0)
        return 0;

    // Two int32 values always multiply within 64 bits; the factor 4 may not. Beyond a quarter of
    // the 64-bit range the quotient lies outside the int32 range whatever the denominator is.
    const auto product = (int64_t) style.timeSigNumerator * style.ppqn;
    constexpr auto productLimit = std::numeric_limits<int64_t>::max() / 4;

    if (product > productLimit || product < -productLimit)
        return (int) ((product > 0) == (denominator > 0) ? int32Max : int32Min);

    // Multiplying before dividing loses no fraction early: 3/8 at 480 ppqn gives 3 * 480 * 4 / 8 =
    // 720.
    return (int) juce::jlimit (int32Min, int32Max, product * 4 / denominator);
}

// Events sharing a tick must keep their order: the last mixer controller wins, and parameter
// selects belong ahead of their data entries.
void sortEventList (EventList& events)
{
    std::stable_sort (events.begin(), events.end(),
                      [] (const StyleEvent& a, const StyleEvent& b) { return a.tick < b.tick; });
}

//==============================================================================
void Style::reset()
{
    name = "New Style";
    sourceFileName.clear();
    ppqn = 480;
    styleIcon = 0;
    tempoBpm = 120.0;
    timeSigNumerator = 4;
    timeSigDenominator = 4;

    for (auto& list : channelEvents)
        list.clear();

    sections.clear();
    initTick = 0;
    initEnabled = true;
    sectionChannels.clear();
    hasCasmExtension = true;
    importSummary.clear();
    resetGlobalChannels();
}

int Style::setupEndTick() const
{
    // At 0 or below, the answer hangs on which section is listed first, not on which starts
    // earliest, so sorting or moving sections can change it.
    if (initTick > 0)
        return initTick;

    return sections.empty() ? 0 : sections.front().startTick;
}

//==============================================================================
void Style::resetGlobalChannels()
{
    for (int c = 1; c <= 16; ++c)
        globalChannels[(size_t) (c - 1)] = globalPresetChannelSettings (c);
}

void Style::initSectionChannels (const Section& section)
{
    sectionChannels[section.name] = sectionPresets (section.kind);
}

// Judges each channel with notes by their range and its bank events; channels without notes keep
// their record. The whole global record is replaced, mixer values included, so
// deriveMixerFromControllers has to run afterwards if those are to follow the events.
void Style::deriveChannelRoles()
{
    for (size_t i = 0; i < 16; ++i)
    {
        const auto& list = channelEvents[i];
        int count = 0, lowest = 127, highest = 0;

        for (const auto& e : list)
        {
            if (e.type != StyleEventType::noteOn)
                continue;

            ++count;
            lowest = std::min (lowest, (int) e.data1);
            highest = std::max (highest, (int) e.data1);
        }

        if (count == 0)
            continue;

        const int channel = (int) i + 1;
        ChannelSettings s;   // the chord values

        // Drum is tested first, so a drum bank wins over low notes. Notes 36 to 55 make a bass
        // (all below 60, span 19); notes 30 to 59 do not, as their span is 29.
        if (channel == 9 || channel == 10 || hasDrumBank ((int) i))
        {
            s.role = ChannelRole::drum;
            s.ntr = TranspositionRule::rootFixed;
            s.ntt = TranspositionTable::bypass;
            s.loLimit = 0;
            s.hiLimit = 127;
        }
        else if (highest < 60 && highest - lowest < 24)
        {
            s.role = ChannelRole::bass;
            s.ntt = TranspositionTable::melody;
            s.loLimit = 28;
            s.rootNote = 48;
        }
        else if (channel == 15 || channel == 16)
        {
            s.role = ChannelRole::phrase;
        }

        globalChannels[i] = s;
    }
}

bool Style::hasDrumBank (int channelIndex) const
{
    if (! juce::isPositiveAndBelow (channelIndex, 16))
        return false;

    const auto& list = channelEvents[(size_t) channelIndex];
    return std::any_of (list.begin(), list.end(),
                        [] (const StyleEvent& e) { return isController (e, 0) && e.value == 120; });
}

void Style::makeDrumChannel (int channelIndex)
{
    if (! juce::isPositiveAndBelow (channelIndex, 16))
        return;

    auto makeDrum = [] (ChannelSettings& s)
    {
        s.role = ChannelRole::drum;
        s.ntr = TranspositionRule::rootFixed;
        s.ntt = TranspositionTable::bypass;
        s.loLimit = 0;
        s.hiLimit = 127;
        s.rootNote = 60;
    };

    makeDrum (globalChannels[(size_t) channelIndex]);

    // Section tables are changed too, because a section with its own table does not look at the
    // global record.
    for (auto& entry : sectionChannels)
        makeDrum (entry.second[(size_t) channelIndex]);
}

PartConfigSet Style::sectionPartConfig (const Section& section) const
{
    PartConfigSet configs;

    if (const auto it = sectionChannels.find (section.name); it != sectionChannels.end())
    {
        for (size_t i = 0; i < 16; ++i)
            configs[i] = encodePartConfig (it->second[i], (int) i);

        return configs;
    }

    // Byte 3 is the packed counterpart of the ntt field that playedChannelTable sets. Both take
    // the value from kindTableOfChannel and have to stay in step.
    configs = globalPartConfig();

    // Without a table of its own, the section kind decides the tables of channels 11..16.
    for (size_t i = 0; i < 16; ++i)
        if (const auto table = kindTableOfChannel (section.kind, i); table >= 0)
            configs[i].bytes[3] = (uint8_t) table;

    return configs;
}

PartConfigSet Style::globalPartConfig() const
{
    PartConfigSet configs;

    for (size_t i = 0; i < 16; ++i)
        configs[i] = encodePartConfig (globalChannels[i], (int) i);

    return configs;
}

//==============================================================================
Section* Style::findSection (const juce::String& sectionName)
{
    // The pointer leads into the sections vector: growing the vector can invalidate it, and a
    // reorder can put another section behind it. Of equal names the first listed is found.
    for (auto& s : sections)
        if (s.name == sectionName)
            return &s;

    return nullptr;
}

const Section* Style::findSection (const juce::String& sectionName) const
{
    return const_cast<Style*> (this)->findSection (sectionName);
}

ChannelSettings& Style::channelSettingsForEdit (bool sectionScope, const juce::String& sectionName, int channel)
{
    // The returned reference survives the adding of other tables, since map entries stay in place.
    // Moving sections erases and rebuilds the tables of their kind, so it must not be held across
    // that.
    const auto slot = channelSlot (channel);

    if (! sectionScope || sectionName.isEmpty())
        return globalChannels[slot];

    auto it = sectionChannels.find (sectionName);

    if (it == sectionChannels.end())
    {
        // A name without a section still gets a table, copied from the global one, as there is no
        // kind or start tick to derive from.
        const auto* section = findSection (sectionName);
        it = sectionChannels.emplace (sectionName, section != nullptr ? playedChannelTable (*section)
                                                                      : globalChannels).first;
    }

    return it->second[slot];
}

ChannelSettingsTable Style::playedChannelTable (const Section& section) const
{
    return playedChannelTable (section, SetupRegion (*this));
}

ChannelSettingsTable Style::playedChannelTable (const Section& section, const SetupRegion& setup) const
{
    auto table = globalChannels;

    for (size_t i = 0; i < 16; ++i)
    {
        if (const auto kindTable = kindTableOfChannel (section.kind, i); kindTable >= 0)
            table[i].ntt = kindTable;

        playedMixerValues (&section, (int) i, table[i], setup);
    }

    return table;
}

// Creates nothing: a section without a table answers with the plain global record, which lacks the
// kind's tables and the section's own mixer values.
const ChannelSettings& Style::channelSettings (bool sectionScope, const juce::String& sectionName, int channel) const
{
    const auto slot = channelSlot (channel);

    if (sectionScope && sectionName.isNotEmpty())
        if (const auto it = sectionChannels.find (sectionName); it != sectionChannels.end())
            return it->second[slot];

    return globalChannels[slot];
}

void Style::setControllerAt (int channel, int controller, int value, int tick)
{
    // A section start takes precedence over the set-up. With the set-up ending at 1920 and
    // sections at 0 and 1920, tick 0 belongs to the first section and tick 100 to the set-up.
    if (! startsAt (sections, tick) && (tick == 0 || tick < setupEndTick()))
    {
        setSetupController (channel, controller, value);
        return;
    }

    // The section's own value. Every event of the controller in its first five ticks takes it,
    // since the last of them is the one that plays on.
    const auto slot = channelSlot (channel);
    auto& list = channelEvents[slot];
    bool found = false;

    for (auto& e : list)
    {
        // The inclusive + 4 matches the exclusive + 5 in takeSectionStartValues. Widening keeps
        // the sum from overflowing near the int32 limit.
        if (isController (e, controller) && e.tick >= tick && (int64_t) e.tick <= (int64_t) tick + 4)
        {
            e.value = value;
            found = true;
        }
    }

    if (! found)
        appendController (slot, controller, value, tick);
}

bool Style::setSetupController (int channel, int controller, int value)
{
    const auto slot = channelSlot (channel);
    auto& list = channelEvents[slot];
    const SetupRegion setup (*this);

    // Searched from the back, because the last set-up event holds the value that lasts.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        if (isController (*it, controller) && setup.contains (it->tick))
        {
            it->value = value;
            return true;
        }
    }

    // Where a section starts at tick 0, an event there would be that section's alone.
    if (! setup.contains (0))
        return false;

    appendController (slot, controller, value, 0);
    return true;
}

// The stable sort leaves the new event behind any others at its tick, so its value is the one that
// lasts. Iterators and references into the list do not survive the call.
void Style::appendController (size_t slot, int controller, int value, int tick)
{
    auto& list = channelEvents[slot];

    StyleEvent e;
    e.tick = tick;
    e.channel = (uint8_t) slot;
    e.type = StyleEventType::controller;
    e.data1 = (uint8_t) controller;
    e.value = value;
    list.push_back (e);
    sortEventList (list);
}

// Unlike syncSectionMixers, this also rewrites the mixer values of the global table. Tables are
// found by name, so sections with equal names share one and the later in the list writes last.
void Style::deriveMixerFromControllers()
{
    const SetupRegion setup (*this);
    std::array<MixerValues, 16> globalValues;

    for (size_t c = 0; c < 16; ++c)
    {
        globalValues[c] = setupMixerValues (channelEvents[c], setup);
        globalValues[c].writeTo (globalChannels[c]);
    }

    for (const auto& section : sections)
    {
        auto it = sectionChannels.find (section.name);

        // A file without per-section settings: each section keeps the rules it played.
        if (it == sectionChannels.end())
            it = sectionChannels.emplace (section.name, playedChannelTable (section, setup)).first;

        for (size_t c = 0; c < 16; ++c)
        {
            // Starting from a fresh copy keeps one section's values out of the next. With a set-up
            // volume of 100, a section that sets 80 gets 80, and its neighbour without a volume
            // event gets 100.
            auto values = globalValues[c];
            takeSectionStartValues (values, channelEvents[c], section);
            values.writeTo (it->second[c]);
        }
    }
}

void Style::syncSectionMixers()
{
    const SetupRegion setup (*this);

    for (const auto& section : sections)
    {
        auto it = sectionChannels.find (section.name);

        if (it == sectionChannels.end())
        {
            // The new table already carries the played mixer values, so the loop below is not
            // needed for it.
            it = sectionChannels.emplace (section.name, playedChannelTable (section, setup)).first;
            continue;
        }

        for (size_t c = 0; c < 16; ++c)
            playedMixerValues (&section, (int) c, it->second[c], setup);
    }
}

void Style::playedMixerValues (const Section* section, int channelIndex, ChannelSettings& into) const
{
    playedMixerValues (section, channelIndex, into, SetupRegion (*this));
}

void Style::playedMixerValues (const Section* section, int channelIndex, ChannelSettings& into,
                               const SetupRegion& setup) const
{
    const auto& list = channelEvents[(size_t) juce::jlimit (0, 15, channelIndex)];
    auto values = setupMixerValues (list, setup);

    if (section != nullptr)
        takeSectionStartValues (values, list, *section);

    values.writeTo (into);
}

// A null section means the whole timeline; otherwise the end tick is exclusive. Without notes the
// result has lowest 127 above highest 0, so count has to be checked before the range is used.
NoteStats Style::noteStats (int channelIndex, const Section* section) const
{
    NoteStats stats;

    for (const auto& e : channelEvents[(size_t) juce::jlimit (0, 15, channelIndex)])
    {
        if (e.type != StyleEventType::noteOn)
            continue;

        if (section != nullptr && (e.tick < section->startTick || e.tick >= section->endTick))
            continue;

        ++stats.count;
        stats.lowest = std::min (stats.lowest, (int32_t) e.data1);
        stats.highest = std::max (stats.highest, (int32_t) e.data1);
    }

    return stats;
}

DeviceSizeReport Style::deviceSizeReport() const
{
    constexpr int64_t maxTicks = 65535;

    DeviceSizeReport report;
    // Kept at 1 or more because it is a divisor and ticksPerMeasure can return 0 or less. With
    // 1920 ticks a measure, 65535 / 1920 gives 34 measures; a section of 35 needs 67200 ticks and
    // is listed as overflowing.
    const auto tpm = (int64_t) std::max (1, ticksPerMeasure (*this));
    report.maxMeasures = (int32_t) (maxTicks / tpm);

    for (const auto& section : sections)
    {
        const auto len = (int64_t) std::max (1, section.measures) * tpm;

        if (len > maxTicks)
        {
            if (report.overflowList.isNotEmpty())
                report.overflowList << ", ";

            report.overflowList << section.name << " (" << section.measures << ")";
        }

        int count = 0;

        for (const auto& list : channelEvents)
        {
            // The window closes at the end tick or after the section's measures, whichever is
            // earlier. Events within two overlapping sections count towards the total twice.
            const auto [first, last] = eventsInTicks (list, section.startTick,
                                                      std::min ((int64_t) section.endTick, section.startTick + len));
            count += (int) std::distance (first, last);
        }

        report.totalEvents += count;

        if (count > report.maxSectionEvents)
        {
            report.maxSectionEvents = count;
            report.maxSectionName = section.name;
        }
    }

    // Two sections with 100 events in all give 160 + 280 + 600 = 1040.
    report.estimatedBytes = (int32_t) (160 + 140 * (int64_t) sections.size() + 6 * (int64_t) report.totalEvents);
    return report;
}

// Drops a controller or bend that lies closer than minGap to both the last kept event and the next
// one of its key. Asking for both preserves the end of a dense run, and so the value that lasts.
// With minGap 10 and no set-up events or section starts among them, ticks 100, 104, 108 and 112
// lose 104 and 108. Returns the number removed.
int Style::thinControllers (int minGap)
{
    if (minGap <= 1)
        return 0;

    const SetupRegion setup (*this);
    constexpr int bendKey = 200;
    constexpr int noKey = -1;

    // Keys are controller numbers as stored (a whole data byte, 0..255) and the bend key.
    constexpr size_t keyCount = 256;
    int removed = 0;

    auto keyOf = [] (const StyleEvent& e)
    {
        if (e.type == StyleEventType::controller) return (int) e.data1;
        if (e.type == StyleEventType::pitchBend)  return bendKey;
        return noKey;
    };

    // Holds every section start, including those after the set-up tick, which SetupRegion leaves
    // out of its own list.
    std::vector<int32_t> sectionStarts;

    for (const auto& section : sections)
        sectionStarts.push_back (section.startTick);

    std::sort (sectionStarts.begin(), sectionStarts.end());

    auto isSectionStart = [&sectionStarts] (int tick)
    {
        return std::binary_search (sectionStarts.begin(), sectionStarts.end(), tick);
    };

    for (auto& list : channelEvents)
    {
        const auto n = list.size();
        constexpr size_t none = std::numeric_limits<size_t>::max();

        // Position of the next event with the same key, built in one backward pass.
        std::vector<size_t> next (n, none);
        {
            std::array<size_t, keyCount> following;
            following.fill (none);

            for (size_t i = n; i-- > 0;)
            {
                const auto key = keyOf (list[i]);

                if (key == noKey)
                    continue;

                next[i] = following[(size_t) key];
                following[(size_t) key] = i;
            }
        }

        // The flags are separate because 0 is a valid tick and cannot mean that nothing was kept
        // yet.
        std::array<int64_t, keyCount> lastKept {};
        std::array<bool, keyCount> hasLastKept {};
        std::vector<bool> remove (n, false);
        int removedHere = 0;

        for (size_t i = 0; i < n; ++i)
        {
            const auto& e = list[i];
            const auto key = keyOf (e);

            // Set-up events stay and do not count as last kept, so they cannot cause the first
            // event after them to be dropped.
            if (key == noKey || setup.contains (e.tick))
                continue;

            const auto k = (size_t) key;

            // An event at a section start stays however close its neighbours are, as the section
            // begins with it. The next gap is measured from there.
            if (! isSectionStart (e.tick))
            {
                const bool closeToPrevious = hasLastKept[k] && (int64_t) e.tick - lastKept[k] < minGap;
                const bool closeToNext = next[i] != none && (int64_t) list[next[i]].tick - e.tick < minGap;

                if (closeToPrevious && closeToNext)
                {
                    // Marked rather than erased, since next holds positions in the unchanged list.
                    remove[i] = true;
                    ++removedHere;
                    continue;
                }
            }

            lastKept[k] = e.tick;
            hasLastKept[k] = true;
        }

        if (removedHere > 0)
        {
            // Survivors are copied in order, so the list needs no new sort.
            EventList kept;
            kept.reserve (n - (size_t) removedHere);

            for (size_t i = 0; i < n; ++i)
                if (! remove[i])
                    kept.push_back (list[i]);

            list = std::move (kept);
            removed += removedHere;
        }
    }

    return removed;
}

//==============================================================================
void Style::sortSections()
{
    // Just the list entries move. Events keep their ticks and tables are found by name, so neither
    // needs an update.
    std::stable_sort (sections.begin(), sections.end(), [] (const Section& a, const Section& b)
    {
        if (a.kind != b.kind)
            return a.kind < b.kind;

        return a.number < b.number;
    });
}

namespace
{
    // Positions come out ascending, which reorderSectionsOfKind relies on for its comparison with
    // a sorted order.
    std::vector<int> slotsOfKind (const std::vector<Section>& sections, int kind)
    {
        std::vector<int> slots;

        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i].kind == kind)
                slots.push_back ((int) i);

        return slots;
    }

    // moved must be among the slots, as erasing the end iterator is undefined; both callers take
    // it from a section of that kind. place counts after the removal: {2, 3, 5} with 2 moved to
    // place 1 becomes {3, 5}, then {3, 2, 5}. A larger place appends.
    std::vector<int> withMovedSlot (std::vector<int> slots, int moved, size_t place)
    {
        slots.erase (std::find (slots.begin(), slots.end(), moved));
        slots.insert (slots.begin() + (std::ptrdiff_t) std::min (place, slots.size()), moved);
        return slots;
    }
}

bool Style::moveSectionTo (int from, int to)
{
    const auto count = (int) sections.size();

    if (! juce::isPositiveAndBelow (from, count) || ! juce::isPositiveAndBelow (to, count) || from == to)
        return false;

    const auto kind = sections[(size_t) from].kind;

    if (sections[(size_t) to].kind != kind)
        return false;

    const auto slots = slotsOfKind (sections, kind);
    // Looked up before the removal, so the section lands where the target stood from either side:
    // in {2, 3, 5}, moving 2 to 5 gives {3, 5, 2}, and 5 to 2 gives {5, 2, 3}.
    const auto place = (size_t) (std::find (slots.begin(), slots.end(), to) - slots.begin());
    reorderSectionsOfKind (kind, withMovedSlot (slots, from, place));
    return true;
}

bool Style::moveSectionToPosition (int index, int position)
{
    // position counts from 1 within the kind, and one beyond the end means last place. The result
    // is true for valid arguments even if the order stays the same.
    if (! juce::isPositiveAndBelow (index, (int) sections.size()) || position < 1)
        return false;

    const auto kind = sections[(size_t) index].kind;
    reorderSectionsOfKind (kind, withMovedSlot (slotsOfKind (sections, kind), index, (size_t) (position - 1)));
    return true;
}

// The section at order[j] becomes number j + 1 of its kind. Its ticks travel with it and no event
// moves, but its name is rebuilt from the new number, so a name held elsewhere may afterwards mean
// another section.
void Style::reorderSectionsOfKind (int kind, const std::vector<int>& order)
{
    const auto slots = slotsOfKind (sections, kind);

    // Only a permutation of the kind's own positions is a reorder; anything else would read
    // outside the list or lose a section.
    auto sortedOrder = order;
    std::sort (sortedOrder.begin(), sortedOrder.end());

    if (sortedOrder != slots)
        return;

    // Copied out first, because the last loop overwrites positions and names that would still have
    // to be read.
    std::vector<Section> moved;
    std::vector<std::optional<ChannelSettingsTable>> tables;

    for (const auto position : order)
    {
        const auto& section = sections[(size_t) position];
        moved.push_back (section);

        const auto it = sectionChannels.find (section.name);
        tables.push_back (it != sectionChannels.end() ? std::optional<ChannelSettingsTable> (it->second)
                                                      : std::nullopt);
    }

    // Old names go before new ones are written. Erasing during the last loop could delete a table
    // just stored when two sections swap names, and a leftover entry would pass to a section that
    // had no table.
    for (const auto& section : moved)
        sectionChannels.erase (section.name);

    for (size_t j = 0; j < moved.size(); ++j)
    {
        auto section = moved[j];
        section.number = (int32_t) j + 1;
        section.name = sectionKindName (kind) + juce::String ((int) j + 1);

        if (tables[j].has_value())
            sectionChannels[section.name] = *tables[j];

        // Fills the positions the kind already held, so sections of other kinds in between keep
        // their places.
        sections[(size_t) slots[j]] = section;
    }
}

} // namespace orvek

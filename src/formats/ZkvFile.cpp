/*
 * Turns a Style into the bytes of a .zkv file and back, and measures the size such a file would
 * have. Writing and measuring share one path: the set-up is collected once from the style, then
 * merged with the events of each section as that section's loop is walked. The writer also sorts
 * those events into device order, because the section table, which precedes the event data, needs
 * their sizes. Reading lays the sections end to end on one time line and fills a separate Style,
 * which replaces the caller's only when everything has succeeded. All multi-byte values are
 * little-endian.
 */
#include "ZkvFile.h"

#include "ByteReader.h"
#include "FileReading.h"
#include "FileWriting.h"
#include "model/ParameterSettings.h"
#include "model/SetupRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace orvek
{

namespace
{
    // The writer stores all eight bytes; the reader compares the first seven and ignores the last.
    constexpr char signature[8] = { 'z', 'K', 'V', 't', 'y', 'l', 'e', 0 };
    constexpr char casmId[4] = { 'C', 'A', 'S', 'M' };
    constexpr uint16_t formatVersion = 1;
    constexpr uint16_t casmVersion = 1;

    // Signature 8, then version, ppqn, numerator and denominator at 2 each, tempo 4, section count
    // 2, icon 2: 24 bytes. readZkvStyle uses these positions as plain numbers, so a change here
    // has to be made there too.
    constexpr uint64_t headerSize = 24;
    constexpr uint64_t recordSize = 8;
    constexpr uint64_t recordSetSize = 16 * recordSize;
    constexpr uint64_t tableOffset = headerSize + recordSetSize;   // 152
    // Kind 1, number 1, measures 2, data offset 4, data size 4.
    constexpr uint64_t entrySize = 12;
    // Tick 2, then channel, type, data1 and data2 at one byte each.
    constexpr uint64_t eventSize = 6;
    // Id 4, version 2, section count 2; the record sets follow directly.
    constexpr uint64_t casmHeaderSize = 8;

    // Event ticks are 16 bits relative to the section start. The device takes a loop of at
    // most 65535 ticks, the limit the size report and the save check use as well.
    constexpr int64_t maxLoopTicks = 65535;
    // The section table holds the number in a single byte.
    constexpr int maxSectionNumber = 255;

    // A section entry of 0 measures is written, and read, as a loop of this many.
    constexpr int defaultLoopMeasures = 4;

    // Higher than every other rank, so these events come last among the non-note events of tick 0.
    // At later ticks all of them share it and a stable sort leaves them as found.
    constexpr int unchangedRank = 99;
    constexpr int otherControllerRank = 10;

    // UTF-8 text, so it has to go through juce::String::fromUTF8; the plain char constructor of
    // juce::String expects ASCII.
    const char* const invalidHeaderMessage = "Başlık değerleri geçersiz";

    //==============================================================================
    // Set-up keys: one per (channel, controller number) and one per channel for its program.
    constexpr int keysPerChannel = 257;
    // One past the largest 8-bit controller number, so a program never shares a key with a
    // controller.
    constexpr int programKey = 256;
    constexpr size_t keyCount = 16 * keysPerChannel;

    // Channel 2 starts at 2 * 257 = 514: its controller 7 has key 521 and its program key 770. The
    // program number is left out of the key, so a later program change replaces an earlier one.
    int setupKey (int channel, uint8_t type, uint8_t data1)
    {
        return channel * keysPerChannel + (type == StyleEventType::programChange ? programKey : (int) data1);
    }

    // For these controllers a value at the section's first tick suppresses the one from the
    // set-up; see collectSectionEvents.
    bool isSetupOverrideController (uint8_t number)
    {
        return std::find (setupOverrideControllers.begin(), setupOverrideControllers.end(), number)
                   != setupOverrideControllers.end();
    }

    // Limits instead of masking: 130 becomes 127, where keeping the low seven bits would give 2.
    uint8_t dataByte (int value)
    {
        return (uint8_t) juce::jlimit (0, 127, value);
    }

    // The size measure, the loop check, the encoder and the section table all take the count from
    // here, so they agree on the loop length of a section with 0 or negative measures.
    int measuresWritten (const Section& section)
    {
        return section.measures > 0 ? section.measures : defaultLoopMeasures;
    }

    // The device has no use for a fractional or absurd tempo; a broken value falls back to 120.
    float headerTempo (double bpm)
    {
        // This test has to come first: a NaN would pass through jlimit, and lround has no defined
        // result for it.
        if (! std::isfinite (bpm))
            return 120.0f;

        // Whole numbers from 1 to 65535: 120.4 is written as 120 and 0.2 as 1.
        return (float) std::lround (juce::jlimit (1.0, 65535.0, bpm));
    }

    /** At one tick of a channel: note-offs first, so that a note struck again where its previous
        sounding ends is not cut at once; note-ons last, so that they sound with the program and
        controllers of their tick; everything else between. */
    int noteClass (uint8_t type)
    {
        if (type == StyleEventType::noteOff) return 0;
        if (type == StyleEventType::noteOn)  return 2;
        return 1;
    }

    // Program changes and pitch bends share rank 2, which gives them a fixed place among the
    // controllers when a tick is rearranged.
    int rpnOrderRankOf (const DeviceEvent& e)
    {
        return e.type == StyleEventType::controller ? rpnOrderRankOfController (e.data1) : 2;
    }

    /** Appends a channel's set-up settings, each a block of its own. */
    void appendParameterSettings (std::vector<InitSetupEntry>& entries, uint8_t channel,
                                  const ParameterSettings& parameters, int& nextBlock)
    {
        for (const auto& setting : parameters.settings())
        {
            for (const auto& [number, value] : setting.controllers)
            {
                InitSetupEntry entry;
                // An entry of a block has no override key. collectSectionEvents looks at block
                // first and uses key only for entries outside a block.
                entry.key = -1;
                entry.type = StyleEventType::controller;
                entry.channel = channel;
                entry.data1 = number;
                entry.data2 = value;
                entry.block = nextBlock;
                entries.push_back (entry);
            }

            // The counter runs on across channels, so neighbouring settings never have the same
            // number, even where one channel ends and the next begins. collectSectionEvents finds
            // the end of a setting by the change of number.
            ++nextBlock;
        }
    }

    /** Puts the non-note events of each tick of a sorted list in rpnOrderRank order where
        ParameterOrderCheck asks for it: a parameter select reaches the device before its data
        entry, or the value is lost. */
    void orderParameterControllers (std::vector<DeviceEvent>& events)
    {
        for (auto first = events.begin(); first != events.end();)
        {
            // A run ends at the first event that sorts after its first one. At tick 0 the ranks
            // split the controllers into several runs; at later ticks all non-note events of a
            // channel form one. This works only on a list already sorted by deviceEventLess.
            const auto last = std::find_if (first, events.end(),
                                            [&first] (const DeviceEvent& e) { return deviceEventLess (*first, e); });
            ParameterOrderCheck check;

            for (auto e = first; e != last; ++e)
                if (e->type == StyleEventType::controller)
                    check.add (e->data1);

            // A run holds events of one note class, so looking at its first event is enough. The
            // stable sort keeps the found order within a rank, so repeated values still end on the
            // same last one.
            if (noteClass (first->type) == 1 && check.wantsRpnOrder())
                std::stable_sort (first, last, [] (const DeviceEvent& a, const DeviceEvent& b)
                {
                    return rpnOrderRankOf (a) < rpnOrderRankOf (b);
                });

            // The run holds at least its first event, which is not less than itself, so the loop
            // always moves on.
            first = last;
        }
    }

    //==============================================================================
    /** The notes one channel's walk has opened, oldest first: a note-off closes the oldest
        sounding note of its number. */
    class OpenNotes
    {
    public:
        struct Note
        {
            uint8_t number = 0;
            int64_t onTick = 0;
        };

        // The count per number answers this without a search; notes itself is needed for the order
        // and the ticks.
        bool isOpen (uint8_t number) const noexcept   { return counts[number] > 0; }
        bool empty() const noexcept                    { return notes.empty(); }
        const std::vector<Note>& all() const noexcept  { return notes; }

        // The walk calls this in tick order, which is what keeps notes sorted from oldest to
        // newest.
        void open (uint8_t number, int64_t tick)
        {
            notes.push_back ({ number, tick });
            ++counts[number];
        }

        /** Closes the oldest open note of this number and returns the tick of its note-on. */
        int64_t close (uint8_t number)
        {
            // Call only while isOpen (number) is true, since the result of the search is used
            // without a test. With note 60 opened at ticks 0 and 100, the first close returns 0
            // and the second 100.
            const auto it = std::find_if (notes.begin(), notes.end(),
                                          [number] (const Note& n) { return n.number == number; });
            const auto onTick = it->onTick;
            notes.erase (it);
            --counts[number];
            return onTick;
        }

        // Both members are reset together: isOpen reads counts, while empty and all read notes.
        void clear()
        {
            notes.clear();
            counts.fill (0);
        }

    private:
        std::vector<Note> notes;
        std::array<int, 256> counts {};
    };

    void writeRecords (juce::MemoryOutputStream& out, const PartConfigSet& configs)
    {
        // Each record is a copy, so the values zeroed below change in the file but not in the
        // caller's set.
        for (auto config : configs)
        {
            // Limits and source root are 7-bit note numbers on the device.
            for (size_t i = 4; i <= 6; ++i)
                if (config.bytes[i] > 127)
                    config.bytes[i] = 0;

            out.write (config.bytes.data(), config.bytes.size());
        }
    }

    // Fills the table from sixteen consecutive 8-byte records. If they do not all lie inside the
    // data it returns false and leaves the table as it was.
    bool readRecords (const ByteReader& in, uint64_t offset, ChannelSettingsTable& table)
    {
        if (! in.contains (offset, recordSetSize))
            return false;

        for (size_t i = 0; i < 16; ++i)
        {
            PartConfig config;
            std::memcpy (config.bytes.data(), in.data() + offset + i * recordSize, recordSize);
            table[i] = decodePartConfig (config);
        }

        return true;
    }
}

//==============================================================================
int setupEventRank (const DeviceEvent& e) noexcept
{
    // Only tick 0 is rearranged. Later in a section the order of controllers is part of the music
    // and stays as found.
    if (e.tick != 0)
        return unchangedRank;

    // Between bank select (0 and 32) and volume (7): in MIDI a bank select takes effect with the
    // program change that follows it.
    if (e.type == StyleEventType::programChange)
        return 2;

    if (e.type != StyleEventType::controller)
        return unchangedRank;

    switch (e.data1)
    {
        case 121: return -1;   // Reset All Controllers, before the values it would reset
        case 0:  return 0;
        case 32: return 1;
        case 7:  return 3;
        case 10: return 4;
        case 11: return 5;
        case 91: return 6;
        case 93: return 7;
        default: return otherControllerRank;
    }
}

// Orders by tick, channel, note class, then note number or set-up rank. Events equal in all of
// these compare as equal, so the sort has to be stable to keep their found order.
bool deviceEventLess (const DeviceEvent& a, const DeviceEvent& b) noexcept
{
    if (a.tick != b.tick)
        return a.tick < b.tick;

    if (a.channel != b.channel)
        return a.channel < b.channel;

    const auto classA = noteClass (a.type);
    const auto classB = noteClass (b.type);

    if (classA != classB)
        return classA < classB;

    // Both events are in the same class here, and each note class holds a single type, so b is the
    // same kind of note event as a.
    if (a.type == StyleEventType::noteOn || a.type == StyleEventType::noteOff)
        return a.data1 < b.data1;

    return setupEventRank (a) < setupEventRank (b);
}

//==============================================================================
std::vector<InitSetupEntry> collectInitSetup (const Style& style)
{
    // Per channel, the result holds the last value of each controller and program, followed by the
    // parameter settings as blocks. It is empty when the set-up is disabled, and
    // collectSectionEvents then adds nothing.
    std::vector<InitSetupEntry> entries;

    if (! style.initEnabled)
        return entries;

    const SetupRegion region (style);
    // Index in entries of the value already stored for a key, or -1 while there is none.
    std::vector<int> slotOfKey (keyCount, -1);
    int nextBlock = 0;

    for (size_t c = 0; c < 16; ++c)
    {
        ParameterSettings parameters;

        for (const auto& e : style.channelEvents[c])
        {
            // Leaving the loop here relies on the channel's list being in tick order.
            if (e.tick > region.lastTick())
                break;

            if (! region.contains (e.tick)
                || (e.type != StyleEventType::controller && e.type != StyleEventType::programChange))
                continue;

            // A data entry means something only together with the parameter selected before it.
            // Kept under one key per controller number, two settings would collapse into the last
            // data entry, so they are gathered as whole settings instead.
            if (e.type == StyleEventType::controller && isParameterController (e.data1))
            {
                parameters.take (e.data1, dataByte (e.value));
                continue;
            }

            InitSetupEntry entry;
            entry.key = setupKey ((int) c, e.type, e.data1);
            entry.type = e.type;
            entry.channel = (uint8_t) c;
            entry.data1 = e.data1;
            entry.data2 = e.type == StyleEventType::controller ? dataByte (e.value) : 0;

            auto& slot = slotOfKey[(size_t) entry.key];

            if (slot < 0)
            {
                slot = (int) entries.size();
                entries.push_back (entry);
            }
            else
            {
                // A later value takes over the place of the earlier one: volume 100 followed by
                // volume 80 leaves one entry with 80, where the 100 stood.
                entries[(size_t) slot] = entry;
            }
        }

        appendParameterSettings (entries, (uint8_t) c, parameters, nextBlock);
    }

    return entries;
}

namespace
{
    /** Every event the device gets for one section, the set-up's included, in the order found;
        encodeSectionEvents sorts them, the size measure only counts them. */
    void collectSectionEvents (const Style& style, const Section& section, int ticksPerMeasure, int measures,
                               const std::vector<InitSetupEntry>& setup, std::vector<DeviceEvent>& events)
    {
        const int64_t start = section.startTick;
        const int64_t end = section.endTick;
        // Widened before multiplying, so that a long loop does not overflow int. With 1920 ticks a
        // measure and 4 measures the loop is 7680 ticks and its last tick 7679.
        const int64_t loopTicks = (int64_t) ticksPerMeasure * measures;
        const int64_t lastTick = loopTicks - 1;

        events.clear();
        OpenNotes openNotes;

        // A stray note-off followed at its tick by a note-on of the same note is a re-strike of a
        // note held from before the section: the note-off is kept, ahead of the note-on, and the
        // new note is tracked and closed like any other, so that it neither hangs nor is cut.
        std::array<int64_t, 256> strayOffTick;
        std::array<uint8_t, 256> strayOffVelocity {};

        auto add = [&events] (int64_t tick, size_t channel, uint8_t type, uint8_t data1, uint8_t data2)
        {
            // The narrowed tick keeps its value in loops of up to maxLoopTicks; writeZkvStyle
            // refuses longer ones before it encodes.
            events.push_back ({ (uint16_t) tick, (uint8_t) channel, type, data1, data2 });
        };

        for (size_t c = 0; c < 16; ++c)
        {
            const auto& list = style.channelEvents[c];
            openNotes.clear();
            strayOffTick.fill (-1);

            // The list is in tick order: the section's events start at the first one at its start.
            auto it = std::partition_point (list.begin(), list.end(),
                                            [start] (const StyleEvent& e) { return e.tick < start; });

            for (; it != list.end(); ++it)
            {
                const auto& e = *it;

                if (e.tick < start)
                    continue;

                const int64_t rel = (int64_t) e.tick - start;
                // The loop ends at the section's end tick or after its measures, whichever comes
                // first.
                const bool pastLoop = e.tick >= end || rel >= loopTicks;

                // Once past the loop the walk goes on only to find the note-offs of notes still
                // sounding; when none are left the channel is done.
                if (pastLoop && openNotes.empty())
                    break;

                if (e.type == StyleEventType::noteOff)
                {
                    if (openNotes.isOpen (e.data1))
                    {
                        // A note-off after the loop is pulled back to its last tick: in a loop of
                        // 7680 ticks, a note held until 7700 is closed at 7679.
                        auto tick = std::min (rel, lastTick);

                        // A note-on and note-off at one tick would reach the device note-off first
                        // and leave the note hanging: the note-off goes one tick later. That tick is
                        // inside the loop, since no note-on is written at its last tick.
                        if (openNotes.close (e.data1) == tick)
                            ++tick;

                        add (tick, c, StyleEventType::noteOff, e.data1, dataByte (e.value));
                    }
                    else if (! pastLoop)
                    {
                        // Only remembered for now. It is written if a note-on of the same number
                        // follows at this very tick, and dropped otherwise.
                        strayOffTick[e.data1] = rel;
                        strayOffVelocity[e.data1] = dataByte (e.value);
                    }

                    continue;
                }

                // Past the loop only the note-offs handled above still count.
                if (pastLoop)
                    continue;

                switch (e.type)
                {
                    case StyleEventType::noteOn:
                        // On the last tick of the loop the closing note-off would fall on the note-on
                        // itself and, coming first, leave the note hanging.
                        if (rel == lastTick)
                            break;

                        // No match is possible while the entry is -1, since rel is never negative
                        // here. Resetting it after use keeps a second note-on at the same tick
                        // from writing the note-off again.
                        if (strayOffTick[e.data1] == rel)
                        {
                            add (rel, c, StyleEventType::noteOff, e.data1, strayOffVelocity[e.data1]);
                            strayOffTick[e.data1] = -1;
                        }

                        openNotes.open (e.data1, rel);
                        add (rel, c, StyleEventType::noteOn, e.data1, dataByte (e.value));
                        break;

                    case StyleEventType::controller:
                        add (rel, c, StyleEventType::controller, e.data1, dataByte (e.value));
                        break;

                    case StyleEventType::programChange:
                        add (rel, c, StyleEventType::programChange, e.data1, 0);
                        break;

                    case StyleEventType::pitchBend:
                        // High seven bits first, then the low seven: a value of 8192 becomes 64
                        // and 0. The reader joins them the other way round.
                        add (rel, c, StyleEventType::pitchBend, (uint8_t) ((e.value >> 7) & 0x7F), (uint8_t) (e.value & 0x7F));
                        break;

                    default:
                        break;
                }
            }

            // Notes with no note-off by now are closed inside the loop, one note-off per open
            // note, so a number struck twice gets two.
            for (const auto& note : openNotes.all())
                add (lastTick, c, StyleEventType::noteOff, note.number, 0);
        }

        // The set-up's RPN/NRPN settings go first among the controllers of their rank, so that a
        // section's own values of its first tick come after them.
        std::vector<DeviceEvent> parameterSettings;

        if (! setup.empty())
        {
            // By set-up key: true where the section sets the same thing itself at its first tick.
            std::vector<bool> setBySection (keyCount, false);

            // What the set-up leaves selected on each channel, then what the section's first
            // tick does to the set-up's settings.
            std::array<ParameterSelection, 16> setupSelection;

            // Plays the set-up's parameter controllers through in order, to learn which parameter
            // each channel has selected when the section begins. A data entry in the section
            // without a select of its own applies to that one.
            for (const auto& entry : setup)
                if (entry.block >= 0)
                    setupSelection[entry.channel].take (entry.data1, entry.data2);

            std::vector<SectionStartParameters> sectionStart (setupSelection.begin(), setupSelection.end());

            // Must finish before any set-up value is added: those go into the same list at tick 0
            // and would be taken for the section's own.
            for (const auto& e : events)
            {
                if (e.tick != 0)
                    continue;

                if (e.type == StyleEventType::controller && isParameterController (e.data1))
                    sectionStart[e.channel].take (e.data1, e.data2);
                else if (e.type == StyleEventType::programChange
                          || (e.type == StyleEventType::controller && isSetupOverrideController (e.data1)))
                    setBySection[(size_t) setupKey (e.channel, e.type, e.data1)] = true;
            }

            for (size_t i = 0; i < setup.size();)
            {
                const auto& entry = setup[i];

                if (entry.block < 0)
                {
                    // A program change at the section's tick 0 drops the set-up's program for that
                    // channel; one at tick 1 leaves both in the list.
                    if (! setBySection[(size_t) entry.key])
                        add (0, entry.channel, entry.type, entry.data1, entry.data2);

                    ++i;
                    continue;
                }

                // One setting: its consecutive entries.
                auto blockEnd = i;
                ParameterSelection blockSelection;
                ParameterSetting setting;

                // Reads the whole block before deciding, because the parameter it addresses is
                // known only after its last select.
                for (; blockEnd < setup.size() && setup[blockEnd].block == entry.block; ++blockEnd)
                {
                    blockSelection.take (setup[blockEnd].data1, setup[blockEnd].data2);
                    setting.hasDataEntry = setting.hasDataEntry || isDataEntry (setup[blockEnd].data1);
                }

                setting.parameter = blockSelection.current();

                // Nothing in the condition but i changes during the loop, so a setting is copied
                // whole or not at all. Half of one could send a data entry to the wrong parameter.
                for (; ! sectionStart[entry.channel].replaces (setting) && i < blockEnd; ++i)
                    parameterSettings.push_back ({ 0, entry.channel, StyleEventType::controller, setup[i].data1, setup[i].data2 });

                // Also steps over a setting the section replaces, for which i has not moved.
                i = blockEnd;
            }
        }

        // The place at the front lasts only because encodeSectionEvents sorts stably.
        events.insert (events.begin(), parameterSettings.begin(), parameterSettings.end());
    }
}

std::vector<DeviceEvent> encodeSectionEvents (const Style& style, const Section& section, int ticksPerMeasure,
                                              int measures, const std::vector<InitSetupEntry>& setup)
{
    std::vector<DeviceEvent> events;
    collectSectionEvents (style, section, ticksPerMeasure, measures, setup, events);
    // The sort comes before orderParameterControllers, which finds its runs by comparing
    // neighbouring events.
    std::stable_sort (events.begin(), events.end(), deviceEventLess);
    orderParameterControllers (events);
    return events;
}

ZkvFileSize measureZkvFile (const Style& style)
{
    ZkvFileSize size;
    const auto tpm = ticksPerMeasure (style);
    const auto sectionCount = (int64_t) style.sections.size();
    // The part that does not depend on events: 160 bytes plus 140 per section, so 580 for three
    // sections.
    size.bytes = (int64_t) (tableOffset + casmHeaderSize) + (int64_t) (entrySize + recordSetSize) * sectionCount;

    // Without a usable measure length no events can be counted. sectionEvents stays empty, which
    // tells zkvDeviceSizeReport to keep the style's own figures.
    if (tpm < 1)
        return size;

    const auto setup = collectInitSetup (style);
    std::vector<DeviceEvent> events;
    size.sectionEvents.reserve (style.sections.size());

    for (const auto& section : style.sections)
    {
        // Collecting without sorting is enough, since the order does not change the count. The
        // list is cleared on each call, so one vector serves all sections.
        collectSectionEvents (style, section, tpm, measuresWritten (section), setup, events);
        size.sectionEvents.push_back ((int64_t) events.size());
        size.totalEvents += (int64_t) events.size();
    }

    size.bytes += (int64_t) eventSize * size.totalEvents;
    return size;
}

DeviceSizeReport zkvDeviceSizeReport (const Style& style)
{
    auto report = style.deviceSizeReport();
    const auto size = measureZkvFile (style);

    // The counts differ only when the style has sections but measureZkvFile stopped early.
    if (size.sectionEvents.size() != style.sections.size())
        return report;

    // Values beyond 32 bits stay at the largest int32_t instead of wrapping.
    auto toInt = [] (int64_t value) { return (int32_t) std::min (value, (int64_t) std::numeric_limits<int32_t>::max()); };

    report.totalEvents = toInt (size.totalEvents);
    report.estimatedBytes = toInt (size.bytes);
    report.maxSectionEvents = 0;
    report.maxSectionName.clear();

    for (size_t i = 0; i < style.sections.size(); ++i)
    {
        // Strictly greater, so the first of several equally large sections is named; with no
        // events at all the name stays empty.
        if (size.sectionEvents[i] > report.maxSectionEvents)
        {
            report.maxSectionEvents = toInt (size.sectionEvents[i]);
            report.maxSectionName = style.sections[i].name;
        }
    }

    return report;
}

//==============================================================================
bool writeZkvStyle (const Style& style, juce::MemoryBlock& result, juce::String& error)
{
    // All checks come before result is touched, so a refused style leaves the caller's block
    // unchanged.
    const auto tpm = ticksPerMeasure (style);

    if (tpm < 1)
    {
        error = juce::String::fromUTF8 (invalidHeaderMessage);
        return false;
    }

    // The table's count is 16 bits; more sections would leave a file the device misreads.
    if (style.sections.size() > 0xFFFF)
    {
        error = juce::String::fromUTF8 ("Bölüm sayısı cihaz sınırını aşıyor (en çok 65535): ")
                  + juce::String ((juce::int64) style.sections.size());
        return false;
    }

    // Names are gathered over all sections, so that one message lists every section with the same
    // problem.
    juce::StringArray tooLong, badNumber;

    for (const auto& section : style.sections)
    {
        // With 1920 ticks a measure, 34 measures make 65280 ticks and pass; 35 make 67200 and are
        // refused.
        const auto measures = measuresWritten (section);

        // The measure count is stored in 16 bits too.
        if ((int64_t) tpm * measures > maxLoopTicks || measures > 0xFFFF)
            tooLong.add (section.name);

        // A number that wrapped in its byte would give two sections one name on reading.
        if (section.number < 0 || section.number > maxSectionNumber)
            badNumber.add (section.name);
    }

    if (! tooLong.isEmpty())
    {
        error = juce::String::fromUTF8 ("Bölüm döngüsü cihaz sınırını aşıyor (en çok 65535 tick): ")
                  + tooLong.joinIntoString (", ");
        return false;
    }

    if (! badNumber.isEmpty())
    {
        error = juce::String::fromUTF8 ("Bölüm numarası cihaz sınırını aşıyor (en çok 255): ")
                  + badNumber.joinIntoString (", ");
        return false;
    }

    const auto setup = collectInitSetup (style);
    const auto sectionCount = (uint64_t) style.sections.size();

    // Encoded ahead of any output, because the table in front of the data needs the size of each
    // section's events.
    std::vector<std::vector<DeviceEvent>> sectionEvents;
    sectionEvents.reserve (style.sections.size());
    uint64_t eventCount = 0;

    for (const auto& section : style.sections)
    {
        sectionEvents.push_back (encodeSectionEvents (style, section, tpm, measuresWritten (section), setup));
        eventCount += sectionEvents.back().size();
    }

    // Two sections with 100 events in total give 152 + 24 + 600 + 8 + 256 = 1040 bytes, the same
    // as measureZkvFile reports.
    const auto fileSize = tableOffset + entrySize * sectionCount + eventSize * eventCount
                        + casmHeaderSize + recordSetSize * sectionCount;

    result.reset();
    juce::MemoryOutputStream out (result, false);
    out.preallocate ((size_t) fileSize);

    out.write (signature, sizeof (signature));
    out.writeShort ((short) formatVersion);
    out.writeShort ((short) style.ppqn);
    out.writeShort ((short) style.timeSigNumerator);
    out.writeShort ((short) style.timeSigDenominator);
    out.writeFloat (headerTempo (style.tempoBpm));
    out.writeShort ((short) sectionCount);
    // The icon uses the low byte and the other is 0; the reader takes only the byte at 22.
    out.writeShort ((short) (style.styleIcon & 0xFF));
    writeRecords (out, style.globalPartConfig());

    // Offsets count from the start of the file. With two sections the first event data lies at 152
    // + 24 = 176.
    auto offset = tableOffset + entrySize * sectionCount;

    for (size_t i = 0; i < style.sections.size(); ++i)
    {
        const auto& section = style.sections[i];
        // The loop flag shares a byte with the kind, in its top bit, and is set for endings only;
        // the reader applies the same limit.
        const auto canLoop = section.kind == SectionKind::Ending && section.canLoop;
        const auto size = eventSize * sectionEvents[i].size();

        out.writeByte ((char) ((section.kind & 0x7F) | (canLoop ? 0x80 : 0)));
        out.writeByte ((char) (section.number & 0xFF));
        out.writeShort ((short) measuresWritten (section));
        out.writeInt ((int) (uint32_t) offset);
        out.writeInt ((int) (uint32_t) size);
        // The sections' data lie without gaps, so the end of the last one is where the CASM block
        // starts. The reader finds the block that way.
        offset += size;
    }

    for (const auto& events : sectionEvents)
    {
        for (const auto& e : events)
        {
            const uint8_t bytes[eventSize] = { (uint8_t) (e.tick & 0xFF), (uint8_t) (e.tick >> 8),
                                               e.channel, e.type, e.data1, e.data2 };
            out.write (bytes, sizeof (bytes));
        }
    }

    out.write (casmId, sizeof (casmId));
    out.writeShort ((short) casmVersion);
    out.writeShort ((short) sectionCount);

    // In the order of the section table, since the block holds no names and the reader pairs the
    // sets with the entries by position.
    for (const auto& section : style.sections)
        writeRecords (out, style.sectionPartConfig (section));

    // Trims the block to what was written. Until then it can be larger because of the
    // preallocation, and the size check below would fail.
    out.flush();
    jassert (result.getSize() == fileSize);
    return true;
}

bool saveZkvFile (const Style& style, const juce::File& file, juce::String& error)
{
    if (style.sections.empty())
    {
        error = juce::String::fromUTF8 ("Önce bir ritim yükleyin (bölüm yok)");
        return false;
    }

    return withoutExceptions (FileAccess::writing, file, error, [&]
    {
        // The whole file is built in memory first, so a style that writeZkvStyle refuses never
        // gets as far as replacing the existing file.
        juce::MemoryBlock bytes;
        return writeZkvStyle (style, bytes, error) && replaceFileContent (file, bytes, error);
    });
}

//==============================================================================
bool readZkvStyle (const juce::MemoryBlock& bytes, const juce::String& fileName, Style& style, juce::String& error)
{
    const ByteReader in (bytes.getData(), bytes.getSize());

    auto fail = [&error] (const juce::String& message)
    {
        error = message;
        return false;
    };

    // With the full header present, the fixed reads at positions 8 to 22 stay in range, so their
    // results are not tested.
    if (in.size() < headerSize)
        return fail (juce::String::fromUTF8 ("Dosya .zkv için çok küçük"));

    if (! in.matches (0, signature, 7))
        return fail (juce::String::fromUTF8 ("Geçersiz .zkv imzası"));

    uint16_t version = 0;
    in.readU16LE (8, version);

    if (version != formatVersion)
        return fail (juce::String::fromUTF8 ("Desteklenmeyen .zkv sürümü: ") + juce::String (version));

    // Everything is read into this style. The caller's one is assigned at the very end, so after a
    // failure it is what it was before.
    Style loaded;
    loaded.reset();

    uint16_t ppqn = 0, numerator = 0, denominator = 0, sectionCount = 0;
    float tempo = 0.0f;
    uint8_t icon = 0;
    in.readU16LE (10, ppqn);
    in.readU16LE (12, numerator);
    in.readU16LE (14, denominator);
    in.readFloat32LE (16, tempo);
    in.readU16LE (20, sectionCount);
    in.readU8 (22, icon);

    loaded.ppqn = ppqn;
    loaded.timeSigNumerator = numerator;
    loaded.timeSigDenominator = denominator;
    // Zero, negative and non-finite tempos are read as 120.
    loaded.tempoBpm = std::isfinite (tempo) && tempo > 0.0f ? (double) tempo : 120.0;
    loaded.styleIcon = icon;

    // Must come before the division by the denominator below.
    if (ppqn == 0 || numerator == 0 || denominator == 0)
        return fail (juce::String::fromUTF8 (invalidHeaderMessage));

    // Up to 65535 * 65535 * 4: the 64-bit value, never the model's 32-bit one.
    const int64_t tpm = (int64_t) numerator * ppqn * 4 / denominator;

    // The division can round down to nothing: 1/8 at ppqn 1 gives 4 / 8 = 0, and the sections
    // would have no length.
    if (tpm < 1)
        return fail (juce::String::fromUTF8 (invalidHeaderMessage));

    // Covers the header, the global records and the whole section table, so the reads of these
    // parts below need no tests of their own.
    if (! in.contains (0, tableOffset + entrySize * sectionCount))
        return fail (juce::String::fromUTF8 ("Dosya kesik (PartConfig/bölüm tablosu)"));

    readRecords (in, headerSize, loaded.globalChannels);

    // Position and length of a section's events as stored in the file; the range is tested event
    // by event when they are read.
    struct Entry
    {
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    std::vector<Entry> entries (sectionCount);
    // The file stores no start ticks, so sections are placed one after another. In 3/4 at ppqn 480
    // a measure is 1440 ticks: a first section of 4 measures covers 0 to 5760 and the next starts
    // at 5760.
    int64_t runningTick = 0;

    for (size_t i = 0; i < sectionCount; ++i)
    {
        const auto at = tableOffset + entrySize * i;
        uint8_t kindByte = 0, number = 0;
        uint16_t storedMeasures = 0;
        in.readU8 (at, kindByte);
        in.readU8 (at + 1, number);
        in.readU16LE (at + 2, storedMeasures);

        // The writer makes a loop of 0 measures one of 4; read the same way, the section keeps
        // the events that lie in it when it is written again.
        const int measures = storedMeasures > 0 ? storedMeasures : defaultLoopMeasures;
        in.readU32LE (at + 4, entries[i].offset);
        in.readU32LE (at + 8, entries[i].size);

        const int64_t endTick = runningTick + tpm * measures;

        // The model keeps ticks in 32 bits, so the sum is tested in 64 bits before it is narrowed.
        if (endTick > std::numeric_limits<int32_t>::max())
            return fail (juce::String::fromUTF8 (invalidHeaderMessage));

        Section section;
        // The top bit is the loop flag and not part of the kind. Kinds above Ending are read as
        // Ending.
        section.kind = std::min (kindByte & 0x7F, (int) SectionKind::Ending);
        section.isEnding = section.kind == SectionKind::Ending;
        section.canLoop = section.isEnding && (kindByte & 0x80) != 0;
        section.number = number;
        // This name is also the key under which the section's channel table is stored below.
        section.name = sectionKindName (section.kind) + juce::String (section.number);
        section.startTick = (int32_t) runningTick;
        section.endTick = (int32_t) endTick;
        section.measures = measures;
        section.introOrFill = section.kind == SectionKind::Intro || section.kind == SectionKind::Fill ? 1 : 0;
        loaded.sections.push_back (section);
        runningTick = endTick;
    }

    // A well-formed file holds fewer events than it has 6-byte slots; table entries that share
    // their data cannot make the reader build more than that.
    auto eventBudget = in.size() / eventSize;

    for (size_t i = 0; i < sectionCount; ++i)
    {
        const auto start = (int64_t) loaded.sections[i].startTick;
        // A remainder shorter than one event is ignored: 20 bytes hold 3 events.
        const auto count = entries[i].size / eventSize;

        for (uint64_t n = 0; n < count && eventBudget > 0; ++n)
        {
            const auto at = (uint64_t) entries[i].offset + eventSize * n;

            // A section whose data runs out keeps the events read so far, and the reader goes on
            // with the next section.
            if (! in.contains (at, eventSize))
                break;

            // Counted before the event is examined, so skipped events use up the budget as well.
            --eventBudget;
            const auto* b = in.data() + at;
            // Low byte first, relative to the section: bytes 0x10 and 0x02 mean 528 ticks after
            // its start.
            const auto tick = start + (b[0] | (b[1] << 8));
            const auto channel = (uint8_t) (b[2] & 0x0F);
            auto type = b[3];
            const auto data1 = b[4];
            const auto data2 = b[5];

            // Every MIDI data byte is 7 bits; a program change ignores its second byte.
            const auto usesData2 = type != StyleEventType::programChange;

            // Only this event is skipped; the rest of the section is still read.
            if (type > StyleEventType::pitchBend || data1 > 127 || (usesData2 && data2 > 127)
                 || tick > std::numeric_limits<int32_t>::max())
                continue;

            // The model keeps a note-on of velocity 0 as what it is, a note-off.
            if (type == StyleEventType::noteOn && data2 == 0)
                type = StyleEventType::noteOff;

            StyleEvent e;
            e.tick = (int32_t) tick;
            e.channel = channel;
            e.type = type;

            switch (type)
            {
                case StyleEventType::programChange:
                    e.data1 = data1;
                    break;

                case StyleEventType::pitchBend:
                    e.value = (data1 << 7) | data2;
                    break;

                default:
                    e.data1 = data1;
                    e.value = data2;
                    break;
            }

            loaded.channelEvents[channel].push_back (e);
        }
    }

    // An event may lie beyond its section's end and so after the first events of the next one. The
    // section walk searches by tick and needs each list in order. Lists already in tick order are
    // left alone, which keeps the file's order within a tick.
    for (auto& list : loaded.channelEvents)
        if (! std::is_sorted (list.begin(), list.end(),
                              [] (const StyleEvent& a, const StyleEvent& b) { return a.tick < b.tick; }))
            sortEventList (list);

    // The table does not say where the CASM block is; it is looked for at the furthest end of any
    // section's data.
    uint64_t casmOffset = 0;

    for (const auto& entry : entries)
        casmOffset = std::max (casmOffset, (uint64_t) entry.offset + entry.size);

    uint16_t casmBlockVersion = 0, casmCount = 0;
    // Every condition has to hold, and the count must equal the table's, because the sets are
    // matched by position. If one fails, the style still loads, without tables per section.
    loaded.hasCasmExtension = sectionCount > 0
                               && in.matches (casmOffset, casmId, sizeof (casmId))
                               && in.readU16LE (casmOffset + 4, casmBlockVersion) && casmBlockVersion == casmVersion
                               && in.readU16LE (casmOffset + 6, casmCount) && casmCount == sectionCount
                               && in.contains (casmOffset + casmHeaderSize, recordSetSize * sectionCount);

    if (loaded.hasCasmExtension)
    {
        // Done before sortSections, while section i is still table entry i. The tables are stored
        // by name, so the later sorting does not separate them from their sections.
        for (size_t i = 0; i < sectionCount; ++i)
        {
            ChannelSettingsTable table;
            readRecords (in, casmOffset + casmHeaderSize + recordSetSize * i, table);
            loaded.sectionChannels[loaded.sections[i].name] = table;
        }
    }

    loaded.initTick = 0;
    loaded.initEnabled = false;   // the set-up values are inside every section already
    loaded.sourceFileName = fileName;
    // "My.Style.zkv" gives "My.Style". A file called just ".zkv" gives an empty name and gets the
    // fallback below.
    loaded.name = fileName.upToLastOccurrenceOf (".", false, false);

    if (loaded.name.isEmpty())
        loaded.name = "Loaded ZKV Style";

    loaded.deriveMixerFromControllers();
    loaded.sortSections();
    style = std::move (loaded);
    return true;
}

bool loadZkvFile (const juce::File& file, Style& style, juce::String& error)
{
    return withoutExceptions (FileAccess::reading, file, error, [&]
    {
        juce::MemoryBlock bytes;

        // The parser runs only after the read has succeeded within the size limit, so a failed
        // read leaves the style unchanged.
        return readWholeFile (file, maxZkvFileBytes, bytes, error)
            && readZkvStyle (bytes, file.getFileName(), style, error);
    });
}

} // namespace orvek

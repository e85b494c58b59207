#pragma once

#include "model/Style.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace orvek
{

/** One event as the device stores it: 6 bytes, tick relative to the section start. */
struct DeviceEvent
{
    uint16_t tick = 0;
    uint8_t channel = 0;                      // 0..15
    uint8_t type = StyleEventType::noteOn;    // as StyleEventType
    uint8_t data1 = 0;                        // note, controller, program; bend bits 13..7
    uint8_t data2 = 0;                        // velocity, controller value; bend bits 6..0
};

/** One value of the set-up region that the writer repeats at the first tick of every section. */
struct InitSetupEntry
{
    int key = 0;                              // from channel and controller number, or channel alone for a program;
                                              // -1 in an RPN/NRPN setting
    uint8_t type = StyleEventType::controller; // controller or programChange
    uint8_t channel = 0;                      // 0..15
    uint8_t data1 = 0;                        // controller number or program
    uint8_t data2 = 0;                        // controller value 0..127; 0 for a program

    /** For the controllers of an RPN/NRPN setting (parameter select 99/98 or 101/100, data
        entry 6/38): the index of the setting, shared by its consecutive entries, which go out
        together and in their order; -1 for every other value. */
    int block = -1;
};

/** A controller of one of these numbers at a section's first tick replaces the set-up value
    of the same controller; any other controller there is written beside it. For parameter
    selects and data entries (6, 38, 98 to 101) the set-up value is a whole RPN/NRPN setting,
    which the section's own setting of the same parameter replaces. */
constexpr std::array<uint8_t, 30> setupOverrideControllers { 0, 5, 6, 7, 10, 11, 32, 38, 64, 65, 71, 72, 73, 74, 75,
                                                             76, 77, 78, 79, 84, 85, 91, 93, 94, 98, 99, 100, 101,
                                                             126, 127 };

/** The place of an event among the set-up events of tick 0: Reset All Controllers first, then
    bank, program and mixer, then the other controllers; 99 for every event at another tick and
    for notes and pitch bends. */
int setupEventRank (const DeviceEvent& e) noexcept;

/** The device's event order at one tick of a channel: note-offs, then every event that is no
    note (at tick 0 by set-up rank), then note-ons; notes of one kind by number. Used with a
    stable sort, so the events that still compare equal keep the style's order: a program or
    controller meant for a note reaches the device before it, as in the preview. */
bool deviceEventLess (const DeviceEvent& a, const DeviceEvent& b) noexcept;

/** The last value of every controller and the last program of every channel among the set-up
    events (SetupRegion: at or before initTick, none at a section's start), in order of first appearance; every RPN/NRPN setting
    of the region as its parameter select followed by its data entry, in the region's order,
    and the parameter selected at its end. Empty when the set-up is switched off. */
std::vector<InitSetupEntry> collectInitSetup (const Style& style);

/** One section as a self-contained device loop of ticksPerMeasure * measures ticks (at most
    65535, which writeZkvStyle checks): its own events relative to its start, open notes closed
    at the last tick of the loop, stray note-offs dropped, the set-up values at tick 0, sorted
    with deviceEventLess; at one tick parameter selects come before their data entries, as
    ParameterOrderCheck tells. */
std::vector<DeviceEvent> encodeSectionEvents (const Style& style, const Section& section, int ticksPerMeasure,
                                              int measures, const std::vector<InitSetupEntry>& setup);

/** The events of the file writeZkvStyle writes, counted by its own encoding without building
    the file: per section in list order and in all, and the file's size in bytes. No section
    counts when ticks per measure is below 1 (the writer refuses such a style). */
struct ZkvFileSize
{
    std::vector<int64_t> sectionEvents;
    int64_t totalEvents = 0;
    int64_t bytes = 0;
};

ZkvFileSize measureZkvFile (const Style& style);

/** Style::deviceSizeReport with the events, the largest section and the size of the file the
    writer would write, set-up events and closing note-offs included: what the device gets. */
DeviceSizeReport zkvDeviceSizeReport (const Style& style);

/** The whole ZKV file of a style, into result. Refuses, with error set and result left as it
    was, a style whose ticks per measure is below 1, one of whose section loops does not fit
    the device's 16-bit section ticks, or one whose section numbers do not fit their byte. */
bool writeZkvStyle (const Style& style, juce::MemoryBlock& result, juce::String& error);

/** Writes the ZKV file of a style; the old file stays as it was when anything fails. */
bool saveZkvFile (const Style& style, const juce::File& file, juce::String& error);

/** Reads a ZKV file. On success the style is replaced as a whole by the one read; on failure it
    is left as it was and error holds the reason. Nothing in the bytes can make it read outside
    them. */
bool readZkvStyle (const juce::MemoryBlock& bytes, const juce::String& fileName, Style& style, juce::String& error);

/** Reads a ZKV file with readZkvStyle: "Dosya okunamadı: <full path>" when it cannot be read or
    is no regular file, and the size when it is larger than maxZkvFileBytes (readWholeFile). */
bool loadZkvFile (const juce::File& file, Style& style, juce::String& error);

} // namespace orvek

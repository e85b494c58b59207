// Imports arbitrary bytes as a MIDI or Yamaha style file into a fresh style. Any crash,
// out-of-bounds read, undefined behaviour or hang is a fault of the import.

#include "formats/MidiImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    orvek::Style style;
    juce::String message;

    if (orvek::importMidiStyle (bytes, "fuzz.sty", style, message, 2))
    {
        // What the rest of the program relies on after a successful import.
        for (const auto& section : style.sections)
            if (section.endTick < section.startTick || style.sectionChannels.count (section.name) == 0)
                __builtin_trap();

        for (size_t c = 0; c < 16; ++c)
            for (const auto& e : style.channelEvents[c])
                if (e.channel != c || e.data1 > 127 || e.value < 0 || e.value > 16383)
                    __builtin_trap();
    }

    return 0;
}

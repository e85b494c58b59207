#include "formats/ZkvFile.h"

#include <cstddef>
#include <cstdint>

// Any bytes, as a file from outside would hold them: the reader must refuse or load them without
// crashing, reading outside them or hanging. A style it loads is written again, so that the
// writer also meets every odd value a file can bring in.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvek::Style style;
    juce::String error;

    if (orvek::readZkvStyle (juce::MemoryBlock (data, size), "fuzz.zkv", style, error))
    {
        juce::MemoryBlock written;
        orvek::writeZkvStyle (style, written, error);
    }

    return 0;
}

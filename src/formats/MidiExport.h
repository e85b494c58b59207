#pragma once

#include "model/Style.h"

#include <juce_core/juce_core.h>

namespace orvek
{

/** The style as a type-1 Standard MIDI File, into result: a conductor track (time signature,
    tempo, the "SInt" marker and one marker per section) and sixteen tracks with the complete
    event lists of channels 1 to 16, written unchanged. Refuses, with error set and result
    left as it was, a style whose ticks per quarter or time signature the file cannot hold. */
bool exportMidiStyle (const Style& style, juce::MemoryBlock& result, juce::String& error);

/** Writes exportMidiStyle's bytes, replacing the file only once they are all written; nothing
    is written when the export refuses. A style without sections is exported all the same. */
bool saveMidiStyleFile (const Style& style, const juce::File& file, juce::String& error);

} // namespace orvek

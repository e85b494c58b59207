#pragma once

#include "model/Style.h"

#include <juce_core/juce_core.h>

namespace orvek
{

/** The style as a type-1 Standard MIDI File: a conductor track (time signature, tempo, the
    "SInt" marker and one marker per section) and sixteen tracks with the complete event
    lists of channels 1 to 16, written unchanged. */
juce::MemoryBlock exportMidiStyle (const Style& style);

/** Writes exportMidiStyle's bytes, replacing the file only once they are all written.
    A style without sections is exported all the same. */
bool saveMidiStyleFile (const Style& style, const juce::File& file, juce::String& error);

} // namespace orvek

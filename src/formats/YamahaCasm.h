#pragma once

#include "model/Style.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <map>

namespace orvek
{

/** Trimmed marker text -> name of the section built from it (Main A -> Main1), exact and
    case-sensitive. The MIDI import builds it; the CASM reader finds sections through it. */
using MarkerSections = std::map<juce::String, juce::String>;

/** Reads the "CASM" chunk of a Yamaha style file (data is the whole file; the chunk is taken
    at a chunk boundary after the MIDI part, or failing that at the first occurrence of its id
    anywhere) into the per-section channel tables of the style, then copies the first Main
    section's table into the global one.
    Every section must already have its table (Style::initSectionChannels).
    Returns the number of settings applied (record x matching section); 0 without a chunk.
    Truncated or inconsistent chunks end the walk where a header or body no longer fits. */
int importYamahaCasm (const juce::MemoryBlock& data, Style& style, const MarkerSections& markerSections);

/** Text stored in a file: UTF-8 when the bytes are valid UTF-8, otherwise each byte read as
    Latin-1. Never reads outside the given bytes; the text ends at a zero byte. */
juce::String textFromFileBytes (const uint8_t* data, size_t size);

} // namespace orvek

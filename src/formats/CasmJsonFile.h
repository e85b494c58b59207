#pragma once

#include "model/Style.h"

#include <juce_core/juce_core.h>

namespace orvek
{

/** The channel settings of a style as JSON: "styleName", "channels" (the global table),
    "sectionChannels" (the sections that have their own table) and "hasCasmExtension". */
juce::String writeCasmJson (const Style& style);

/** One channel object: "channel", "role", "ntr", "ntt", the limits, root, high key, retrigger
    rule, the four mixer values and "flags", all as stored. */
juce::var channelSettingsToJson (const ChannelSettings& settings, int channel);

/** Writes writeCasmJson's text as UTF-8, replacing the file only once the whole text is
    written. A style without sections is written too. */
bool saveCasmJsonFile (const Style& style, const juce::File& file, juce::String& error);

/** Applies a CASM JSON file to the style in place: its name, the global table, the section
    tables and the CASM-extension flag. A mixer value that the file carries for a channel also
    goes into the controller events (a global one at tick 0, a section table's at the section
    start) when it differs from what the style plays there; the mixer values of a section's
    table that the file leaves out are those the section plays. Sections and notes stay as
    they are. The file is read as readWholeTextFile reads it, up to maxCasmJsonFileBytes; a
    text nested deeper than 64, with an object of more than 2048 members or with more than
    4096 different member names is refused as one that cannot be parsed. On false the style
    is left as it was. */
bool loadCasmJsonFile (const juce::File& file, Style& style, juce::String& error);

/** loadCasmJsonFile's work on text already read. */
bool loadCasmJsonText (const juce::String& text, Style& style, juce::String& error);

/** base, changed by the members present in a channel object; mixer values are held within
    0..127 and the retrigger rule within 0..6. Anything but an object changes nothing. */
ChannelSettings channelSettingsFromJson (const juce::var& object, const ChannelSettings& base);

/** A member converted to an integer (numbers truncated and held within the int range,
    strings by their leading integer, booleans 0 or 1); defaultValue when the member is
    missing or null, or when object is not an object. */
int intProperty (const juce::var& object, const juce::Identifier& name, int defaultValue);

} // namespace orvek

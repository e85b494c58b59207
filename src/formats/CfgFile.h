#pragma once

#include "model/Style.h"

#include <juce_core/juce_core.h>

namespace orvek
{

/** The device's CFG text: header "CFG3", per section a "[Kind:index]" line and the mixer
    values of channels 9..16, four panel lines and the Intro and Ending keys; lines end with
    CR LF. Mixer values are written within 0..127. */
juce::String writeCfgText (const Style& style);

/** Writes writeCfgText's text as UTF-8 without a byte-order mark, replacing the file only
    once the whole text is written. A style without sections is refused. */
bool saveCfgFile (const Style& style, const juce::File& file, juce::String& error);

/** Reads a CFG file's text as loadCfgFile does: a regular file of at most maxCfgFileBytes
    (readWholeTextFile); on false, error says why. */
bool readCfgText (const juce::File& file, juce::String& text, juce::String& error);

/** Applies a CFG file to the style in place: the matched sections' mixer values of channels
    9..16 (tables and the controllers at the section starts), the panel lines and the keys.
    On false the style is left as it was. */
bool loadCfgFile (const juce::File& file, Style& style, juce::String& summary, juce::String& error);

/** loadCfgFile's work on text already read; fileName is what the messages name. Headers that
    match no section are named in the summary, the first ten of them and how many more. */
bool loadCfgText (const juce::String& text, const juce::String& fileName, Style& style,
                  juce::String& summary, juce::String& error);

/** Takes only the panel lines and the Intro and Ending keys of a CFG file, which a ZKV file
    does not hold: opening a ZKV file takes them from the CFG file saved beside it. Its mixer
    lines are not read, as the ZKV file's events already carry what the device plays. On
    false (no readable CFG text) the style is left as it was. */
bool loadCfgDeviceLines (const juce::File& file, Style& style, juce::String& error);

/** loadCfgDeviceLines' work on text already read. */
bool loadCfgDeviceLinesText (const juce::String& text, const juce::String& fileName, Style& style, juce::String& error);

/** Sets one channel's (9..16) mixer values in the section's own table, creating the table
    as what the section plays when there is none, and writes controllers 7, 10, 91 and 93 at
    the section's start. */
void applyCfgChannelLine (Style& style, const Section& section, int channel,
                          int volume, int pan, int reverb, int chorus);

/** The integer at the start of a text after white space (0 when there is none), read as
    juce::String::getIntValue reads it but held within the int range where a long digit run
    would wrap. The CFG and CASM JSON readers read the numbers in their texts with it. */
int leadingInteger (const juce::String& text);

} // namespace orvek

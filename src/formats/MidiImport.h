#pragma once

#include "YamahaCasm.h"
#include "model/Style.h"

#include <juce_core/juce_core.h>

namespace orvek
{

/** One classified text or marker meta event of an imported file. */
struct ImportMarker
{
    int tick = 0;              // the event time rounded to the nearest tick
    juce::String text;         // trimmed
    juce::String kindText;     // "Init", "Intro", "Main", "Fill", "Break" or "Ending"
};

/** Bank and program of one channel as the set-up checks follow them; -1 = not set. */
struct VoiceSelection
{
    int program = -1;
    int bankMsb = -1;
    int bankLsb = -1;

    bool operator== (const VoiceSelection& other) const noexcept
    {
        return program == other.program && bankMsb == other.bankMsb && bankLsb == other.bankLsb;
    }

    bool operator!= (const VoiceSelection& other) const noexcept { return ! operator== (other); }
};

/** Reads the whole file and imports it with importMidiStyle. False with "Dosya okunamadı: <full
    path>" when the file cannot be read or is no regular file, and with the size when it is
    larger than maxMidiFileBytes (readWholeFile). */
bool loadMidiStyleFile (const juce::File& file, Style& style, juce::String& message, int bendRange);

/** Fills style from a Standard MIDI File or a Yamaha style file (a Standard MIDI File followed by
    chunks such as "CASM"): tempo, time signature, event lists, set-up tick, the sections cut by
    the markers, channel settings, set-up warnings and the import summary.
    bendRange (semitones, 0 or less for none) is written as RPN 0 on channels that bend without
    setting a range. On false, message holds the reason and style has not been touched. On true,
    message is only changed, to a warning, when the file has no section marker. */
bool importMidiStyle (const juce::MemoryBlock& bytes, const juce::String& fileName,
                      Style& style, juce::String& message, int bendRange);

/** The variation number that a section marker's text names (Main B 2, Fill In BA 5, Main-2 2),
    or 0 when it names none. */
int parseVariationNumber (const juce::String& markerText, const juce::String& kindText);

} // namespace orvek

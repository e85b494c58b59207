/*
 * Turns a style into the bytes of a format 1 Standard MIDI file and saves them. A range check
 * comes first, because the header and the meter event cannot hold just any number. Then a
 * conductor track with meter, tempo and section markers is built, followed by one track per MIDI
 * channel, and the whole file is assembled in memory. Saving hands those bytes to
 * replaceFileContent, so a style refused by the check never touches the file on disk.
 */
#include "MidiExport.h"

#include "FileReading.h"
#include "FileWriting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace orvek
{

namespace
{
    // The marker words of the sections, as sequencers and our own import read them.
    juce::String markerKindLabel (int kind)
    {
        switch (kind)
        {
            case SectionKind::Intro:  return "Intro";
            case SectionKind::Main:   return "Main";
            case SectionKind::Fill:   return "Fill In";
            case SectionKind::Break:  return "Break";
            case SectionKind::Ending: return "Ending";
            default:                  return "Unknown";
        }
    }

    /** "Main A", "Fill In B": the variation number as a letter A..Z. */
    juce::String sectionMarkerText (const Section& section)
    {
        // The number is held to 1..26 before the letter is made: 2 gives 'A' + 2 - 1 = 'B', 0
        // still gives 'A', and numbers above 26 share 'Z'.
        const auto letter = (juce::juce_wchar) ('A' + juce::jlimit (1, 26, section.number) - 1);
        return markerKindLabel (section.kind) + " " + juce::String::charToString (letter);
    }

    /** The tempo meta event holds three bytes; a tempo that is not a positive finite number
        means the default 120 BPM. */
    int microsecondsPerQuarter (double tempoBpm)
    {
        const auto bpm = std::isfinite (tempoBpm) && tempoBpm > 0.0 ? tempoBpm : 120.0;
        // 120 BPM gives 60000000 / 120 = 500000. 3 BPM would give 20000000, more than three bytes
        // hold, so it becomes 16777215. Limiting before rounding also keeps the result of a tiny
        // tempo within int.
        return (int) std::lround (juce::jlimit (1.0, 16777215.0, 60000000.0 / bpm));
    }

    juce::MidiMessage markerAt (const juce::String& text, int tick)
    {
        // Meta event type 6 is the marker; its time stamp counts ticks, not seconds.
        auto message = juce::MidiMessage::textMetaEvent (6, text);
        message.setTimeStamp (tick);
        return message;
    }

    juce::MidiMessageSequence conductorTrack (const Style& style)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (style.timeSigNumerator, style.timeSigDenominator));
        track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter (style.tempoBpm)));
        // Added ahead of the section markers, so it stays first when a section starts on the same
        // tick.
        track.addEvent (markerAt ("SInt", style.initTick));

        for (const auto& section : style.sections)
            track.addEvent (markerAt (sectionMarkerText (section), section.startTick));

        track.sort();
        // The second argument is added to the message's own time of 0, which puts the end on the
        // tick of the last event.
        track.addEvent (juce::MidiMessage::endOfTrack(), (double) (juce::int64) track.getEndTime());
        return track;
    }

    /** One event as a message on the given channel (1..16); false for an unknown type. */
    bool toMidiMessage (const StyleEvent& e, int channel, juce::MidiMessage& message)
    {
        // Limited before the cast, which would otherwise wrap: 300 becomes 127 here, not 44. Pitch
        // bend does not use this value, as it needs 14 bits and limits e.value itself.
        const auto value = (juce::uint8) juce::jlimit (0, 127, e.value);

        switch (e.type)
        {
            case StyleEventType::noteOn:        message = juce::MidiMessage::noteOn (channel, e.data1, value); break;
            case StyleEventType::noteOff:       message = juce::MidiMessage::noteOff (channel, e.data1, value); break;
            case StyleEventType::controller:    message = juce::MidiMessage::controllerEvent (channel, e.data1, value); break;
            case StyleEventType::programChange: message = juce::MidiMessage::programChange (channel, e.data1); break;
            case StyleEventType::pitchBend:     message = juce::MidiMessage::pitchWheel (channel, juce::jlimit (0, 16383, e.value)); break;
            default:                            return false;
        }

        // Set after the switch, since each assignment there replaces the whole message, time stamp
        // included.
        message.setTimeStamp (e.tick);
        return true;
    }

    juce::MidiMessageSequence channelTrack (const EventList& events, int channel)
    {
        juce::MidiMessageSequence track;
        int lastTick = 0;
        juce::MidiMessage message;

        for (const auto& e : events)
        {
            // An event of unknown type is left out and does not move the track's end either. A
            // channel without events yields a track holding just its end mark at tick 0.
            if (toMidiMessage (e, channel, message))
            {
                track.addEvent (message);
                lastTick = std::max (lastTick, e.tick);
            }
        }

        track.sort();
        track.addEvent (juce::MidiMessage::endOfTrack(), lastTick);
        return track;
    }

    /** The division word holds ticks per quarter in 15 bits (the top bit means SMPTE time),
        the time-signature event a numerator byte and the denominator as a power of two; our
        import takes denominators up to 64. */
    bool checkExportable (const Style& style, juce::String& error)
    {
        const auto refuse = [&error] (const juce::String& what)
        {
            error = juce::String::fromUTF8 ("MIDI dosyası yazılamaz: ") + what;
            return false;
        };

        if (style.ppqn < 1 || style.ppqn > 32767)
            return refuse ("PPQN " + juce::String (style.ppqn) + juce::String::fromUTF8 (" (1..32767 olmalı)"));

        const auto meter = juce::String::fromUTF8 ("ölçü ") + juce::String (style.timeSigNumerator) + "/"
                         + juce::String (style.timeSigDenominator);

        if (style.timeSigNumerator < 1 || style.timeSigNumerator > 255)
            return refuse (meter + juce::String::fromUTF8 (" (pay 1..255 olmalı)"));

        const auto d = style.timeSigDenominator;

        // A power of two has a single bit set: 8 & 7 is 0 and passes, 6 & 5 is 4 and is refused.
        // The d < 1 test is needed as well, since 0 & -1 is also 0.
        if (d < 1 || d > 64 || (d & (d - 1)) != 0)
            return refuse (meter + juce::String::fromUTF8 (" (payda 1, 2, 4, 8, 16, 32 veya 64 olmalı)"));

        return true;
    }
}

//==============================================================================
bool exportMidiStyle (const Style& style, juce::MemoryBlock& result, juce::String& error)
{
    // On refusal, result keeps what it held before.
    if (! checkExportable (style, error))
        return false;

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (style.ppqn);
    // Must be the first track added: in format 1 the tempo map belongs there.
    midi.addTrack (conductorTrack (style));

    // Channels count from 1, the array from 0. Empty channels are written too, so the file has 17
    // tracks and channel n is track n, counting the conductor as 0.
    for (int channel = 1; channel <= 16; ++channel)
        midi.addTrack (channelTrack (style.channelEvents[(size_t) (channel - 1)], channel));

    juce::MemoryOutputStream out (256);
    midi.writeTo (out, 1);
    result = out.getMemoryBlock();
    return true;
}

bool saveMidiStyleFile (const Style& style, const juce::File& file, juce::String& error)
{
    return withoutExceptions (FileAccess::writing, file, error, [&]
    {
        juce::MemoryBlock bytes;
        // The && keeps the file untouched unless the export succeeded, and error comes from
        // whichever step failed.
        return exportMidiStyle (style, bytes, error) && replaceFileContent (file, bytes, error);
    });
}

} // namespace orvek

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace orvek
{

/** One open MIDI output. Deleting it closes the device. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** Sends a short message or a SysEx message at once. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

/** What opening an output gives: the port (null when it could not be opened) and its name. */
struct OpenedMidiOutput
{
    std::unique_ptr<MidiOutputPort> port;
    juce::String name;
};

/** Lists the MIDI outputs of the machine and opens one of them by its identifier. */
class MidiDeviceProvider
{
public:
    virtual ~MidiDeviceProvider() = default;

    virtual juce::Array<juce::MidiDeviceInfo> availableOutputs() = 0;
    virtual OpenedMidiOutput openOutput (const juce::String& identifier) = 0;
};

/** The player's clock: both counters from one object, so that a test drives them together.
    The two counters may run on different system clocks, so the player never compares a value
    of one with a value of the other. */
class PlaybackClock
{
public:
    virtual ~PlaybackClock() = default;

    /** Milliseconds with sub-millisecond resolution: the play clock. */
    virtual double millisecondCounterHiRes() = 0;

    /** Whole milliseconds, wrapping at 2^32: note-on stamps and note ages. */
    virtual juce::uint32 millisecondCounter() = 0;
};

/** The machine's MIDI outputs through juce::MidiOutput. */
MidiDeviceProvider& systemMidiDevices();

/** juce::Time's millisecond counters. */
PlaybackClock& systemPlaybackClock();

} // namespace orvek

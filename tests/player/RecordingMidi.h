#pragma once

// Test doubles for the player's platform layer: a clock the test sets, an output that records
// every message with the clock's time, a device list that offers it, and a ledger that tells
// from the recorded bytes which notes are still sounding.

#include "player/StylePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvek::test
{

/** Both counters follow one value that the test sets. */
class ManualClock final : public PlaybackClock
{
public:
    explicit ManualClock (double startMs = 1000.0) : nowMs (startMs) {}

    double millisecondCounterHiRes() override     { return nowMs.load(); }
    juce::uint32 millisecondCounter() override    { return (juce::uint32) (int64_t) std::floor (nowMs.load()); }

    void set (double ms)                          { nowMs = ms; }
    void advance (double ms)                      { nowMs = nowMs.load() + ms; }
    double get() const                            { return nowMs.load(); }

private:
    std::atomic<double> nowMs;
};

struct RecordedMessage
{
    double timeMs = 0.0;
    std::vector<uint8_t> bytes;
};

/** "90 3C 64": a message's bytes in upper-case hex. */
inline std::string hexOf (const std::vector<uint8_t>& bytes)
{
    juce::String s;

    for (auto b : bytes)
        s << (s.isEmpty() ? "" : " ") << juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase();

    return s.toStdString();
}

/** Everything the player sent, in order; shared by the outputs opened on it. */
class MidiRecording
{
public:
    void add (double timeMs, const juce::MidiMessage& message)
    {
        const auto* data = message.getRawData();
        const std::lock_guard<std::mutex> guard (mutex);
        messages.push_back ({ timeMs, std::vector<uint8_t> (data, data + message.getRawDataSize()) });
    }

    std::vector<RecordedMessage> snapshot() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return messages;
    }

    std::vector<std::string> hex() const
    {
        std::vector<std::string> result;

        for (const auto& m : snapshot())
            result.push_back (hexOf (m.bytes));

        return result;
    }

    /** Only the note-ons and note-offs. */
    std::vector<std::string> notes() const
    {
        std::vector<std::string> result;

        for (const auto& m : snapshot())
            if (! m.bytes.empty() && (m.bytes[0] & 0xe0) == 0x80)
                result.push_back (hexOf (m.bytes));

        return result;
    }

    size_t size() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return messages.size();
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        messages.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<RecordedMessage> messages;
};

class RecordingOutput final : public MidiOutputPort
{
public:
    RecordingOutput (MidiRecording& recordingToUse, PlaybackClock& clockToUse)
        : recording (recordingToUse), clock (clockToUse) {}

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        recording.add (clock.millisecondCounterHiRes(), message);
    }

private:
    MidiRecording& recording;
    PlaybackClock& clock;
};

/** Offers one output, "Recorder" with the identifier "rec", that records into a recording. */
class RecordingDevices final : public MidiDeviceProvider
{
public:
    RecordingDevices (MidiRecording& recordingToUse, PlaybackClock& clockToUse)
        : recording (recordingToUse), clock (clockToUse) {}

    juce::Array<juce::MidiDeviceInfo> availableOutputs() override
    {
        return { juce::MidiDeviceInfo ("Recorder", "rec") };
    }

    OpenedMidiOutput openOutput (const juce::String& identifier) override
    {
        if (identifier != "rec")
            return {};

        return { std::make_unique<RecordingOutput> (recording, clock), "Recorder" };
    }

private:
    MidiRecording& recording;
    PlaybackClock& clock;
};

/** Which notes a receiver would still be sounding: a note-on starts a voice of that note on
    its channel, a note-off (or a note-on of velocity 0) ends one, and a note-on after CC#84
    (portamento control) moves the voice of the note CC#84 named instead. CC#123 is
    deliberately not counted, so every note must have been ended by a note-off of its own. */
class NoteLedger
{
public:
    void apply (const std::vector<uint8_t>& bytes)
    {
        if (bytes.size() < 3)
            return;

        const int status = bytes[0] & 0xf0;
        const int channel = bytes[0] & 0x0f;
        const auto key = std::make_pair (channel, (int) bytes[1]);
        auto& glideFrom = portamentoSource[(size_t) channel];

        if (status == 0xb0 && bytes[1] == 84)
        {
            glideFrom = bytes[2] > 0 ? bytes[2] : -1;
        }
        else if (status == 0x90 && bytes[2] > 0)
        {
            if (glideFrom >= 0)
            {
                auto& from = voices[std::make_pair (channel, glideFrom)];
                from = std::max (0, from - 1);
                glideFrom = -1;
            }

            ++voices[key];
        }
        else if ((status == 0x80 || status == 0x90) && voices[key] > 0)
        {
            --voices[key];
        }
    }

    /** "ch 1 note 60 x1" for each note still sounding. */
    std::vector<std::string> sounding() const
    {
        std::vector<std::string> result;

        for (const auto& [key, count] : voices)
            if (count > 0)
                result.push_back ("ch " + std::to_string (key.first + 1) + " note " + std::to_string (key.second)
                                  + " x" + std::to_string (count));

        return result;
    }

private:
    std::map<std::pair<int, int>, int> voices;
    std::array<int, 16> portamentoSource { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
};

inline NoteLedger ledgerOf (const MidiRecording& recording)
{
    NoteLedger ledger;

    for (const auto& m : recording.snapshot())
        ledger.apply (m.bytes);

    return ledger;
}

//==============================================================================
// Expected messages, MIDI channels 1..16.
inline std::string bytesOf (std::initializer_list<int> bytes)
{
    std::vector<uint8_t> b;

    for (auto v : bytes)
        b.push_back ((uint8_t) v);

    return hexOf (b);
}

inline std::string on (int ch, int note, int velocity)   { return bytesOf ({ 0x90 + ch - 1, note, velocity }); }
inline std::string off (int ch, int note, int velocity = 0) { return bytesOf ({ 0x80 + ch - 1, note, velocity }); }
inline std::string cc (int ch, int number, int value)    { return bytesOf ({ 0xb0 + ch - 1, number, value }); }
inline std::string pc (int ch, int program)              { return bytesOf ({ 0xc0 + ch - 1, program }); }
inline std::string bend (int ch, int value)              { return bytesOf ({ 0xe0 + ch - 1, value & 0x7f, value >> 7 }); }
inline std::string flag (int channelIndex, int value)    { return bytesOf ({ 0xf0, 0x7d, 0x02, channelIndex, value, 0xf7 }); }

using Messages = std::vector<std::string>;

inline void append (Messages& to, const Messages& more)
{
    to.insert (to.end(), more.begin(), more.end());
}

/** What the all-notes-off sequence sends after the note-offs: CC#123 on every channel, with
    CC#64 = 0 while the cache does not hold it yet. */
inline Messages allNotesOffTail (bool withSustainOff)
{
    Messages m;

    for (int ch = 1; ch <= 16; ++ch)
    {
        m.push_back (cc (ch, 123, 0));

        if (withSustainOff)
            m.push_back (cc (ch, 64, 0));
    }

    return m;
}

/** The channel flags of a first load: channels 7, 8 and 10 and the drum channels. */
inline Messages allChannelFlags (std::initializer_list<int> drumChannelIndices)
{
    Messages m;

    for (int c = 0; c < 16; ++c)
    {
        bool isFlagged = c == 6 || c == 7 || c == 9;

        for (auto d : drumChannelIndices)
            isFlagged = isFlagged || d == c;

        m.push_back (flag (c, isFlagged ? 1 : 0));
    }

    return m;
}

//==============================================================================
// Small styles: 480 ticks per quarter at 125 BPM, so one tick is exactly one millisecond
// and a 4/4 bar is 1920 ticks.
inline Style makeStyle()
{
    Style style;
    style.reset();
    style.tempoBpm = 125.0;
    style.initEnabled = false;
    return style;
}

inline Section& addSection (Style& style, int kind, int number, int startTick, int measures)
{
    Section s;
    s.kind = kind;
    s.number = number;
    s.name = sectionKindName (kind) + juce::String (number);
    s.startTick = startTick;
    s.measures = measures;
    s.endTick = startTick + measures * ticksPerMeasure (style);
    s.introOrFill = (kind == SectionKind::Intro || kind == SectionKind::Fill) ? 1 : 0;
    s.isEnding = kind == SectionKind::Ending;
    style.sections.push_back (s);
    return style.sections.back();
}

inline void addEvent (Style& style, int ch, int tick, uint8_t type, int data1, int value)
{
    auto& list = style.channelEvents[(size_t) (ch - 1)];
    list.push_back ({ tick, (uint8_t) (ch - 1), type, (uint8_t) data1, value });
    sortEventList (list);
}

/** A note on MIDI channel ch from tick to tick + length. */
inline void addNote (Style& style, int ch, int tick, int note, int length, int velocity = 100)
{
    addEvent (style, ch, tick, StyleEventType::noteOn, note, velocity);
    addEvent (style, ch, tick + length, StyleEventType::noteOff, note, 0);
}

inline void addController (Style& style, int ch, int tick, int number, int value)
{
    addEvent (style, ch, tick, StyleEventType::controller, number, value);
}

/** The table of a section of its own, made from the section presets, for editing. */
inline ChannelSettings& sectionSettings (Style& style, int sectionIndex, int ch)
{
    const auto& section = style.sections[(size_t) sectionIndex];

    if (style.sectionChannels.find (section.name) == style.sectionChannels.end())
        style.initSectionChannels (section);

    return style.sectionChannels[section.name][(size_t) (ch - 1)];
}

//==============================================================================
/** A player in manual mode on a recording output, with the clock in the test's hand. */
struct PlayerRig
{
    ManualClock clock;
    MidiRecording recording;
    RecordingDevices devices { recording, clock };
    StylePlayer player { devices, clock, StylePlayer::TimerMode::manual };
    double playStartMs = 0.0;

    explicit PlayerRig (bool openTheOutput = true)
    {
        if (openTheOutput)
            player.openOutput ("rec");
    }

    /** Plays from stopped and forgets what the start sent. */
    void start (const Style& style, int sectionIndex, bool keepStartMessages = false)
    {
        playStartMs = clock.get();
        player.play (style, sectionIndex);

        if (! keepStartMessages)
            recording.clear();
    }

    /** Sets the clock to the given number of milliseconds after play and runs one callback:
        at 1 tick/ms every event at or before that tick of the first pass has then been sent. */
    void runTo (double msAfterStart)
    {
        clock.set (playStartMs + msAfterStart);
        player.hiResTimerCallback();
    }

    /** One callback per millisecond up to the given time after play. */
    void stepTo (double msAfterStart)
    {
        while (clock.get() < playStartMs + msAfterStart)
        {
            clock.advance (1.0);
            player.hiResTimerCallback();
        }
    }

    Messages take()
    {
        auto m = recording.hex();
        recording.clear();
        return m;
    }
};

} // namespace orvek::test

#pragma once

#include "ChordEngine.h"
#include "ChordType.h"
#include "MidiPlatform.h"
#include "PreparedSection.h"
#include "SoundingNotes.h"
#include "model/Style.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace orvek
{

/** Previews one section of a Style at a time on one MIDI output, with chord transposition,
    bar-line queuing of the next section, looping and Ending stop.

    Every operation is called on the message thread; hiResTimerCallback runs on the timer
    thread every millisecond from play to stop. One lock guards all of the player's state; the
    playback state the interface polls is published through atomics. */
class StylePlayer final : public juce::HighResolutionTimer
{
public:
    /** realTimer: play starts the 1 ms timer. manual: the timer is never started and the caller
        runs hiResTimerCallback itself, which makes timing independent of the machine. */
    enum class TimerMode { realTimer, manual };

    explicit StylePlayer (MidiDeviceProvider& devices = systemMidiDevices(),
                          PlaybackClock& clock = systemPlaybackClock(),
                          TimerMode timerMode = TimerMode::realTimer);
    ~StylePlayer() override;

    //==============================================================================
    juce::Array<juce::MidiDeviceInfo> listOutputs();

    /** Stops playback, closes the open output and opens the one with this identifier.
        Returns false, and leaves the player without an output, when it cannot be opened. */
    bool openOutput (const juce::String& identifier);
    void closeOutput();

    bool hasOutput() const noexcept                  { return output != nullptr; }
    juce::String getOutputName() const               { return outputName; }

    /** Sends a message at once (mixer edits) and records it in the output caches. */
    void sendNow (const juce::MidiMessage& message);

    //==============================================================================
    /** Starts the section, or, while playing, queues it for the next bar line.
        An index outside the style's section list does nothing. */
    void play (const Style& style, int sectionIndex);
    void stop();

    /** Takes the playing and queued sections afresh from the style after an edit. Notes that
        sound and no longer have their note-off ahead end at once; all of them when the index
        of the playing section now names another section. */
    void refreshRules (const Style& style);

    /** Sets the test chord (root 0..11, a ChordType id), sends the chord-root message and,
        while playing, re-voices the sounding notes by their channels' retrigger rules. */
    void setChord (int root, int chordTypeId);

    void setChannelMute (int channelIndex, bool muted);
    void setChannelSolo (int channelIndex, bool soloed);
    bool isChannelMuted (int channelIndex) const noexcept;
    bool isChannelSoloed (int channelIndex) const noexcept;

    //==============================================================================
    // Published state, read without the lock.
    bool isPlaying() const noexcept                  { return playing.load(); }
    int getCurrentSection() const noexcept           { return currentSection.load(); }
    int getQueuedSection() const noexcept            { return queuedSection.load(); }
    int getPositionTick() const noexcept             { return positionTick.load(); }
    int getTicksPerBar() const noexcept              { return ticksPerBar.load(); }

    /** Millisecond counter of the last note-on sent on a channel (0..15); 0 = none yet. */
    juce::uint32 getLastNoteOnMs (int channelIndex) const noexcept;

    //==============================================================================
    /** Copies one section of the style, ready to play. The index must be valid. */
    static void prepareSection (const Style& style, int sectionIndex, PreparedSection& out);

    void hiResTimerCallback() override;

private:
    //==============================================================================
    void loadSection (PreparedSection& section);
    void sendInitialEvents();
    int64_t targetTick (double nowMs) const noexcept;
    void resynchroniseIfBehind (double nowMs, int64_t& target) noexcept;
    int nextBarLine() const noexcept;
    void dispatchThrough (int64_t tick, juce::uint32 stampMs);
    void replaceActive (PreparedSection& fresh);
    void endNotesWithoutNoteOffAhead();

    void dispatchEvent (const StyleEvent& event, juce::uint32 stampMs);
    void sendChannelEvent (const StyleEvent& event);
    void dispatchNoteOn (const StyleEvent& event, juce::uint32 stampMs);
    void dispatchNoteOff (const StyleEvent& event);
    uint8_t mapNote (const StyleEvent& event) const noexcept;
    bool isLayerSilenced (int channelIndex) const noexcept;
    bool isIntroOrEnding() const noexcept;

    void allNotesOff();
    void endSoundingNotes (int channelIndex);
    void sendChannelFlags();
    void resetCaches();
    void sendController (int channelIndex, int number, int value);
    void sendProgram (int channelIndex, int program);
    void sendPitchBend (int channelIndex, int value);
    void sendChordRoot();
    void recordController (int channelIndex, int number, int value);
    void setKeyOffset (int styleValue);
    void sendNoteOn (int channelIndex, int note, int velocity);
    void sendNoteOff (int channelIndex, int note, int velocity);

    void revoiceSoundingNotes();

    //==============================================================================
    MidiDeviceProvider& devices;
    PlaybackClock& clock;
    const TimerMode timerMode;

    std::unique_ptr<MidiOutputPort> output;
    juce::String outputName;
    juce::CriticalSection lock;

    PreparedSection active, queued;
    bool queuedPending = false;
    uint16_t lastFlagMask = 0;
    bool flagsSent = false;
    int16_t controllerCache[16][128];
    int16_t programCache[16];
    int16_t bendCache[16];
    uint16_t pitchShiftMask = 0;

    double passStartMs = 0.0;
    double ticksPerMs = 0.0;
    int position = 0;            // next tick of the active section whose events have not been sent
    size_t nextEvent = 0;
    double tempoBpm = 120.0;
    double ppqn = 480.0;

    ChordState chordState;
    int chordRoot = 0;
    uint8_t chordType = ChordType::major;
    bool chordIsMajor = true;
    int keyOffset = 0;

    SoundingNotes soundingNotes;
    std::array<bool, 16> channelMute {};
    std::array<bool, 16> channelSolo {};

    std::atomic<bool> playing { false };
    std::atomic<int> currentSection { -1 };
    std::atomic<int> queuedSection { -1 };
    std::atomic<int> positionTick { 0 };
    std::atomic<int> ticksPerBar { 0 };
    std::array<std::atomic<juce::uint32>, 16> lastNoteOnMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StylePlayer)
};

} // namespace orvek

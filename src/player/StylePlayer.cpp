#include "StylePlayer.h"

#include "model/ParameterSettings.h"
#include "model/SetupRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace orvek
{

namespace
{
    constexpr int drumChannelIndex = 9;   // MIDI channel 10 always plays untransposed

    // Packs the channel above the low eight bits: channel index 2 and note 60 give 572, from which
    // key >> 8 gives back 2 and key & 0xff gives 60.
    int noteKey (int channelIndex, int sourceNote) noexcept
    {
        return channelIndex * 256 + sourceNote;
    }

    // The remainder of a negative value is negative in C++, hence the second step: -1 gives -1,
    // then 11.
    int modulo12 (int value) noexcept
    {
        return ((value % 12) + 12) % 12;
    }

    /** Data entry, portamento control, the (N)RPN increment and select controllers and the
        channel-mode messages change the receiver's state each time they arrive, so a repeated
        value is not a repetition. */
    bool isAlwaysSentController (int number) noexcept
    {
        return number == 6 || number == 38 || number == 84
            || (number >= 96 && number <= 102) || number >= 120;
    }

    bool isPitchShiftRule (int rule) noexcept
    {
        return rule == RetriggerRule::pitchShift || rule == RetriggerRule::pitchShiftToRoot;
    }

    /** Appends one channel's set-up values, leaving out what the section sets at its own
        first tick. */
    struct SetupState
    {
        std::array<int, 128> controllers;
        int program = -1;
        int bend = -1;
        ParameterSettings parameters;

        std::array<bool, 128> controllerAtStart {};
        bool programAtStart = false;
        bool bendAtStart = false;
        std::optional<SectionStartParameters> parametersAtStart;

        SetupState() { controllers.fill (-1); }

        void take (const StyleEvent& e)
        {
            switch (e.type)
            {
                case StyleEventType::controller:
                    if (isParameterController (e.data1 & 0x7f))
                        parameters.take (e.data1 & 0x7f, dataByte (e.value));
                    else
                        controllers[e.data1 & 0x7f] = e.value;
                    break;

                case StyleEventType::programChange: program = e.data1; break;
                case StyleEventType::pitchBend:     bend = e.value; break;
                default: break;
            }
        }

        /** Called for the section's first-tick events, after every set-up event. */
        void markAtStart (const StyleEvent& e)
        {
            switch (e.type)
            {
                case StyleEventType::controller:
                    if (isParameterController (e.data1 & 0x7f))
                    {
                        if (! parametersAtStart.has_value())
                            parametersAtStart.emplace (parameters.selectionSent());

                        parametersAtStart->take (e.data1 & 0x7f, dataByte (e.value));
                    }
                    else
                    {
                        controllerAtStart[e.data1 & 0x7f] = true;
                    }
                    break;

                case StyleEventType::programChange: programAtStart = true; break;
                case StyleEventType::pitchBend:     bendAtStart = true; break;
                default: break;
            }
        }

        /** Reset All Controllers first, before the values it would reset; then each RPN/NRPN
            setting as its select and data entries; then the other controllers by number, the
            program and the bend. */
        void appendTo (std::vector<StyleEvent>& list, int channelIndex) const
        {
            auto add = [&list, channelIndex] (uint8_t type, int data1, int value)
            {
                list.push_back (StyleEvent { 0, (uint8_t) channelIndex, type, (uint8_t) data1, value });
            };

            auto addController = [this, &add] (int n)
            {
                if (controllers[(size_t) n] >= 0 && ! controllerAtStart[(size_t) n])
                    add (StyleEventType::controller, n, controllers[(size_t) n]);
            };

            addController (121);

            for (const auto& setting : parameters.settings())
                if (! (parametersAtStart.has_value() && parametersAtStart->replaces (setting)))
                    for (const auto& [number, value] : setting.controllers)
                        add (StyleEventType::controller, number, value);

            for (int n = 0; n < 128; ++n)
                if (n != 121)
                    addController (n);

            if (program >= 0 && ! programAtStart)
                add (StyleEventType::programChange, program, 0);

            if (bend >= 0 && ! bendAtStart)
                add (StyleEventType::pitchBend, 0, bend);
        }

        static int dataByte (int value) noexcept { return juce::jlimit (0, 127, value); }
    };
}

//==============================================================================
StylePlayer::StylePlayer (MidiDeviceProvider& devicesToUse, PlaybackClock& clockToUse, TimerMode mode)
    : devices (devicesToUse), clock (clockToUse), timerMode (mode)
{
    resetCaches();
    initChordState (chordState);
    // Starts on a C major chord, so that notes can be mapped before the first setChord call.
    setChordState (chordState, 0, ChordType::major);

    for (auto& t : lastNoteOnMs)
        t = 0;
}

StylePlayer::~StylePlayer()
{
    // stop must come first: it sends the last note-offs through the output that closeOutput
    // deletes.
    stop();
    closeOutput();
}

//==============================================================================
juce::Array<juce::MidiDeviceInfo> StylePlayer::listOutputs()
{
    return devices.availableOutputs();
}

bool StylePlayer::openOutput (const juce::String& identifier)
{
    stop();
    closeOutput();

    // Installed without the lock: the timer is stopped and no other thread uses the output.
    auto opened = devices.openOutput (identifier);
    output = std::move (opened.port);
    // A name is kept only together with a port, so a failed opening leaves both empty.
    outputName = output != nullptr ? opened.name : juce::String();

    const juce::ScopedLock sl (lock);
    // Nothing is known about the state of the new device, so the next section sends all sixteen
    // channel flags and every set-up value again.
    flagsSent = false;
    pitchShiftMask = 0;   // a new device has not been sent CC#5 = 0 yet
    resetCaches();
    return output != nullptr;
}

void StylePlayer::closeOutput()
{
    const juce::ScopedLock sl (lock);
    // Done under the lock because the timer callback tests and uses the output while holding it.
    output.reset();
    outputName.clear();
}

// Sends a message from outside the style without asking the caches, then records it in them.
// Otherwise a later style event could be held back as a repetition although the device has moved
// to another value.
void StylePlayer::sendNow (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);

    if (output == nullptr)
        return;

    output->sendMessageNow (message);

    const int c = message.getChannel() - 1;

    // A message without a channel, such as SysEx, reports channel 0 and gives -1 here, so it
    // touches no cache.
    if (! juce::isPositiveAndBelow (c, 16))
        return;

    if (message.isController())
        recordController (c, message.getControllerNumber(), message.getControllerValue());
    else if (message.isProgramChange())
        programCache[c] = (int16_t) message.getProgramChangeNumber();
    else if (message.isPitchWheel())
        bendCache[c] = (int16_t) message.getPitchWheelValue();
}

//==============================================================================
void StylePlayer::play (const Style& style, int sectionIndex)
{
    if (! juce::isPositiveAndBelow (sectionIndex, (int) style.sections.size()))
        return;

    // The copy is made before the lock, so the timer thread is not held up by it; whatever it
    // replaces is swapped into it and freed after the lock.
    PreparedSection prepared;
    prepareSection (style, sectionIndex, prepared);

    const juce::ScopedLock sl (lock);

    tempoBpm = style.tempoBpm > 0.0 ? style.tempoBpm : 120.0;
    ppqn = style.ppqn > 0 ? (double) style.ppqn : 480.0;
    ticksPerMs = ppqn * tempoBpm / 60000.0;

    if (playing.load())
    {
        std::swap (queued, prepared);
        queuedPending = true;
        queuedSection = sectionIndex;
        return;
    }

    resetCaches();
    loadSection (prepared);
    passStartMs = clock.millisecondCounterHiRes();
    queuedPending = false;
    queuedSection = -1;
    playing = true;

    if (timerMode == TimerMode::realTimer)
        startTimer (1);
}

void StylePlayer::stop()
{
    // Stopping the timer waits for a running callback, which holds the lock.
    playing = false;
    // This has to happen before the lock is taken. With the lock held here, a callback waiting for
    // it could never finish, and stopTimer would wait for that callback.
    stopTimer();

    const juce::ScopedLock sl (lock);
    allNotesOff();
    queuedPending = false;
    currentSection = -1;
    queuedSection = -1;
    positionTick = 0;
}

void StylePlayer::refreshRules (const Style& style)
{
    int activeIndex = -1, queuedIndex = -1;

    {
        const juce::ScopedLock sl (lock);
        activeIndex = active.index;
        queuedIndex = queuedPending ? queued.index : -1;
    }

    // Prepared on this thread before the lock, as play does; swapped in under the lock, so the
    // sections they replace are freed here after it.
    auto isValid = [&style] (int index) { return juce::isPositiveAndBelow (index, (int) style.sections.size()); };
    PreparedSection freshActive, freshQueued;

    if (isValid (activeIndex))
        prepareSection (style, activeIndex, freshActive);

    if (isValid (queuedIndex))
        prepareSection (style, queuedIndex, freshQueued);

    const juce::ScopedLock sl (lock);
    bool queuedTaken = false;

    // Meanwhile the timer may have made the queued section the active one.
    if (active.index >= 0 && active.index == freshActive.index)
    {
        replaceActive (freshActive);
    }
    else if (active.index >= 0 && active.index == freshQueued.index)
    {
        replaceActive (freshQueued);
        queuedTaken = true;
    }

    if (queuedPending && ! queuedTaken && queued.index >= 0 && queued.index == freshQueued.index)
        std::swap (queued, freshQueued);
}

void StylePlayer::replaceActive (PreparedSection& fresh)
{
    const bool sameSection = fresh.kind == active.kind && fresh.startTick == active.startTick;
    std::swap (active, fresh);

    // Events before the position have been played in this pass; those at it have not.
    const auto next = std::lower_bound (active.events.begin(), active.events.end(), position,
                                        [] (const StyleEvent& e, int tick) { return e.tick < tick; });
    nextEvent = (size_t) (next - active.events.begin());

    // What sounds belongs to the events it came from: another section is a section change, and
    // in the same one a note whose note-off was cut or moved behind the position ends now.
    if (playing.load())
    {
        if (sameSection)
            endNotesWithoutNoteOffAhead();
        else
            allNotesOff();
    }

    if (currentSection.load() >= 0)
        ticksPerBar = active.ticksPerBar;
}

void StylePlayer::endNotesWithoutNoteOffAhead()
{
    if (output == nullptr || soundingNotes.empty())
        return;

    std::array<std::array<bool, 128>, 16> noteOffAhead {};

    for (auto i = nextEvent; i < active.events.size(); ++i)
        if (const auto& e = active.events[i]; e.type == StyleEventType::noteOff)
            noteOffAhead[(size_t) (e.channel & 0x0f)][(size_t) (e.data1 & 0x7f)] = true;

    soundingNotes.forEach ([this, &noteOffAhead] (int c, int source, SoundingNote& sounding)
    {
        if (! noteOffAhead[(size_t) c][(size_t) source])
        {
            sendNoteOff (c, sounding.sentNote, 0);
            soundingNotes.erase (c, source);
        }
    });
}

//==============================================================================
void StylePlayer::setChord (int root, int chordTypeId)
{
    const juce::ScopedLock sl (lock);

    // Any integer is accepted as a root: 14 becomes 2 and -1 becomes 11.
    chordRoot = modulo12 (root);
    chordType = (uint8_t) chordTypeId;
    setChordState (chordState, chordRoot, chordType);
    chordIsMajor = isMajorChordType (chordType);
    // The device hears the new root before the notes that are moved to fit it, and also while
    // nothing is playing.
    sendChordRoot();

    if (playing.load() && output != nullptr)
        revoiceSoundingNotes();
}

// Muting ends the channel's sounding notes at once. Unmuting restarts nothing; the channel is
// heard again from its next note-on.
void StylePlayer::setChannelMute (int channelIndex, bool muted)
{
    const int c = juce::jlimit (0, 15, channelIndex);
    const juce::ScopedLock sl (lock);
    channelMute[(size_t) c] = muted;

    if (muted && output != nullptr)
        endSoundingNotes (c);
}

void StylePlayer::setChannelSolo (int channelIndex, bool soloed)
{
    const int c = juce::jlimit (0, 15, channelIndex);
    const juce::ScopedLock sl (lock);
    channelSolo[(size_t) c] = soloed;

    // One solo change can alter which of the other channels may play, so the notes of all sixteen
    // end, whether the solo is switched on or off.
    if (output != nullptr)
        for (int i = 0; i < 16; ++i)
            endSoundingNotes (i);
}

bool StylePlayer::isChannelMuted (int channelIndex) const noexcept
{
    return juce::isPositiveAndBelow (channelIndex, 16) && channelMute[(size_t) channelIndex];
}

bool StylePlayer::isChannelSoloed (int channelIndex) const noexcept
{
    return juce::isPositiveAndBelow (channelIndex, 16) && channelSolo[(size_t) channelIndex];
}

juce::uint32 StylePlayer::getLastNoteOnMs (int channelIndex) const noexcept
{
    return juce::isPositiveAndBelow (channelIndex, 16) ? lastNoteOnMs[(size_t) channelIndex].load() : 0;
}

//==============================================================================
void StylePlayer::prepareSection (const Style& style, int sectionIndex, PreparedSection& out)
{
    const auto& section = style.sections[(size_t) sectionIndex];

    out = PreparedSection();
    out.index = sectionIndex;
    out.kind = section.kind;
    out.startTick = section.startTick;
    out.ticksPerBar = std::max (1, ticksPerMeasure (style));

    // Bounded so that positions and bar arithmetic stay far from overflow.
    const int maxBars = std::numeric_limits<int>::max() / 4 / out.ticksPerBar;
    out.lengthTicks = out.ticksPerBar * juce::jlimit (1, std::max (1, maxBars), section.measures);
    out.isEnding = section.isEnding;
    out.rules = style.sectionPartConfig (section);

    // The same set-up events as the device file: a section's start values are its own.
    const SetupRegion region (style);

    for (int c = 0; c < 16; ++c)
    {
        SetupState setup;
        std::vector<StyleEvent> openNotes;   // note-ons not yet ended, repeats allowed

        for (const auto& e : style.channelEvents[(size_t) c])
        {
            if (e.tick <= region.lastTick() && region.contains (e.tick))
                setup.take (e);

            if (e.tick < section.startTick)
                continue;

            if (e.tick == section.startTick)
                setup.markAtStart (e);

            const int64_t relative = (int64_t) e.tick - section.startTick;

            if (e.tick >= section.endTick || relative >= out.lengthTicks)
                continue;

            auto copy = e;
            copy.tick = (int32_t) relative;
            out.events.push_back (copy);
            out.hasEvents[(size_t) c] = true;

            if (e.type == StyleEventType::noteOn)
            {
                openNotes.push_back (copy);
            }
            else if (e.type == StyleEventType::noteOff)
            {
                const auto match = std::find_if (openNotes.begin(), openNotes.end(),
                                                 [&e] (const StyleEvent& on) { return on.data1 == e.data1; });
                if (match != openNotes.end())
                    openNotes.erase (match);
            }
        }

        // A note whose note-off lies past the loop would ring on into the next pass.
        for (const auto& on : openNotes)
            out.events.push_back ({ out.lengthTicks - 1, on.channel, StyleEventType::noteOff, on.data1, 0 });

        setup.appendTo (out.initialEvents, c);
    }

    sortEventList (out.events);   // stable: one tick keeps channel order, then list order
}

void StylePlayer::loadSection (PreparedSection& section)
{
    allNotesOff();

    // Swapped, never copied: the timer thread neither allocates nor frees, and the caller's
    // record now holds the previous section.
    std::swap (active, section);
    position = 0;
    nextEvent = 0;
    sendChannelFlags();

    uint16_t mask = 0;

    for (int c = 0; c < 16; ++c)
        if (isPitchShiftRule (active.rules[(size_t) c].retriggerRule()))
            mask = (uint16_t) (mask | (1u << c));

    if (output != nullptr)
        for (int c = 0; c < 16; ++c)
            if ((mask & ~pitchShiftMask & (1u << c)) != 0)
                sendController (c, 5, 0);   // portamento time 0: a pitch shift jumps

    pitchShiftMask = mask;
    sendInitialEvents();

    currentSection = active.index;
    ticksPerBar = active.ticksPerBar;
    positionTick = 0;
}

// Runs at every section load and every loop start. The caches hold back values the device already
// has, so a repeat mostly restores what the section changed during its pass.
void StylePlayer::sendInitialEvents()
{
    if (output == nullptr)
        return;

    for (const auto& e : active.initialEvents)
        sendChannelEvent (e);
}

// Converts clock time to ticks since the pass began: at 0.96 ticks per millisecond, 1000 ms give
// tick 960. The result is negative if the pass starts after nowMs.
int64_t StylePlayer::targetTick (double nowMs) const noexcept
{
    const double ticks = std::floor ((nowMs - passStartMs) * ticksPerMs);

    // A clock far off (or a degenerate tempo) must not overflow the conversion.
    constexpr double bound = 1.0e15;
    return (int64_t) juce::jlimit (-bound, bound, std::isnan (ticks) ? 0.0 : ticks);
}

void StylePlayer::resynchroniseIfBehind (double nowMs, int64_t& target) noexcept
{
    // More than a pass behind (a stall): continue where playback stands instead of racing
    // through the gap. The time missed is dropped; no event is skipped.
    if (target - position > (int64_t) active.lengthTicks)
    {
        passStartMs = nowMs - position / ticksPerMs;
        target = position;
    }
}

int StylePlayer::nextBarLine() const noexcept
{
    // Tick 0 of a pass is not a bar line to switch at: the pass has only just begun there.
    const int bar = active.ticksPerBar;
    return position <= 0 ? bar : ((position + bar - 1) / bar) * bar;
}

void StylePlayer::dispatchThrough (int64_t tick, juce::uint32 stampMs)
{
    while (nextEvent < active.events.size() && active.events[nextEvent].tick <= tick)
        dispatchEvent (active.events[nextEvent++], stampMs);

    if (tick >= position)
        position = (int) tick + 1;
}

void StylePlayer::hiResTimerCallback()
{
    if (! playing.load())
        return;

    const juce::ScopedLock sl (lock);

    if (! playing.load() || active.index < 0)
        return;

    const double now = clock.millisecondCounterHiRes();
    auto target = targetTick (now);
    resynchroniseIfBehind (now, target);

    const auto stamp = clock.millisecondCounter();
    const int firstTick = position;

    // A pass ends at its length, or, when a refresh has shortened it below the position, at
    // once, after the ticks it has played. A waiting section takes over at the next bar line.
    const int64_t passEnd = std::max (active.lengthTicks, position);
    const int64_t boundary = queuedPending ? std::min (passEnd, (int64_t) nextBarLine()) : passEnd;

    // One callback plays at most one pass: after a restart it stops before the ticks it has
    // already played, after a switch before the new section's end. What is left over, at most
    // a tick, goes to the next callback.
    int64_t stopBefore = std::numeric_limits<int64_t>::max();

    if (target >= boundary)
    {
        dispatchThrough (boundary - 1, stamp);
        passStartMs += boundary / ticksPerMs;   // the boundary becomes tick 0 of what follows

        if (queuedPending)
        {
            loadSection (queued);
            queuedPending = false;
            queuedSection = -1;
            target = targetTick (now);
            resynchroniseIfBehind (now, target);
            stopBefore = active.lengthTicks;
        }
        else if (active.isEnding)
        {
            // The timer keeps running until stop; further callbacks return at once. The
            // message thread reads these without the lock, and whoever sees playing end must
            // also see the section gone.
            allNotesOff();
            currentSection = -1;
            positionTick = 0;
            playing = false;
            return;
        }
        else
        {
            position = 0;
            nextEvent = 0;
            sendInitialEvents();
            target = targetTick (now);
            stopBefore = std::min (firstTick, active.lengthTicks);
        }
    }

    // Every event whose tick the clock has reached leaves now.
    dispatchThrough (std::min (target, stopBefore - 1), stamp);
    positionTick = std::max (0, position - 1);
}

//==============================================================================
void StylePlayer::dispatchEvent (const StyleEvent& event, juce::uint32 stampMs)
{
    // This test covers the note paths as well, because sendNoteOn and sendNoteOff use the output
    // unchecked. Without an output the position still advances.
    if (output == nullptr)
        return;

    if (event.type == StyleEventType::noteOn)
        dispatchNoteOn (event, stampMs);
    else if (event.type == StyleEventType::noteOff)
        dispatchNoteOff (event);
    else
        sendChannelEvent (event);
}

void StylePlayer::sendChannelEvent (const StyleEvent& event)
{
    const int c = event.channel & 0x0f;

    switch (event.type)
    {
        case StyleEventType::pitchBend:     sendPitchBend (c, event.value); break;
        case StyleEventType::programChange: sendProgram (c, event.data1); break;

        case StyleEventType::controller:
            // The style's own key, which the device hears only as part of the chord-root message.
            if (event.data1 == 103)
                setKeyOffset (event.value);
            else
                sendController (c, event.data1, event.value);
            break;

        default: break;
    }
}

void StylePlayer::dispatchNoteOn (const StyleEvent& event, juce::uint32 stampMs)
{
    const int c = event.channel & 0x0f;
    const auto slot = (size_t) c;

    const bool anySolo = std::find (channelSolo.begin(), channelSolo.end(), true) != channelSolo.end();

    if ((anySolo && ! channelSolo[slot]) || channelMute[slot] || active.rules[slot].mute()
        || (isIntroOrEnding() && isLayerSilenced (c)))
        return;

    const int velocity = juce::jlimit (1, 127, event.value);
    const int out = c == drumChannelIndex ? event.data1 : mapNote (event);

    if (out == 255)
        return;

    const int source = event.data1 & 0x7f;

    if (const auto* sounding = soundingNotes.find (c, source))
        sendNoteOff (c, sounding->sentNote, 0);

    soundingNotes.set (c, source, { (uint8_t) out, (uint8_t) velocity, stampMs, (uint8_t) out });
    sendNoteOn (c, out, velocity);
    lastNoteOnMs[slot] = stampMs;
}

void StylePlayer::dispatchNoteOff (const StyleEvent& event)
{
    const int c = event.channel & 0x0f;
    const int velocity = juce::jlimit (0, 127, event.value);

    // A note that sounds always ends, also on a layer the chord has silenced since it began.
    if (const auto* sounding = soundingNotes.find (c, event.data1 & 0x7f))
    {
        const int sent = sounding->sentNote;
        soundingNotes.erase (c, event.data1 & 0x7f);
        sendNoteOff (c, sent, velocity);
        return;
    }

    if (isIntroOrEnding() && isLayerSilenced (c))
        return;

    const int out = c == drumChannelIndex ? event.data1 : mapNote (event);

    if (out != 255)
        sendNoteOff (c, out, velocity);
}

uint8_t StylePlayer::mapNote (const StyleEvent& event) const noexcept
{
    const int c = event.channel & 0x0f;
    const auto& rules = active.rules[(size_t) c];

    // Drum parts keep their source note, since the note number selects an instrument there and not
    // a pitch.
    if (c == drumChannelIndex || rules.role() == ChannelRole::drum)
        return (uint8_t) (event.data1 & 0x7f);

    return transposeNote (chordState, rules, (uint8_t) (event.data1 & 0x7f));
}

bool StylePlayer::isIntroOrEnding() const noexcept
{
    return active.kind == SectionKind::Intro || active.kind == SectionKind::Ending;
}

// Tells whether a major or minor layer must rest under the present chord. Callers ask this only in
// intros and endings.
bool StylePlayer::isLayerSilenced (int c) const noexcept
{
    if (! juce::isPositiveAndBelow (c, 16) || c == drumChannelIndex)
        return false;

    const auto& rules = active.rules[(size_t) c];

    // With both layers set, or neither, the channel plays under major and minor chords alike.
    if (rules.role() == ChannelRole::drum || rules.majorLayer() == rules.minorLayer())
        return false;

    // A layer only gives way to its partner (channels pair as 1..8 with 9..16) when the
    // partner carries the other layer and has something to play in this section.
    if (rules.majorLayer())
        return ! chordIsMajor && c >= 8
            && active.rules[(size_t) (c - 8)].minorLayer() && active.hasEvents[(size_t) (c - 8)];

    // Here the channel carries the minor layer only. Under a major chord, index 2 gives way to
    // index 10 if that one carries the major layer and has events; otherwise it plays on.
    return chordIsMajor && c < 8
        && active.rules[(size_t) (c + 8)].majorLayer() && active.hasEvents[(size_t) (c + 8)];
}

//==============================================================================
void StylePlayer::allNotesOff()
{
    if (output != nullptr)
    {
        soundingNotes.forEach ([this] (int c, int, const SoundingNote& sounding) { sendNoteOff (c, sounding.sentNote, 0); });

        for (int c = 0; c < 16; ++c)
        {
            sendController (c, 123, 0);
            sendController (c, 64, 0);
        }
    }

    soundingNotes.clear();
}

void StylePlayer::endSoundingNotes (int channelIndex)
{
    soundingNotes.forEachOnChannel (channelIndex, [this, channelIndex] (int source, const SoundingNote& sounding)
    {
        sendNoteOff (channelIndex, sounding.sentNote, 0);
        soundingNotes.erase (channelIndex, source);
    });
}

void StylePlayer::sendChannelFlags()
{
    if (output == nullptr)
        return;

    uint16_t mask = 0x02c0;   // channels 7, 8 and 10

    for (int c = 0; c < 16; ++c)
        if (active.rules[(size_t) c].role() == ChannelRole::drum)
            mask = (uint16_t) (mask | (1u << c));

    for (int c = 0; c < 16; ++c)
    {
        const int flag = (mask >> c) & 1;

        if (flagsSent && flag == ((lastFlagMask >> c) & 1))
            continue;

        // Built from its six bytes, which juce::MidiMessage holds inline: nothing is allocated.
        const uint8_t sysEx[] = { 0xf0, 0x7d, 0x02, (uint8_t) c, (uint8_t) flag, 0xf7 };
        output->sendMessageNow (juce::MidiMessage (sysEx, (int) sizeof (sysEx)));
    }

    lastFlagMask = mask;
    flagsSent = true;
}

// -1 equals no value that can be sent, so the next controller, program or bend on each channel
// passes the cache test.
void StylePlayer::resetCaches()
{
    for (auto& row : controllerCache)
        std::fill (std::begin (row), std::end (row), (int16_t) -1);

    std::fill (std::begin (programCache), std::end (programCache), (int16_t) -1);
    std::fill (std::begin (bendCache), std::end (bendCache), (int16_t) -1);
}

void StylePlayer::recordController (int c, int number, int value)
{
    controllerCache[c][number] = (int16_t) value;

    // After a bank select the device expects the program again, even an unchanged one.
    if (number == 0 || number == 32)
        programCache[c] = -1;

    // A controller reset changes values on the device, so all cached ones are dropped, including
    // the entry just written above. The program stays cached because the reset does not change it.
    if (number == 121)
    {
        std::fill (std::begin (controllerCache[c]), std::end (controllerCache[c]), (int16_t) -1);
        bendCache[c] = -1;
    }
}

void StylePlayer::sendController (int c, int number, int value)
{
    if (! juce::isPositiveAndBelow (c, 16) || output == nullptr)
        return;

    // Limited before use because the number indexes the cache.
    number = juce::jlimit (0, 127, number);
    value = juce::jlimit (0, 127, value);

    if (! isAlwaysSentController (number) && controllerCache[c][number] == value)
        return;

    output->sendMessageNow (juce::MidiMessage::controllerEvent (c + 1, number, value));
    recordController (c, number, value);
}

void StylePlayer::sendProgram (int c, int program)
{
    if (! juce::isPositiveAndBelow (c, 16) || output == nullptr)
        return;

    // A program wraps where a controller value is clamped: 128 becomes 0 here, but 127 in
    // sendController.
    program &= 0x7f;

    if (programCache[c] == program)
        return;

    output->sendMessageNow (juce::MidiMessage::programChange (c + 1, program));
    programCache[c] = (int16_t) program;
}

void StylePlayer::sendPitchBend (int c, int value)
{
    if (! juce::isPositiveAndBelow (c, 16) || output == nullptr)
        return;

    value = juce::jlimit (0, 16383, value);

    if (bendCache[c] == value)
        return;

    output->sendMessageNow (juce::MidiMessage::pitchWheel (c + 1, value));
    bendCache[c] = (int16_t) value;
}

// Sends the chord root shifted by the style's key on channel 16: root 9 with offset 5 gives 14,
// sent as 2. The cache holds it back while the sum stays the same.
void StylePlayer::sendChordRoot()
{
    sendController (15, 103, modulo12 (chordRoot + keyOffset));
}

void StylePlayer::setKeyOffset (int styleValue)
{
    keyOffset = modulo12 (styleValue);
    sendChordRoot();
}

// Neither this nor sendNoteOff tests the output, so callers must have done so.
void StylePlayer::sendNoteOn (int c, int note, int velocity)
{
    output->sendMessageNow (juce::MidiMessage::noteOn (c + 1, note, (juce::uint8) velocity));
}

void StylePlayer::sendNoteOff (int c, int note, int velocity)
{
    output->sendMessageNow (juce::MidiMessage::noteOff (c + 1, note, (juce::uint8) velocity));
}

//==============================================================================
void StylePlayer::revoiceSoundingNotes()
{
    struct PitchShiftEntry
    {
        int key = 0;
        uint8_t newNote = 0;
    };

    constexpr uint8_t noShift = 255;

    const auto now = clock.millisecondCounter();
    const double beatTempo = tempoBpm > 20.0 ? tempoBpm : 120.0;
    const auto threshold = (juce::uint32) ((60000.0 / beatTempo) * 1.5);   // one and a half beats
    const int rootClass = chordRoot % 12;

    // The new note of each pitch shift, by channel and source note; sent after the walk.
    std::array<std::array<uint8_t, 128>, 16> shiftTo;
    std::array<int, 16> shiftCount {};

    for (auto& channel : shiftTo)
        channel.fill (noShift);

    soundingNotes.forEach ([&] (int c, int source, SoundingNote& sounding)
    {
        const auto& rules = active.rules[(size_t) c];
        const int rule = rules.retriggerRule();

        if (c == drumChannelIndex || rules.role() == ChannelRole::drum || rules.role() == ChannelRole::bypass
            || rules.chordBypass()
            || (rule == RetriggerRule::lengthRule && rules.ntr() == TranspositionRule::rootFixed))
            return;

        if (rule == RetriggerRule::stop)
        {
            sendNoteOff (c, sounding.sentNote, 0);
            soundingNotes.erase (c, source);
            return;
        }

        // By default a short note keeps its pitch; a held one follows the chord.
        if (rule == RetriggerRule::lengthRule && rules.role() != ChannelRole::pad
            && (juce::uint32) (now - sounding.startMs) < threshold)
            return;

        const bool toRoot = rule == RetriggerRule::pitchShiftToRoot || rule == RetriggerRule::retriggerToRoot;
        int newNote = 0;

        if (toRoot)
        {
            int base = rootClass + (sounding.note - sounding.note % 12);

            if (base - sounding.note > 6)
                base -= 12;
            else if (base - sounding.note < -6)
                base += 12;

            newNote = juce::jlimit (0, 127, base);
        }
        else
        {
            newNote = transposeNote (chordState, rules, (uint8_t) source);
        }

        if (newNote == 255)
        {
            sendNoteOff (c, sounding.sentNote, 0);
            soundingNotes.erase (c, source);
            return;
        }

        if (rule >= RetriggerRule::retrigger)
        {
            sendNoteOff (c, sounding.sentNote, 0);
            sendNoteOn (c, newNote, sounding.velocity);
            sounding.note = sounding.sentNote = (uint8_t) newNote;
        }
        else if (newNote != sounding.note)
        {
            if (rule == RetriggerRule::lengthRule)
            {
                // The new pitch starts before the old one ends, so the line does not break.
                sendNoteOn (c, newNote, sounding.velocity);
                sendNoteOff (c, sounding.sentNote, 0);
                sounding.note = sounding.sentNote = (uint8_t) newNote;
            }
            else
            {
                shiftTo[(size_t) c][(size_t) source] = (uint8_t) newNote;
                ++shiftCount[(size_t) c];
            }
        }
    });

    for (int c = 0; c < 16; ++c)
    {
        if (shiftCount[(size_t) c] == 0)
            continue;

        std::array<PitchShiftEntry, 128> entries;
        int count = 0;

        for (int source = 0; source < 128; ++source)
            if (const auto newNote = shiftTo[(size_t) c][(size_t) source]; newNote != noShift)
                entries[(size_t) count++] = { noteKey (c, source), newNote };

        // Rising notes from the top down and falling ones from the bottom up, so that no
        // shifted note passes over one that has not moved yet.
        auto soundingOf = [this] (const PitchShiftEntry& e) { return (int) soundingNotes.find (e.key >> 8, e.key & 0xff)->note; };

        std::sort (entries.begin(), entries.begin() + count, [&] (const PitchShiftEntry& a, const PitchShiftEntry& b)
        {
            const bool aUp = a.newNote > soundingOf (a), bUp = b.newNote > soundingOf (b);

            if (aUp != bUp)
                return aUp;

            return aUp ? soundingOf (a) > soundingOf (b) : soundingOf (a) < soundingOf (b);
        });

        for (int i = 0; i < count; ++i)
        {
            const auto& entry = entries[(size_t) i];
            auto& sounding = *soundingNotes.find (c, entry.key & 0xff);
            output->sendMessageNow (juce::MidiMessage::controllerEvent (c + 1, 84, sounding.sentNote));
            sendNoteOn (c, entry.newNote, sounding.velocity);
            sounding.note = sounding.sentNote = entry.newNote;
        }

        output->sendMessageNow (juce::MidiMessage::controllerEvent (c + 1, 84, 0));
    }
}

} // namespace orvek

// The densest section of the real style files (or of the one --style=FILE names) played on a
// 1 ms juce::HighResolutionTimer for 60 s (--play_seconds=N for a shorter run) into a
// recording output.
// Measured: the CPU time of each timer callback, the lateness of every note-on against the
// time its tick falls due, and the drift of the play position against the clock at the end.
// The start of every callback is recorded too, which gives the floor: the lateness each
// note-on would have had if the first callback at or after its time had sent it. The player's
// lateness minus the floor is what the player itself adds.
// Targets: callback p99 below 20 us, player minus floor p99 below 0.1 ms, lateness p99 below
// 2 ms, drift within 2 ticks.
//
// The player runs in manual mode and a HighResolutionTimer of the same period calls its
// callback, so that each call can be timed; that is all the player's own timer would do.

#include "formats/MidiImport.h"
#include "player/StylePlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
using namespace orvek;

const char* const styleFiles[] = {
    "16BeatBallad2.S014.prs", "8Beat.T160.STY", "BluesRock.S524.sst",
    "CountryShuffle.S477.bcs", "Salsa_P9kFlash.sty",
};

double playSeconds = 60.0;
juce::String onlyStyle;   // --style=FILE: that file's densest section instead

// The thread clock belongs to the calling thread, so both readings of a difference must come from
// the same thread. Without that clock the steady clock stands in, and the figures then include
// time when the thread was not running.
int64_t threadCpuNanoseconds()
{
   #if defined (CLOCK_THREAD_CPUTIME_ID)
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
   #else
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
   #endif
}

/** juce::Time, remembering the last play-clock value handed out. */
class ObservedClock final : public PlaybackClock
{
public:
    double millisecondCounterHiRes() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        last = now;
        return now;
    }

    juce::uint32 millisecondCounter() override    { return juce::Time::getMillisecondCounter(); }

    // Atomic because the timer thread writes it through the player and the recorder while the
    // benchmark thread reads it.
    std::atomic<double> last { 0.0 };
};

struct SentNoteOn
{
    double timeMs;
    uint8_t channel, note;
};

/** Keeps the time of every note-on; room is reserved up front, so sending never allocates. */
class NoteOnRecorder final : public MidiOutputPort
{
public:
    NoteOnRecorder (PlaybackClock& clockToUse, std::vector<SentNoteOn>& sink) : clock (clockToUse), noteOns (sink) {}

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        // Counts note-ons and other messages alike, even once the note-on list is full.
        ++messages;

        // Stopping at the reserved capacity keeps push_back from reallocating in the timed
        // callback. JUCE numbers channels from 1, so 1 is taken off to match the channels of the
        // style events.
        if (message.isNoteOn() && noteOns.size() < noteOns.capacity())
            noteOns.push_back ({ clock.millisecondCounterHiRes(), (uint8_t) (message.getChannel() - 1),
                                 (uint8_t) message.getNoteNumber() });
    }

    int64_t messages = 0;

private:
    PlaybackClock& clock;
    std::vector<SentNoteOn>& noteOns;
};

// Offers one made-up device and opens a recorder for whatever identifier is asked for. The clock
// and the list are held by reference and must outlive the ports.
class RecorderDevices final : public MidiDeviceProvider
{
public:
    RecorderDevices (PlaybackClock& clockToUse, std::vector<SentNoteOn>& sink) : clock (clockToUse), noteOns (sink) {}

    juce::Array<juce::MidiDeviceInfo> availableOutputs() override  { return { juce::MidiDeviceInfo ("Recorder", "rec") }; }

    OpenedMidiOutput openOutput (const juce::String&) override
    {
        auto port = std::make_unique<NoteOnRecorder> (clock, noteOns);
        // The caller gets the ownership; this plain pointer is kept to read the message count
        // later and is usable only while the port lives.
        recorder = port.get();
        return { std::move (port), "Recorder" };
    }

    NoteOnRecorder* recorder = nullptr;

private:
    PlaybackClock& clock;
    std::vector<SentNoteOn>& noteOns;
};

/** Calls the player's callback every millisecond and times each call. */
class MeasuringTimer final : public juce::HighResolutionTimer
{
public:
    MeasuringTimer (StylePlayer& playerToUse, size_t expectedCalls) : player (playerToUse)
    {
        cpuNs.reserve (expectedCalls);
        wallNs.reserve (expectedCalls);
        startMs.reserve (expectedCalls);
    }

    // Stops the callbacks before the lists they write to are destroyed, which the base class
    // destructor would be too late for.
    ~MeasuringTimer() override { stopTimer(); }

    void hiResTimerCallback() override
    {
        // On the player's clock, so that it compares with the note-on times.
        if (startMs.size() < startMs.capacity())
            startMs.push_back (juce::Time::getMillisecondCounterHiRes());

        const auto wallStart = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuNanoseconds();
        player.hiResTimerCallback();
        const auto cpuEnd = threadCpuNanoseconds();
        const auto wallEnd = std::chrono::steady_clock::now();

        if (cpuNs.size() < cpuNs.capacity())
        {
            cpuNs.push_back (cpuEnd - cpuStart);
            wallNs.push_back (std::chrono::duration_cast<std::chrono::nanoseconds> (wallEnd - wallStart).count());
        }

        const int position = player.getPositionTick();

        if (position < lastPosition)
            ++passes;

        lastPosition = position;
    }

    std::vector<int64_t> cpuNs, wallNs;
    std::vector<double> startMs;
    int64_t passes = 0;
    int lastPosition = 0;

private:
    StylePlayer& player;
};

struct Densest
{
    Style style;
    juce::String file;
    // Stays -1 when no section was found, which the caller tests before using the style.
    int section = -1;
    double eventsPerSecond = 0.0;
};

Densest findDensestSection()
{
    Densest best;

    for (const auto* name : styleFiles)
    {
        if (onlyStyle.isNotEmpty() && onlyStyle != name)
            continue;

        juce::MemoryBlock bytes;

        if (! juce::File (ORVEK_FIXTURES_DIR).getChildFile (name).loadFileAsData (bytes))
            continue;

        Style style;
        juce::String message;

        if (! importMidiStyle (bytes, name, style, message, 2))
            continue;

        const double ticksPerMs = std::max (1, style.ppqn) * (style.tempoBpm > 0.0 ? style.tempoBpm : 120.0) / 60000.0;

        // Sections that loop and have no Intro/Ending layers, so that every note-on is due.
        for (int i = 0; i < (int) style.sections.size(); ++i)
        {
            const int kind = style.sections[(size_t) i].kind;

            if (kind == SectionKind::Intro || kind == SectionKind::Ending)
                continue;

            PreparedSection p;
            StylePlayer::prepareSection (style, i, p);
            const double rate = (double) p.events.size() / (p.lengthTicks / ticksPerMs / 1000.0);

            if (rate > best.eventsPerSecond)
            {
                best.file = name;
                best.section = i;
                best.eventsPerSecond = rate;
                best.style = style;
            }
        }
    }

    return best;
}

/** The intervals between successive callback starts. */
std::vector<double> periodsOf (const std::vector<double>& starts)
{
    std::vector<double> periods;

    for (size_t i = 1; i < starts.size(); ++i)
        periods.push_back (starts[i] - starts[i - 1]);

    return periods;
}

// Nearest-rank percentile on a copy, so the caller's order is kept. With 150 values and p 0.99,
// ceil (148.5) - 1 gives index 148; p 1.0 gives the largest value.
double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::min ((double) values.size() - 1.0, std::ceil (p * (double) values.size()) - 1.0);
    return values[std::max ((size_t) 0, index)];
}

void playDensestStyle (benchmark::State& state)
{
    const auto densest = findDensestSection();

    if (densest.section < 0)
    {
        state.SkipWithError ("no real style file could be imported from " ORVEK_FIXTURES_DIR);
        return;
    }

    const auto& style = densest.style;
    PreparedSection prepared;
    StylePlayer::prepareSection (style, densest.section, prepared);
    const double ticksPerMs = std::max (1, style.ppqn) * (style.tempoBpm > 0.0 ? style.tempoBpm : 120.0) / 60000.0;

    // The note-ons one pass sends under the start-up chord (C major), in order.
    ChordState chord;
    initChordState (chord);
    setChordState (chord, 0, ChordType::major);
    std::vector<std::pair<int, std::pair<int, int>>> schedule;   // tick, (channel, note)

    for (const auto& e : prepared.events)
    {
        const auto& rules = prepared.rules[e.channel & 15];

        if (e.type != StyleEventType::noteOn || rules.mute())
            continue;

        const int out = (e.channel == 9 || rules.role() == ChannelRole::drum) ? e.data1 : transposeNote (chord, rules, e.data1);

        if (out != 255)
            schedule.push_back ({ e.tick, { e.channel, out } });
    }

    for (auto _ : state)
    {
        const double seconds = playSeconds;
        const size_t expectedNoteOns = (size_t) ((double) schedule.size() * (seconds * 1000.0 * ticksPerMs / prepared.lengthTicks + 2.0));
        std::vector<SentNoteOn> noteOns;
        noteOns.reserve (expectedNoteOns);

        ObservedClock clock;
        RecorderDevices devices (clock, noteOns);
        StylePlayer player (devices, clock, StylePlayer::TimerMode::manual);
        player.openOutput ("rec");
        MeasuringTimer timer (player, (size_t) (seconds * 1100.0) + 1000);

        player.play (style, densest.section);
        const double passStartMs = clock.last.load();
        timer.startTimer (1);
        juce::Thread::sleep ((int) (seconds * 1000.0));
        timer.stopTimer();

        const double lastClock = clock.last.load();
        const int64_t playedTicks = timer.passes * prepared.lengthTicks + player.getPositionTick();
        const auto dueTicks = (int64_t) std::floor ((lastClock - passStartMs) * ticksPerMs);
        player.stop();

        std::vector<double> cpuUs, latenessMs;

        for (auto ns : timer.cpuNs)
            cpuUs.push_back ((double) ns / 1000.0);

        bool scheduleMatches = ! schedule.empty();
        std::vector<double> floorMs, addedMs;
        size_t callbackLater = 0, callbackEarlier = 0, beyondLastCallback = 0;
        const auto& starts = timer.startMs;

        for (size_t i = 0; i < noteOns.size() && scheduleMatches; ++i)
        {
            const auto pass = (int64_t) (i / schedule.size());
            const auto& expected = schedule[i % schedule.size()];
            scheduleMatches = expected.second.first == noteOns[i].channel && expected.second.second == noteOns[i].note;
            const double dueMs = passStartMs + (double) (pass * prepared.lengthTicks + expected.first) / ticksPerMs;
            latenessMs.push_back (noteOns[i].timeMs - dueMs);

            // The floor: the first callback that started at or after the note's time.
            const auto first = std::lower_bound (starts.begin(), starts.end(), dueMs);

            if (first == starts.end())
            {
                ++beyondLastCallback;
                continue;
            }

            floorMs.push_back (*first - dueMs);
            addedMs.push_back (latenessMs.back() - floorMs.back());

            // The callback that sent it: the last one that started before the send.
            const auto after = std::upper_bound (starts.begin(), starts.end(), noteOns[i].timeMs);

            if (after == starts.begin())
                continue;

            if (const auto sentBy = after - 1; sentBy > first)
                ++callbackLater;
            else if (sentBy < first)
                ++callbackEarlier;   // due between that callback's start and its reading of the clock
        }

        double cpuMean = 0.0;

        for (auto v : cpuUs)
            cpuMean += v / (double) std::max ((size_t) 1, cpuUs.size());

        const auto cpuP99 = percentile (cpuUs, 0.99), cpuMax = percentile (cpuUs, 1.0);
        const auto lateMedian = percentile (latenessMs, 0.5), lateP99 = percentile (latenessMs, 0.99),
                   lateMax = percentile (latenessMs, 1.0);
        std::vector<double> wallUs;

        for (auto ns : timer.wallNs)
            wallUs.push_back ((double) ns / 1000.0);

        const auto drift = dueTicks - playedTicks;
        const auto floorMedian = percentile (floorMs, 0.5), floorP99 = percentile (floorMs, 0.99),
                   floorMax = percentile (floorMs, 1.0);
        const auto addedMedian = percentile (addedMs, 0.5), addedP99 = percentile (addedMs, 0.99),
                   addedMax = percentile (addedMs, 1.0);
        const double laterShare = addedMs.empty() ? 0.0 : 100.0 * (double) callbackLater / (double) addedMs.size();

        state.counters["callback_cpu_mean_us"] = cpuMean;
        state.counters["callback_cpu_p99_us"] = cpuP99;
        state.counters["callback_cpu_max_us"] = cpuMax;
        state.counters["note_on_late_median_ms"] = lateMedian;
        state.counters["note_on_late_p99_ms"] = lateP99;
        state.counters["note_on_late_max_ms"] = lateMax;
        state.counters["drift_ticks"] = (double) drift;
        state.counters["floor_late_p99_ms"] = floorP99;
        state.counters["player_minus_floor_p99_ms"] = addedP99;
        state.counters["note_ons_a_callback_late_pct"] = laterShare;

        std::printf ("\nstyle %s, section %s: %.0f events/s, %d ticks a pass at %.3f ticks/ms\n",
                     densest.file.toRawUTF8(), style.sections[(size_t) densest.section].name.toRawUTF8(),
                     densest.eventsPerSecond, prepared.lengthTicks, ticksPerMs);
        std::printf ("played %.0f s: %zu callbacks, %lld messages, %zu note-ons%s\n", seconds, cpuUs.size(),
                     (long long) (devices.recorder != nullptr ? devices.recorder->messages : 0), noteOns.size(),
                     scheduleMatches ? "" : " (NOTE-ONS DO NOT MATCH THE SCHEDULE)");
        std::printf ("callback CPU time: mean %.2f us, p99 %.2f us, max %.2f us (wall p99 %.2f us, max %.2f us)  target p99 < 20 us: %s\n",
                     cpuMean, cpuP99, cpuMax, percentile (wallUs, 0.99), percentile (wallUs, 1.0), cpuP99 < 20.0 ? "met" : "NOT met");
        const auto periods = periodsOf (starts);
        std::printf ("callback period: median %.3f ms, p99 %.3f ms\n", percentile (periods, 0.5), percentile (periods, 0.99));
        std::printf ("note-on lateness  player: median %.3f ms, p99 %.3f ms, max %.3f ms  target p99 < 2 ms: %s\n",
                     lateMedian, lateP99, lateMax, lateP99 < 2.0 ? "met" : "NOT met");
        std::printf ("                   floor: median %.3f ms, p99 %.3f ms, max %.3f ms (first callback at or after the note's time)\n",
                     floorMedian, floorP99, floorMax);
        std::printf ("  player minus the floor: median %.3f ms, p99 %.3f ms, max %.3f ms  target p99 < 0.1 ms: %s\n",
                     addedMedian, addedP99, addedMax, addedP99 < 0.1 ? "met" : "NOT met");
        std::printf ("note-ons sent a callback after the floor's: %zu of %zu (%.1f %%); in the callback before it: %zu; due after the last callback: %zu\n",
                     callbackLater, addedMs.size(), laterShare, callbackEarlier, beyondLastCallback);
        std::printf ("tick drift after %.0f s: %lld ticks  target within 2: %s\n\n", seconds, (long long) drift,
                     std::llabs ((long long) drift) <= 2 ? "met" : "NOT met");

        state.SetIterationTime (seconds);
    }
}

} // namespace

int main (int argc, char** argv)
{
    // --play_seconds=N shortens (or lengthens) the run, --style=FILE picks one of the files;
    // the rest goes to Google Benchmark.
    std::vector<char*> args;

    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--play_seconds=", 15) == 0)
            playSeconds = std::max (1.0, std::atof (argv[i] + 15));
        else if (std::strncmp (argv[i], "--style=", 8) == 0)
            onlyStyle = argv[i] + 8;
        else
            args.push_back (argv[i]);
    }

    int remaining = (int) args.size();
    benchmark::RegisterBenchmark ("StylePlayer/densestRealStyle", playDensestStyle)
        ->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
    benchmark::Initialize (&remaining, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

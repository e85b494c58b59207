/*
 * Times writing, measuring and reading a synthetic style in the ZKV format, and reports memory
 * figures for the write and the read. Each benchmark prepares its input before the timed loop, so
 * building the style does not count towards the result. The read benchmark takes its bytes from
 * the same writer that the write benchmark times, so the two work on the same content.
 */
#include "formats/ZkvFile.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

namespace
{
    using namespace orvek;

    constexpr int styleEvents = 200000;
    constexpr int sectionCount = 10;
    constexpr int barsPerSection = 8;
    constexpr int bar = 1920;   // 4/4 at 480 ticks per quarter

    /** Sixteen busy channels: a set-up region with bank, program and mixer values, then ten
        8-bar sections of notes, controllers and pitch bends, 200,000 events in all. */
    Style makeBenchStyle()
    {
        Style style;
        style.reset();
        style.initTick = bar - 1;

        for (int s = 0; s < sectionCount; ++s)
        {
            Section section;
            section.kind = SectionKind::Main;
            section.number = s + 1;
            section.name = "Main" + juce::String (s + 1);
            // Sections lie end to end: the first runs from tick 1920 to 17280, where the second
            // starts.
            section.startTick = bar + s * barsPerSection * bar;
            section.endTick = section.startTick + barsPerSection * bar;
            section.measures = barsPerSection;
            style.sections.push_back (section);
        }

        // 200,000 / 16 gives 12,500 events a channel. The four set-up events count towards that,
        // so the inner loop adds 12,496.
        const int perChannel = styleEvents / 16;
        const int setupPerChannel = 4;
        // 153,600 / 12,496 rounds down to 12 ticks. Rounding down keeps the last event, at 1920 +
        // 12,495 * 12 = 151,860, ahead of the last section's end at 155,520.
        const int step = (sectionCount * barsPerSection * bar) / (perChannel - setupPerChannel);

        for (int c = 0; c < 16; ++c)
        {
            auto& list = style.channelEvents[(size_t) c];
            const auto channel = (uint8_t) c;
            list.push_back ({ 0, channel, StyleEventType::controller, 0, c == 9 ? 127 : 0 });
            list.push_back ({ 0, channel, StyleEventType::programChange, (uint8_t) (c * 3), 0 });
            list.push_back ({ 0, channel, StyleEventType::controller, 7, 100 });
            list.push_back ({ 0, channel, StyleEventType::controller, 10, 64 });

            for (int i = 0; i < perChannel - setupPerChannel; ++i)
            {
                const auto tick = bar + i * step;
                // The note changes only every fourth event, so the note-off of case 2 matches the
                // note-on of case 0 two steps before it: i = 4 and i = 6 both give 37. Notes stay
                // within 36 to 83.
                const auto note = (uint8_t) (36 + (i / 4) % 48);

                switch (i % 4)
                {
                    case 0:  list.push_back ({ tick, channel, StyleEventType::noteOn, note, 100 }); break;
                    case 1:  list.push_back ({ tick, channel, StyleEventType::controller, 11, i % 128 }); break;
                    case 2:  list.push_back ({ tick, channel, StyleEventType::noteOff, note, 0 }); break;
                    // The remainder keeps the value within 0 to 16383, the 14 bits of a MIDI pitch
                    // bend.
                    default: list.push_back ({ tick, channel, StyleEventType::pitchBend, 0, (i * 37) % 16384 }); break;
                }
            }
        }

        return style;
    }

    juce::MemoryBlock benchFile (const Style& style)
    {
        juce::MemoryBlock bytes;
        juce::String error;

        // Without a file there is nothing to time, so a failed write ends the program.
        if (! writeZkvStyle (style, bytes, error))
            std::abort();

        return bytes;
    }

    void addMemoryCounters (benchmark::State& state, size_t largestBuffer)
    {
        // The peak belongs to the whole process and never falls, so it includes building the style
        // and any benchmark run earlier. Linux gives it in kilobytes, hence the single division by
        // 1024.
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        state.counters["peak_rss_MB"] = (double) usage.ru_maxrss / 1024.0;
        state.counters["largest_buffer_MB"] = (double) largestBuffer / (1024.0 * 1024.0);
    }

    void writeZkv (benchmark::State& state)
    {
        const auto style = makeBenchStyle();
        juce::MemoryBlock bytes;
        juce::String error;

        for (auto _ : state)
        {
            writeZkvStyle (style, bytes, error);
            benchmark::DoNotOptimize (bytes.getData());
        }

        // The library multiplies this value by the iteration count and divides by the time, so it
        // must be the events of one iteration.
        state.counters["events_per_s"] = benchmark::Counter (styleEvents, benchmark::Counter::kIsIterationInvariantRate);
        // Takes off 160 bytes and 140 for each section, 1,560 in all, and counts six bytes an
        // event. These constants must follow the file layout.
        state.counters["file_events"] = (double) ((bytes.getSize() - 160 - 140 * sectionCount) / 6);
        addMemoryCounters (state, bytes.getSize());
    }

    /** What the device-size label costs after every edit: the writer's encoding, counted only. */
    void measureZkv (benchmark::State& state)
    {
        const auto style = makeBenchStyle();
        ZkvFileSize size;

        for (auto _ : state)
        {
            size = measureZkvFile (style);
            benchmark::DoNotOptimize (size.totalEvents);
        }

        state.counters["events_per_s"] = benchmark::Counter (styleEvents, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["file_events"] = (double) size.totalEvents;
    }

    void readZkv (benchmark::State& state)
    {
        const auto bytes = benchFile (makeBenchStyle());
        const auto fileEvents = (int64_t) (bytes.getSize() - 160 - 140 * sectionCount) / 6;
        size_t listBytes = 0;

        for (auto _ : state)
        {
            // A new style for each pass makes every load start from empty lists; creating and
            // destroying it is part of the measured time.
            Style style;
            juce::String error;

            if (! readZkvStyle (bytes, "Bench.zkv", style, error))
                state.SkipWithError (error.toRawUTF8());

            listBytes = 0;

            for (const auto& list : style.channelEvents)
                listBytes = std::max (listBytes, list.capacity() * sizeof (StyleEvent));

            benchmark::DoNotOptimize (style.channelEvents[0].data());
        }

        state.counters["events_per_s"] = benchmark::Counter ((double) fileEvents, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["file_events"] = (double) fileEvents;
        addMemoryCounters (state, std::max (listBytes, bytes.getSize()));
    }
}

BENCHMARK (writeZkv)->Unit (benchmark::kMillisecond);
BENCHMARK (measureZkv)->Unit (benchmark::kMillisecond);
BENCHMARK (readZkv)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();

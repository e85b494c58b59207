// The whole import of each real style file against JUCE's bare parse of the same bytes.
// Target: the import within 3 times the bare parse.

#include "formats/MidiImport.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace
{

const char* const styleFiles[] = {
    "16BeatBallad2.S014.prs", "8Beat.T160.STY", "BluesRock.S524.sst",
    "CountryShuffle.S477.bcs", "Salsa_P9kFlash.sty",
};

juce::MemoryBlock loadStyleFile (const char* name)
{
    juce::MemoryBlock bytes;
    juce::File (ORVEK_FIXTURES_DIR).getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

// Nanoseconds per iteration of each benchmark, for the ratio printed at the end.
std::map<std::string, double>& timings()
{
    static std::map<std::string, double> t;
    return t;
}

void recordTime (benchmark::State& state, const std::string& key, std::chrono::nanoseconds total)
{
    if (state.iterations() > 0)
        timings()[key] = (double) total.count() / (double) state.iterations();
}

/** Times work (bytes, name) per iteration and keeps the mean under key for the summary. */
template <typename Work>
void timeStyleFile (benchmark::State& state, const char* name, const char* what, Work&& work)
{
    const auto bytes = loadStyleFile (name);

    if (bytes.isEmpty())
    {
        state.SkipWithError ("style file not found");
        return;
    }

    std::chrono::nanoseconds total {};

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        work (bytes, name);
        total += std::chrono::steady_clock::now() - start;
    }

    recordTime (state, std::string (name) + " " + what, total);
}

void bareParse (benchmark::State& state, const char* name)
{
    timeStyleFile (state, name, "parse", [] (const juce::MemoryBlock& bytes, const char*)
    {
        juce::MidiFile midi;
        juce::MemoryInputStream stream (bytes, false);
        // Yamaha files carry chunks after the tracks, so JUCE reports false here after it has
        // read every track: the parse itself is done either way.
        benchmark::DoNotOptimize (midi.readFrom (stream, false));
        benchmark::DoNotOptimize (midi.getNumTracks());
    });
}

void wholeImport (benchmark::State& state, const char* name)
{
    timeStyleFile (state, name, "import", [] (const juce::MemoryBlock& bytes, const char* fileName)
    {
        orvek::Style style;
        juce::String message;
        benchmark::DoNotOptimize (orvek::importMidiStyle (bytes, fileName, style, message, 2));
        benchmark::DoNotOptimize (style.sections.size());
    });
}

} // namespace

int main (int argc, char** argv)
{
    for (const auto* name : styleFiles)
    {
        benchmark::RegisterBenchmark ((std::string ("BareMidiFileParse/") + name).c_str(), bareParse, name)
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ((std::string ("MidiStyleImport/") + name).c_str(), wholeImport, name)
            ->Unit (benchmark::kMicrosecond);
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\n%-26s %12s %12s %8s\n", "file", "parse (us)", "import (us)", "ratio");
    bool allWithinTarget = true;

    for (const auto* name : styleFiles)
    {
        const auto parse = timings().find (std::string (name) + " parse");
        const auto import = timings().find (std::string (name) + " import");

        if (parse == timings().end() || import == timings().end())
            continue;

        const auto ratio = import->second / parse->second;
        allWithinTarget = allWithinTarget && ratio <= 3.0;
        std::printf ("%-26s %12.1f %12.1f %8.2f\n", name, parse->second / 1000.0, import->second / 1000.0, ratio);
    }

    std::printf ("target: import within 3x the bare parse: %s\n", allWithinTarget ? "met" : "NOT met");
    return 0;
}

// The main component built with the machine's devices and painted once into an image at its
// first size, as the window first shows it. The first build also loads the interface's fonts;
// later builds find them loaded.
// Target: below 150 ms, the first build included.

#include "app/MainComponent.h"
#include "ui/DarkLook.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

std::vector<double>& buildMilliseconds()
{
    static std::vector<double> ms;
    return ms;
}

void buildAndPaint (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        orvek::MainComponent component;
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);

        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        buildMilliseconds().push_back (elapsed.count() * 1000.0);
        benchmark::DoNotOptimize (image.getPixelAt (700, 28));
    }
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // The component reads and may write its settings: a HOME of its own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("orvek-bench-home", "", false);
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    orvek::DarkLook look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    benchmark::RegisterBenchmark ("MainComponent/buildAndPaint1440x900", buildAndPaint)
        ->Iterations (20)
        ->UseManualTime()
        ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    home.deleteRecursively();

    auto ms = buildMilliseconds();

    if (ms.empty())
        return 1;

    const auto first = ms.front();
    std::sort (ms.begin(), ms.end());
    const auto median = ms[ms.size() / 2];
    const auto within = first < 150.0 && ms.back() < 150.0;

    std::printf ("\nbuilt and painted: first %.1f ms, median %.1f ms, slowest %.1f ms (target below 150 ms): %s\n",
                 first, median, ms.back(), within ? "within target" : "OVER TARGET");
    return within ? 0 : 1;
}

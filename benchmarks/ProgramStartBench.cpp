// From the exec of the program to the first paint of its window: the time until the toolbar
// band of the window, centred on the screen, shows in the screen's pixels. Ten starts, each
// with a HOME of its own, ended with the system's quit request.
// Target: the median below 0.5 s. Run it on an X display of its own:
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/bench_program_start

#include "ui/Theme.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

::Display* display = nullptr;

std::vector<double>& startSeconds()
{
    static std::vector<double> s;
    return s;
}

/** The screen pixel where the window's toolbar band lies once the window is painted. */
juce::Point<int> bandPixel()
{
    const auto screen = DefaultScreen (display);
    return { (DisplayWidth (display, screen) - 1440) / 2 + 700, (DisplayHeight (display, screen) - 900) / 2 + 28 };
}

bool showsTheBand()
{
    const auto at = bandPixel();
    auto* image = XGetImage (display, DefaultRootWindow (display), at.x, at.y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return false;

    const auto rgb = XGetPixel (image, 0, 0) & 0xffffff;
    XDestroyImage (image);
    return rgb == (orvek::theme::panel.getARGB() & 0xffffff);
}

bool waitFor (bool wanted, std::chrono::seconds timeout)
{
    const auto deadline = Clock::now() + timeout;

    while (showsTheBand() != wanted)
    {
        if (Clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    return true;
}

void startToFirstPaint (benchmark::State& state)
{
    for (auto _ : state)
    {
        if (! waitFor (false, std::chrono::seconds (10)))
        {
            state.SkipWithError ("the screen shows a window already");
            return;
        }

        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("orvek-bench-home", "", false);
        home.createDirectory();

        const auto start = Clock::now();
        const auto pid = ::fork();

        if (pid == 0)
        {
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            ::execl (ORVEK_PROGRAM_PATH, ORVEK_PROGRAM_PATH, (char*) nullptr);
            ::_exit (127);
        }

        const auto painted = waitFor (true, std::chrono::seconds (20));
        const std::chrono::duration<double> elapsed = Clock::now() - start;

        ::kill (pid, SIGINT);
        ::waitpid (pid, nullptr, 0);
        home.deleteRecursively();

        if (! painted)
        {
            state.SkipWithError ("the window was never painted");
            return;
        }

        state.SetIterationTime (elapsed.count());
        startSeconds().push_back (elapsed.count());
    }
}

} // namespace

int main (int argc, char** argv)
{
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display: run under xvfb-run -a -s \"-screen 0 1920x1080x24\"\n");
        return 1;
    }

    benchmark::RegisterBenchmark ("Program/execToFirstPaint", startToFirstPaint)
        ->Iterations (10)
        ->UseManualTime()
        ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay (display);

    auto s = startSeconds();

    if (s.size() < 10)
        return 1;

    std::sort (s.begin(), s.end());
    const auto median = (s[4] + s[5]) / 2.0;

    std::printf ("\nexec to first paint over %d starts: median %.3f s, fastest %.3f s, slowest %.3f s "
                 "(target: median below 0.5 s): %s\n",
                 (int) s.size(), median, s.front(), s.back(), median < 0.5 ? "within target" : "OVER TARGET");
    return median < 0.5 ? 0 : 1;
}

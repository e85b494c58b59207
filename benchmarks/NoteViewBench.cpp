// The note map painted into an 818 x 535 image, as the main window shows it: the densest
// section of the real style files, and a loop of 65,535 bars (the longest a ZKV file holds).
// Measured: the median of 50 paints of each.
// Targets: below 4 ms for the densest real section, below 50 ms for the longest loop.

#include "formats/MidiImport.h"
#include "ui/DarkLook.h"
#include "ui/NoteView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace
{
using namespace orvek;

const char* const styleFiles[] = {
    "16BeatBallad2.S014.prs", "8Beat.T160.STY", "BluesRock.S524.sst",
    "CountryShuffle.S477.bcs", "Salsa_P9kFlash.sty",
};

constexpr int paintsPerCase = 50;

/** The events the note map walks for a section: those inside it and inside its loop. */
int64_t eventsShown (const Style& style, const Section& section)
{
    const auto loop = (int64_t) std::max (1, ticksPerMeasure (style)) * std::max (1, section.measures);
    int64_t count = 0;

    for (const auto& list : style.channelEvents)
        for (const auto& e : list)
            if (e.tick >= section.startTick && e.tick < section.endTick && e.tick - section.startTick < loop)
                ++count;

    return count;
}

struct Case
{
    std::string name;
    Style style;
    int sectionIndex = 0;
    int64_t events = 0;
};

/** The section of all the real files with the most events to draw. */
Case densestRealSection()
{
    Case best;
    best.events = -1;

    for (const auto* file : styleFiles)
    {
        Style style;
        juce::String message;

        if (! loadMidiStyleFile (juce::File (ORVEK_FIXTURES_DIR).getChildFile (file), style, message, 2))
            continue;

        for (size_t i = 0; i < style.sections.size(); ++i)
        {
            const auto events = eventsShown (style, style.sections[i]);

            if (events > best.events)
            {
                best.name = std::string (file) + " " + style.sections[i].name.toStdString();
                best.style = style;
                best.sectionIndex = (int) i;
                best.events = events;
            }
        }
    }

    return best;
}

/** One Main of 65,535 bars of 4/4, with a busy first bars on four channels. */
Case longestLoop()
{
    Case c;
    c.name = "65535-bar loop";
    c.style.reset();

    Section s;
    s.name = "Main1";
    s.measures = 65535;
    s.startTick = 0;
    s.endTick = 65535 * 1920;
    c.style.sections.push_back (s);

    for (int channel = 9; channel < 13; ++channel)
        for (int tick = 0; tick < 64 * 1920; tick += 120)
        {
            auto& list = c.style.channelEvents[(size_t) channel];
            list.push_back ({ tick, (uint8_t) channel, StyleEventType::noteOn, (uint8_t) (48 + tick % 24), 100 });
            list.push_back ({ tick + 60, (uint8_t) channel, StyleEventType::noteOff, (uint8_t) (48 + tick % 24), 0 });
        }

    c.events = eventsShown (c.style, s);
    return c;
}

std::map<std::string, double>& medians()
{
    static std::map<std::string, double> m;
    return m;
}

void paintNoteView (benchmark::State& state, const Case& c)
{
    NoteView view (&c.style, nullptr);
    view.stopTimer();
    view.setSize (818, 535);
    view.setSection (c.sectionIndex);
    juce::Image image (juce::Image::ARGB, 818, 535, true);

    std::vector<double> ms;

    for (auto _ : state)
    {
        juce::Graphics g (image);
        const auto start = std::chrono::steady_clock::now();
        view.paint (g);
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (ms.begin(), ms.end());

    if (! ms.empty())
        medians()[c.name] = ms[ms.size() / 2];
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    orvek::DarkLook look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    const auto dense = densestRealSection();
    const auto longest = longestLoop();

    struct Target { const Case* c; double limitMs; };
    const Target targets[] = { { &dense, 4.0 }, { &longest, 50.0 } };

    for (const auto& t : targets)
        benchmark::RegisterBenchmark (("NoteViewPaint/" + t.c->name).c_str(), paintNoteView, std::cref (*t.c))
            ->Iterations (paintsPerCase)
            ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\n%-40s %10s %14s %10s %8s\n", "note map, 818 x 535", "events", "median (ms)", "target", "ratio");
    bool allWithinTarget = true;

    for (const auto& t : targets)
    {
        const auto it = medians().find (t.c->name);

        if (it == medians().end())
            continue;

        const auto ratio = it->second / t.limitMs;
        allWithinTarget = allWithinTarget && ratio < 1.0;
        std::printf ("%-40s %10lld %14.3f %8.0f ms %8.2f\n", t.c->name.c_str(), (long long) t.c->events, it->second,
                     t.limitMs, ratio);
    }

    std::printf ("%s\n", allWithinTarget ? "all within target" : "TARGET MISSED");
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}

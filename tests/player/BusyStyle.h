#pragma once

// A dense style for the tests that throw many operations at the player: sixteen channels that
// use every rule the player knows, in five sections of every kind after a set-up bar.

#include "RecordingMidi.h"

#include <random>

namespace orvek::test
{

inline constexpr int busyBar = 1920;

/** The set-up bar holds one controller that is sent whatever the cache holds, so it marks
    on the wire the start of every pass: at each load and each loop restart. */
inline const std::vector<uint8_t> passStartMarker { 0xbf, 101, 0 };

/** Five sections after a set-up bar, whose sixteen channels use every rule the player
    knows, with notes that overlap, repeat without a note-off, end after the loop or never,
    and stray note-offs. */
inline Style busyStyle (std::mt19937& random)
{
    auto style = makeStyle();
    style.initEnabled = true;
    style.initTick = 0;
    addController (style, 16, 0, passStartMarker[1], passStartMarker[2]);

    const int measures[] = { 2, 2, 1, 1, 1 };
    const int kinds[] = { SectionKind::Intro, SectionKind::Main, SectionKind::Main, SectionKind::Fill, SectionKind::Ending };
    int start = busyBar;

    for (int i = 0; i < 5; ++i)
    {
        addSection (style, kinds[i], kinds[i] == SectionKind::Main ? i : 1, start, measures[i]);
        start += measures[i] * busyBar;
    }

    auto& g = style.globalChannels;
    g[0].role = ChannelRole::pad;
    g[1].rtr = RetriggerRule::pitchShift;
    g[2].rtr = RetriggerRule::pitchShiftToRoot;
    g[3].rtr = RetriggerRule::retrigger;
    g[4].rtr = RetriggerRule::retriggerToRoot;
    g[5].ntr = TranspositionRule::guitar;
    g[5].rtr = RetriggerRule::retrigger;
    g[6].rtr = RetriggerRule::stop;
    g[7].mute = true;
    g[11].bypassChord = true;
    g[12].ntr = TranspositionRule::rootFixed;
    g[13].rtr = RetriggerRule::noteGenerator;
    g[15].hiLimit = 70;

    // The Intro splits into a minor layer (channels 1..8) and a major layer (9..16).
    style.initSectionChannels (style.sections[0]);
    auto& intro = style.sectionChannels[style.sections[0].name];

    for (int c = 0; c < 16; ++c)
        if (c != 9)
            intro[(size_t) c].role = c % 3 == 0 ? ChannelRole::pad : ChannelRole::chord;

    intro[2].rtr = RetriggerRule::pitchShift;
    intro[10].rtr = RetriggerRule::retrigger;

    std::uniform_int_distribution<int> anyTick (busyBar, start - 1), length (1, 3000), note (30, 100),
                                       velocity (0, 127), value (0, 127), bendValue (0, 16383);

    for (int ch = 1; ch <= 16; ++ch)
    {
        for (int i = 0; i < 60; ++i)
            addNote (style, ch, anyTick (random), note (random), length (random), velocity (random));

        for (int i = 0; i < 6; ++i)
        {
            addEvent (style, ch, anyTick (random), StyleEventType::noteOn, note (random), velocity (random));
            addEvent (style, ch, anyTick (random), StyleEventType::noteOff, note (random), 0);
            addController (style, ch, anyTick (random), 64, value (random) < 64 ? 0 : 127);
            addController (style, ch, anyTick (random), 7, value (random));
            addEvent (style, ch, anyTick (random), StyleEventType::pitchBend, 0, bendValue (random));
        }

        addController (style, ch, anyTick (random), 103, value (random));
    }

    return style;
}

/** An edit a user could make while the section plays: an event moved, changed or removed,
    or a note added, on channels 1 to 15. The set-up bar is left alone. */
inline void editEvents (Style& style, std::mt19937& random)
{
    std::uniform_int_distribution<int> channel (0, 14), choice (0, 3), shift (-800, 800), note (30, 100);
    auto& list = style.channelEvents[(size_t) channel (random)];

    if (list.empty())
        return;

    auto& e = list[std::uniform_int_distribution<size_t> (0, list.size() - 1) (random)];
    const int lastTick = (int) style.sections.back().endTick - 1;

    switch (choice (random))
    {
        case 0:  e.tick = juce::jlimit (busyBar, lastTick, e.tick + shift (random)); break;
        case 1:  e.data1 = (uint8_t) note (random); break;
        case 2:  list.erase (list.begin() + (&e - list.data())); break;
        default: addNote (style, e.channel + 1, juce::jlimit (busyBar, lastTick, e.tick + shift (random)),
                          note (random), 1 + std::abs (shift (random)));
                 return;   // addNote sorts
    }

    sortEventList (list);
}

} // namespace orvek::test

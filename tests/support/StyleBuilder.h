#pragma once

#include "model/Style.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvek::test
{

/** Builds a small Style in a few lines, starting from a reset style (name "New Style",
    global presets, 4/4 at 480 ticks per quarter):

        auto style = StyleBuilder()
                         .initTick (1920)
                         .section (SectionKind::Main, 1, 1920, 9600, 4)
                         .note (1, 1920, 60)
                         .controller (1, 0, 7, 100)
                         .build();

    Channels are 1..16, as in the model's operations. Sections keep the order in which they
    are added (call sortedSections() for the loaders' order); events are appended per channel
    and stable-sorted by tick in build(), so events at one tick keep the order of the calls. */
class StyleBuilder
{
public:
    StyleBuilder() { style.reset(); }

    StyleBuilder& timeSignature (int numerator, int denominator)
    {
        style.timeSigNumerator = numerator;
        style.timeSigDenominator = denominator;
        return *this;
    }

    StyleBuilder& ticksPerQuarter (int ppqn)           { style.ppqn = ppqn; return *this; }
    StyleBuilder& initTick (int tick)                  { style.initTick = tick; return *this; }

    /** A section named by its kind and number ("Main2"), with the flags the loaders give it. */
    StyleBuilder& section (int kind, int number, int startTick, int endTick, int measures = 1)
    {
        Section s;
        s.kind = kind;
        s.number = number;
        s.name = sectionKindName (kind) + juce::String (number);
        s.startTick = startTick;
        s.endTick = endTick;
        s.measures = measures;
        s.introOrFill = (kind == SectionKind::Intro || kind == SectionKind::Fill) ? 1 : 0;
        s.isEnding = kind == SectionKind::Ending;
        style.sections.push_back (s);
        return *this;
    }

    /** Main sections numbered from 1, one at each start tick, each `length` ticks long. */
    StyleBuilder& mainSectionsAt (const std::vector<int>& startTicks, int length = 1920)
    {
        for (size_t i = 0; i < startTicks.size(); ++i)
            section (SectionKind::Main, (int) i + 1, startTicks[i], startTicks[i] + length);

        return *this;
    }

    /** Gives the named section its own table: the section presets, then `change` applied to
        every channel's record (channel 1..16). */
    template <typename Change>
    StyleBuilder& sectionTable (const juce::String& sectionName, Change&& change)
    {
        const auto* s = style.findSection (sectionName);
        auto& table = style.sectionChannels[sectionName];

        for (int c = 1; c <= 16; ++c)
        {
            table[(size_t) (c - 1)] = defaultChannelSettings (s != nullptr ? s->kind : SectionKind::Main, c);
            change (table[(size_t) (c - 1)], c);
        }

        return *this;
    }

    /** A note-on, and its note-off `length` ticks later when length is above 0. */
    StyleBuilder& note (int channel, int tick, int noteNumber, int velocity = 100, int length = 0)
    {
        add (channel, tick, StyleEventType::noteOn, noteNumber, velocity);

        if (length > 0)
            add (channel, tick + length, StyleEventType::noteOff, noteNumber, 0);

        return *this;
    }

    /** One note-on per number, `step` ticks apart from `tick`. */
    StyleBuilder& notes (int channel, int tick, const std::vector<int>& noteNumbers, int step = 0)
    {
        for (const auto n : noteNumbers)
        {
            note (channel, tick, n);
            tick += step;
        }

        return *this;
    }

    StyleBuilder& controller (int channel, int tick, int number, int value)
    {
        return add (channel, tick, StyleEventType::controller, number, value);
    }

    /** Controller events from `fromTick` to `toTick` (inclusive), `step` ticks apart. */
    StyleBuilder& controllerRamp (int channel, int number, int fromTick, int toTick, int step)
    {
        for (int t = fromTick; t <= toTick; t += step)
            controller (channel, t, number, (t - fromTick) % 128);

        return *this;
    }

    StyleBuilder& program (int channel, int tick, int programNumber)
    {
        return add (channel, tick, StyleEventType::programChange, programNumber, 0);
    }

    StyleBuilder& pitchBend (int channel, int tick, int value)
    {
        return add (channel, tick, StyleEventType::pitchBend, 0, value);
    }

    StyleBuilder& sortedSections()                     { style.sortSections(); return *this; }

    Style build()
    {
        for (auto& list : style.channelEvents)
            sortEventList (list);

        return style;
    }

private:
    StyleBuilder& add (int channel, int tick, uint8_t type, int data1, int value)
    {
        const auto index = juce::jlimit (0, 15, channel - 1);

        StyleEvent e;
        e.tick = tick;
        e.channel = (uint8_t) index;
        e.type = type;
        e.data1 = (uint8_t) data1;
        e.value = value;
        style.channelEvents[(size_t) index].push_back (e);
        return *this;
    }

    Style style;
};

//==============================================================================
// Short readable views of a style for assertions.

/** "tick:value" of every controller event with that number on a channel (1..16), in list order. */
inline std::vector<std::string> controllerEvents (const Style& style, int channel, int number)
{
    std::vector<std::string> result;

    for (const auto& e : style.channelEvents[(size_t) (channel - 1)])
        if (e.type == StyleEventType::controller && e.data1 == number)
            result.push_back (std::to_string (e.tick) + ":" + std::to_string (e.value));

    return result;
}

/** The ticks of the events of one type (and, for controllers, one number) on a channel. */
inline std::vector<int> eventTicks (const Style& style, int channel, uint8_t type, int data1 = -1)
{
    std::vector<int> ticks;

    for (const auto& e : style.channelEvents[(size_t) (channel - 1)])
        if (e.type == type && (data1 < 0 || e.data1 == data1))
            ticks.push_back (e.tick);

    return ticks;
}

/** Whether two styles hold the same events, field by field, in the same order. */
inline bool sameEvents (const Style& a, const Style& b)
{
    for (size_t c = 0; c < 16; ++c)
    {
        const auto& x = a.channelEvents[c];
        const auto& y = b.channelEvents[c];

        if (! std::equal (x.begin(), x.end(), y.begin(), y.end(), [] (const StyleEvent& e, const StyleEvent& f)
                          {
                              return e.tick == f.tick && e.channel == f.channel && e.type == f.type
                                  && e.data1 == f.data1 && e.value == f.value;
                          }))
            return false;
    }

    return true;
}

/** Every section as "name[kind/number]@start-end/measures", in list order, one string. */
inline std::string describeSections (const Style& style)
{
    std::string text;

    for (const auto& s : style.sections)
    {
        if (! text.empty())
            text += " ";

        text += s.name.toStdString() + "[" + std::to_string (s.kind) + "/" + std::to_string (s.number) + "]@"
              + std::to_string (s.startTick) + "-" + std::to_string (s.endTick) + "/" + std::to_string (s.measures);
    }

    return text;
}

/** The names of the sectionChannels entries, in map order, one string. */
inline std::string describeSectionTables (const Style& style)
{
    std::string text;

    for (const auto& entry : style.sectionChannels)
        text += (text.empty() ? "" : " ") + entry.first.toStdString();

    return text;
}

} // namespace orvek::test

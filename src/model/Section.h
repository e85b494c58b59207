#pragma once

#include <juce_core/juce_core.h>

namespace orvek
{

struct SectionKind
{
    enum : int
    {
        Intro = 0,
        Main = 1,
        Fill = 2,
        Break = 3,
        Ending = 4
    };
};

/** "Intro", "Main", "Fill", "Break", "Ending"; "Unknown" for any other value. */
juce::String sectionKindName (int kind);

/** "Intro (Giriş)" ... "Ending (Bitiş)"; "?" for any other value. */
juce::String sectionKindLabel (int kind);

/** One section: a window on the style's shared timeline. */
struct Section
{
    int32_t kind = SectionKind::Main;
    int32_t number = 1;            // variation number within the kind, from 1
    juce::String name;             // kind name + number, e.g. "Main3"; key into Style::sectionChannels
    int32_t startTick = 0;
    int32_t endTick = 0;           // exclusive
    int32_t measures = 0;          // loop length in measures
    int32_t introOrFill = 0;       // 1 for Intro and Fill sections
    bool isEnding = false;
    bool canLoop = false;          // Endings only: the device loops it on a second press
};

} // namespace orvek

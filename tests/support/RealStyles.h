#pragma once

#include "Fixtures.h"
#include "formats/MidiImport.h"

namespace orvek::test
{

/** The real style files of the fixtures folder. */
inline constexpr const char* realStyleFiles[] = {
    "16BeatBallad2.S014.prs", "8Beat.T160.STY", "BluesRock.S524.sst", "CountryShuffle.S477.bcs", "Salsa_P9kFlash.sty"
};

/** One of them as the program imports it (bend range 2, the setting's default). */
inline Style importRealStyle (const juce::String& name)
{
    Style style;
    juce::String message;
    EXPECT_TRUE (loadMidiStyleFile (fixtureFile (name), style, message, 2)) << message;
    return style;
}

} // namespace orvek::test

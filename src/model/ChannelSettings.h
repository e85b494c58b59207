#pragma once

#include <juce_core/juce_core.h>
#include <array>

namespace orvek
{

struct ChannelRole
{
    enum : int { drum = 0, bass = 1, chord = 2, phrase = 3, pad = 4, bypass = 5 };
};

struct TranspositionRule
{
    enum : int { rootFixed = 0, rootTrans = 1, guitar = 2 };
};

/** NTT values. The guitar list reuses 0..2 while the rule is guitar. */
struct TranspositionTable
{
    enum : int
    {
        bypass = 0, melody = 1, chord = 2, fixed = 3,
        yMelody = 4, yChord = 5, yMelodicMinor = 6, yHarmonicMinor = 7, yNaturalMinor = 8,

        gtrAllPurpose = 0, gtrStroke = 1, gtrArpeggio = 2
    };
};

/** What happens to sounding notes when the chord changes. */
struct RetriggerRule
{
    enum : int
    {
        lengthRule = 0, stop = 1, pitchShift = 2, pitchShiftToRoot = 3,
        retrigger = 4, retriggerToRoot = 5, noteGenerator = 6
    };
};

/** The CASM settings and mixer values of one MIDI channel. */
struct ChannelSettings
{
    int32_t role = ChannelRole::chord;
    int32_t ntr = TranspositionRule::rootTrans;
    int32_t ntt = TranspositionTable::chord;
    int32_t loLimit = 36;
    int32_t hiLimit = 96;
    int32_t rootNote = 60;
    int32_t highKey = 6;
    int32_t rtr = RetriggerRule::lengthRule;
    bool mute = false;
    bool bypassChord = false;
    bool minorLayer = false;
    bool majorLayer = false;
    bool c7Bypass = false;
    int32_t volume = 100;
    int32_t pan = 64;
    int32_t reverb = 0;
    int32_t chorus = 0;

    bool operator== (const ChannelSettings& other) const noexcept;
    bool operator!= (const ChannelSettings& other) const noexcept { return ! operator== (other); }
};

/** Sixteen records, indexed by MIDI channel - 1. */
using ChannelSettingsTable = std::array<ChannelSettings, 16>;

// Texts of the enumerations, as the CASM JSON file and the interface use them.
// Every conversion is exact and case-sensitive and falls back instead of failing.
juce::String roleKey (int role);
int roleFromKey (const juce::String& text);
juce::String ntrKey (int ntr);
int ntrFromKey (const juce::String& text);
juce::String nttKeyFor (int ntr, int ntt);
int nttFromKey (const juce::String& text);
juce::String nttShortLabel (int ntr, int ntt);

/** "C", "C#", ... "B", indexed by pitch class. */
extern const std::array<const char*, 12> noteNames;

/** A note's name with its octave: 60 gives "C4"; the note is clamped to 0..127. */
juce::String noteName (int note);

} // namespace orvek

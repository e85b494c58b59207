/*
 * Converts channel rule numbers to stored texts and display labels and back, compares whole
 * setting records, and names notes. The role, table and guitar lists are indexed by the enum value
 * itself, so their order must follow the enums. Two shared helpers do the lookups: one gives -1
 * for an unknown text, the other a fallback for an index out of range. A value outside the lists
 * therefore comes back from a round trip as the fallback.
 */
#include "ChannelSettings.h"

namespace orvek
{

namespace
{
    constexpr std::array<const char*, 6> roleTexts { "drum", "bass", "chord", "phrase", "pad", "bypass" };

    constexpr std::array<const char*, 9> tableTexts { "bypass", "melody", "chord", "fixed", "yMelody",
                                                      "yChord", "yMelodicMinor", "yHarmonicMinor", "yNaturalMinor" };
    constexpr std::array<const char*, 9> tableLabels { "bypass", "melody", "chord", "fixed", "Y-mel",
                                                       "Y-chd", "Y-mmin", "Y-hmin", "Y-nmin" };

    constexpr std::array<const char*, 3> guitarTexts { "gtrAllPurpose", "gtrStroke", "gtrArpeggio" };
    constexpr std::array<const char*, 3> guitarLabels { "gtr-all", "gtr-strk", "gtr-arp" };

    template <size_t N>
    int indexOfText (const std::array<const char*, N>& texts, const juce::String& text)
    {
        for (size_t i = 0; i < N; ++i)
            if (text == texts[i])
                return (int) i;

        return -1;
    }

    template <size_t N>
    juce::String textAt (const std::array<const char*, N>& texts, int index, const char* fallback)
    {
        return juce::isPositiveAndBelow (index, (int) N) ? texts[(size_t) index] : fallback;
    }
}

// A field added to ChannelSettings has to be added here as well, or records that differ in it
// alone compare equal.
bool ChannelSettings::operator== (const ChannelSettings& o) const noexcept
{
    return role == o.role && ntr == o.ntr && ntt == o.ntt
        && loLimit == o.loLimit && hiLimit == o.hiLimit && rootNote == o.rootNote
        && highKey == o.highKey && rtr == o.rtr
        && mute == o.mute && bypassChord == o.bypassChord && minorLayer == o.minorLayer
        && majorLayer == o.majorLayer && c7Bypass == o.c7Bypass
        && volume == o.volume && pan == o.pan && reverb == o.reverb && chorus == o.chorus;
}

juce::String roleKey (int role)            { return textAt (roleTexts, role, "chord"); }

int roleFromKey (const juce::String& text)
{
    const auto index = indexOfText (roleTexts, text);
    return index >= 0 ? index : (int) ChannelRole::chord;
}

juce::String ntrKey (int ntr)
{
    if (ntr == TranspositionRule::rootFixed) return "rootFixed";
    if (ntr == TranspositionRule::guitar)    return "guitar";
    return "rootTrans";
}

int ntrFromKey (const juce::String& text)
{
    if (text == "rootFixed") return TranspositionRule::rootFixed;
    if (text == "guitar")    return TranspositionRule::guitar;
    return TranspositionRule::rootTrans;
}

// The rule selects the list, because the numbers overlap: 1 is "gtrStroke" under the guitar rule
// and "melody" under the others.
juce::String nttKeyFor (int ntr, int ntt)
{
    if (ntr == TranspositionRule::guitar)
        return textAt (guitarTexts, ntt, "gtrStroke");

    return textAt (tableTexts, ntt, "chord");
}

// The two lists share no text, so the search order does not matter. The result does not tell them
// apart, though: "melody" and "gtrStroke" both give 1, so the caller must keep the NTR beside it.
int nttFromKey (const juce::String& text)
{
    if (const auto index = indexOfText (tableTexts, text); index >= 0)
        return index;

    if (const auto index = indexOfText (guitarTexts, text); index >= 0)
        return index;

    return TranspositionTable::chord;
}

juce::String nttShortLabel (int ntr, int ntt)
{
    if (ntr == TranspositionRule::guitar)
        return textAt (guitarLabels, ntt, "gtr-strk");

    return textAt (tableLabels, ntt, "chord");
}

const std::array<const char*, 12> noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

juce::String noteName (int note)
{
    // 61 gives 61 % 12 = 1 and 61 / 12 - 1 = 4, so "C#4"; the ends of the range are "C-1" and
    // "G9".
    const auto n = juce::jlimit (0, 127, note);
    return juce::String (noteNames[(size_t) (n % 12)]) + juce::String (n / 12 - 1);
}

} // namespace orvek

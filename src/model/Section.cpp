/*
 * Maps a section kind to its plain name or its bilingual label, with a fallback text for an
 * unknown kind.
 */
#include "Section.h"

namespace orvek
{

// Style builds section names from these texts and uses them as keys of the channel tables, so a
// changed text changes the keys.
juce::String sectionKindName (int kind)
{
    switch (kind)
    {
        case SectionKind::Intro:  return "Intro";
        case SectionKind::Main:   return "Main";
        case SectionKind::Fill:   return "Fill";
        case SectionKind::Break:  return "Break";
        case SectionKind::Ending: return "Ending";
        default:                  return "Unknown";
    }
}

juce::String sectionKindLabel (int kind)
{
    switch (kind)
    {
        // The labels with "ş" need fromUTF8, since juce::String expects ASCII from a plain char
        // pointer.
        case SectionKind::Intro:  return juce::String::fromUTF8 ("Intro (Giriş)");
        case SectionKind::Main:   return "Main (Ana Ritim)";
        case SectionKind::Fill:   return "Fill (Atak)";
        case SectionKind::Break:  return "Break (Ara)";
        case SectionKind::Ending: return juce::String::fromUTF8 ("Ending (Bitiş)");
        default:                  return "?";
    }
}

} // namespace orvek

/*
 * Pins the names, display labels and numeric values of the section kinds, including what numbers
 * outside the five give.
 */
#include "model/Section.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

TEST (SectionKindTexts, namesAndLabelsOfEveryKindWithFallbacks)
{
    struct Case { int kind; const char* name; const char* label; };

    // The values 5, -1 and 255 lie outside the range. They give the name "Unknown" but the label
    // "?", so the two functions have separate fallbacks.
    const Case cases[] = {
        { SectionKind::Intro,  "Intro",   "Intro (Giriş)" },
        { SectionKind::Main,   "Main",    "Main (Ana Ritim)" },
        { SectionKind::Fill,   "Fill",    "Fill (Atak)" },
        { SectionKind::Break,  "Break",   "Break (Ara)" },
        { SectionKind::Ending, "Ending",  "Ending (Bitiş)" },
        { 5,                   "Unknown", "?" },
        { -1,                  "Unknown", "?" },
        { 255,                 "Unknown", "?" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        EXPECT_EQ (sectionKindName (c.kind).toStdString(), c.name);
        // The labels carry Turkish letters: they must come back as the same UTF-8 bytes.
        EXPECT_EQ (sectionKindLabel (c.kind).toStdString(), c.label);
    }
}

TEST (SectionKindTexts, enumeratorValues)
{
    // The numbers run in the order in which sorting by kind is expected to list the sections,
    // Intro first and Ending last.
    EXPECT_EQ (SectionKind::Intro, 0);
    EXPECT_EQ (SectionKind::Main, 1);
    EXPECT_EQ (SectionKind::Fill, 2);
    EXPECT_EQ (SectionKind::Break, 3);
    EXPECT_EQ (SectionKind::Ending, 4);
}

} // namespace
} // namespace orvek

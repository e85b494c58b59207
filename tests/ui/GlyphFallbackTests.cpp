/*
 * Checks that drawing with the glyph fallback fills in a mark the default font lacks, and
 * otherwise leaves text pixel for pixel as drawText gives it. The drawing tests render one string
 * twice into equal images, once along each path, and compare the results. What can be shown
 * depends on the installed fonts, so the last test skips itself where they rule out a difference.
 */
#include "ui/GlyphFallback.h"

#include "support/ComponentTesting.h"
#include "support/Fixtures.h"

namespace orvek
{
namespace
{

using test::utf8;

/** A line drawn into a small image, by drawText or with the fallback. */
juce::Image drawn (const juce::String& text, bool withFallback, int width = 200)
{
    juce::Image image (juce::Image::ARGB, width, 20, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (11.0f));

    if (withFallback)
        drawTextWithGlyphFallback (g, text, image.getBounds(), juce::Justification::centredLeft);
    else
        g.drawText (text, image.getBounds(), juce::Justification::centredLeft, true);

    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Only the size of a is walked, so both images need the same dimensions, which drawn gives for
    // equal widths.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

TEST (GlyphFallback, lettersOfTheInterfaceAreInTheDefaultFont)
{
    const juce::Font font (11.0f);

    for (const auto* text : { "A", "ö", "ı", "İ", "ş", "ğ", "∞", "▶", " " })
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (fontHasGlyph (font, utf8 (text)[0]));
    }
}

TEST (GlyphFallback, textTheFontDrawsWhollyLooksAsDrawTextDrawsIt)
{
    for (const auto* text : { "4 ölçü  ∞ döngü   ▶ çalıyor", "Main3", "" })
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (samePixels (drawn (utf8 (text), true), drawn (utf8 (text), false)));
    }

    // Too long for its area: drawText's ellipsis.
    const auto longLine = utf8 ("4 ölçü  ∞ döngü   ⏳ sırada");
    // At 40 pixels the hourglass lies behind the cut, so the two paths must agree even where the
    // font lacks it.
    EXPECT_TRUE (samePixels (drawn (longLine, true, 40), drawn (longLine, false, 40)));
}

TEST (GlyphFallback, aMissingMarkComesFromASymbolFont)
{
    const juce::Font font (11.0f);
    const auto hourglass = utf8 ("⏳")[0];

    // With the mark in the default font both paths would draw the same picture and the final check
    // would fail.
    if (fontHasGlyph (font, hourglass))
        GTEST_SKIP() << "the default font has the mark itself";

    if (! fontHasGlyph (juce::Font ("Symbola", 11.0f, juce::Font::plain), hourglass))
        GTEST_SKIP() << "no symbol font with the mark is installed (scripts/setup.sh installs one)";

    // drawText shows the missing-glyph box; the fallback shows the symbol font's hourglass.
    const auto line = utf8 ("4 ölçü   ⏳ sırada");
    EXPECT_FALSE (samePixels (drawn (line, true), drawn (line, false)));
}

} // namespace
} // namespace orvek

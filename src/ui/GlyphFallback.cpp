#include "GlyphFallback.h"

namespace orvek
{
namespace
{

// Symbol fonts that carry the marks the interface uses, tried in this order.
const char* const fallbackFamilies[] = { "Symbola", "Noto Sans Symbols2", "Noto Sans Symbols" };

// No font has a glyph for this noncharacter, so its outline is the font's missing-glyph box.
constexpr juce::juce_wchar surelyMissing = 0x10fffd;

juce::String outlineOf (const juce::Font& font, juce::juce_wchar character)
{
    auto typeface = font.getTypefacePtr();

    if (typeface == nullptr)
        return {};

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    juce::Path path;

    if (glyphs.isEmpty() || ! typeface->getOutlineForGlyph (glyphs.getFirst(), path))
        return {};

    return path.toString();
}

/** The font to draw a character with: the given one, or a symbol font of the same size. */
juce::Font fontFor (const juce::Font& font, juce::juce_wchar character)
{
    if (fontHasGlyph (font, character))
        return font;

    for (const auto* family : fallbackFamilies)
    {
        const juce::Font candidate (family, font.getHeight(), juce::Font::plain);

        if (fontHasGlyph (candidate, character))
            return candidate;
    }

    return font;
}

} // namespace

bool fontHasGlyph (const juce::Font& font, juce::juce_wchar character)
{
    if (juce::CharacterFunctions::isWhitespace (character) || character < 0x80)
        return true;

    const auto outline = outlineOf (font, character);
    return outline.isNotEmpty() && outline != outlineOf (font, surelyMissing);
}

void drawTextWithGlyphFallback (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                juce::Justification justification)
{
    const auto font = g.getCurrentFont();
    juce::GlyphArrangement glyphs;
    float x = 0.0f;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // A run of characters that one font draws.
        const auto runFont = fontFor (font, *p);
        juce::String run;

        while (! p.isEmpty() && fontFor (font, *p) == runFont)
            run += juce::String::charToString (p.getAndAdvance());

        glyphs.addLineOfText (runFont, run, x, 0.0f);
        x += runFont.getStringWidthFloat (run);
    }

    if (x > (float) area.getWidth())
    {
        g.drawText (text, area, justification, true);
        return;
    }

    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) area.getX(), (float) area.getY(),
                          (float) area.getWidth(), (float) area.getHeight(), justification);
    glyphs.draw (g);
}

} // namespace orvek

#include "support/ScopedDarkLook.h"
#include "ui/FallbackTypeface.h"

#include <gtest/gtest.h>

#include <set>

namespace orvek
{
namespace
{

/** Every string literal of the program's sources that holds a character outside ASCII: the
    Turkish texts and every text with a symbol, wherever a view keeps it. */
std::set<juce::String> interfaceTextsOutsideAscii()
{
    std::set<juce::String> texts;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (ORVEK_SOURCE_DIR).getChildFile ("src"), true,
                                                            "*.cpp;*.h", juce::File::findFiles))
    {
        const auto source = entry.getFile().loadFileAsString().toStdString();

        for (size_t i = 0; i < source.size(); ++i)
        {
            const char c = source[i];

            if (c == '/' && i + 1 < source.size() && source[i + 1] == '/')
            {
                i = source.find ('\n', i);

                if (i == std::string::npos)
                    break;
            }
            else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*')
            {
                i = source.find ("*/", i + 2);

                if (i == std::string::npos)
                    break;

                ++i;
            }
            else if (c == '\'')
            {
                // A character literal; skip it so that '"' does not open a string.
                for (++i; i < source.size() && source[i] != '\''; ++i)
                    if (source[i] == '\\')
                        ++i;
            }
            else if (c == '"')
            {
                std::string literal;

                for (++i; i < source.size() && source[i] != '"'; ++i)
                {
                    if (source[i] == '\\')
                        ++i;

                    literal += source[i];
                }

                const bool outsideAscii = std::any_of (literal.begin(), literal.end(),
                                                       [] (char b) { return (unsigned char) b >= 0x80; });

                if (outsideAscii)
                    texts.insert (juce::String::fromUTF8 (literal.data(), (int) literal.size()));
            }
        }
    }

    return texts;
}

juce::String outlineOf (const juce::Font& font, juce::juce_wchar character)
{
    auto typeface = font.getTypefacePtr();
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (juce::String::charToString (character), glyphNumbers, offsets);

    juce::Path outline;

    if (! glyphNumbers.isEmpty())
        typeface->getOutlineForGlyph (glyphNumbers.getFirst(), outline);

    return outline.toString();
}

/** The characters of a text that a font draws as the box of a missing glyph (or not at all). */
juce::String missingCharacters (const juce::Font& font, const juce::String& text)
{
    // No font here has a glyph for a character of the last private-use plane.
    const auto box = outlineOf (font, 0x10fffd);
    juce::String missing;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (juce::CharacterFunctions::isWhitespace (c))
            continue;

        const auto outline = outlineOf (font, c);

        if (outline.isEmpty() || outline == box)
            missing << juce::String::charToString (c);
    }

    return missing;
}

class InterfaceGlyphs : public ::testing::Test
{
protected:
    /** The fonts the look draws texts with: buttons bold, labels, combo boxes and menus plain. */
    std::vector<juce::Font> lookFonts()
    {
        juce::TextButton button;
        juce::Label label;
        juce::ComboBox box;
        return { look.get().getTextButtonFont (button, 28), look.get().getLabelFont (label),
                 look.get().getComboBoxFont (box), look.get().getPopupMenuFont() };
    }

    test::ScopedDarkLook look;
};

TEST_F (InterfaceGlyphs, everyTextOfTheProgramIsDrawnWithoutAMissingGlyph)
{
    const auto texts = interfaceTextsOutsideAscii();

    // The scan found the program's texts, the symbols among them.
    for (const auto* expected : { "⏸ Durdur", "▶ Çal", "■ Dur", "↻" })
        ASSERT_EQ (texts.count (juce::String::fromUTF8 (expected)), 1u) << expected;

    for (const auto& font : lookFonts())
    {
        SCOPED_TRACE (font.toString());

        for (const auto& text : texts)
            EXPECT_EQ (missingCharacters (font, text), juce::String()) << text;
    }
}

TEST_F (InterfaceGlyphs, everySymbolOfTheInterfaceHasAGlyphWithinTheMainFontsHeight)
{
    for (const auto& font : lookFonts())
    {
        SCOPED_TRACE (font.toString());
        const auto symbols = juce::String::fromUTF8 ("▶■⏸↻⏳∞⚠→—");

        EXPECT_EQ (missingCharacters (font, symbols), juce::String());

        // Drawn, and of about the size of the letters around it.
        for (auto p = symbols.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            SCOPED_TRACE ((int) c);
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
            const auto bounds = glyphs.getBoundingBox (0, 1, true);
            EXPECT_GT (bounds.getWidth(), 0.0f);
            EXPECT_LT (bounds.getHeight(), font.getHeight() * 1.2f);
        }
    }
}

TEST_F (InterfaceGlyphs, turkishLettersComeFromTheMainFont)
{
    const juce::Font lookFont (13.0f, juce::Font::plain);
    const juce::Font dejaVu (DarkLook::interfaceFontFamily, 13.0f, juce::Font::plain);

    ASSERT_EQ (dejaVu.getTypefacePtr()->getName(), DarkLook::interfaceFontFamily)
        << "the interface font is not installed";

    const auto letters = juce::String::fromUTF8 ("ğĞşŞıİçÇöÖüÜaZ");

    for (auto p = letters.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        SCOPED_TRACE ((int) c);
        EXPECT_EQ (outlineOf (lookFont, c), outlineOf (dejaVu, c));
    }
}

TEST (FallbackTypeface, theMainFontAloneLacksTheTransportSymbols)
{
    // What the look mends: JUCE's own typeface for the main font draws these as boxes.
    const juce::Font dejaVu (DarkLook::interfaceFontFamily, 13.0f, juce::Font::plain);
    EXPECT_EQ (missingCharacters (dejaVu, juce::String::fromUTF8 ("⏸ ⏳ ▶")), juce::String::fromUTF8 ("⏸⏳"));
}

TEST (FallbackTypeface, keepsTheMainFontsKerning)
{
    const juce::Font dejaVu (DarkLook::interfaceFontFamily, 13.0f, juce::Font::plain);
    const juce::Font fallback (new FallbackTypeface (DarkLook::interfaceFontFamily, false, false));

    for (const auto* text : { "AV", "Ty", "Dosya", "Yardım" })
    {
        SCOPED_TRACE (text);
        const auto s = juce::String::fromUTF8 (text);
        EXPECT_NEAR (fallback.withHeight (13.0f).getStringWidthFloat (s), dejaVu.getStringWidthFloat (s), 0.01f);
    }
}

} // namespace
} // namespace orvek

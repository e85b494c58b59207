#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{

/** Whether the font draws a glyph of its own for the character. JUCE's FreeType fonts draw the
    "missing glyph" box for a character they lack instead of handing it on. */
bool fontHasGlyph (const juce::Font& font, juce::juce_wchar character);

/** One line of text as juce::Graphics::drawText draws it with the current font, except that a
    character that font lacks is drawn in a symbol font that has it (for marks like "⏳").
    A line too wide for the area is drawn by drawText, with its ellipsis. */
void drawTextWithGlyphFallback (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                juce::Justification justification);

} // namespace orvek

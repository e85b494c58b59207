#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace orvek
{

/** A typeface that draws each character with the first installed font that has it: the main
    family first, then the font the system's font configuration offers for that character.
    JUCE 7 on Linux has no such fallback and draws every character its font lacks as a box.
    Glyphs are copied in on first use, so only the fonts a text needs are ever read. */
class FallbackTypeface final : public juce::CustomTypeface
{
public:
    FallbackTypeface (const juce::String& family, bool bold, bool italic);
    ~FallbackTypeface() override;

    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphNumbers, juce::Array<float>& xOffsets) override;

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct Face;

    void loadGlyphsOf (const juce::String& text);
    Face* faceFor (juce::juce_wchar character);
    Face* fallbackFaceFor (juce::juce_wchar character);
    void copyKerning (juce::Typeface& from, juce::juce_wchar character, float width);

    const juce::String family;
    const bool bold, italic;

    std::unique_ptr<Face> mainFace;
    std::map<juce::String, std::unique_ptr<Face>> fallbackFaces;   // by font file
    std::vector<std::pair<juce::juce_wchar, float>> mainGlyphs;   // copied from the main face so far, with widths
    std::set<juce::juce_wchar> attempted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};

} // namespace orvek

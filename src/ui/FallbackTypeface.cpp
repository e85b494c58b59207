#include "FallbackTypeface.h"

#include <fontconfig/fontconfig.h>

#include <optional>

namespace orvek
{

/** One font file: which characters it has and, once a glyph of it is needed, its typeface. */
struct FallbackTypeface::Face
{
    Face (const juce::String& fileToUse, FcCharSet* charsetToCopy)
        : file (fileToUse), charset (FcCharSetCopy (charsetToCopy))
    {
    }

    ~Face() { FcCharSetDestroy (charset); }

    bool has (juce::juce_wchar character) const
    {
        return FcCharSetHasChar (charset, (FcChar32) character) != FcFalse;
    }

    juce::Typeface* typeface()
    {
        if (loaded == nullptr && ! loadFailed)
        {
            juce::MemoryBlock data;

            if (juce::File (file).loadFileAsData (data) && data.getSize() > 0)
                loaded = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

            loadFailed = loaded == nullptr;
        }

        return loaded.get();
    }

    const juce::String file;
    FcCharSet* const charset;
    juce::Typeface::Ptr loaded;
    bool loadFailed = false;
    std::optional<float> scale;   // a fallback's glyphs are scaled to the main font's capitals

    JUCE_DECLARE_NON_COPYABLE (Face)
};

namespace
{

/** What the system would match for the family in this weight and slant, restricted to
    fonts with the given characters when a set is given. Destroy it with FcPatternDestroy. */
FcPattern* patternFor (const juce::String& family, bool bold, bool italic, FcCharSet* characters)
{
    auto* pattern = FcPatternCreate();
    FcPatternAddString (pattern, FC_FAMILY, (const FcChar8*) family.toRawUTF8());
    FcPatternAddInteger (pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger (pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool (pattern, FC_SCALABLE, FcTrue);

    if (characters != nullptr)
        FcPatternAddCharSet (pattern, FC_CHARSET, characters);

    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);
    return pattern;
}

struct FontFile
{
    juce::String file;
    FcCharSet* charset = nullptr;   // belongs to the font's pattern
};

/** The file of a matched font and its characters, when JUCE can draw from it: an outline font
    that is the first face of its file (JUCE reads no other face of a collection). */
bool readFontFile (FcPattern* font, FontFile& result)
{
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    int index = 0;
    FcBool outline = FcTrue;

    if (FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch
        || FcPatternGetCharSet (font, FC_CHARSET, 0, &charset) != FcResultMatch)
        return false;

    if (FcPatternGetInteger (font, FC_INDEX, 0, &index) == FcResultMatch && index != 0)
        return false;

    if (FcPatternGetBool (font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline == FcFalse)
        return false;

    result = { juce::String::fromUTF8 ((const char*) file), charset };
    return true;
}

/** The height of a capital H, as a fraction of the font's height; 0 when it has none. */
float capitalHeight (juce::Typeface& typeface)
{
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    typeface.getGlyphPositions ("H", glyphNumbers, offsets);

    juce::Path outline;

    if (glyphNumbers.isEmpty() || ! typeface.getOutlineForGlyph (glyphNumbers.getFirst(), outline))
        return 0.0f;

    return outline.getBounds().getHeight();
}

juce::String styleName (bool bold, bool italic)
{
    if (bold)
        return italic ? "Bold Italic" : "Bold";

    return italic ? "Italic" : "Regular";
}

} // namespace

FallbackTypeface::FallbackTypeface (const juce::String& familyToUse, bool isBold, bool isItalic)
    : juce::CustomTypeface(), family (familyToUse), bold (isBold), italic (isItalic)
{
    auto* pattern = patternFor (family, bold, italic, nullptr);
    FcResult result = FcResultNoMatch;

    if (auto* font = FcFontMatch (nullptr, pattern, &result))
    {
        FontFile found;

        if (readFontFile (font, found))
            mainFace = std::make_unique<Face> (found.file, found.charset);

        FcPatternDestroy (font);
    }

    FcPatternDestroy (pattern);

    auto* mainTypeface = mainFace != nullptr ? mainFace->typeface() : nullptr;
    setCharacteristics (family, styleName (bold, italic),
                        mainTypeface != nullptr ? mainTypeface->getAscent() : 0.8f, L' ');
}

FallbackTypeface::~FallbackTypeface() = default;

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    loadGlyphsOf (text);
    return juce::CustomTypeface::getStringWidth (text);
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphNumbers,
                                          juce::Array<float>& xOffsets)
{
    loadGlyphsOf (text);
    juce::CustomTypeface::getGlyphPositions (text, glyphNumbers, xOffsets);
}

void FallbackTypeface::loadGlyphsOf (const juce::String& text)
{
    // A glyph's kerning is known only against glyphs loaded before it, so every character of
    // a text is loaded before the text is measured.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();

        if (attempted.count (character) == 0)
            loadGlyphIfPossible (character);
    }
}

FallbackTypeface::Face* FallbackTypeface::faceFor (juce::juce_wchar character)
{
    if (mainFace != nullptr && mainFace->has (character))
        return mainFace.get();

    // A font already drawing other characters of this text keeps the look of one text together.
    for (auto& entry : fallbackFaces)
        if (entry.second->has (character))
            return entry.second.get();

    return fallbackFaceFor (character);
}

FallbackTypeface::Face* FallbackTypeface::fallbackFaceFor (juce::juce_wchar character)
{
    auto* wanted = FcCharSetCreate();
    FcCharSetAddChar (wanted, (FcChar32) character);
    auto* pattern = patternFor (family, bold, italic, wanted);

    Face* chosen = nullptr;
    FcResult result = FcResultNoMatch;

    if (auto* fonts = FcFontSort (nullptr, pattern, FcTrue, nullptr, &result))
    {
        for (int i = 0; i < fonts->nfont && chosen == nullptr; ++i)
        {
            FontFile found;

            if (readFontFile (fonts->fonts[i], found) && FcCharSetHasChar (found.charset, (FcChar32) character))
            {
                auto& face = fallbackFaces[found.file];

                if (face == nullptr)
                    face = std::make_unique<Face> (found.file, found.charset);

                chosen = face.get();
            }
        }

        FcFontSetDestroy (fonts);
    }

    FcPatternDestroy (pattern);
    FcCharSetDestroy (wanted);
    return chosen;
}

bool FallbackTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (! attempted.insert (character).second)
        return false;

    auto* face = faceFor (character);
    auto* from = face != nullptr ? face->typeface() : nullptr;

    // No installed font has it: the main font's own "missing" glyph, as any program shows.
    if (from == nullptr && mainFace != nullptr)
    {
        face = mainFace.get();
        from = face->typeface();
    }

    if (from == nullptr)
        return false;

    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    from->getGlyphPositions (juce::String::charToString (character), glyphNumbers, offsets);

    if (glyphNumbers.isEmpty() || offsets.size() < 2)
        return false;

    juce::Path outline;
    from->getOutlineForGlyph (glyphNumbers.getFirst(), outline);

    if (face == mainFace.get())
    {
        addGlyph (character, outline, offsets[1]);
        copyKerning (*from, character, offsets[1]);
        return true;
    }

    // Fonts differ in how much of their height a letter takes; a symbol from another font
    // stands as tall beside the main font's letters as it does beside its own.
    if (! face->scale.has_value())
    {
        const auto own = capitalHeight (*from);
        const auto mainCapital = mainFace != nullptr && mainFace->typeface() != nullptr ? capitalHeight (*mainFace->typeface()) : 0.0f;
        face->scale = own > 0.0f && mainCapital > 0.0f ? mainCapital / own : 1.0f;
    }

    outline.applyTransform (juce::AffineTransform::scale (*face->scale));
    addGlyph (character, outline, offsets[1] * *face->scale);
    return true;
}

void FallbackTypeface::copyKerning (juce::Typeface& from, juce::juce_wchar character, float width)
{
    // The main font's kerning between this character and those copied before it, both ways.
    const auto advanceOfFirst = [&from] (juce::juce_wchar first, juce::juce_wchar second)
    {
        juce::Array<int> glyphNumbers;
        juce::Array<float> offsets;
        from.getGlyphPositions (juce::String::charToString (first) + juce::String::charToString (second),
                                glyphNumbers, offsets);
        return offsets.size() > 1 ? offsets[1] : 0.0f;
    };

    for (const auto& [other, otherWidth] : mainGlyphs)
    {
        addKerningPair (character, other, advanceOfFirst (character, other) - width);
        addKerningPair (other, character, advanceOfFirst (other, character) - otherWidth);
    }

    mainGlyphs.emplace_back (character, width);
}

} // namespace orvek

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace orvek
{

/** The program's look-and-feel: JUCE's dark scheme with the theme palette, flat rounded
    text buttons and one plain 13-pixel font for every label. Texts are drawn in DejaVu Sans,
    with the characters it lacks (the transport symbols) taken from another installed font. */
class DarkLook final : public juce::LookAndFeel_V4
{
public:
    DarkLook();
    ~DarkLook() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    /** For the default sans-serif font, a typeface of the interface family that draws every
        character some installed font has; other families as JUCE finds them. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** The family every text of the interface is drawn in. */
    static constexpr const char* interfaceFontFamily = "DejaVu Sans";

private:
    std::map<juce::String, juce::Typeface::Ptr> typefaces;   // by font style

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkLook)
};

} // namespace orvek

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{

/** The program's look-and-feel: JUCE's dark scheme with the theme palette, flat rounded
    text buttons and one plain 13-pixel font for every label. */
class DarkLook : public juce::LookAndFeel_V4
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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkLook)
};

} // namespace orvek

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

    /** A label whose text is too wide for one line but may not shrink (minimum horizontal
        scale 1) and has room for several lines breaks its lines between words: JUCE's fitted
        text would cut a long word, such as "(rol/NTR/NTT/sınırlar/bayraklar)", in two. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** JUCE's dark alert, with its icon kept in the column the window leaves for it left of the
        text: JUCE draws it larger than that column, over the corner and under the title. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    /** The file dialog's row, with its size and date in the program's words: JUCE writes them
        in English ("2 bytes", "31 Dec '26 01:58") without its translation table. */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    /** A file size as the dialog shows it: JUCE's description with "bayt" for its bytes. */
    static juce::String fileSizeText (const juce::String& juceDescription);

    /** A file's time as the dialog shows it: day, month and year in digits, then the time. */
    static juce::String fileTimeText (juce::Time time);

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

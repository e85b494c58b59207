/*
 * Recolours JUCE's V4 look-and-feel and redraws the parts whose shape or wording differs. The
 * constructor stores the palette as colour defaults, and the drawing methods later read most of
 * them back through findColour, so a component's own colour still wins. Fonts pass through one
 * clamping helper, except for the sign in an alert's icon. Labels that need no wrapping and the
 * file rows go on to the base class, the latter after their size and date are rewritten.
 * getTypefaceForFont sits beneath all text drawing and keeps one growing typeface per style, the
 * only state held here besides the colours.
 */
#include "DarkLook.h"

#include "FallbackTypeface.h"
#include "Theme.h"

#include <cstring>

namespace orvek
{
namespace
{

// Heights below this are what JUCE's font options allow at the least.
constexpr float smallestFontHeight = 0.1f;

// Callers may pass a height computed from a component's size, which can be zero or negative, so it
// is clamped before juce::Font sees it.
juce::Font fontOfHeight (float height, int styleFlags)
{
    return juce::Font (juce::jlimit (smallestFontHeight, 10000.0f, height), styleFlags);
}

} // namespace

DarkLook::DarkLook()
{
    // The ids come from the unnamed enums of many JUCE classes, so they are held as plain int to
    // fit in one table.
    struct PaletteEntry
    {
        int id;
        juce::Colour colour;
    };

    // Ids absent from this table keep the colours of the V4 scheme, so a new kind of widget needs
    // its entries here to follow the theme. Each pair of off and on colours must stay readable
    // together: a toggled button shows accent text on a quarter-strength accent fill.
    const PaletteEntry settings[] = {
        { juce::ResizableWindow::backgroundColourId,           theme::background },
        { juce::TextButton::buttonColourId,                    theme::buttonFill },
        { juce::TextButton::buttonOnColourId,                  theme::accent.withAlpha (0.25f) },
        { juce::TextButton::textColourOffId,                   theme::text },
        { juce::TextButton::textColourOnId,                    theme::accent },
        { juce::ComboBox::backgroundColourId,                  theme::background },
        { juce::ComboBox::outlineColourId,                     theme::outline },
        { juce::ComboBox::textColourId,                        theme::text },
        { juce::ComboBox::arrowColourId,                       theme::textDim },
        { juce::PopupMenu::backgroundColourId,                 theme::panel },
        { juce::PopupMenu::textColourId,                       theme::text },
        { juce::PopupMenu::highlightedBackgroundColourId,      theme::accent.withAlpha (0.2f) },
        { juce::PopupMenu::highlightedTextColourId,            theme::accent },
        { juce::Label::textColourId,                           theme::text },
        { juce::Slider::backgroundColourId,                    theme::background },
        { juce::Slider::trackColourId,                         theme::accent.withAlpha (0.6f) },
        { juce::Slider::thumbColourId,                         theme::accent },
        { juce::Slider::textBoxTextColourId,                   theme::text },
        { juce::Slider::textBoxBackgroundColourId,             theme::background },
        { juce::Slider::textBoxOutlineColourId,                theme::outline },
        { juce::ToggleButton::textColourId,                    theme::text },
        { juce::ToggleButton::tickColourId,                    theme::accent },
        { juce::ToggleButton::tickDisabledColourId,            theme::textMuted },
        { juce::ListBox::backgroundColourId,                   theme::panel },
        { juce::ListBox::outlineColourId,                      theme::outline },
        { juce::ScrollBar::thumbColourId,                      theme::outline },
        { juce::TextEditor::backgroundColourId,                theme::background },
        { juce::TextEditor::textColourId,                      theme::text },
        { juce::TextEditor::outlineColourId,                   theme::outline },
        { juce::TextEditor::focusedOutlineColourId,            theme::accent },
        { juce::AlertWindow::backgroundColourId,               theme::panel },
        { juce::AlertWindow::textColourId,                     theme::text },
        { juce::AlertWindow::outlineColourId,                  theme::outline },
    };

    for (const auto& setting : settings)
        setColour (setting.id, setting.colour);
}

// Fills the body, then strokes the outline over its edge. Highlight and press only brighten the
// fill, while the toggle state only changes the outline; the colour of a toggled fill has already
// been chosen by the caller in backgroundColour.
void DarkLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // The half-pixel inset centres the 1-pixel outline inside the component, so it stays sharp and
    // is not clipped. An 80 by 24 button gets a body of 79 by 23 starting at 0.5, and its stroke
    // covers exactly 0 to 80. The jmax keeps a button narrower than a pixel from getting a
    // negative size.
    const juce::Rectangle<float> body (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                       juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                       juce::jmax (0.0f, bounds.getHeight() - 1.0f));

    auto fill = backgroundColour;

    // Pressed is tested first because a pressed button is normally under the mouse as well, and
    // the stronger brightening has to win.
    if (shouldDrawButtonAsDown)
        fill = fill.brighter (0.25f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.12f);

    g.setColour (fill);
    g.fillRoundedRectangle (body, 4.0f);

    g.setColour (button.getToggleState() ? theme::accent.withAlpha (0.8f) : theme::outline);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);
}

// The text is 6 pixels lower than the button, up to 13: a 17-pixel button gets 11, a 30-pixel one
// gets 13. A 4-pixel button would give -2, which fontOfHeight raises to 0.1.
juce::Font DarkLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return fontOfHeight ((float) juce::jmin (buttonHeight - 6, 13), juce::Font::bold);
}

void DarkLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // The toggle state picks the text colour through findColour, so a button that sets its own
    // textColourOnId, as the mixer's mute and solo buttons do, keeps it here.
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId
                                                  : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // Leaves 2 pixels free on either side: an 80-pixel button has text from 2 to 78. The text
    // stays on one line and may be squeezed to 70 percent of its width before it is cut short with
    // an ellipsis.
    const auto area = button.getLocalBounds().withTrimmedLeft (2).withWidth (juce::jmax (0, button.getWidth() - 4));
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.7f);
}

juce::Font DarkLook::getComboBoxFont (juce::ComboBox&)
{
    return fontOfHeight (13.0f, juce::Font::plain);
}

juce::Font DarkLook::getLabelFont (juce::Label&)
{
    return fontOfHeight (13.0f, juce::Font::plain);
}

// Wraps the text itself only when all four conditions below hold; otherwise the base class draws
// the label. The background, disabled fading and outline are repeated in the wrapping branch
// because the base class is then not called.
void DarkLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
    const auto text = label.getText();
    // An open editor shows the text itself, so nothing is wrapped beneath it. With the 13-pixel
    // label font the area inside the border must be at least 26 pixels high, enough for two lines,
    // and the text must be wider than that area.
    const auto wraps = ! label.isBeingEdited() && label.getMinimumHorizontalScale() >= 1.0f
                    && area.getHeight() >= 2.0f * font.getHeight() && font.getStringWidthFloat (text) > area.getWidth();

    if (! wraps)
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    juce::GlyphArrangement lines;
    // The y passed here is the baseline of the first line, not its top, hence the added ascent.
    // Only the horizontal justification is used, so wrapped text starts at the top of the area
    // even in a vertically centred label.
    lines.addJustifiedText (font, text, area.getX(), area.getY() + font.getAscent(), area.getWidth(),
                            label.getJustificationType().getOnlyHorizontalFlags());

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    // Text with more lines than fit would run past the border, so the clip is narrowed for it. It
    // must be restored before the outline, which lies on the label's full bounds outside that
    // clip.
    g.saveState();
    g.reduceClipRegion (area.toNearestInt());
    lines.draw (g);
    g.restoreState();

    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

void DarkLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                             juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;
    constexpr int iconColumn = 80;   // what the alert window leaves left of its text for an icon

    // The outline goes first, while the whole window can still be painted. Its 2-pixel stroke is
    // centred on the window's edge, so one pixel shows, and the clip set next keeps the background
    // and all later drawing off that pixel.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    const auto type = alert.getAlertType();
    auto textLeft = bounds.getX();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The icon spans 18 to 66 across, inside the 80-pixel column, and 26 to 74 down. The text
        // then starts at 81, or at 1 when there is no icon.
        const juce::Rectangle<float> iconArea (18.0f, 26.0f, 48.0f, 48.0f);
        const auto warning = type == juce::MessageBoxIconType::WarningIcon;
        juce::Path icon;

        if (warning)
            icon.addTriangle (iconArea.getCentreX(), iconArea.getY(), iconArea.getRight(), iconArea.getBottom(),
                              iconArea.getX(), iconArea.getBottom());
        else
            icon.addEllipse (iconArea);

        const auto sign = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        // A triangle is too narrow near its tip for the sign, so the sign uses the lower three
        // quarters: 36 of 48 pixels, giving a 28.8-pixel font instead of 38.4 in the circle.
        const auto signArea = warning ? iconArea.withTrimmedTop (iconArea.getHeight() * 0.25f) : iconArea;
        juce::GlyphArrangement glyph;
        glyph.addFittedText (juce::Font (signArea.getHeight() * 0.8f, juce::Font::bold), sign, signArea.getX(),
                             signArea.getY(), signArea.getWidth(), signArea.getHeight(), juce::Justification::centred, 1);
        glyph.createPath (icon);
        // The sign's outline was added to the same path as the shape. With the even-odd rule the
        // overlap is left unfilled, so the sign appears as a hole through which the background
        // shows.
        icon.setUsingNonZeroWinding (false);

        // JUCE's own colours for the two kinds of sign.
        g.setColour (warning ? juce::Colour (0x66ff2a00) : juce::Colour (0xff00b0b9).withAlpha (0.4f));
        g.fillPath (icon);
        textLeft += iconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (textLeft, 30, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

void DarkLook::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                   const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                                   const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                                   int itemIndex, juce::DirectoryContentsDisplayComponent& list)
{
    // An empty description stays empty, so a row the list gives no time for does not get a made-up
    // one. Otherwise the time is read from the file again on each draw, because the description is
    // already formatted text.
    const auto time = fileTimeDescription.isNotEmpty() ? fileTimeText (file.getLastModificationTime()) : juce::String();

    juce::LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, fileSizeText (fileSizeDescription),
                                              time, isDirectory, isItemSelected, itemIndex, list);
}

juce::String DarkLook::fileSizeText (const juce::String& juceDescription)
{
    // The suffixes include the space, so "2 bytes" loses six characters and becomes "2 bayt", and
    // "1 byte" loses five and becomes "1 bayt". A text such as "1.5 KB" matches neither and is
    // returned unchanged.
    for (const auto* suffix : { " bytes", " byte" })
        if (juceDescription.endsWith (suffix))
            return juceDescription.dropLastCharacters ((int) std::strlen (suffix)) + " bayt";

    return juceDescription;
}

juce::String DarkLook::fileTimeText (juce::Time time)
{
    // Digits only: the C library would name the month in English.
    return juce::String::formatted ("%02d.%02d.%04d %02d:%02d", time.getDayOfMonth(), time.getMonth() + 1,
                                    time.getYear(), time.getHours(), time.getMinutes());
}

juce::Typeface::Ptr DarkLook::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return juce::LookAndFeel_V4::getTypefaceForFont (font);

    // The reference matters: an unknown style inserts a null entry, and the assignment below fills
    // that same entry. Fonts of any height with the same style therefore share one typeface, and
    // the glyphs it has already copied in are not loaded again.
    auto& typeface = typefaces[font.getTypefaceStyle()];

    if (typeface == nullptr)
        typeface = new FallbackTypeface (interfaceFontFamily, font.isBold(), font.isItalic());

    return typeface;
}

} // namespace orvek

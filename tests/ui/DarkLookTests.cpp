/*
 * Checks the dark look and the theme colours behind it, by asking the look directly and by drawing
 * widgets into images and reading pixels back. The palette, font and file dialog tests compare
 * returned values with tables. The label and button tests need ScopedDarkLook, because they assign
 * no look to the widgets they draw. PaintedButton paints one button over the window background,
 * and its tests work out the expected pixels by blending theme colours in the order they are
 * drawn.
 */
#include "support/ScopedDarkLook.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

// Gives the colour as hex text including alpha, so that a failed comparison prints readable values
// and a wrong alpha counts as a difference.
std::string argb (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

TEST (DarkLook, setsTheThirtyThreeColoursOfThePalette)
{
    struct Case { const char* name; int id; juce::Colour colour; };

    // Some colours are the accent with reduced alpha. They are stored unblended, so the expected
    // value keeps its alpha and does not depend on what lies beneath.
    const Case cases[] = {
        { "window background",          juce::ResizableWindow::backgroundColourId,      theme::background },
        { "button",                     juce::TextButton::buttonColourId,               theme::buttonFill },
        { "button on",                  juce::TextButton::buttonOnColourId,             theme::accent.withAlpha (0.25f) },
        { "button text off",            juce::TextButton::textColourOffId,              theme::text },
        { "button text on",             juce::TextButton::textColourOnId,               theme::accent },
        { "combo background",           juce::ComboBox::backgroundColourId,             theme::background },
        { "combo outline",              juce::ComboBox::outlineColourId,                theme::outline },
        { "combo text",                 juce::ComboBox::textColourId,                   theme::text },
        { "combo arrow",                juce::ComboBox::arrowColourId,                  theme::textDim },
        { "menu background",            juce::PopupMenu::backgroundColourId,            theme::panel },
        { "menu text",                  juce::PopupMenu::textColourId,                  theme::text },
        { "menu highlight",             juce::PopupMenu::highlightedBackgroundColourId, theme::accent.withAlpha (0.2f) },
        { "menu highlighted text",      juce::PopupMenu::highlightedTextColourId,       theme::accent },
        { "label text",                 juce::Label::textColourId,                      theme::text },
        { "slider background",          juce::Slider::backgroundColourId,               theme::background },
        { "slider track",               juce::Slider::trackColourId,                    theme::accent.withAlpha (0.6f) },
        { "slider thumb",               juce::Slider::thumbColourId,                    theme::accent },
        { "slider text",                juce::Slider::textBoxTextColourId,              theme::text },
        { "slider text background",     juce::Slider::textBoxBackgroundColourId,        theme::background },
        { "slider text outline",        juce::Slider::textBoxOutlineColourId,           theme::outline },
        { "toggle text",                juce::ToggleButton::textColourId,               theme::text },
        { "toggle tick",                juce::ToggleButton::tickColourId,               theme::accent },
        { "toggle tick disabled",       juce::ToggleButton::tickDisabledColourId,       theme::textMuted },
        { "list background",            juce::ListBox::backgroundColourId,              theme::panel },
        { "list outline",               juce::ListBox::outlineColourId,                 theme::outline },
        { "scrollbar thumb",            juce::ScrollBar::thumbColourId,                 theme::outline },
        { "editor background",          juce::TextEditor::backgroundColourId,           theme::background },
        { "editor text",                juce::TextEditor::textColourId,                 theme::text },
        { "editor outline",             juce::TextEditor::outlineColourId,              theme::outline },
        { "editor focused outline",     juce::TextEditor::focusedOutlineColourId,       theme::accent },
        { "alert background",           juce::AlertWindow::backgroundColourId,          theme::panel },
        { "alert text",                 juce::AlertWindow::textColourId,                theme::text },
        { "alert outline",              juce::AlertWindow::outlineColourId,             theme::outline },
    };

    // Ties the table to the number in the test's name, so a row added or dropped by accident does
    // not compile.
    static_assert (std::size (cases) == 33);

    DarkLook look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (argb (look.findColour (c.id)), argb (c.colour));
    }

    // Everything else keeps JUCE's dark scheme.
    EXPECT_EQ (look.findColour (juce::HyperlinkButton::textColourId),
               juce::LookAndFeel_V4().findColour (juce::HyperlinkButton::textColourId));
}

TEST (DarkLook, fontsOfButtonsComboBoxesAndLabels)
{
    DarkLook look;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    // Deliberately unlike the expected font, so the last row of the table shows that the look
    // ignores what the label carries.
    label.setFont (juce::Font (20.0f, juce::Font::bold));

    struct Case { const char* name; juce::Font font; float height; bool bold; };

    // The button rows fit a height of the button's height minus 6, at most 13: 19 gives 13, 28
    // would give 22 and stays at 13, 18 gives 12. At 6 and 0 the result would be 0 or less, and
    // the font ends up at 0.1, the smallest height JUCE allows.
    const Case cases[] = {
        { "button of 19",            look.getTextButtonFont (button, 19), 13.0f, true },
        { "button of 28",            look.getTextButtonFont (button, 28), 13.0f, true },
        { "button of 18",            look.getTextButtonFont (button, 18), 12.0f, true },
        { "button of 6",             look.getTextButtonFont (button, 6),  0.1f,  true },
        { "button of 0",             look.getTextButtonFont (button, 0),  0.1f,  true },
        { "combo box",               look.getComboBoxFont (box),          13.0f, false },
        { "label carrying bold 20",  look.getLabelFont (label),           13.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_EQ (c.font.isBold(), c.bold);
        EXPECT_FALSE (c.font.isItalic());
    }
}

TEST (DarkLook, aLabelIsDrawnPlainAt13WhateverFontItCarries)
{
    // Created before the labels, which are given no look of their own and so depend on this object
    // while they are drawn.
    test::ScopedDarkLook look;

    const auto drawn = [] (const juce::Font& font)
    {
        // The letters outside ASCII need fromUTF8; a plain char literal would not be read as UTF-8
        // by juce::String.
        juce::Label label ({}, juce::String::fromUTF8 ("Döngü ölçüsü"));
        label.setFont (font);
        label.setBounds (0, 0, 160, 24);
        // The fixed scale of 1.0 keeps every snapshot at the label's 160 x 24, so the images can
        // be compared pixel by pixel.
        return label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
    };

    const auto plain13 = drawn (juce::Font (13.0f, juce::Font::plain));
    const auto bold20 = drawn (juce::Font (20.0f, juce::Font::bold));
    const auto italic9 = drawn (juce::Font (9.0f, juce::Font::italic));

    for (int y = 0; y < plain13.getHeight(); ++y)
        for (int x = 0; x < plain13.getWidth(); ++x)
        {
            // ASSERT stops at the first differing pixel and names its place; with EXPECT a wrong
            // font could report thousands of failures.
            ASSERT_EQ (bold20.getPixelAt (x, y), plain13.getPixelAt (x, y)) << x << ", " << y;
            ASSERT_EQ (italic9.getPixelAt (x, y), plain13.getPixelAt (x, y)) << x << ", " << y;
        }
}

TEST (ChannelColours, lookupWrapsIntoTheTable)
{
    struct Case { int index; juce::uint32 argb; };

    // The table repeats every 16 entries: 16 gives the colour of 0, and 24 that of 8. Index -1
    // must give the colour of 15, which a bare % would miss, since in C++ -1 % 16 is -1. Indices 0
    // and 7 share one colour, so equal colours do not mean equal indices.
    const Case cases[] = {
        { 0, 0xff94a3b8 }, { 7, 0xff94a3b8 }, { 8, 0xfff87171 }, { 13, 0xff60a5fa }, { 15, 0xfff472b6 },
        { 16, 0xff94a3b8 }, { 24, 0xfff87171 }, { -1, 0xfff472b6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (theme::channelColours (c.index).getARGB(), c.argb);
    }

    // Ties two entries to the named theme colours, so that the table and the names cannot drift
    // apart unnoticed.
    EXPECT_EQ (theme::channelColours (13), theme::blue);
    EXPECT_EQ (theme::channelColours (0), theme::textDim);
}

//==============================================================================
/** A text button drawn by the look into an image over the window background. */
class PaintedButton : public ::testing::Test
{
protected:
    static constexpr int width = 70, height = 28;

    PaintedButton()
    {
        button.setButtonText ("Dur");
        button.setBounds (0, 0, width, height);
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // Laid down first because the toggled body is translucent and the expected colours are
        // blends over this background.
        g.fillAll (theme::background);
        // Draws the button straight into the image, so no window or screen is needed.
        button.paintEntireComponent (g, false);
        return image;
    }

    /** The brightest pixel of the text, in the middle of the button. */
    static juce::Colour brightestTextPixel (const juce::Image& image)
    {
        // Starts as transparent black with brightness 0, so the first pixel with any brightness
        // replaces it. Leaving out 10 columns at each side and 6 rows at the top and bottom keeps
        // the outline out of the search. Smoothed glyph edges are mixed with the body, so the
        // brightest pixel is one that the text covers fully. This works only while the text is
        // brighter than the body.
        juce::Colour brightest;

        for (int y = 6; y < height - 6; ++y)
            for (int x = 10; x < width - 10; ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = image.getPixelAt (x, y);

        return brightest;
    }

    // Compares red, green and blue each on its own, because blending rounds to whole steps; alpha
    // is not compared.
    static void expectNear (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << argb (actual) << " vs " << argb (expected);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << argb (actual) << " vs " << argb (expected);
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << argb (actual) << " vs " << argb (expected);
    }

    // Must stay above the button: members are built in this order and destroyed in reverse, so the
    // look is there for the button's whole life.
    test::ScopedDarkLook look;
    juce::TextButton button;
};

TEST_F (PaintedButton, bodyAndOutlineInEveryState)
{
    // The toggled fill is the accent at a quarter alpha, so what the image shows is its blend with
    // the background.
    const auto toggledBody = theme::background.overlaidWith (theme::accent.withAlpha (0.25f));

    struct Case
    {
        const char* name;
        juce::Button::ButtonState state;
        bool toggled, enabled;
        juce::Colour body, outline;
        // One step of rounding is allowed by default; a row may give its own value, as the toggled
        // one does with 2.
        int outlineTolerance = 1;
    };

    // In the toggled row the body's alpha of 0.25 at half coverage counts as 0.125; the outline,
    // accent at 0.8, is then blended over that. The other rows expect the plain outline colour,
    // also when the button is disabled, since only its text fades.
    const Case cases[] = {
        { "normal",   juce::Button::buttonNormal, false, true,  theme::buttonFill,        theme::outline },
        { "over",     juce::Button::buttonOver,   false, true,  juce::Colour (62, 73, 92),  theme::outline },
        { "down",     juce::Button::buttonDown,   false, true,  juce::Colour (82, 92, 109), theme::outline },
        // The body, inset by half a pixel, covers half of the outline's pixel; two blends round twice.
        { "toggled",  juce::Button::buttonNormal, true,  true,  toggledBody,
          theme::background.overlaidWith (theme::accent.withAlpha (0.125f)).overlaidWith (theme::accent.withAlpha (0.8f)), 2 },
        { "disabled", juce::Button::buttonNormal, false, false, theme::buttonFill,        theme::outline },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same button serves all rows, so each row sets all three properties. The state comes
        // last because a change of enablement makes a JUCE button work out its state again, which
        // would undo an earlier setState.
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setState (c.state);

        const auto image = paint();
        // The point (4, 14) is inside the body but left of the text. The outline is read at the
        // middle of the left edge and at x = 70 / 2 - 20 = 15 on the top edge, both away from the
        // corners.
        expectNear (image.getPixelAt (4, height / 2), c.body, 1);
        expectNear (image.getPixelAt (0, height / 2), c.outline, c.outlineTolerance);
        expectNear (image.getPixelAt (width / 2 - 20, 0), c.outline, c.outlineTolerance);
    }
}

TEST_F (PaintedButton, textInTheTextColoursAndAtHalfAlphaWhenDisabled)
{
    const auto fullText = brightestTextPixel (paint());
    expectNear (fullText, theme::text, 2);

    button.setToggleState (true, juce::dontSendNotification);
    expectNear (brightestTextPixel (paint()),
                theme::background.overlaidWith (theme::accent.withAlpha (0.25f)).overlaidWith (theme::accent), 2);

    // Switched off first, so that the expected blend below starts from the normal fill and not
    // from the toggled one.
    button.setToggleState (false, juce::dontSendNotification);
    button.setEnabled (false);
    // Half alpha applies to the text alone: the text colour is blended at 0.5 over an unchanged
    // button fill.
    expectNear (brightestTextPixel (paint()), theme::buttonFill.overlaidWith (theme::text.withAlpha (0.5f)), 2);

    // Highlight and press never change the text.
    button.setEnabled (true);
    // The pressed body is lighter than the normal one, yet the brightest pixel must still be the
    // plain text colour.
    button.setState (juce::Button::buttonDown);
    expectNear (brightestTextPixel (paint()), theme::text, 2);
}

TEST (DarkLook, theFileDialogsSizesAndTimesInTheProgramsWords)
{
    struct Case { const char* juce; const char* shown; };
    // Only the unit word for bytes changes, and singular and plural both become the same word:
    // replacing just "byte" would turn "2 bytes" into "2 bayts". KB and MB sizes and an empty text
    // pass through as they are.
    const Case sizes[] = {
        { "1 byte", "1 bayt" }, { "2 bytes", "2 bayt" }, { "1023 bytes", "1023 bayt" },
        { "4.9 KB", "4.9 KB" }, { "1.0 MB", "1.0 MB" }, { "", "" },
    };

    for (const auto& c : sizes)
    {
        SCOPED_TRACE (c.juce);
        EXPECT_EQ (DarkLook::fileSizeText (c.juce), c.shown);
    }

    // In the machine's own time zone, as the dialog shows it.
    EXPECT_EQ (DarkLook::fileTimeText (juce::Time (2026, 11, 31, 1, 58)), "31.12.2026 01:58");
    // juce::Time counts months from 0, so the 0 here is printed as 01 and the 11 above as 12.
    // Days, months and hours are padded to two digits, and hours run to 23.
    EXPECT_EQ (DarkLook::fileTimeText (juce::Time (2027, 0, 5, 23, 7)), "05.01.2027 23:07");
}

} // namespace
} // namespace orvek

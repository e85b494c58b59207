#pragma once

// Off-screen testing of interface components: the program's look-and-feel as the default,
// painting into images, and mouse events handed straight to a component, so that no window
// and no display are needed.

#include "support/ScopedDarkLook.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>
#include <vector>

namespace orvek::test
{

/** The component and its children painted into an image of its size. */
inline juce::Image paintToImage (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** Saves a picture as build/screenshots/<name>.png, for a person to look at. */
inline ::testing::AssertionResult saveScreenshotImage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (ORVEK_BINARY_DIR).getChildFile ("screenshots");
    folder.createDirectory();

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (image.isValid() && out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "could not write " << file.getFullPathName();
}

/** "ff22c55e": a pixel as ARGB hex, for readable failures. */
inline std::string argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).toDisplayString (true).toLowerCase().toStdString();
}

inline std::string argbOf (juce::Colour colour)
{
    return colour.toDisplayString (true).toLowerCase().toStdString();
}

/** The colour a fill of `colour` gives over an opaque background, as the renderer blends it. */
inline juce::Colour blended (juce::Colour background, juce::Colour colour)
{
    return background.overlaidWith (colour);
}

/** Whether two colours differ by at most `tolerance` in each channel (blending rounds). */
inline bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    auto near = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue())
        && near (a.getAlpha(), b.getAlpha());
}

/** A mouse event on a component at a position in its own coordinates. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                      int numberOfClicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             numberOfClicks, false);
}

/** A left click on a button, pressed and released over it, as the user's click reaches it. */
inline void click (juce::Button& button)
{
    // Through juce::Component, where the mouse handlers are public.
    auto& component = static_cast<juce::Component&> (button);
    const auto centre = button.getLocalBounds().toFloat().getCentre();
    component.mouseDown (mouseEventAt (button, centre));
    component.mouseUp (mouseEventAt (button, centre, juce::ModifierKeys()));
}

/** The text box of a slider, where the user types a value. */
inline juce::Label* sliderTextBox (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

/** Types a text into a slider's text box and confirms it. */
inline void typeIntoSlider (juce::Slider& slider, const juce::String& typed)
{
    auto* box = sliderTextBox (slider);
    ASSERT_NE (box, nullptr);
    box->setText (typed, juce::sendNotificationSync);
}

/** Children with the rectangles their panel's layout function gives them. */
using Placements = std::vector<std::pair<juce::Component*, juce::Rectangle<int>>>;

struct ExpectedBounds
{
    const char* child;
    juce::Rectangle<int> bounds;
};

/** Each child's rectangle from the layout is the expected one, and the child stands there. */
inline void expectPlacements (const Placements& placements, const std::vector<ExpectedBounds>& expected)
{
    ASSERT_EQ (placements.size(), expected.size());

    for (size_t i = 0; i < placements.size(); ++i)
    {
        SCOPED_TRACE (expected[i].child);
        EXPECT_EQ (placements[i].second, expected[i].bounds);
        EXPECT_EQ (placements[i].first->getBounds(), expected[i].bounds);
    }
}

/** The texts of a combo box's items, in order. */
inline juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

inline std::string joined (const juce::StringArray& texts, const char* separator = "|")
{
    return texts.joinIntoString (separator).toStdString();
}

} // namespace orvek::test

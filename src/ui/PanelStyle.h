#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{

/** An interface text written in the source as UTF-8. */
inline juce::String uiText (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

/** A label's fixed text and colour; labels are drawn in the look-and-feel's font. */
inline void setUpLabel (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}

/** The rounded body and outline every panel of the main window sits on. */
inline void paintPanelBackground (juce::Graphics& g, juce::Rectangle<int> localBounds)
{
    const auto bounds = localBounds.toFloat();

    g.setColour (theme::panel);
    g.fillRoundedRectangle (bounds, 6.0f);

    g.setColour (theme::outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);
}

} // namespace orvek

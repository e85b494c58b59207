#pragma once

#include "ui/MixerPanel.h"

namespace orvek
{

/** What the tests reach inside the MixerPanel. */
struct MixerPanelPeer
{
    MixerPanel& p;

    MixerPanel::Strip& strip (int channel)  { return *p.strips[(size_t) (channel - 1)]; }
    juce::Viewport& viewport()              { return p.viewport; }
    juce::Component& content()              { return p.content; }
    juce::Label& title()                    { return p.titleLabel; }
};

} // namespace orvek

/*
 * Opens the private children, row marks and order menu of a SectionPanel to the tests through a
 * small struct that holds a reference. The accessors hand out the panel's own components, so what
 * a test clicks or sets there runs the panel's real handlers, and placements() pairs them with a
 * layout worked out afresh.
 */
#pragma once

#include "ui/SectionPanel.h"

#include "support/ComponentTesting.h"

namespace orvek
{

/** The panel's children and private steps, for the tests. */
struct SectionPanelPeer
{
    // A reference, not a copy: the panel must outlive the peer.
    SectionPanel& panel;

    juce::ListBox& list()            { return panel.list; }
    juce::Label& count()             { return panel.countLabel; }
    juce::Label& info()              { return panel.infoLabel; }
    juce::Slider& loopSlider()       { return panel.loopSlider; }
    juce::ToggleButton& canLoop()    { return panel.canLoopToggle; }
    juce::ComboBox& introKey()       { return panel.introKeyCombo; }
    juce::ComboBox& endingKey()      { return panel.endingKeyCombo; }
    int dropTargetRow() const        { return panel.dropTargetRow; }
    int playingRow() const           { return panel.playingRow; }
    int queuedRow() const            { return panel.queuedRow; }

    juce::PopupMenu orderMenu (int row) const { return panel.orderMenu (row); }

    std::function<void (int)> orderMenuCallback (int row)
    {
        // The SafePointer lets a test keep the returned function and call it after the panel is
        // deleted.
        return SectionPanel::orderMenuCallback (juce::Component::SafePointer<SectionPanel> (&panel), row);
    }

    /** The children and the rectangles they were given, in the order of the layout. */
    test::Placements placements()
    {
        const auto l = SectionPanel::layoutFor (panel.getLocalBounds());
        return { { &panel.titleLabel, l.title }, { &panel.countLabel, l.count }, { &panel.list, l.list },
                 { &panel.loopLabel, l.loopLabel }, { &panel.loopSlider, l.loopSlider }, { &panel.canLoopToggle, l.canLoop },
                 { &panel.introKeyLabel, l.introKeyLabel }, { &panel.introKeyCombo, l.introKeyCombo },
                 { &panel.endingKeyLabel, l.endingKeyLabel }, { &panel.endingKeyCombo, l.endingKeyCombo },
                 { &panel.infoLabel, l.info } };
    }
};

} // namespace orvek

/*
 * Hands the tests references to the live widgets of one CasmPanel, so that a test reads what the
 * panel shows and drives the same objects a user would. The accessors compute nothing and keep no
 * copy, so a change made through them is a change to the panel itself. placements() is the
 * exception: it asks CasmPanel::layoutFor again for the present size of the rows and pairs the
 * rectangles with the widgets, which lets a test compare the computed layout with the bounds
 * really set.
 */
#pragma once

#include "ui/CasmPanel.h"

#include "support/ComponentTesting.h"

namespace orvek
{

/** The panel's widgets, for the tests. */
struct CasmPanelPeer
{
    // A reference, not an owner: the panel has to be constructed before its peer and outlive it.
    CasmPanel& p;

    juce::Label& channel()          { return p.channelLabel; }
    juce::Label& scopeInfo()        { return p.scopeInfoLabel; }
    juce::Label& rootValue()        { return p.rootValueLabel; }
    juce::Label& highKeyLabel()     { return p.highKeyLabel; }
    juce::Label& rtrLabel()         { return p.rtrLabel; }
    juce::TextButton& global()      { return p.globalButton; }
    juce::TextButton& section()     { return p.sectionButton; }
    juce::ComboBox& role()          { return p.roleBox; }
    juce::ComboBox& ntr()           { return p.ntrBox; }
    juce::ComboBox& ntt()           { return p.nttBox; }
    juce::ComboBox& highKey()       { return p.highKeyBox; }
    juce::ComboBox& rtr()           { return p.rtrBox; }
    juce::Slider& lo()              { return p.loSlider; }
    juce::Slider& hi()              { return p.hiSlider; }
    juce::Slider& volume()          { return p.volumeSlider; }
    juce::Slider& pan()             { return p.panSlider; }
    juce::Slider& reverb()          { return p.reverbSlider; }
    juce::Slider& chorus()          { return p.chorusSlider; }
    juce::ToggleButton& mute()      { return p.muteToggle; }
    juce::ToggleButton& bypass()    { return p.bypassToggle; }
    juce::ToggleButton& minor()     { return p.minorToggle; }
    juce::ToggleButton& major()     { return p.majorToggle; }
    juce::ToggleButton& c7()        { return p.c7Toggle; }
    juce::TextButton& copyCasm()    { return p.copyCasmButton; }
    juce::TextButton& copyMixer()   { return p.copyMixerButton; }
    juce::Viewport& viewport()      { return p.viewport; }
    juce::Component& rows()         { return p.rows; }

    /** Every child with the rectangle the layout gives it, top to bottom. */
    test::Placements placements()
    {
        // The size comes from the rows, not from the panel, because the rows can be larger than
        // what is in view. With the panel at 340 x 400 the tests expect rows of 330 x 497, and
        // these rectangles are in that space. The copy mixer button has to stay last in the list:
        // the layout test takes back() as the bottom row.
        const auto l = CasmPanel::layoutFor (p.rows.getLocalBounds());
        return { { &p.titleLabel, l.title }, { &p.channelLabel, l.channel }, { &p.scopeLabel, l.scopeLabel },
                 { &p.globalButton, l.globalButton }, { &p.sectionButton, l.sectionButton }, { &p.scopeInfoLabel, l.scopeInfo },
                 { &p.roleLabel, l.roleLabel }, { &p.roleBox, l.roleBox }, { &p.ntrLabel, l.ntrLabel }, { &p.ntrBox, l.ntrBox },
                 { &p.nttLabel, l.nttLabel }, { &p.nttBox, l.nttBox }, { &p.loLabel, l.loLabel }, { &p.loSlider, l.loSlider },
                 { &p.hiLabel, l.hiLabel }, { &p.hiSlider, l.hiSlider }, { &p.highKeyLabel, l.highKeyLabel },
                 { &p.highKeyBox, l.highKeyBox }, { &p.rtrLabel, l.rtrLabel }, { &p.rtrBox, l.rtrBox },
                 { &p.rootLabel, l.rootLabel }, { &p.rootValueLabel, l.rootValue }, { &p.flagsLabel, l.flagsLabel },
                 { &p.muteToggle, l.mute }, { &p.bypassToggle, l.bypass }, { &p.minorToggle, l.minor },
                 { &p.majorToggle, l.major }, { &p.c7Toggle, l.c7 }, { &p.mixerLabel, l.mixerLabel },
                 { &p.volumeLabel, l.volumeLabel }, { &p.volumeSlider, l.volumeSlider }, { &p.panLabel, l.panLabel },
                 { &p.panSlider, l.panSlider }, { &p.reverbLabel, l.reverbLabel }, { &p.reverbSlider, l.reverbSlider },
                 { &p.chorusLabel, l.chorusLabel }, { &p.chorusSlider, l.chorusSlider },
                 { &p.copyCasmButton, l.copyCasm }, { &p.copyMixerButton, l.copyMixer } };
    }
};

} // namespace orvek

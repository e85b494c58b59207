#pragma once

#include "model/ChannelSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvek
{

/** Edits the CASM settings and mixer values of one channel in one scope (the global defaults
    or the selected section). It keeps no reference to the style: it is handed the record to
    show and reports every edit as a key and an integer value. */
class CasmPanel final : public juce::Component
{
public:
    CasmPanel();
    ~CasmPanel() override;

    std::function<void (bool sectionScope)> onScopeChanged;
    std::function<void (const juce::String& key, int value)> onValueChanged;
    std::function<void()> onCopyCasm;
    std::function<void()> onCopyMixer;

    /** Shows one record; reports nothing. */
    void showSettings (const ChannelSettings& settings, int channel, bool sectionScope,
                       const juce::String& sectionName, bool hasSections);

    /** Puts the guitar or the normal NTT list into the NTT box (nothing when it holds it already). */
    void fillNttList (bool guitar);

    //==============================================================================
    /** Every child's rectangle for the panel's local bounds. */
    struct Layout
    {
        juce::Rectangle<int> title, channel, scopeLabel, globalButton, sectionButton, scopeInfo;

        // The eight setting rows: caption and control.
        juce::Rectangle<int> roleLabel, roleBox, ntrLabel, ntrBox, nttLabel, nttBox,
                             loLabel, loSlider, hiLabel, hiSlider, highKeyLabel, highKeyBox,
                             rtrLabel, rtrBox, rootLabel, rootValue;

        juce::Rectangle<int> flagsLabel, mute, bypass, minor, major, c7;

        juce::Rectangle<int> mixerLabel, volumeLabel, volumeSlider, panLabel, panSlider,
                             reverbLabel, reverbSlider, chorusLabel, chorusSlider;

        juce::Rectangle<int> copyCasm, copyMixer;
    };

    /** Where the rows go inside bounds of this size: at their full heights from fullHeight
        on; lower, every row and gap tightens evenly down to smallestHeight, below which the
        rows keep that height and scroll. */
    static Layout layoutFor (juce::Rectangle<int> localBounds);

    /** The bounds of the scrolled rows for the panel's local bounds: the panel's own while it
        is at least smallestHeight high, else that high and a scroll bar narrower. */
    static juce::Rectangle<int> rowsBoundsFor (juce::Rectangle<int> localBounds);

    static int fullHeight();
    static int smallestHeight();

    /** What a typed note-limit text means: the number in parentheses ("C4 (64)"), else a note
        name as noteName writes it ("C#3") or with a flat ("Db3"), else the first integer; 0
        without digits; 0..127. */
    static int noteLimitFromText (const juce::String& text);

    /** The source-root line of a channel, by its role. */
    static juce::String rootText (const ChannelSettings& settings);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    friend struct CasmPanelPeer;

    void report (const char* key, int value);
    void ntrEdited();
    void updateHighKeyEnabled();

    bool updating = false;
    int nttListKind = -1;

    juce::Label titleLabel, channelLabel, scopeLabel, scopeInfoLabel;
    juce::TextButton globalButton, sectionButton;
    juce::Label roleLabel, ntrLabel, nttLabel, loLabel, hiLabel, highKeyLabel, rtrLabel, rootLabel, rootValueLabel,
                mixerLabel, flagsLabel;
    juce::ComboBox roleBox, ntrBox, nttBox, highKeyBox, rtrBox;
    juce::Slider loSlider, hiSlider, volumeSlider, panSlider, reverbSlider, chorusSlider;
    juce::Label volumeLabel, panLabel, reverbLabel, chorusLabel;
    juce::ToggleButton muteToggle, bypassToggle, minorToggle, majorToggle, c7Toggle;
    juce::TextButton copyCasmButton, copyMixerButton;

    juce::Component rows;   // every widget above, scrolled by the viewport when the panel is low
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CasmPanel)
};

} // namespace orvek

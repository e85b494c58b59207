#pragma once

#include "model/Style.h"
#include "player/MidiPlatform.h"
#include "player/StylePlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvek
{

/** One strip per MIDI channel: number, activity light, role, transposition label, note count
    and range, the CASM mute mark, and "M"/"S" buttons that mute and solo in the player.
    It changes nothing in the style; its owner refreshes it through setSelection. */
class MixerPanel final : public juce::Component,
                         public juce::Timer
{
public:
    /** The clock gives the millisecond counter the player stamps its note-ons with. */
    MixerPanel (Style* styleToShow, StylePlayer* playerToUse, PlaybackClock& clockToUse = systemPlaybackClock());
    ~MixerPanel() override;

    struct Strip final : public juce::Component
    {
        Strip (MixerPanel* owner, int channelIndex);
        ~Strip() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        /** The texts of the rows, top to bottom; the mute mark only when set. */
        juce::StringArray rowTexts() const;

        /** One line of text as paint draws it, in the strip's coordinates. */
        struct TextLine
        {
            juce::String text;
            juce::Font font;
            juce::Rectangle<int> area;
            juce::Colour colour;
            juce::Justification justification;
        };

        /** Every line the strip draws at its present size. A row whose text is wider than the
            strip is drawn in a smaller font, down to a smallest readable one, or, when it still
            does not fit, on two lines split at its blank; the title leaves room for the light. */
        std::vector<TextLine> textLines() const;

        /** Where the activity light is drawn: the right end of the title row. */
        juce::Rectangle<float> lightBounds() const;

        MixerPanel* panel;
        int index;
        juce::TextButton muteButton { "M" };
        juce::TextButton soloButton { "S" };
        ChannelSettings settings;
        NoteStats stats;
        bool selected = false;
        float level = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Strip)
    };

    std::function<void (int channel)> onChannelSelected;

    /** Refreshes every strip: settings of the scope, note statistics of the section (or of the
        whole style when null), the highlighted channel and the player's mute and solo. */
    void setSelection (bool sectionScope, const juce::String& sectionName, int selectedChannel, const Section* section);

    //==============================================================================
    struct Layout
    {
        juce::Rectangle<int> title, viewport;
        int stripWidth = 0;
        juce::Rectangle<int> content;   // in the viewport's coordinates
    };

    static Layout layoutFor (juce::Rectangle<int> localBounds);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Updates the activity lights from the player's note-on stamps. */
    void timerCallback() override;

private:
    friend struct MixerPanelPeer;

    Style* style;
    StylePlayer* player;
    PlaybackClock& clock;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<Strip>> strips;
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPanel)
};

} // namespace orvek

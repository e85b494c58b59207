#pragma once

#include "model/Style.h"
#include "player/StylePlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvek
{

/** The note map: sixteen lanes, one per channel, with the beat and bar grid of the shown
    section's loop, its notes by pitch and, while that section plays, the playhead.
    It draws the style's own events and polls the player's published position. */
class NoteView final : public juce::Component,
                       public juce::Timer
{
public:
    NoteView (const Style* styleToShow, const StylePlayer* playerToFollow);
    ~NoteView() override;

    std::function<void (int channel)> onChannelClicked;

    /** The highlighted lane, 1..16; the owner writes it and repaints. */
    int selectedChannel = 9;

    /** The section to show, by its position in the style; an invalid one shows none. */
    void setSection (int index);

    /** Repaints after edits of the style. */
    void refresh();

    /** Where the lanes are: the bounds less the margin, the lane numbers and the title. */
    juce::Rectangle<float> noteArea() const;

    /** "NOTA HARİTASI", with the section's name when one is shown. */
    juce::String titleText() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Follows the player's position while the shown section plays. */
    void timerCallback() override;

private:
    friend struct NoteViewPeer;

    const Section* shownSection() const;
    void paintGrid (juce::Graphics&, juce::Rectangle<float> area, int64_t bar, int64_t total, float pixelsPerTick) const;
    void paintNotes (juce::Graphics&, juce::Rectangle<float> area, const Section&, int64_t total, float pixelsPerTick) const;

    const Style* style;
    const StylePlayer* player;
    int sectionIndex = -1;
    int playhead = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteView)
};

} // namespace orvek

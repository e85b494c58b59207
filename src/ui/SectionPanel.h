#pragma once

#include "model/Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvek
{

/** The list of the section panel. A dragged row is shown as the list draws it, translucent,
    inside the panel: a drag image in a window of its own is drawn opaque where the desktop
    cannot show windows see-through, and would hide the row it is dropped on. */
class SectionRowList final : public juce::ListBox
{
public:
    juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y) override;
};

/** The section list of the main window with the loop length, the Ending's can-loop flag and
    the device's Intro and Ending keys of the selected section.

    It edits those values in the Style directly and reports everything else (selection,
    double-click, order menu, drops) to its owner, which does the reordering. */
class SectionPanel final : public juce::Component,
                           public juce::DragAndDropContainer,
                           public juce::DragAndDropTarget,
                           public juce::ListBoxModel
{
public:
    explicit SectionPanel (Style& styleToShow);
    ~SectionPanel() override;

    std::function<void (int row)> onSelect;
    std::function<void()> onChanged;
    std::function<void (int row)> onPlay;
    std::function<void (int row, int number)> onRenumber;
    std::function<void (int from, int to)> onReorder;

    /** Rebuilds the list, the controls and the information text from the style. */
    void refresh();

    /** Selects a row (none when out of range) without calling onSelect, then refreshes. */
    void selectSection (int row);

    /** The playing and queued marks; repaints only when one of them changes. */
    void setPlayingSections (int playingRowToShow, int queuedRowToShow);

    //==============================================================================
    /** Every child's rectangle for the panel's local bounds. */
    struct Layout
    {
        juce::Rectangle<int> title, count, list,
                             loopLabel, loopSlider, canLoop,
                             introKeyLabel, introKeyCombo,
                             endingKeyLabel, endingKeyCombo,
                             info;
    };

    static Layout layoutFor (juce::Rectangle<int> localBounds);

    /** The second line of a row: "4 ölçü", with the can-loop, playing or queued mark. */
    static juce::String rowSecondLine (const Section& section, bool isPlaying, bool isQueued);

    /** Kind and tick range of a section, or the hint for an empty style. */
    static juce::String infoText (const Style& style, int row);

    /** The colour bar of a row. */
    static juce::Colour kindColour (int kind);

    /** How a row looks while it is dragged: drawn as in the list, on the list's background,
        at the opacity of dragImageAlpha, at twice the pixels of its size. */
    juce::ScaledImage rowDragImage (int row, int width, int height);

    static constexpr float dragImageAlpha = 0.6f;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;

private:
    friend struct SectionPanelPeer;

    bool isValidRow (int row) const noexcept;
    int selectedRow() const;
    int rowUnder (juce::Point<int> panelPosition) const;
    int dropMarkFor (const SourceDetails&) const;
    void setDropTargetRow (int row);

    void fillKeyCombo (juce::ComboBox& combo, int kind, const juce::String& prefix, int storedKey);
    void keyComboChanged (juce::ComboBox& combo, int32_t& storedKey);

    juce::PopupMenu orderMenu (int row) const;
    void orderMenuChosen (int row, int result);
    static std::function<void (int)> orderMenuCallback (juce::Component::SafePointer<SectionPanel> panel, int row);

    int32_t dropTargetRow = -1;
    Style& style;

    SectionRowList list;
    juce::Label titleLabel, countLabel, loopLabel, infoLabel;
    juce::Slider loopSlider;
    juce::ToggleButton canLoopToggle;
    juce::Label introKeyLabel;
    juce::ComboBox introKeyCombo;
    juce::Label endingKeyLabel;
    juce::ComboBox endingKeyCombo;

    int32_t playingRow = -1;
    int32_t queuedRow = -1;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};

} // namespace orvek

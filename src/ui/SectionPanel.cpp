/*
 * Lists a style's sections and edits the selected one's loop settings, along with the style's
 * intro and ending keys. Edits are written straight into the style and then announced through
 * onChanged, while selecting, playing, renumbering and reordering are passed to callbacks. refresh
 * copies the style back into the controls, with the updating flag raised so that their callbacks
 * do not take this for an edit by the user. Dragging a row starts in the list, which asks the
 * panel for a picture and starts the drag in the panel; the panel then marks the row under the
 * pointer and reports the drop.
 */
#include "SectionPanel.h"

#include "PanelStyle.h"

namespace orvek
{
namespace
{

// The panel's own texts, as the user reads them.
namespace texts
{
    const char* const title        = "BÖLÜMLER";
    const char* const sections     = " bölüm";
    const char* const loop         = "Döngü ölçüsü";
    const char* const canLoop      = "Döngü olabilir (cihazda 2. basış döngü)";
    const char* const introKey     = "Intro tuşu";
    const char* const endingKey    = "Ending tuşu";
    const char* const openAFile    = "Bir MIDI veya ZKV dosyası açın";
    const char* const measures     = " ölçü";
    const char* const loops        = "  ∞ döngü";
    const char* const playing      = "   ▶ çalıyor";
    const char* const queued       = "   ⏳ sırada";
    const char* const orderHeader  = " → sıra";
    const char* const orderItem    = ". sıra";
}

constexpr int rowHeight = 46;

} // namespace

// The panel keeps a reference to the style, so the style has to outlive it. The list gets its
// model before the final refresh, which asks it for the row count.
SectionPanel::SectionPanel (Style& styleToShow)
    : style (styleToShow)
{
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, theme::panel);

    setUpLabel (titleLabel, uiText (texts::title), theme::textDim);
    setUpLabel (countLabel, {}, theme::textMuted);
    countLabel.setJustificationType (juce::Justification::centredRight);
    setUpLabel (loopLabel, uiText (texts::loop), theme::textDim);
    setUpLabel (infoLabel, {}, theme::textMuted);
    infoLabel.setJustificationType (juce::Justification::topLeft);
    setUpLabel (introKeyLabel, uiText (texts::introKey), theme::textDim);
    setUpLabel (endingKeyLabel, uiText (texts::endingKey), theme::textDim);

    loopSlider.setSliderStyle (juce::Slider::IncDecButtons);
    loopSlider.setRange (1.0, 64.0, 1.0);
    loopSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 44, 22);

    canLoopToggle.setButtonText (uiText (texts::canLoop));
    canLoopToggle.setColour (juce::ToggleButton::textColourId, theme::textDim);

    // The row is looked up when the value changes, not when the callback is set up, so the edit
    // goes to the section selected at that moment. The style is written before onChanged runs, and
    // its receiver can read the new value there.
    loopSlider.onValueChange = [this]
    {
        if (updating)
            return;

        const auto row = selectedRow();

        if (! isValidRow (row))
            return;

        style.sections[(size_t) row].measures = (int32_t) loopSlider.getValue();
        list.repaintRow (row);

        if (onChanged)
            onChanged();
    };

    canLoopToggle.onClick = [this]
    {
        if (updating)
            return;

        const auto row = selectedRow();

        if (! isValidRow (row))
            return;

        style.sections[(size_t) row].canLoop = canLoopToggle.getToggleState();
        list.repaintRow (row);

        if (onChanged)
            onChanged();
    };

    // Both boxes share one handler; the reference tells it which field of the style to write.
    introKeyCombo.onChange = [this] { keyComboChanged (introKeyCombo, style.introKey); };
    endingKeyCombo.onChange = [this] { keyComboChanged (endingKeyCombo, style.endingKey); };

    for (auto* child : std::initializer_list<juce::Component*> { &list, &titleLabel, &countLabel, &loopLabel, &infoLabel,
                                                                 &loopSlider, &canLoopToggle, &introKeyLabel, &introKeyCombo,
                                                                 &endingKeyLabel, &endingKeyCombo })
        addAndMakeVisible (child);

    refresh();
}

SectionPanel::~SectionPanel()
{
    // The panel is the list's model and the list is a member, destroyed after this body. Detaching
    // it first keeps the list from calling a model that is already being taken apart.
    list.setModel (nullptr);
}

//==============================================================================
bool SectionPanel::isValidRow (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, (int) style.sections.size());
}

// Gives -1 when no row is selected, which isValidRow rejects.
int SectionPanel::selectedRow() const
{
    return list.getSelectedRow (0);
}

// Run this after any change to the style's sections or keys, as the list and the controls hold
// copies of what they show.
void SectionPanel::refresh()
{
    // updateContent drops a selection that lies past the new end of the list and reports it
    // through selectedRowsChanged. Without the flag that would call refresh again from inside
    // itself and tell the owner of a selection the user did not make.
    updating = true;
    list.updateContent();

    const auto count = (int) style.sections.size();
    countLabel.setText (juce::String (count) + uiText (texts::sections), juce::dontSendNotification);

    const auto row = selectedRow();
    const auto valid = isValidRow (row);
    const auto* section = valid ? &style.sections[(size_t) row] : nullptr;
    const auto isEnding = section != nullptr && section->kind == SectionKind::Ending;

    loopSlider.setEnabled (valid);
    canLoopToggle.setEnabled (isEnding);
    // The loop mark applies to endings. Other kinds show the box off and disabled, whatever their
    // stored flag is, and that flag is left alone.
    canLoopToggle.setToggleState (isEnding && section->canLoop, juce::dontSendNotification);

    fillKeyCombo (introKeyCombo, SectionKind::Intro, "Intro ", style.introKey);
    fillKeyCombo (endingKeyCombo, SectionKind::Ending, "Ending ", style.endingKey);

    // The value is set without notification because an asynchronous one would arrive after the
    // flag is down and be taken for an edit. With no section selected, the disabled slider keeps
    // its last value.
    if (section != nullptr)
        loopSlider.setValue (section->measures, juce::dontSendNotification);

    infoLabel.setText (infoText (style, row), juce::dontSendNotification);

    updating = false;
    list.repaint();
}

// Offers the numbers 1 to 3 that sections of this kind have. Item ids are the section numbers
// themselves, so keyComboChanged can store the id as the key.
void SectionPanel::fillKeyCombo (juce::ComboBox& combo, int kind, const juce::String& prefix, int storedKey)
{
    combo.clear (juce::dontSendNotification);
    // Indexed by section number; element 0 stays unused. Several sections with the same number
    // still give one item.
    bool numberExists[4] = {};

    for (const auto& s : style.sections)
        if (s.kind == kind && s.number >= 1 && s.number <= 3)
            numberExists[s.number] = true;

    for (int m = 1; m <= 3; ++m)
        if (numberExists[m])
            combo.addItem (prefix + juce::String (m), m);

    combo.setEnabled (combo.getNumItems() > 0);

    // Without a section of this kind the box stays empty and disabled, and the stored key is not
    // changed.
    if (combo.getNumItems() == 0)
        return;

    // A key of 0 was never set and counts as 1. A key no section of the kind has (a CFG file
    // may set one) is shown as the text it is, with no item picked, so that picking any item
    // changes it.
    const auto key = storedKey >= 1 ? storedKey : 1;

    // The range is tested before the table is read, so a stored key such as 7 does not index past
    // it. With intros 1 and 3 and a stored key of 2, the list offers those two and the box reads
    // "Intro 2".
    if (juce::isPositiveAndBelow (key, 4) && numberExists[key])
        combo.setSelectedId (key, juce::dontSendNotification);
    else
        combo.setText (prefix + juce::String (key), juce::dontSendNotification);
}

void SectionPanel::keyComboChanged (juce::ComboBox& combo, int32_t& storedKey)
{
    if (updating)
        return;

    const auto id = combo.getSelectedId();

    // An id of 0 means that no item is picked, as when the box shows free text, so there is no
    // number to store.
    if (id <= 0)
        return;

    storedKey = id;

    if (onChanged)
        onChanged();
}

juce::String SectionPanel::infoText (const Style& style, int row)
{
    const auto count = (int) style.sections.size();

    // The prompt to open a file appears when the style has no sections; with sections but no valid
    // row the text is empty.
    if (! juce::isPositiveAndBelow (row, count))
        return count > 0 ? juce::String() : uiText (texts::openAFile);

    const auto& s = style.sections[(size_t) row];
    const auto tpm = juce::jmax (1, ticksPerMeasure (style));
    // Ticks 0 to 7680 with 1920 ticks per measure give 4.00. The difference is taken in 64 bits so
    // that distant ticks cannot overflow, and tpm is at least 1, so the division is defined.
    const auto length = (double) ((int64_t) s.endTick - (int64_t) s.startTick) / (double) tpm;

    return sectionKindLabel (s.kind) + "\nTick " + juce::String (s.startTick) + " - " + juce::String (s.endTick)
         + "  (" + juce::String (length, 2) + uiText (texts::measures) + ")";
}

// Selects from code. An invalid row clears the selection, and onSelect is not called, because
// selectedRowsChanged returns while the flag is up.
void SectionPanel::selectSection (int row)
{
    updating = true;
    // The list has to learn the present row count first, or a section just added could not be
    // selected.
    list.updateContent();

    if (isValidRow (row))
        list.selectRow (row);
    else
        list.deselectAllRows();

    updating = false;
    // selectedRowsChanged skipped its own refresh above, so the controls are brought to the new
    // row here, after the flag is down.
    refresh();
}

// Returns early when nothing changed, so frequent calls cost no repaint. The rows are not checked:
// one that matches no section, such as -1, marks nothing.
void SectionPanel::setPlayingSections (int playingRowToShow, int queuedRowToShow)
{
    if (playingRowToShow == playingRow && queuedRowToShow == queuedRow)
        return;

    playingRow = playingRowToShow;
    queuedRow = queuedRowToShow;
    list.repaint();
}

//==============================================================================
SectionPanel::Layout SectionPanel::layoutFor (juce::Rectangle<int> localBounds)
{
    // In 300 by 600 the list gets y 32 to 430 and the controls the 162 pixels below it. The rows
    // and gaps among the controls take 106 of these, which leaves 56 for the info text. A change
    // to any row height therefore comes out of the info text unless 162 changes with it.
    Layout layout;
    auto area = localBounds.reduced (8);

    auto header = area.removeFromTop (20);
    layout.count = header.removeFromRight (70);
    layout.title = header;
    area.removeFromTop (4);

    auto controls = area.removeFromBottom (162);
    layout.list = area;

    // Cuts the next row from the top of the controls, so the calls have to follow the order on
    // screen. The label takes 100 pixels, the control 110, and the rest of the row stays free.
    auto labelledRow = [&controls] (int height, juce::Rectangle<int>& label, juce::Rectangle<int>& control)
    {
        auto row = controls.removeFromTop (height);
        label = row.removeFromLeft (100);
        control = row.removeFromLeft (110);
    };

    controls.removeFromTop (8);
    labelledRow (24, layout.loopLabel, layout.loopSlider);
    controls.removeFromTop (2);
    layout.canLoop = controls.removeFromTop (22);
    controls.removeFromTop (2);
    labelledRow (22, layout.introKeyLabel, layout.introKeyCombo);
    controls.removeFromTop (2);
    labelledRow (22, layout.endingKeyLabel, layout.endingKeyCombo);
    controls.removeFromTop (2);
    layout.info = controls;

    return layout;
}

void SectionPanel::resized()
{
    const auto layout = layoutFor (getLocalBounds());

    titleLabel.setBounds (layout.title);
    countLabel.setBounds (layout.count);
    list.setBounds (layout.list);
    loopLabel.setBounds (layout.loopLabel);
    loopSlider.setBounds (layout.loopSlider);
    canLoopToggle.setBounds (layout.canLoop);
    introKeyLabel.setBounds (layout.introKeyLabel);
    introKeyCombo.setBounds (layout.introKeyCombo);
    endingKeyLabel.setBounds (layout.endingKeyLabel);
    endingKeyCombo.setBounds (layout.endingKeyCombo);
    infoLabel.setBounds (layout.info);
}

void SectionPanel::paint (juce::Graphics& g)
{
    paintPanelBackground (g, getLocalBounds());
}

//==============================================================================
juce::Colour SectionPanel::kindColour (int kind)
{
    switch (kind)
    {
        case SectionKind::Intro:  return theme::blue;
        case SectionKind::Main:   return theme::success;
        case SectionKind::Fill:   return theme::warning;
        case SectionKind::Break:  return theme::violet;
        case SectionKind::Ending: return theme::danger;
        // A kind outside the five above still gets a visible bar, in the dim text colour.
        default:                  return theme::textDim;
    }
}

// A looping ending of 4 measures that is playing reads "4 ölçü  ∞ döngü   ▶ çalıyor". Playing wins
// over queued, so the line never carries both marks.
juce::String SectionPanel::rowSecondLine (const Section& section, bool isPlaying, bool isQueued)
{
    auto line = juce::String (section.measures) + uiText (texts::measures);

    if (section.kind == SectionKind::Ending && section.canLoop)
        line += uiText (texts::loops);

    if (isPlaying)
        line += uiText (texts::playing);
    else if (isQueued)
        line += uiText (texts::queued);

    return line;
}

// The list takes this count over in updateContent, so until that has run the two can differ;
// paintListBoxItem checks its row for this reason.
int SectionPanel::getNumRows()
{
    return (int) style.sections.size();
}

void SectionPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! isValidRow (row))
        return;

    const auto& section = style.sections[(size_t) row];
    // Leaves a margin of 2 pixels on each side. The row height of 46 gives a box 42 high and 34
    // for the text: 18 for the name and 16 for the second line. Sizes are held at zero or more for
    // very small rows.
    const auto w = (float) juce::jmax (0, width - 4);
    const auto h = (float) juce::jmax (0, height - 4);

    g.setColour (rowIsSelected ? theme::accent.withAlpha (0.12f) : theme::background.withAlpha (0.5f));
    g.fillRoundedRectangle (2.0f, 2.0f, w, h, 4.0f);

    g.setColour (rowIsSelected ? theme::accent : theme::outline);
    g.drawRoundedRectangle (2.5f, 2.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 4.0f, 1.0f);

    // The drop mark is drawn over the normal outline, so it also shows on a selected row.
    if (row == dropTargetRow)
    {
        g.setColour (theme::success);
        g.drawRoundedRectangle (3.0f, 3.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 4.0f, 2.0f);
    }

    const auto barWidth = juce::jmin (w, 4.0f);
    g.setColour (kindColour (section.kind));
    g.fillRoundedRectangle (2.0f, 2.0f, barWidth, h, 2.0f);

    juce::Rectangle<float> textArea (barWidth + 10.0f, 6.0f, juce::jmax (0.0f, w - barWidth - 16.0f), juce::jmax (0.0f, h - 8.0f));
    const auto firstLine = textArea.removeFromTop (juce::jmin (18.0f, textArea.getHeight())).toNearestInt();
    const auto secondLine = textArea.toNearestInt();

    g.setColour (theme::text);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (section.name, firstLine, juce::Justification::centredLeft, true);

    const auto isPlaying = row == playingRow;
    // A section that is both playing and queued counts as playing, for the colour as well as the
    // text.
    const auto isQueued = ! isPlaying && row == queuedRow;

    g.setColour (isPlaying ? theme::success : isQueued ? theme::warning : theme::textMuted);
    g.setFont (juce::Font (11.0f));
    g.drawText (rowSecondLine (section, isPlaying, isQueued), secondLine, juce::Justification::centredLeft, true);
}

void SectionPanel::selectedRowsChanged (int lastRowSelected)
{
    if (updating)
        return;

    // The controls show the new row before the owner hears of it. The row passed on can be -1 when
    // the selection was cleared.
    refresh();

    if (onSelect)
        onSelect (lastRowSelected);
}

void SectionPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (onPlay)
        onPlay (row);
}

//==============================================================================
juce::PopupMenu SectionPanel::orderMenu (int row) const
{
    juce::PopupMenu menu;

    if (! isValidRow (row))
        return menu;

    const auto& section = style.sections[(size_t) row];
    menu.addSectionHeader (section.name + uiText (texts::orderHeader));

    const auto sameKind = (int) std::count_if (style.sections.begin(), style.sections.end(),
                                               [&section] (const Section& s) { return s.kind == section.kind; });

    for (int j = 1; j <= sameKind; ++j)
    {
        const auto isCurrent = j == section.number;
        menu.addItem (j, juce::String (j) + uiText (texts::orderItem), ! isCurrent, isCurrent);
    }

    return menu;
}

void SectionPanel::orderMenuChosen (int row, int result)
{
    // The menu is open while the program runs on, so the row is checked again against the style as
    // it is now. A result of 0 means nothing was chosen.
    if (result <= 0 || ! isValidRow (row))
        return;

    if (onRenumber)
        onRenumber (row, result);
}

std::function<void (int)> SectionPanel::orderMenuCallback (juce::Component::SafePointer<SectionPanel> panel, int row)
{
    // The menu outlives a click; the panel may be gone when it closes.
    return [panel, row] (int result)
    {
        if (auto* p = panel.getComponent())
            p->orderMenuChosen (row, result);
    };
}

void SectionPanel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Other clicks are left to the list's own selection. The menu is shown asynchronously, so this
    // method returns before a choice is made and the answer comes through the callback.
    if (! e.mods.isPopupMenu() || ! isValidRow (row))
        return;

    orderMenu (row).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&list),
                                   orderMenuCallback (juce::Component::SafePointer<SectionPanel> (this), row));
}

//==============================================================================
juce::ScaledImage SectionRowList::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& x, int& y)
{
    auto* panel = findParentComponentOfClass<SectionPanel>();
    // One row is dragged at a time: the first of the set, the same one that
    // getDragSourceDescription names.
    const auto row = rows.isEmpty() ? -1 : rows[0];
    const auto area = getRowPosition (row, true);
    x = area.getX();
    y = area.getY();

    // Without the panel around it, a visible row or a model, the list box's own picture is used
    // and no drag is started here.
    if (panel == nullptr || area.isEmpty() || getModel() == nullptr)
        return juce::ListBox::createSnapshotOfRows (rows, x, y);

    const auto image = panel->rowDragImage (row, area.getWidth(), area.getHeight());

    // The list box goes on to start a drag in a window of its own; started here first, inside
    // the panel, the panel is already dragging this list, and the list box's request does
    // nothing. The picture keeps the place under the pointer where the row was grabbed.
    auto& desktop = juce::Desktop::getInstance();
    // Asks for the pointer that is dragging, so that the press position belongs to the right one;
    // without one, the current mouse position stands in.
    const auto* source = desktop.getNumDraggingMouseSources() > 0 ? desktop.getDraggingMouseSource (0) : nullptr;
    const auto grabbed = source != nullptr ? getLocalPoint (nullptr, source->getLastMouseDownPosition()).roundToInt()
                                           : getMouseXYRelative();
    // The picture's corner relative to the pointer: a row at (0, 92) grabbed at (30, 100) gives
    // (-30, -8).
    const auto offset = area.getPosition() - grabbed;

    panel->startDragging (getModel()->getDragSourceDescription (rows), this, image, false, &offset, source);
    return image;
}

juce::ScaledImage SectionPanel::rowDragImage (int row, int width, int height)
{
    // Drawn at twice the size so the picture stays sharp on dense screens: a row of 280 by 46
    // becomes an image of 560 by 92, which the returned scale brings back to 280 by 46. Each side
    // is at least one pixel, as an image cannot be empty.
    constexpr float scale = 2.0f;
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                       juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
    {
        // The graphics context lives in its own block, so drawing has ended before the alphas are
        // changed below.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // The row's own fill is translucent, so the list's background goes under it to make the
        // picture look as the row does in the list.
        g.fillAll (list.findColour (juce::ListBox::backgroundColourId));
        paintListBoxItem (row, g, width, height, list.isRowSelected (row));
    }

    image.multiplyAllAlphas (dragImageAlpha);
    return { image, scale };
}

// The drag carries the row number as an int. The drop methods check for that type, so a change
// here has to be made there too.
juce::var SectionPanel::getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe)
{
    if (rowsToDescribe.isEmpty())
        return {};

    return rowsToDescribe[0];
}

bool SectionPanel::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.isInt();
}

// Drag positions are relative to the panel, the list wants its own coordinates. A point over no
// row gives -1.
int SectionPanel::rowUnder (juce::Point<int> panelPosition) const
{
    const auto inList = panelPosition - list.getPosition();
    return list.getRowContainingPosition (inList.x, inList.y);
}

// Gives the row to outline, or -1 when a drop there would move nothing: no valid row at either
// end, the row itself, or a section of another kind.
int SectionPanel::dropMarkFor (const SourceDetails& details) const
{
    const auto from = details.description.isInt() ? (int) details.description : -1;
    const auto to = rowUnder (details.localPosition);

    if (! isValidRow (from) || ! isValidRow (to) || from == to)
        return -1;

    return style.sections[(size_t) from].kind == style.sections[(size_t) to].kind ? to : -1;
}

// Drag moves arrive in quick succession, so the list is repainted only when the marked row
// changes.
void SectionPanel::setDropTargetRow (int row)
{
    if (row == dropTargetRow)
        return;

    dropTargetRow = row;
    list.repaint();
}

void SectionPanel::itemDragMove (const SourceDetails& details)
{
    setDropTargetRow (dropMarkFor (details));
}

void SectionPanel::itemDragExit (const SourceDetails&)
{
    setDropTargetRow (-1);
}

void SectionPanel::itemDropped (const SourceDetails& details)
{
    const auto from = details.description.isInt() ? (int) details.description : -1;
    const auto to = rowUnder (details.localPosition);

    // The mark is cleared before the callback and on every drop, also one that moves nothing, as
    // the drag ends here. The move itself is left to the receiver of onReorder.
    dropTargetRow = -1;
    list.repaint();

    // Kinds are not compared here: the style refuses a move across kinds itself.
    if (isValidRow (from) && to >= 0 && to != from && onReorder)
        onReorder (from, to);
}

} // namespace orvek

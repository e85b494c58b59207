/*
 * Builds the editor window's widgets, places them and routes input to the handlers that act on it.
 * The constructor wires buttons, boxes and panels to member functions, fills the views, starts the
 * timer and sets the size, which leads through resized() to the first layout. computeLayout()
 * works out the rectangles from the bounds alone, and paint() shares its two band heights. Menu
 * choices come back as numeric ids, which menuItemSelected() offers to the file commands before it
 * sorts them itself. Panels work on the one style and player, so their changes pass through
 * callbacks here that refresh what depends on them.
 */
#include "MainComponent.h"

#include "AppInfo.h"
#include "player/ChordType.h"
#include "ui/Theme.h"
#include "update/UpdateService.h"

#include <array>

namespace orvek
{
namespace
{

// Menu ids 200 to 205, in this order.
constexpr std::array<int, 6> bendRanges { 0, 1, 2, 4, 12, 24 };
// The other ranges count up from here by index: 203 is index 3, a range of 4. The settings store
// the range and not the id, so the list can be reordered without changing what a saved setting
// means.
constexpr int firstBendRangeId = 200;
// Lies between the file items 1 to 7 and 9, so fileMenuItemSelected() must return false for it, or
// quitting would never be reached.
constexpr int quitId = 8;
constexpr int checkUpdatesId = 100;
constexpr int versionId = 999;

// An icon's position here, 0 to 7, is the number kept in style.styleIcon, so reordering the list
// would change the name shown for a stored number.
const std::array<const char*, 8> iconNames {
    "Simge: Nota", "Akustik davul", "Darbuka", "Tef / Bendir", "Bongo", "Shaker", "Djembe", "Trampet"
};

// The menu bar and the toolbar row above it form the top band.
constexpr int menuBarHeight = 24;
constexpr int toolbarHeight = 44;

// The toolbar's left group, from the output label to the thinning button with their gaps.
constexpr int leftGroupWidth = 866;
// The left group's 866 counts the output box at its full 200. At this minimum the group takes 806.
constexpr int minimumOutputBoxWidth = 140;

// The right group. The widths of the tempo and the device size hold their longest texts
// ("300 BPM   12/16   1920 ppqn", six-digit counts with the tick warning) whole.
constexpr int styleNameWidth = 200;
// The output box starts to shrink when the name would fall below this width.
constexpr int minimumStyleNameWidth = 120;
constexpr int iconWidth = 130;
constexpr int iconGap = 8;
constexpr int tempoWidth = 176;
constexpr int deviceSizeWidth = 280;
constexpr int statusRowGap = 12;

} // namespace

// The panels receive pointers to the style and the player. The class declares those two before the
// panels, so they are built first and destroyed last; keep that order.
MainComponent::MainComponent (MidiDeviceProvider& devices, PlaybackClock& clock,
                              StylePlayer::TimerMode timerMode, AlertPresenter& alertsToUse)
    : alerts (alertsToUse),
      player (devices, clock, timerMode),
      mixerPanel (&style, &player, clock)
{
    // The store needs its options before the first setting is read.
    appProperties.setStorageParameters (settingsOptions());
    style.reset();

    menuBar.setModel (this);
    addAndMakeVisible (menuBar);

    refreshOutputsButton.setButtonText (juce::String::fromUTF8 ("↻"));
    playButton.setButtonText (playButtonText (false));
    stopButton.setButtonText (juce::String::fromUTF8 ("■ Dur"));
    addAndMakeVisible (playButton);
    addAndMakeVisible (stopButton);
    addAndMakeVisible (refreshOutputsButton);
    addAndMakeVisible (thinButton);
    thinButton.setButtonText ("PB/CC Seyrelt");
    thinButton.onClick = [this] { thinPitchBendAndControllers(); };

    for (size_t i = 0; i < iconNames.size(); ++i)
        iconBox.addItem (juce::String::fromUTF8 (iconNames[i]), (int) i + 1);

    iconBox.setSelectedId (1, juce::dontSendNotification);
    // JUCE gives id 0 when nothing is selected, which is why item ids start at 1. The limit turns
    // the resulting -1 into 0.
    iconBox.onChange = [this] { style.styleIcon = juce::jlimit (0, 7, iconBox.getSelectedId() - 1); };
    addAndMakeVisible (iconBox);

    deviceSizeLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (deviceSizeLabel);

    playButton.onClick = [this] { togglePlayback(); };
    stopButton.onClick = [this] { stopPlayback(); };
    playButton.setColour (juce::TextButton::buttonColourId, theme::success.withAlpha (0.25f));
    stopButton.setColour (juce::TextButton::buttonColourId, theme::danger.withAlpha (0.25f));

    midiOutputLabel.setText (juce::String::fromUTF8 ("MIDI Çıkış"), juce::dontSendNotification);
    midiOutputLabel.setColour (juce::Label::textColourId, theme::textDim);
    addAndMakeVisible (midiOutputLabel);
    midiOutputBox.onChange = [this] { midiOutputChanged(); };
    addAndMakeVisible (midiOutputBox);
    refreshOutputsButton.onClick = [this] { refreshMidiOutputs(); };

    chordLabel.setText ("Test akoru", juce::dontSendNotification);
    chordLabel.setColour (juce::Label::textColourId, theme::textDim);
    addAndMakeVisible (chordLabel);

    for (size_t i = 0; i < noteNames.size(); ++i)
        chordRootBox.addItem (noteNames[i], (int) i + 1);

    for (size_t i = 0; i < chordTypeList.size(); ++i)
        chordTypeBox.addItem (chordTypeList[i].name, (int) i + 1);

    // Set without notification and before the handlers are attached, so choosing the first root
    // and type does not run chordChanged().
    chordRootBox.setSelectedId (1, juce::dontSendNotification);
    chordTypeBox.setSelectedId (1, juce::dontSendNotification);
    chordRootBox.onChange = [this] { chordChanged(); };
    chordTypeBox.onChange = [this] { chordChanged(); };
    addAndMakeVisible (chordRootBox);
    addAndMakeVisible (chordTypeBox);

    styleNameLabel.setColour (juce::Label::textColourId, theme::accent);
    styleNameLabel.setJustificationType (juce::Justification::centredRight);
    tempoLabel.setColour (juce::Label::textColourId, theme::textDim);
    tempoLabel.setJustificationType (juce::Justification::centredRight);
    positionLabel.setColour (juce::Label::textColourId, theme::success);
    positionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (styleNameLabel);
    addAndMakeVisible (tempoLabel);
    addAndMakeVisible (positionLabel);

    addAndMakeVisible (sectionPanel);
    addAndMakeVisible (mixerPanel);
    addAndMakeVisible (casmPanel);
    addAndMakeVisible (noteView);

    statusLabel.setColour (juce::Label::textColourId, theme::textDim);
    addAndMakeVisible (statusLabel);

    installPanelCallbacks();
    setWantsKeyboardFocus (true);

    // From here on the widgets, their item lists and their callbacks are in place, so the
    // refreshes have something complete to fill.
    refreshMidiOutputs();
    refreshAll();
    setStatus (juce::String::fromUTF8 ("Hazır. Bir .mid / .zkv dosyasını sürükleyip bırakabilirsiniz. Boşluk = Çal/Dur"),
               false);

    // One callback every 50 ms, started only once there is a finished window to update.
    startTimerHz (20);
    // Setting the size calls resized(), so this has to follow the creation of the children.
    setSize (1440, 900);
}

// Stops the timer first, so no callback can arrive while the player is stopped and the members are
// then destroyed.
MainComponent::~MainComponent()
{
    stopTimer();
    player.stop();
}

//==============================================================================
MainComponent::Layout MainComponent::computeLayout (juce::Rectangle<int> bounds)
{
    // Each removeFrom call cuts a piece off the rectangle it is called on, so the order of the
    // steps below decides who gets the space.
    Layout layout;
    layout.menuBar = bounds.removeFromTop (menuBarHeight);

    auto strip = bounds.removeFromTop (toolbarHeight).reduced (8);

    // The right group is the style name, the icon, the tempo and the device size, placed from
    // the right end while each fits whole. The device size goes first, then the tempo, to the
    // right end of the status row; when even the name and the icon lack room, the output box
    // gives up some of its width.
    const auto room = strip.getWidth() - leftGroupWidth;
    const auto nameAndIcon = styleNameWidth + iconWidth + iconGap;
    // A window 1440 wide has a strip of 1424 and a room of 558. That covers 338 + 176 = 514, so
    // the tempo stays in the toolbar, but not 794, so the device size moves down. The tempo needs
    // a window of 1396, both need 1676.
    const auto tempoInToolbar = room >= nameAndIcon + tempoWidth;
    const auto deviceSizeInToolbar = room >= nameAndIcon + tempoWidth + deviceSizeWidth;
    // The name at its minimum, the icon and the gap need 258. A room of 230 is 28 short, so the
    // box shrinks from 200 to 172 and the name keeps its 120. Below a room of 198 the box stays at
    // 140 and the name narrows instead.
    const auto outputBoxWidth = juce::jlimit (minimumOutputBoxWidth, 200, 200 - (minimumStyleNameWidth + iconWidth + iconGap - room));

    // Cuts an area and the gap after it, so the calls must run in left-to-right order. What
    // remains of the strip belongs to the right group.
    const auto fromLeft = [&strip] (int width, int gapAfter)
    {
        const auto area = strip.removeFromLeft (width);
        strip.removeFromLeft (gapAfter);
        return area;
    };

    layout.midiOutputLabel      = fromLeft (66, 2);
    layout.midiOutputBox        = fromLeft (outputBoxWidth, 2);
    layout.refreshOutputsButton = fromLeft (26, 14);
    layout.chordLabel           = fromLeft (68, 2);
    layout.chordRootBox         = fromLeft (56, 2);
    layout.chordTypeBox         = fromLeft (84, 12);
    layout.playButton           = fromLeft (70, 4);
    layout.stopButton           = fromLeft (64, 8);
    layout.positionLabel        = fromLeft (70, 8);
    layout.thinButton           = fromLeft (100, 8);

    // The name takes what the icon and its gap leave, up to 200. In a very narrow window that
    // difference is negative, and jmax makes it 0.
    layout.styleNameLabel = strip.removeFromRight (juce::jmin (styleNameWidth, juce::jmax (0, strip.getWidth() - iconWidth - iconGap)));
    layout.iconBox = strip.removeFromRight (iconWidth).reduced (0, 2);
    strip.removeFromRight (iconGap);

    // Cut off before the panels are placed, so they share only the height above it.
    auto statusRow = bounds.removeFromBottom (22).reduced (10, 0);

    if (tempoInToolbar)
        layout.tempoLabel = strip.removeFromRight (tempoWidth);

    if (deviceSizeInToolbar)
    {
        layout.deviceSizeLabel = strip.removeFromRight (deviceSizeWidth);
    }
    else
    {
        // The device size needs more room than the tempo, so whenever the tempo moves down this
        // has moved too. It takes the right end, with the tempo to its left.
        layout.deviceSizeLabel = statusRow.removeFromRight (deviceSizeWidth);
        statusRow.removeFromRight (statusRowGap);
    }

    if (! tempoInToolbar)
    {
        layout.tempoLabel = statusRow.removeFromRight (tempoWidth);
        statusRow.removeFromRight (statusRowGap);
    }

    // The message gets the remainder: 1420 - 280 - 12 = 1128 in a window 1440 wide.
    layout.statusLabel = statusRow;

    auto main = bounds.reduced (8, 6);
    const auto mainHeight = main.getHeight();

    layout.sectionPanel = main.removeFromLeft (250);
    main.removeFromLeft (8);
    layout.casmPanel = main.removeFromRight (340);
    main.removeFromRight (8);
    // The side panels have fixed widths and the middle column takes the rest. A window 900 high
    // leaves 798 here, so the mixer gets 255 and the note view 535 after the gap. Under a height
    // of 469 the floor of 150 applies.
    layout.mixerPanel = main.removeFromTop (juce::jmax (150, mainHeight * 32 / 100));
    main.removeFromTop (8);
    layout.noteView = main;

    return layout;
}

// The callbacks capture this without a check, which holds because the panels are members and do
// not outlive the component.
void MainComponent::installPanelCallbacks()
{
    sectionPanel.onSelect = [this] (int row) { selectSection (row); };
    sectionPanel.onChanged = [this]
    {
        player.refreshRules (style);
        noteView.refresh();
        updateDeviceSizeInfo();   // a longer loop can pass the device's tick limit
    };
    sectionPanel.onPlay = [this] (int row) { playSection (row); };
    sectionPanel.onRenumber = [this] (int row, int number)
    {
        // When the style returns false, nothing is refreshed. A renumbering reports the row it
        // came from, the drag below the row it was dropped at.
        if (style.moveSectionToPosition (row, number))
            sectionOrderChanged (row);
    };
    sectionPanel.onReorder = [this] (int from, int to)
    {
        if (style.moveSectionTo (from, to))
            sectionOrderChanged (to);
    };

    // Both views lead to selectChannel(), so a channel picked in either is handled the same way.
    mixerPanel.onChannelSelected = [this] (int channel) { selectChannel (channel); };
    noteView.onChannelClicked = [this] (int channel) { selectChannel (channel); };
    casmPanel.onScopeChanged = [this] (bool sectionScope) { setEditScope (sectionScope); };

    casmPanel.onValueChanged = [this] (const juce::String& key, int value) { applyChannelSetting (key, value); };
    casmPanel.onCopyCasm = [this] { showCasmCopyDialog(); };
    casmPanel.onCopyMixer = [this] { showMixerCopyDialog(); };
}

// A new widget needs a field in Layout, an area in computeLayout() and a line here; without bounds
// it keeps size zero and is not seen.
void MainComponent::resized()
{
    const auto layout = computeLayout (getLocalBounds());

    menuBar.setBounds (layout.menuBar);
    midiOutputLabel.setBounds (layout.midiOutputLabel);
    midiOutputBox.setBounds (layout.midiOutputBox);
    refreshOutputsButton.setBounds (layout.refreshOutputsButton);
    chordLabel.setBounds (layout.chordLabel);
    chordRootBox.setBounds (layout.chordRootBox);
    chordTypeBox.setBounds (layout.chordTypeBox);
    playButton.setBounds (layout.playButton);
    stopButton.setBounds (layout.stopButton);
    positionLabel.setBounds (layout.positionLabel);
    thinButton.setBounds (layout.thinButton);
    styleNameLabel.setBounds (layout.styleNameLabel);
    iconBox.setBounds (layout.iconBox);
    tempoLabel.setBounds (layout.tempoLabel);
    deviceSizeLabel.setBounds (layout.deviceSizeLabel);
    statusLabel.setBounds (layout.statusLabel);
    sectionPanel.setBounds (layout.sectionPanel);
    casmPanel.setBounds (layout.casmPanel);
    mixerPanel.setBounds (layout.mixerPanel);
    noteView.setBounds (layout.noteView);
}

void MainComponent::paint (juce::Graphics& g)
{
    const auto topBand = menuBarHeight + toolbarHeight;

    g.fillAll (theme::background);
    g.setColour (theme::panel);
    g.fillRect (0, 0, getWidth(), topBand);
    g.setColour (theme::outline);
    // The band fills rows 0 to 67, so the line at 68 lies just below it.
    g.drawHorizontalLine (topBand, 0.0f, (float) getWidth());
}

//==============================================================================
juce::StringArray MainComponent::getMenuBarNames()
{
    // The order gives the menuIndex that getMenuForIndex() tests: 0 for the first name, 1 for the
    // second.
    return { "Dosya", juce::String::fromUTF8 ("Yardım") };
}

juce::PopupMenu MainComponent::getMenuForIndex (int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    if (menuIndex == 0)
    {
        // Built afresh each time it opens, so the items follow the style now loaded.
        const auto hasSections = ! style.sections.empty();
        menu.addItem (1, juce::String::fromUTF8 ("MIDI aç..."));
        menu.addItem (2, juce::String::fromUTF8 ("ZKV aç..."));
        menu.addItem (3, juce::String::fromUTF8 ("CASM yükle..."));
        // Loading a CFG needs sections to be present, as the saves do, while the three items above
        // are offered even with no style loaded.
        menu.addItem (9, juce::String::fromUTF8 ("CFG yükle..."), hasSections);
        menu.addSeparator();
        menu.addItem (4, "ZKV kaydet...", hasSections);
        menu.addItem (5, "MIDI kaydet...", hasSections);
        menu.addItem (6, "CFG kaydet...", hasSections);
        menu.addItem (7, "CASM kaydet...", hasSections);
        menu.addSeparator();

        juce::PopupMenu bendMenu;
        // With nothing stored the tick is on 2. A stored value that is not in the list leaves
        // every item without a tick.
        const auto current = settings().getIntValue (bendRangeKey, defaultBendRange);

        for (size_t i = 0; i < bendRanges.size(); ++i)
        {
            const auto range = bendRanges[i];
            bendMenu.addItem (firstBendRangeId + (int) i,
                              range == 0 ? juce::String ("Ekleme") : juce::String (range) + juce::String::fromUTF8 (" yarım ton"),
                              true, range == current);
        }

        menu.addSubMenu (juce::String::fromUTF8 ("Bend aralığı (MIDI'de RPN yoksa)"), bendMenu);
        menu.addSeparator();
        menu.addItem (quitId, juce::String::fromUTF8 ("Çıkış"));
    }
    else if (menuIndex == 1)
    {
        menu.addItem (checkUpdatesId, juce::String::fromUTF8 ("Güncellemeleri denetle"));
        // The false disables the item, so it shows the version but cannot be chosen.
        menu.addItem (versionId, juce::String::fromUTF8 ("Sürüm ") + appInfo::version, false);
    }

    return menu;
}

// Each group of ids returns once handled, and an id that reaches the end outside 200 to 205 does
// nothing.
void MainComponent::menuItemSelected (int menuItemId, int)
{
    if (fileMenuItemSelected (menuItemId))
        return;

    if (menuItemId == quitId)
    {
        // The instance is null when no JUCE application object exists, and the choice then has no
        // effect.
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();

        return;
    }

    if (menuItemId == checkUpdatesId)
    {
        startUpdateCheck (true);
        return;
    }

    const auto bendIndex = menuItemId - firstBendRangeId;

    if (juce::isPositiveAndBelow (bendIndex, (int) bendRanges.size()))
    {
        // Stores the range for later MIDI openings; the loaded style is not touched. A range of 0
        // means that none is added.
        const auto range = bendRanges[(size_t) bendIndex];
        settings().setValue (bendRangeKey, range);
        setStatus (juce::String::fromUTF8 ("Bend aralığı (RPN yoksa): ")
                       + (range == 0 ? juce::String ("eklenmeyecek")
                                     : juce::String (range) + juce::String::fromUTF8 (" yarım ton — sonraki MIDI açışında uygulanır")),
                   false);
    }
}

// JUCE offers a key to the focused child first, so a text box that uses the space bar keeps it.
// The comparison also fails when a modifier is held, and returning false passes the key on.
bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        togglePlayback();
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        stopPlayback();
        return true;
    }

    return false;
}

} // namespace orvek

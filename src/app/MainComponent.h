#pragma once

#include "AlertPresenter.h"
#include "model/Style.h"
#include "player/StylePlayer.h"
#include "ui/CasmPanel.h"
#include "ui/MixerPanel.h"
#include "ui/NoteView.h"
#include "ui/SectionPanel.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{

class MainComponentTestPeer;

/** The main window's content and the editor's hub. It owns the one Style, the player, the
    toolbar, the status line and the settings store, and keeps the selection (section, settings
    scope, channel) that every view shows. Message thread only. */
class MainComponent final : public juce::Component,
                            public juce::MenuBarModel,
                            private juce::Timer
{
public:
    /** The player's devices, clock and timer mode, and where alerts go; the defaults are the
        machine's own. */
    explicit MainComponent (MidiDeviceProvider& devices = systemMidiDevices(),
                            PlaybackClock& clock = systemPlaybackClock(),
                            StylePlayer::TimerMode timerMode = StylePlayer::TimerMode::realTimer,
                            AlertPresenter& alerts = systemAlerts());
    ~MainComponent() override;

    /** Every rectangle of the component at one size, the four panel slots included. */
    struct Layout
    {
        juce::Rectangle<int> menuBar;
        juce::Rectangle<int> midiOutputLabel, midiOutputBox, refreshOutputsButton, chordLabel, chordRootBox,
                             chordTypeBox, playButton, stopButton, positionLabel, thinButton;
        juce::Rectangle<int> styleNameLabel, iconBox, tempoLabel, deviceSizeLabel;
        juce::Rectangle<int> statusLabel;
        juce::Rectangle<int> sectionPanel, casmPanel, mixerPanel, noteView;
    };

    static Layout computeLayout (juce::Rectangle<int> bounds);

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemId, int topLevelMenuIndex) override;

    /** The status line, which the application gives the update service's right-click menu. */
    juce::Label& getStatusLabel() noexcept { return statusLabel; }

private:
    friend class MainComponentTestPeer;

    //==============================================================================
    // Selection, playback, MIDI output and status (MainComponentPlayback.cpp)
    void timerCallback() override;

    void installPanelCallbacks();

    void styleLoaded (bool preferSectionScope);
    void refreshAll();
    void refreshCasmPanel();
    void updateTransportButtons();

    void selectSection (int sectionIndex);
    void setEditScope (bool sectionScope);
    void selectChannel (int channel);

    void togglePlayback();
    void playSection (int sectionIndex);
    void stopPlayback();
    void chordChanged();

    void refreshMidiOutputs();
    void midiOutputChanged();

    void sectionOrderChanged (int sectionIndex);

    void setStatus (const juce::String& text, bool warning);
    void showError (const juce::String& text);

    const Section* getSelectedSection() const;
    juce::String getDefaultSaveName() const;

    static juce::String playButtonText (bool playing);

    //==============================================================================
    // Settings store (MainComponentSettings.cpp)
    static constexpr const char* lastDirKey = "lastDir";
    static constexpr const char* bendRangeKey = "bendRange";
    static constexpr const char* midiOutKey = "midiOut";
    static constexpr int defaultBendRange = 2;

    static juce::PropertiesFile::Options settingsOptions();
    juce::PropertySet& settings();
    juce::File getLastDirectory();
    void setLastDirectory (const juce::File& chosenFile);

    //==============================================================================
    AlertPresenter& alerts;

    Style style;
    StylePlayer player;

    int selectedSection = -1;
    bool editScope = false;
    juce::String selectedSectionName;
    int selectedChannel = 9;
    bool wasPlaying = false;

    juce::MenuBarComponent menuBar;
    juce::ComboBox midiOutputBox;
    juce::Array<juce::MidiDeviceInfo> midiOutputs;
    juce::TextButton refreshOutputsButton { "R" };
    juce::Label chordLabel;
    juce::Label midiOutputLabel;
    juce::ComboBox chordRootBox;
    juce::ComboBox chordTypeBox;
    juce::TextButton playButton { "Cal" };
    juce::TextButton stopButton { "Dur" };
    juce::TextButton thinButton { "Seyrelt" };
    juce::Label deviceSizeLabel;
    juce::ComboBox iconBox;
    juce::Label styleNameLabel;
    juce::Label tempoLabel;
    juce::Label positionLabel;
    SectionPanel sectionPanel { style };
    MixerPanel mixerPanel;
    CasmPanel casmPanel;
    NoteView noteView { &style, &player };
    juce::Label statusLabel;
    juce::ApplicationProperties appProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace orvek

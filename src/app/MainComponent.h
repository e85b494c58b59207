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

#include <functional>
#include <memory>
#include <vector>

namespace orvek
{

class MainComponentTestPeer;

/** The main window's content and the editor's hub. It owns the one Style, the player, the
    toolbar, the status line and the settings store, and keeps the selection (section, settings
    scope, channel) that every view shows. Message thread only. */
class MainComponent final : public juce::Component,
                            public juce::FileDragAndDropTarget,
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

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int menuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemId, int topLevelMenuIndex) override;

    /** The status line, which the application gives the update service's right-click menu. */
    juce::Label& getStatusLabel() noexcept { return statusLabel; }

    /** Opens a dropped or command-line file by its extension, or says it cannot. */
    void openFile (const juce::File& file);

    /** What a file dialog is asked to show; flags are juce::FileBrowserComponent's. */
    struct FileDialogRequest
    {
        juce::String title;
        juce::File startingFile;
        juce::String filters;
        int flags = 0;
    };

    /** Shows a dialog and later calls back with the chosen file, or with no file on cancel. */
    using FileDialogLauncher = std::function<void (const FileDialogRequest&, std::function<void (const juce::File&)>)>;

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
    // File commands (MainComponentFiles.cpp)
    bool fileMenuItemSelected (int menuItemId);

    void chooseFileToOpen (const juce::String& title, const juce::String& filters,
                           std::function<void (const juce::File&)> onChosen);
    void chooseFileToSave (const juce::String& title, const juce::String& proposedName, const juce::String& filters,
                           std::function<void (const juce::File&)> onChosen);
    void launchFileDialog (const FileDialogRequest& request, std::function<void (const juce::File&)> onChosen);

    void openMidiFile (const juce::File& file);
    void openZkvFile (const juce::File& file);
    void openCasmFile (const juce::File& file);
    void openCfgFile (const juce::File& file);
    void resendMixerValues (int sectionIndex);

    void saveZkvAs();
    void saveMidiAs();
    void saveCfgAs();
    void saveCasmAs();

    void zkvFileChosen (const juce::File& file);
    void writeZkvAndCfg (const juce::File& file);

    /** Writes at once when the target is new; otherwise asks first, naming the file beside it
        that the save replaces too (when there is one), and writes only on "Üzerine yaz". */
    void replaceAfterAsking (const juce::File& target, const juce::File& beside, std::function<void()> write);
    void midiFileChosen (const juce::File& file);
    void cfgFileChosen (const juce::File& file);
    void casmFileChosen (const juce::File& file);

    using StyleWriter = bool (*) (const Style&, const juce::File&, juce::String& error);
    void writeChosenFile (StyleWriter writer, const char* savedText, const juce::File& file);

    //==============================================================================
    // Channel-setting edits, copies, thinning, device size (MainComponentEdits.cpp)
    void applyChannelSetting (const juce::String& key, int value);
    void applyRolePreset (ChannelSettings& record, int role);
    void showCasmCopyDialog();
    void showMixerCopyDialog();
    void applyCasmCopy (std::vector<juce::String> targets);
    void applyMixerCopy (std::vector<juce::String> targets);
    void showCopyDialogFor (const juce::String& title, const juce::String& whatIsCopied,
                            void (MainComponent::* apply) (std::vector<juce::String>));
    void thinPitchBendAndControllers();
    void updateDeviceSizeInfo();

    // More events than this in all, or in one section, is big for the device's memory.
    static constexpr int deviceTotalEventLimit = 18000;
    static constexpr int deviceSectionEventLimit = 12000;
    static constexpr const char* loadStyleFirstText = "Önce bir ritim yükleyin.";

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
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::ApplicationProperties appProperties;

    // Empty: JUCE's file chooser. Tests put their own here.
    FileDialogLauncher fileDialogLauncher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace orvek

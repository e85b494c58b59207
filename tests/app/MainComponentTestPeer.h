#pragma once

#include "app/MainComponent.h"
#include "formats/MidiImport.h"

namespace orvek
{

/** What the tests reach inside the main component: its widgets, its state and the operations
    the panels and commands call. */
class MainComponentTestPeer
{
public:
    explicit MainComponentTestPeer (MainComponent& componentToUse) : c (componentToUse) {}

    Style& style()                              { return c.style; }
    StylePlayer& player()                       { return c.player; }
    juce::PropertySet& settings()               { return c.settings(); }

    int selectedSection() const                 { return c.selectedSection; }
    bool editScope() const                      { return c.editScope; }
    juce::String selectedSectionName() const    { return c.selectedSectionName; }
    int selectedChannel() const                 { return c.selectedChannel; }
    const Section* selectedSectionRecord() const { return c.getSelectedSection(); }

    juce::MenuBarComponent& menuBar()           { return c.menuBar; }
    juce::ComboBox& midiOutputBox()             { return c.midiOutputBox; }
    juce::TextButton& refreshOutputsButton()    { return c.refreshOutputsButton; }
    juce::Label& chordLabel()                   { return c.chordLabel; }
    juce::Label& midiOutputLabel()              { return c.midiOutputLabel; }
    juce::ComboBox& chordRootBox()              { return c.chordRootBox; }
    juce::ComboBox& chordTypeBox()              { return c.chordTypeBox; }
    juce::TextButton& playButton()              { return c.playButton; }
    juce::TextButton& stopButton()              { return c.stopButton; }
    juce::TextButton& thinButton()              { return c.thinButton; }
    juce::Label& deviceSizeLabel()              { return c.deviceSizeLabel; }
    juce::ComboBox& iconBox()                   { return c.iconBox; }
    juce::Label& styleNameLabel()               { return c.styleNameLabel; }
    juce::Label& tempoLabel()                   { return c.tempoLabel; }
    juce::Label& positionLabel()                { return c.positionLabel; }
    juce::Label& statusLabel()                  { return c.statusLabel; }

    SectionPanel& sectionPanel()                { return c.sectionPanel; }
    MixerPanel& mixerPanel()                    { return c.mixerPanel; }
    CasmPanel& casmPanel()                      { return c.casmPanel; }
    NoteView& noteView()                        { return c.noteView; }

    juce::String status() const                 { return c.statusLabel.getText(); }
    juce::Colour statusColour() const           { return c.statusLabel.findColour (juce::Label::textColourId); }

    bool timerRunning() const                   { return c.isTimerRunning(); }
    int timerInterval() const                   { return c.getTimerInterval(); }

    void styleLoaded (bool preferSectionScope)  { c.styleLoaded (preferSectionScope); }
    void selectSection (int index)              { c.selectSection (index); }
    void setEditScope (bool sectionScope)       { c.setEditScope (sectionScope); }
    void selectChannel (int channel)            { c.selectChannel (channel); }
    void playSection (int index)                { c.playSection (index); }
    void togglePlayback()                       { c.togglePlayback(); }
    void poll()                                 { c.timerCallback(); }
    void sectionOrderChanged (int index)        { c.sectionOrderChanged (index); }
    void refreshMidiOutputs()                   { c.refreshMidiOutputs(); }
    void showError (const juce::String& text)   { c.showError (text); }
    void setStatus (const juce::String& text, bool warning) { c.setStatus (text, warning); }
    juce::String defaultSaveName() const        { return c.getDefaultSaveName(); }
    void refreshAll()                           { c.refreshAll(); }

    // File commands
    void setFileDialogLauncher (MainComponent::FileDialogLauncher launcher) { c.fileDialogLauncher = std::move (launcher); }
    bool hasFileChooser() const                 { return c.fileChooser != nullptr; }
    void openMidiFile (const juce::File& file)  { c.openMidiFile (file); }

    // Edits, copies, thinning
    void applyChannelSetting (const juce::String& key, int value) { c.applyChannelSetting (key, value); }
    void applyCasmCopy (std::vector<juce::String> targets)        { c.applyCasmCopy (std::move (targets)); }
    void applyMixerCopy (std::vector<juce::String> targets)       { c.applyMixerCopy (std::move (targets)); }
    void showCasmCopyDialog()                   { c.showCasmCopyDialog(); }
    void showMixerCopyDialog()                  { c.showMixerCopyDialog(); }
    void thin()                                 { c.thinPitchBendAndControllers(); }
    juce::File lastDirectory()                  { return c.getLastDirectory(); }
    void setLastDirectory (const juce::File& chosen) { c.setLastDirectory (chosen); }

    /** A loaded style moved in as the file commands do: playback stops, the style is replaced
        as a whole and the selection starts at its first section. */
    void moveStyleIn (Style fresh, bool preferSectionScope = true)
    {
        c.player.stop();
        c.style = std::move (fresh);
        c.styleLoaded (preferSectionScope);
    }

    /** A MIDI or Yamaha style file loaded as the MIDI open command loads it, with the bend range
        setting, but without its status text and set-up alert. */
    bool openMidiStyle (const juce::File& file, juce::String& message)
    {
        c.player.stop();
        Style fresh;

        if (! loadMidiStyleFile (file, fresh, message, c.settings().getIntValue (MainComponent::bendRangeKey,
                                                                                 MainComponent::defaultBendRange)))
            return false;

        moveStyleIn (std::move (fresh), true);
        return true;
    }

private:
    MainComponent& c;
};

} // namespace orvek

#include "MainComponent.h"

#include "AppInfo.h"
#include "player/ChordType.h"
#include "ui/Theme.h"

namespace orvek
{
namespace
{

/** The output to open: the saved name exactly, else the first whose name holds "Velmora" or
    "zKV", else the first with "Wavetable" (any letter case), else the first. */
int preferredOutput (const juce::Array<juce::MidiDeviceInfo>& outputs, const juce::String& savedName)
{
    if (savedName.isNotEmpty())
        for (int i = 0; i < outputs.size(); ++i)
            if (outputs.getReference (i).name == savedName)
                return i;

    for (int i = 0; i < outputs.size(); ++i)
    {
        const auto& name = outputs.getReference (i).name;

        if (name.containsIgnoreCase ("Velmora") || name.containsIgnoreCase ("zKV"))
            return i;
    }

    for (int i = 0; i < outputs.size(); ++i)
        if (outputs.getReference (i).name.containsIgnoreCase ("Wavetable"))
            return i;

    return 0;
}

} // namespace

juce::String MainComponent::playButtonText (bool playing)
{
    return juce::String::fromUTF8 (playing ? "⏸ Durdur" : "▶ Çal");
}

//==============================================================================
void MainComponent::styleLoaded (bool preferSectionScope)
{
    const auto hasSections = ! style.sections.empty();
    selectedSection = hasSections ? 0 : -1;
    selectedSectionName = hasSections ? style.sections.front().name : juce::String();

    editScope = preferSectionScope && hasSections;

    sectionPanel.selectSection (selectedSection);
    noteView.setSection (selectedSection);
    iconBox.setSelectedId (style.styleIcon < 0 ? 1 : juce::jmin (style.styleIcon, 7) + 1, juce::dontSendNotification);
    refreshAll();
}

void MainComponent::refreshAll()
{
    // In the section scope the panels show the section's own table: one made now holds what the
    // section already plays, so the device and the preview do not change.
    if (editScope && getSelectedSection() != nullptr)
        style.channelSettingsForEdit (true, selectedSectionName, selectedChannel);

    sectionPanel.refresh();
    mixerPanel.setSelection (editScope, selectedSectionName, selectedChannel, getSelectedSection());
    noteView.selectedChannel = selectedChannel;
    noteView.repaint();
    refreshCasmPanel();

    styleNameLabel.setText (style.name, juce::dontSendNotification);
    updateDeviceSizeInfo();
    tempoLabel.setText (juce::String (juce::roundToInt (style.tempoBpm)) + " BPM   "
                            + juce::String (style.timeSigNumerator) + "/" + juce::String (style.timeSigDenominator)
                            + "   " + juce::String (style.ppqn) + " ppqn",
                        juce::dontSendNotification);
    updateTransportButtons();
}

void MainComponent::refreshCasmPanel()
{
    casmPanel.showSettings (style.channelSettings (editScope, selectedSectionName, selectedChannel), selectedChannel,
                            editScope, selectedSectionName, ! style.sections.empty());
}

void MainComponent::updateTransportButtons()
{
    const auto playing = player.isPlaying();
    playButton.setButtonText (playButtonText (playing));
    playButton.setToggleState (playing, juce::dontSendNotification);

    if (playing)
    {
        sectionPanel.setPlayingSections (player.getCurrentSection(), player.getQueuedSection());
    }
    else
    {
        sectionPanel.setPlayingSections (-1, -1);
        positionLabel.setText ({}, juce::dontSendNotification);
    }
}

//==============================================================================
void MainComponent::selectSection (int sectionIndex)
{
    if (! juce::isPositiveAndBelow (sectionIndex, (int) style.sections.size()))
        return;

    selectedSection = sectionIndex;
    selectedSectionName = style.sections[(size_t) sectionIndex].name;
    editScope = true;
    sectionPanel.selectSection (sectionIndex);   // the list's own pick calls no one back
    noteView.setSection (sectionIndex);
    refreshAll();

    // While playing, the player queues it for the next bar line.
    if (player.isPlaying())
    {
        player.play (style, sectionIndex);
        updateTransportButtons();
    }
}

void MainComponent::setEditScope (bool sectionScope)
{
    if (sectionScope && style.sections.empty())
        return;

    if (sectionScope && getSelectedSection() == nullptr)
    {
        selectSection (0);
        return;
    }

    editScope = sectionScope;
    refreshAll();
}

void MainComponent::selectChannel (int channel)
{
    selectedChannel = juce::jlimit (1, 16, channel);
    mixerPanel.setSelection (editScope, selectedSectionName, selectedChannel, getSelectedSection());
    noteView.selectedChannel = selectedChannel;
    noteView.repaint();
    refreshCasmPanel();
}

//==============================================================================
void MainComponent::togglePlayback()
{
    if (player.isPlaying())
        stopPlayback();
    else
        playSection (selectedSection);
}

void MainComponent::playSection (int sectionIndex)
{
    if (! juce::isPositiveAndBelow (sectionIndex, (int) style.sections.size()))
    {
        showError (juce::String::fromUTF8 ("Önce bir ritim yükleyip bölüm seçin."));
        return;
    }

    if (! player.hasOutput())
    {
        showError (juce::String::fromUTF8 ("MIDI çıkışı seçilmedi. Araç çubuğundan bir çıkış seçin "
                                           "(ör. Velmora ya da Microsoft GS Wavetable Synth)."));
        return;
    }

    if (sectionIndex != selectedSection)
    {
        // The list shows it first; selecting from here does not call back.
        sectionPanel.selectSection (sectionIndex);
        selectSection (sectionIndex);

        if (player.isPlaying())
            return;
    }

    player.play (style, sectionIndex);

    // Starting counts as the change the poll looks for: an Ending shorter than one poll is
    // over before the poll could see it playing, and must still be stopped there.
    wasPlaying = true;
    updateTransportButtons();
}

void MainComponent::stopPlayback()
{
    player.stop();
    updateTransportButtons();
}

void MainComponent::chordChanged()
{
    const auto root = juce::jlimit (0, 11, chordRootBox.getSelectedId() - 1);
    const auto row = juce::jlimit (0, (int) chordTypeList.size() - 1, chordTypeBox.getSelectedId() - 1);
    player.setChord (root, chordTypeList[(size_t) row].id);
}

void MainComponent::timerCallback()
{
    const auto playing = player.isPlaying();

    if (playing != wasPlaying)
    {
        wasPlaying = playing;

        // An Ending ends on the player's own thread; this stops its timer and silences it.
        if (! playing)
            player.stop();

        updateTransportButtons();
    }

    if (! playing)
        return;

    // A bar or beat of zero ticks (a broken time signature) counts as one tick.
    const auto barLength = juce::jmax (1, player.getTicksPerBar());
    const auto denominator = juce::jmax (1, style.timeSigDenominator);
    const auto beatLength = (int) juce::jlimit ((juce::int64) 1, (juce::int64) std::numeric_limits<int>::max(),
                                                (juce::int64) style.ppqn * 4 / denominator);
    const auto position = player.getPositionTick();

    positionLabel.setText (juce::String (position / barLength + 1) + "."
                               + juce::String ((position % barLength) / beatLength + 1),
                           juce::dontSendNotification);

    sectionPanel.setPlayingSections (player.getCurrentSection(), player.getQueuedSection());
}

//==============================================================================
void MainComponent::refreshMidiOutputs()
{
    midiOutputs = player.listOutputs();
    midiOutputBox.clear (juce::dontSendNotification);

    for (int i = 0; i < midiOutputs.size(); ++i)
        midiOutputBox.addItem (midiOutputs.getReference (i).name, i + 1);

    if (midiOutputs.isEmpty())
    {
        midiOutputBox.setTextWhenNothingSelected (juce::String::fromUTF8 ("MIDI çıkışı yok"));
        return;
    }

    // Opens it at once through the box's change handler.
    midiOutputBox.setSelectedId (preferredOutput (midiOutputs, settings().getValue (midiOutKey)) + 1,
                                 juce::sendNotificationSync);
}

void MainComponent::midiOutputChanged()
{
    const auto index = midiOutputBox.getSelectedId() - 1;

    if (! juce::isPositiveAndBelow (index, midiOutputs.size()))
        return;

    const auto output = midiOutputs[index];

    if (player.openOutput (output.identifier))
    {
        setStatus (juce::String::fromUTF8 ("MIDI çıkışı: ") + output.name, false);
        settings().setValue (midiOutKey, output.name);
    }
    else
    {
        showError (juce::String::fromUTF8 ("MIDI çıkışı açılamadı: ") + output.name);
    }

    updateTransportButtons();
}

//==============================================================================
void MainComponent::sectionOrderChanged (int sectionIndex)
{
    // The sounding section would get the rules of whatever section now stands at its index.
    if (player.isPlaying())
        stopPlayback();

    if (auto* section = getSelectedSection())
        selectedSectionName = section->name;

    player.refreshRules (style);
    refreshAll();

    const auto name = juce::isPositiveAndBelow (sectionIndex, (int) style.sections.size())
                          ? style.sections[(size_t) sectionIndex].name
                          : juce::String();
    setStatus (juce::String::fromUTF8 ("Bölüm sırası değişti: ") + name, false);
}

//==============================================================================
void MainComponent::setStatus (const juce::String& text, bool warning)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, warning ? theme::warning : theme::textDim);
}

void MainComponent::showError (const juce::String& text)
{
    setStatus (text, true);
    alerts.showMessageAsync (juce::MessageBoxIconType::WarningIcon, appInfo::name, text);
}

const Section* MainComponent::getSelectedSection() const
{
    if (juce::isPositiveAndBelow (selectedSection, (int) style.sections.size()))
        return &style.sections[(size_t) selectedSection];

    return nullptr;
}

juce::String MainComponent::getDefaultSaveName() const
{
    // A bare file name, not a path, so no check for an absolute path.
    if (style.sourceFileName.isNotEmpty())
        return juce::File::createFileWithoutCheckingPath (style.sourceFileName).getFileNameWithoutExtension();

    return style.name;
}

} // namespace orvek

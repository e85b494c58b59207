#include "MainComponent.h"

#include "MixerControllers.h"
#include "formats/ZkvFile.h"
#include "ui/CopyDialog.h"
#include "ui/Theme.h"

namespace orvek
{
namespace
{

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

struct ValueKey
{
    const char* key;
    int32_t ChannelSettings::* field;
};

struct FlagKey
{
    const char* key;
    bool ChannelSettings::* field;
};

// The CASM panel's edit keys besides "role" and the mixer's, compared exactly.
constexpr ValueKey valueKeys[] {
    { "ntr",     &ChannelSettings::ntr },
    { "ntt",     &ChannelSettings::ntt },
    { "lo",      &ChannelSettings::loLimit },
    { "hi",      &ChannelSettings::hiLimit },
    { "highKey", &ChannelSettings::highKey },
    { "rtr",     &ChannelSettings::rtr },
};

constexpr FlagKey flagKeys[] {
    { "mute",   &ChannelSettings::mute },
    { "bypass", &ChannelSettings::bypassChord },
    { "minor",  &ChannelSettings::minorLayer },
    { "major",  &ChannelSettings::majorLayer },
    { "c7",     &ChannelSettings::c7Bypass },
};

/** The CASM settings of one channel: everything but the mixer values. */
void copyCasmFields (const ChannelSettings& from, ChannelSettings& to)
{
    auto copy = from;

    for (const auto& mixer : mixerControllers)
        copy.*mixer.field = to.*mixer.field;

    to = copy;
}

/** The effective settings of all sixteen channels in a scope. */
ChannelSettingsTable settingsOfScope (const Style& style, bool sectionScope, const juce::String& sectionName)
{
    ChannelSettingsTable table;

    for (int channel = 1; channel <= 16; ++channel)
        table[(size_t) (channel - 1)] = style.channelSettings (sectionScope, sectionName, channel);

    return table;
}

int startTickOf (const Style& style, const juce::String& sectionName)
{
    const auto* section = style.findSection (sectionName);
    return section != nullptr ? section->startTick : 0;
}

} // namespace

//==============================================================================
void MainComponent::applyChannelSetting (const juce::String& key, int value)
{
    // Fetched before the key is looked at: in the section scope this gives the section a table
    // of its own, whatever the key.
    auto& record = style.channelSettingsForEdit (editScope, selectedSectionName, selectedChannel);

    if (key == "role")
    {
        record.role = value;
        applyRolePreset (record, value);
    }

    for (const auto& k : valueKeys)
        if (key == k.key)
            record.*k.field = value;

    for (const auto& k : flagKeys)
        if (key == k.key)
            record.*k.field = value != 0;

    for (const auto& mixer : mixerControllers)
    {
        if (key != mixer.key)
            continue;

        record.*mixer.field = value;
        player.sendNow (juce::MidiMessage::controllerEvent (selectedChannel, mixer.number, value));

        // Written where the section (or, globally, the set-up region) sets it, so the events
        // and what is saved play the new value too.
        if (editScope)
            style.setControllerAt (selectedChannel, mixer.number, value, startTickOf (style, selectedSectionName));
        else if (! style.setSetupController (selectedChannel, mixer.number, value))
            setStatus (utf8 ("Genel mixer değeri cihaz dosyasına yazılamaz: bu ritimde ortak kurulum (SInt) bölgesi yok. "
                             "Değeri bölümlere \"Mixer'ı bölümlere kopyala...\" ile verin."),
                       true);

        // A set-up value reaches every section that sets none itself: they show it too.
        style.syncSectionMixers();
    }

    player.refreshRules (style);
    mixerPanel.setSelection (editScope, selectedSectionName, selectedChannel, getSelectedSection());
    updateDeviceSizeInfo();

    // Only a new role changes what the panel shows beyond the widget just used.
    if (key == "role")
        refreshCasmPanel();
}

void MainComponent::applyRolePreset (ChannelSettings& record, int role)
{
    // Intro and Ending play without chord transposition, so their tables are bypass.
    const auto introOrEnding = selectedSectionName.contains ("Intro") || selectedSectionName.contains ("Ending");

    switch (role)
    {
        case ChannelRole::drum:
            record.ntr = TranspositionRule::rootFixed;
            record.ntt = TranspositionTable::bypass;
            record.loLimit = 0;
            record.hiLimit = 127;
            record.rootNote = 60;
            break;

        case ChannelRole::bass:
            record.ntr = TranspositionRule::rootTrans;
            record.ntt = introOrEnding ? TranspositionTable::bypass : TranspositionTable::melody;
            record.loLimit = 28;
            record.hiLimit = 96;
            record.rootNote = 48;
            break;

        case ChannelRole::chord:
        case ChannelRole::phrase:
        case ChannelRole::pad:
            record.ntr = TranspositionRule::rootTrans;
            record.ntt = introOrEnding ? TranspositionTable::bypass : TranspositionTable::chord;
            record.loLimit = 36;
            record.hiLimit = 96;
            record.rootNote = 60;
            break;

        default:
            record.ntr = TranspositionRule::rootFixed;
            record.ntt = TranspositionTable::bypass;
            break;
    }
}

//==============================================================================
void MainComponent::showCasmCopyDialog()
{
    showCopyDialogFor (utf8 ("CASM kopyala"),
                       utf8 ("Tüm kanalların CASM ayarlarını (rol/NTR/NTT/sınırlar/bayraklar) "),
                       &MainComponent::applyCasmCopy);
}

void MainComponent::showMixerCopyDialog()
{
    showCopyDialogFor ("Mixer kopyala", utf8 ("Tüm kanalların Vol/Pan/Rev/Cho değerlerini "),
                       &MainComponent::applyMixerCopy);
}

void MainComponent::showCopyDialogFor (const juce::String& title, const juce::String& whatIsCopied,
                                       void (MainComponent::* apply) (std::vector<juce::String>))
{
    if (style.sections.empty())
    {
        showError (utf8 (loadStyleFirstText));
        return;
    }

    std::vector<juce::String> names;

    for (const auto& section : style.sections)
        names.push_back (section.name);

    const auto sourceLabel = editScope ? selectedSectionName : utf8 ("Genel varsayılanlar");
    const auto sourceName = editScope ? selectedSectionName : juce::String();

    // The dialog calls back after it has closed; the component may be gone by then.
    juce::Component::SafePointer<MainComponent> safeThis (this);

    showCopyDialog (title, whatIsCopied + "\"" + sourceLabel + "\"" + utf8 (" kaynağından kopyala:"), names, sourceName,
                    [safeThis, apply] (std::vector<juce::String> targets)
                    {
                        if (safeThis != nullptr)
                            (safeThis.getComponent()->*apply) (std::move (targets));
                    });
}

void MainComponent::applyCasmCopy (std::vector<juce::String> targets)
{
    // Read whole before writing: a target may be the table the source falls back on.
    const auto source = settingsOfScope (style, editScope, selectedSectionName);

    for (const auto& name : targets)
        for (int channel = 1; channel <= 16; ++channel)
            copyCasmFields (source[(size_t) (channel - 1)], style.channelSettingsForEdit (true, name, channel));

    player.refreshRules (style);
    refreshAll();
    setStatus (utf8 ("CASM ayarları ") + juce::String ((int) targets.size()) + utf8 (" hedefe kopyalandı"), false);
}

void MainComponent::applyMixerCopy (std::vector<juce::String> targets)
{
    const auto source = settingsOfScope (style, editScope, selectedSectionName);

    for (const auto& name : targets)
    {
        const auto tick = startTickOf (style, name);

        for (int channel = 1; channel <= 16; ++channel)
        {
            auto& destination = style.channelSettingsForEdit (true, name, channel);

            for (const auto& mixer : mixerControllers)
            {
                destination.*mixer.field = source[(size_t) (channel - 1)].*mixer.field;
                style.setControllerAt (channel, mixer.number, destination.*mixer.field, tick);
            }
        }
    }

    style.syncSectionMixers();
    player.refreshRules (style);
    refreshAll();
    setStatus (utf8 ("Mixer ayarları ") + juce::String ((int) targets.size()) + utf8 (" hedefe kopyalandı"), false);
}

//==============================================================================
void MainComponent::thinPitchBendAndControllers()
{
    if (style.sections.empty())
    {
        showError (utf8 (loadStyleFirstText));
        return;
    }

    const auto before = zkvDeviceSizeReport (style);

    // A 96th note first; twice that only when nothing was that close.
    auto removed = style.thinControllers (juce::jmax (2, style.ppqn / 24));

    if (removed == 0)
        removed = style.thinControllers (juce::jmax (2, style.ppqn / 12));

    // A thinned start ramp can leave a section on another mixer value.
    style.syncSectionMixers();

    const auto after = zkvDeviceSizeReport (style);
    player.refreshRules (style);

    // The playing section is prepared afresh from the thinned events at the next bar line.
    if (player.isPlaying() && selectedSection >= 0)
        player.play (style, selectedSection);

    refreshAll();
    setStatus ("Seyreltme: " + juce::String (removed) + utf8 (" PB/CC olayı silindi  (") + juce::String (before.totalEvents)
                   + utf8 (" → ") + juce::String (after.totalEvents) + " olay, " + juce::String (after.estimatedBytes / 1024)
                   + " KB)",
               false);
}

void MainComponent::updateDeviceSizeInfo()
{
    if (style.sections.empty())
    {
        // An empty text shows no colour; the tooltip would still describe the old style.
        deviceSizeLabel.setText ({}, juce::dontSendNotification);
        deviceSizeLabel.setTooltip ({});
        return;
    }

    // The figures of the file the writer would write, set-up events and closing note-offs included.
    const auto report = zkvDeviceSizeReport (style);
    const auto overflow = report.overflowList.isNotEmpty();
    const auto big = report.totalEvents > deviceTotalEventLimit || report.maxSectionEvents > deviceSectionEventLimit;

    // U+26A0 alone, without the emoji variation selector.
    auto text = "Cihaz: " + juce::String (report.totalEvents) + " olay / " + juce::String (report.estimatedBytes / 1024) + " KB";

    if (overflow)
        text << utf8 ("  ⚠ TICK TAŞMASI");
    else if (big)
        text << utf8 ("  ⚠ RAM");

    deviceSizeLabel.setText (text, juce::dontSendNotification);
    deviceSizeLabel.setColour (juce::Label::textColourId, overflow ? theme::danger : big ? theme::warning : theme::textDim);
    deviceSizeLabel.setTooltip (utf8 ("En büyük bölüm: ") + report.maxSectionName + " (" + juce::String (report.maxSectionEvents)
                                + utf8 (" olay). Uyarı eşiği: toplam ") + juce::String (deviceTotalEventLimit) + utf8 (" / bölüm ")
                                + juce::String (deviceSectionEventLimit));
}

} // namespace orvek

#include "MainComponent.h"

#include "MixerControllers.h"
#include "formats/CasmJsonFile.h"
#include "formats/CfgFile.h"
#include "formats/MidiExport.h"
#include "formats/MidiImport.h"
#include "formats/ZkvFile.h"

#include <algorithm>

namespace orvek
{
namespace
{

// Menu ids of the "Dosya" menu's file commands.
enum FileMenuId
{
    openMidiId = 1,
    openZkvId = 2,
    openCasmId = 3,
    saveZkvId = 4,
    saveMidiId = 5,
    saveCfgId = 6,
    saveCasmId = 7,
    openCfgId = 9
};

enum class FileKind { midi, zkv, casmJson, cfg, unsupported };

/** What a dropped or command-line file opens as, by its extension in any letter case. The
    Yamaha style extensions are not here: they open through "MIDI aç..." only. */
FileKind kindOfFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".mid" || extension == ".midi")  return FileKind::midi;
    if (extension == ".zkv")                          return FileKind::zkv;
    if (extension == ".json" || extension == ".casm") return FileKind::casmJson;
    if (extension == ".cfg")                          return FileKind::cfg;

    return FileKind::unsupported;
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** The style's name as a file name: only what a Windows or Linux file name cannot hold is
    replaced, so "Pop, Rock #2: 8Beat" keeps its comma and its hash. */
juce::String legalFileName (const juce::String& name)
{
    static const juce::String forbidden ("/\\:*?\"<>|");
    juce::String legal;

    for (auto c : name)
        legal += (c < 0x20 || c == 0x7f || forbidden.containsChar (c)) ? (juce::juce_wchar) '_' : c;

    return legal;
}

/** The chosen file, or the same name with the format's extension added when it ends in none
    of the format's own (in any letter case). */
juce::File withOwnExtension (const juce::File& chosen, std::initializer_list<const char*> own, const char* added)
{
    const auto name = chosen.getFileName();

    for (const auto* extension : own)
        if (name.endsWithIgnoreCase (extension))
            return chosen;

    return chosen.getSiblingFile (name + added);
}

// The set-up alert lists this many warnings at most, then says how many more there are.
constexpr int maxListedWarnings = 14;

juce::String setupWarningText (const juce::StringArray& warnings)
{
    auto listed = warnings;
    const auto more = listed.size() - maxListedWarnings;

    if (more > 0)
    {
        listed.removeRange (maxListedWarnings, more);
        listed.add ("... ve " + juce::String (more) + utf8 (" uyarı daha"));
    }

    return utf8 ("Cihaz kuralı: bölüm başında SInt + bölümün kendi tick-0 kurulumu geçerlidir; önceki bölümden "
                 "kalan program/banka sürmez. Önizleme de bu kuralla çalar.")
         + "\n\n" + listed.joinIntoString ("\n");
}

} // namespace

//==============================================================================
bool MainComponent::fileMenuItemSelected (int menuItemId)
{
    switch (menuItemId)
    {
        case openMidiId:
            chooseFileToOpen (utf8 ("MIDI aç"), "*.mid;*.midi;*.sty;*.prs;*.sst;*.bcs;*.pst;*.pcs",
                              [this] (const juce::File& file) { openMidiFile (file); });
            return true;

        case openZkvId:
            chooseFileToOpen (utf8 ("ZKV dosyası aç"), "*.zkv", [this] (const juce::File& file) { openZkvFile (file); });
            return true;

        case openCasmId:
            chooseFileToOpen (utf8 ("CASM JSON aç"), "*.json;*.casm",
                              [this] (const juce::File& file) { openCasmFile (file); });
            return true;

        case openCfgId:
            chooseFileToOpen (utf8 ("CFG yükle"), "*.cfg", [this] (const juce::File& file) { openCfgFile (file); });
            return true;

        case saveZkvId:  saveZkvAs();  return true;
        case saveMidiId: saveMidiAs(); return true;
        case saveCfgId:  saveCfgAs();  return true;
        case saveCasmId: saveCasmAs(); return true;

        default:
            return false;
    }
}

//==============================================================================
bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return std::any_of (files.begin(), files.end(), [] (const juce::String& path)
    {
        return kindOfFile (juce::File::createFileWithoutCheckingPath (path)) != FileKind::unsupported;
    });
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first file is opened, even when it is one that cannot be.
    if (! files.isEmpty())
        openFile (juce::File (files[0]));
}

void MainComponent::openFile (const juce::File& file)
{
    switch (kindOfFile (file))
    {
        case FileKind::midi:        openMidiFile (file); break;
        case FileKind::zkv:         openZkvFile (file);  break;
        case FileKind::casmJson:    openCasmFile (file); break;
        case FileKind::cfg:         openCfgFile (file);  break;
        case FileKind::unsupported: showError ("Desteklenmeyen dosya: " + file.getFileName()); break;
    }
}

//==============================================================================
void MainComponent::chooseFileToOpen (const juce::String& title, const juce::String& filters,
                                      std::function<void (const juce::File&)> onChosen)
{
    launchFileDialog ({ title, getLastDirectory(), filters,
                        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                      std::move (onChosen));
}

void MainComponent::chooseFileToSave (const juce::String& title, const juce::String& proposedName,
                                      const juce::String& filters, std::function<void (const juce::File&)> onChosen)
{
    // The name comes from a style name read from a file: "a/b" must not lead the dialog out
    // of its folder.
    const auto proposed = getLastDirectory().getChildFile (legalFileName (proposedName));

    // The dialog does not ask before replacing: the file written may carry an extension the
    // typed name lacked, so the completion asks about the file it will really write.
    launchFileDialog ({ title, proposed, filters,
                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles },
                      std::move (onChosen));
}

void MainComponent::launchFileDialog (const FileDialogRequest& request, std::function<void (const juce::File&)> onChosen)
{
    juce::Component::SafePointer<MainComponent> safeThis (this);

    auto completion = [safeThis, onChosen] (const juce::File& result)
    {
        // Cancelled: nothing at all, "lastDir" included.
        if (safeThis == nullptr || result == juce::File())
            return;

        // Remembered first, so a failed load or save still starts there next time.
        safeThis->setLastDirectory (result);

        if (onChosen)
            onChosen (result);
    };

    if (fileDialogLauncher)
    {
        fileDialogLauncher (request, std::move (completion));
        return;
    }

    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.startingFile, request.filters,
                                                       true, false, nullptr);
    fileChooser->launchAsync (request.flags, [completion] (const juce::FileChooser& chooser)
    {
        completion (chooser.getResult());
    });
}

//==============================================================================
void MainComponent::openMidiFile (const juce::File& file)
{
    stopPlayback();

    Style fresh;
    juce::String message;

    if (! loadMidiStyleFile (file, fresh, message, settings().getIntValue (bendRangeKey, defaultBendRange)))
    {
        showError (message);
        return;
    }

    style = std::move (fresh);
    styleLoaded (true);

    auto status = utf8 ("MIDI yüklendi: ") + file.getFileName() + "  (" + juce::String ((int) style.sections.size())
                + utf8 (" bölüm)");

    if (style.importSummary.isNotEmpty())
        status << "  -  " << style.importSummary;

    // The importer sets a message on success only to warn that the file has no section marker.
    if (message.isNotEmpty())
        status << "  -  " << message;

    setStatus (status, message.isNotEmpty());

    if (! style.importWarnings.isEmpty())
        alerts.showMessageAsync (juce::MessageBoxIconType::InfoIcon, utf8 ("Bölüm başı kurulum"),
                                 setupWarningText (style.importWarnings));
}

void MainComponent::openZkvFile (const juce::File& file)
{
    stopPlayback();

    Style fresh;
    juce::String error;

    if (! loadZkvFile (file, fresh, error))
    {
        showError (error);
        return;
    }

    // The keys and panel lines live in the CFG file saved beside it; its mixer lines are not
    // taken, as the ZKV's own events already say what each section plays.
    const auto cfgFile = file.withFileExtension (".cfg");
    juce::String cfgText;
    bool cfgFailed = false;

    if (cfgFile.existsAsFile())
    {
        juce::String cfgError;

        if (loadCfgDeviceLines (cfgFile, fresh, cfgError))
        {
            cfgText = "  +  " + cfgFile.getFileName() + utf8 (": Intro/Ending tuşları ve panel satırları alındı");
        }
        else
        {
            cfgText = "  -  " + cfgFile.getFileName() + utf8 (" alınamadı: ") + cfgError;
            cfgFailed = true;
        }
    }

    style = std::move (fresh);
    styleLoaded (style.hasCasmExtension);

    setStatus (utf8 ("ZKV yüklendi: ") + file.getFileName() + "  (" + juce::String ((int) style.sections.size())
                   + utf8 (" bölüm, CASM uzantısı: ") + (style.hasCasmExtension ? "var" : "yok") + ")" + cfgText,
               cfgFailed);
}

void MainComponent::openCasmFile (const juce::File& file)
{
    juce::String error;

    if (! loadCasmJsonFile (file, style, error))
    {
        showError (error);
        return;
    }

    player.refreshRules (style);
    refreshAll();
    setStatus (utf8 ("CASM yüklendi: ") + file.getFileName(), false);
}

void MainComponent::openCfgFile (const juce::File& file)
{
    juce::String summary, error;

    if (! loadCfgFile (file, style, summary, error))
    {
        showError (error);
        return;
    }

    player.refreshRules (style);
    resendMixerValues (player.isPlaying() ? player.getCurrentSection() : selectedSection);
    refreshAll();
    setStatus (utf8 ("CFG yüklendi: ") + file.getFileName() + "  (" + summary + ")", false);
}

void MainComponent::resendMixerValues (int sectionIndex)
{
    if (! juce::isPositiveAndBelow (sectionIndex, (int) style.sections.size()))
        return;

    const auto& sectionName = style.sections[(size_t) sectionIndex].name;

    // The CFG file holds the mixer of the device's channels 9 to 16 only.
    for (int channel = 9; channel <= 16; ++channel)
    {
        const auto& settingsOfChannel = style.channelSettings (true, sectionName, channel);

        for (const auto& mixer : mixerControllers)
            player.sendNow (juce::MidiMessage::controllerEvent (channel, mixer.number, settingsOfChannel.*mixer.field));
    }
}

//==============================================================================
void MainComponent::saveZkvAs()
{
    if (style.sections.empty())
    {
        showError (utf8 (loadStyleFirstText));
        return;
    }

    const auto report = zkvDeviceSizeReport (style);

    if (report.overflowList.isNotEmpty())
    {
        const auto refusal = utf8 ("Bölüm tick sınırı aşıldı (Event.tick 16 bit): ") + report.overflowList;

        // Splitting or shortening a section cannot help when a single bar is already too long.
        if (report.maxMeasures < 1)
            showError (refusal + utf8 (" — ") + juce::String (style.ppqn) + " PPQN ve "
                       + juce::String (style.timeSigNumerator) + "/" + juce::String (style.timeSigDenominator)
                       + utf8 (" ölçüde tek bir ölçü ") + juce::String (ticksPerMeasure (style))
                       + utf8 (" tick sürer; cihaz bir bölümde en fazla 65535 tick tutar."));
        else
            showError (refusal + utf8 (" — bu ölçüde bir bölüm en fazla ") + juce::String (report.maxMeasures)
                       + utf8 (" ölçü olabilir. Bölümü ikiye bölün ya da ölçü sayısını kısaltın."));

        return;
    }

    if (report.totalEvents > deviceTotalEventLimit || report.maxSectionEvents > deviceSectionEventLimit)
        setStatus (utf8 ("Uyarı: ritim cihaz için büyük (") + juce::String (report.totalEvents) + utf8 (" olay, en büyük bölüm ")
                       + report.maxSectionName + " " + juce::String (report.maxSectionEvents)
                       + utf8 ("). Kaydetmeden önce 'PB/CC Seyrelt' deneyin."),
                   true);

    chooseFileToSave ("ZKV kaydet", getDefaultSaveName() + ".zkv", "*.zkv",
                      [this] (const juce::File& file) { zkvFileChosen (file); });
}

void MainComponent::saveMidiAs()
{
    if (style.sections.empty())
    {
        showError (utf8 (loadStyleFirstText));
        return;
    }

    chooseFileToSave ("MIDI kaydet", getDefaultSaveName() + ".mid", "*.mid",
                      [this] (const juce::File& file) { midiFileChosen (file); });
}

void MainComponent::saveCfgAs()
{
    if (style.sections.empty())
    {
        showError (utf8 (loadStyleFirstText));
        return;
    }

    chooseFileToSave ("CFG kaydet", getDefaultSaveName() + ".cfg", "*.cfg",
                      [this] (const juce::File& file) { cfgFileChosen (file); });
}

void MainComponent::saveCasmAs()
{
    chooseFileToSave ("CASM kaydet", style.name + ".casm.json", "*.json",
                      [this] (const juce::File& file) { casmFileChosen (file); });
}

//==============================================================================
void MainComponent::zkvFileChosen (const juce::File& file)
{
    // The CFG file goes beside the ZKV under the same name: a ZKV written as "Pop.cfg" would be
    // overwritten by it. So a name without ".zkv" gets it.
    const auto target = withOwnExtension (file, { ".zkv" }, ".zkv");
    replaceAfterAsking (target, target.withFileExtension (".cfg"), [this, target] { writeZkvAndCfg (target); });
}

void MainComponent::replaceAfterAsking (const juce::File& target, const juce::File& beside, std::function<void()> write)
{
    if (! target.existsAsFile())
    {
        write();
        return;
    }

    const auto quoted = [] (const juce::File& f) { return "\"" + f.getFileName() + "\""; };
    const auto message = beside != juce::File() && beside.existsAsFile()
                             ? quoted (target) + utf8 (" ve yanındaki ") + quoted (beside)
                                   + utf8 (" adlı dosyalar zaten var.\n\nİkisinin de üzerine yazılsın mı?")
                             : quoted (target) + utf8 (" adlı bir dosya zaten var.\n\nÜzerine yazılsın mı?");

    juce::Component::SafePointer<MainComponent> safeThis (this);
    alerts.askOkCancelAsync (juce::MessageBoxIconType::WarningIcon, "Dosya zaten var", message,
                             utf8 ("Üzerine yaz"), utf8 ("İptal"),
                             [safeThis, write] (bool replace)
                             {
                                 if (replace && safeThis != nullptr)
                                     write();
                             });
}

void MainComponent::writeZkvAndCfg (const juce::File& file)
{
    juce::String error;

    if (! saveZkvFile (style, file, error))
    {
        showError (error);
        return;
    }

    // Replaces a CFG file of that name without asking: it belongs to the ZKV.
    const auto cfgFile = file.withFileExtension (".cfg");
    juce::String cfgError;

    if (saveCfgFile (style, cfgFile, cfgError))
        setStatus ("Kaydedildi: " + file.getFileName() + "  +  " + cfgFile.getFileName(), false);
    else
        setStatus ("Kaydedildi: " + file.getFileName() + "  (cfg yazilamadi)  -  " + cfgError, true);
}

void MainComponent::midiFileChosen (const juce::File& file)
{
    writeChosenFile (saveMidiStyleFile, "MIDI kaydedildi: ", withOwnExtension (file, { ".mid", ".midi" }, ".mid"));
}

void MainComponent::cfgFileChosen (const juce::File& file)
{
    writeChosenFile (saveCfgFile, "CFG kaydedildi: ", withOwnExtension (file, { ".cfg" }, ".cfg"));
}

void MainComponent::casmFileChosen (const juce::File& file)
{
    // The open dialog lists "*.json;*.casm": a name ending in neither gets ".casm.json".
    writeChosenFile (saveCasmJsonFile, "CASM kaydedildi: ", withOwnExtension (file, { ".json", ".casm" }, ".casm.json"));
}

void MainComponent::writeChosenFile (StyleWriter writer, const char* savedText, const juce::File& file)
{
    replaceAfterAsking (file, {}, [this, writer, savedText, file]
    {
        juce::String error;

        if (writer (style, file, error))
            setStatus (savedText + file.getFileName(), false);
        else
            showError (error);
    });
}

} // namespace orvek

/*
 * Drives the main window through its file handling: opening by path, by drop and by the File menu,
 * then saving, with each result read from the status line, its colour, the alerts and the style.
 * Most tests build a fresh rig, put files in its temporary folder, start the action and compare
 * what the window shows. The dialogs and alerts of the rig only record what was asked, so a test
 * must call choose, cancel or answer before the action goes on. Files are mostly made with the
 * program's own writers and read back with its own loaders, so both sides are checked against each
 * other. Style and status texts are compared whole in most places, which makes the exact wording
 * part of the contract.
 */
#include "MainComponentRig.h"
#include "formats/CasmJsonFile.h"
#include "formats/CfgFile.h"
#include "formats/FileReading.h"
#include "formats/MidiImport.h"
#include "formats/ZkvFile.h"
#include "support/Deadline.h"
#include "support/HostileFiles.h"
#include "support/MidiFixtures.h"
#include "support/ResidentMemory.h"
#include "support/StyleBuilder.h"
#include "ui/CasmPanelPeer.h"
#include "ui/MixerPanelPeer.h"
#include "ui/SectionPanelPeer.h"
#include "ui/Theme.h"

#include <gmock/gmock.h>

namespace orvek
{
namespace
{

using namespace test;
using ::testing::HasSubstr;

// Compared with both the status line and the alert in refusalsComeBeforeAnyDialog, so the two must
// carry the same full sentence.
const auto loadFirst = utf8 ("Önce bir ritim yükleyin.");

// Returns the file so that a call can stand directly inside openFile. A write that fails is
// recorded with EXPECT and the test goes on, since ASSERT cannot be used in a function that
// returns a value. JUCE deletes the file when asked to replace it with zero bytes, so this cannot
// make an empty one; writeTextTo can.
juce::File writeBytesTo (const juce::File& file, const void* data, size_t size)
{
    EXPECT_TRUE (file.replaceWithData (data, size)) << file.getFullPathName();
    return file;
}

juce::File writeBytesTo (const juce::File& file, const Bytes& bytes)
{
    return writeBytesTo (file, bytes.data(), bytes.size());
}

// Unlike writeBytesTo, an empty text still leaves a file of no bytes behind. The "an empty CFG"
// case depends on that to tell an empty file from a missing one.
juce::File writeTextTo (const juce::File& file, const juce::String& text)
{
    EXPECT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
    return file;
}

/** Main1, Main2 and Fill1 with drums, bass and chords: what the MIDI files here hold. */
Bytes markedMidi()
{
    return sectionedStyle().build();
}

/** Two one-bar Main sections and an Ending, one tick a millisecond, with mixer controllers
    of their own at every section start on channels 9 to 16. */
Style smallStyle()
{
    // The sections start at ticks 0, 1920 and 3840, one bar each, and become Main1, Main2 and
    // Ending1. Many tests rely on this order: index 0 is Main1, index 1 is Main2, and there is no
    // Intro or Fill.
    auto style = makeStyle();
    style.name = "Small";
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, 1920, 1);
    addSection (style, SectionKind::Ending, 1, 3840, 1);

    // Each section gets one note that ends inside it: for bar 1 it starts at 1930 and lasts 1800
    // ticks, so it is over at 3730, before the next section at 3840. Controller 7 is 100 at every
    // section start; cfgValuesStayHeardAfterTheNextLoopPass looks for that value, 64 in hex, to
    // prove it is gone.
    for (int bar = 0; bar < 3; ++bar)
    {
        addNote (style, 9, bar * 1920 + 10, 60 + bar, 1800);

        for (int channel = 9; channel <= 16; ++channel)
            addController (style, channel, bar * 1920, 7, 100);
    }

    return style;
}

// Uses the program's writer, so a test that opens this block checks the reader against the writer
// and not against a fixed file. A failed write is reported with the writer's message, and the
// block comes back as the writer left it.
juce::MemoryBlock zkvOf (const Style& style)
{
    juce::MemoryBlock block;
    juce::String error;
    EXPECT_TRUE (writeZkvStyle (style, block, error)) << error;
    return block;
}

/** The same file without its closing block of per-section settings (16 records of 8 bytes
    per section after an 8-byte header), as older device files are. */
juce::MemoryBlock withoutCasmBlock (juce::MemoryBlock block, size_t sectionCount)
{
    // For the three sections of the small style this cuts 8 + 16 * 8 * 3 = 392 bytes from the end.
    // The count must be that of the style which was written, or the cut lands in the wrong place;
    // the subtraction is unsigned, so a block shorter than the cut would wrap round to a huge
    // size. The block is taken by value, which leaves the caller's own copy whole.
    block.setSize (block.getSize() - 8 - 16 * 8 * sectionCount);
    return block;
}

/** Everything a load could change, compactly: sections, events, settings, name, labels and
    what the panels show. */
std::string stateOf (MainComponentTestPeer& peer)
{
    // Tests take this text before and after a load that should fail and expect it to be equal.
    // Events enter as the length of one list, channelEvents[8], and not by content. Whether the
    // player runs is not part of it, so tests that care check that apart.
    auto& s = peer.style();
    SectionPanelPeer sections { peer.sectionPanel() };
    CasmPanelPeer casm { peer.casmPanel() };
    MixerPanelPeer mixer { peer.mixerPanel() };

    auto text = describeSections (s) + "|" + writeCasmJson (s).toStdString() + "|" + writeCfgText (s).toStdString()
              + "|" + std::to_string (s.channelEvents[8].size()) + "|" + peer.styleNameLabel().getText().toStdString()
              + "|" + peer.deviceSizeLabel().getText().toStdString() + "|" + peer.tempoLabel().getText().toStdString()
              + "|" + std::to_string (peer.selectedSection()) + std::to_string (peer.editScope())
              + "|" + sections.count().getText().toStdString() + "|" + casm.scopeInfo().getText().toStdString()
              + "|" + std::to_string (casm.volume().getValue());

    // The mixer rows are read from the panel itself, so a view that was refreshed with half-loaded
    // values shows up even when the style is unchanged.
    for (int channel = 1; channel <= 16; ++channel)
        text += "|" + mixer.strip (channel).rowTexts().joinIntoString (",").toStdString();

    return text;
}

// The arrow on a rig reaches the test peer, with its status, style and settings, while
// rig.component is the window itself, whose public calls start the actions. Each rig has a folder
// of its own, which lets tests that build a rig for each case count the files in it and expect an
// exact number.
struct FileRig : ComponentRig
{
    FileRig()
    {
        component->setSize (1440, 900);
    }

    /** The small style, loaded as a file would be. */
    void loadSmallStyle() { peer->moveStyleIn (smallStyle()); }

    TemporaryFolder folder;
};

//==============================================================================
TEST (FileOpen, byTheExtensionInAnyCaseThroughOpenFile)
{
    // The expected sections and name also tell which loads replace the style. After a MIDI or ZKV
    // file they are those of the file, after CASM or CFG the sections of the small style remain,
    // and after a refusal both are still the small style's.
    struct Case
    {
        const char* fileName;
        const char* content;   // "midi", "zkv", "casm" or "cfg"
        const char* status;
        const char* sections;  // the style's section names afterwards
        const char* styleName;
    };

    // The last three rows hold valid MIDI data and are still refused, which shows that the name
    // decides and not the content. Only the last extension counts, so a.mid.bak is no MIDI file. A
    // .sty is refused here although the MIDI item of the menu opens it, as
    // openItemsAskForTheirKindInTheLastFolder checks.
    const Case cases[] = {
        { "STYLE.MID",     "midi", "MIDI yüklendi: STYLE.MID  (3 bölüm)",                      "Main1 Main2 Fill1",   "STYLE" },
        { "a.Midi",        "midi", "MIDI yüklendi: a.Midi  (3 bölüm)",                         "Main1 Main2 Fill1",   "a" },
        { "pop.casm.json", "casm", "CASM yüklendi: pop.casm.json",                             "Main1 Main2 Ending1", "From JSON" },
        { "x.CASM",        "casm", "CASM yüklendi: x.CASM",                                    "Main1 Main2 Ending1", "From JSON" },
        { "y.cfg",         "cfg",  "CFG yüklendi: y.cfg  (1 bölüm, 1 kanal satırı)",           "Main1 Main2 Ending1", "Small" },
        { "Pop.ZKV",       "zkv",  "ZKV yüklendi: Pop.ZKV  (2 bölüm, CASM uzantısı: var)",     "Main1 Fill1",         "Pop" },
        { "noext",         "midi", "Desteklenmeyen dosya: noext",                              "Main1 Main2 Ending1", "Small" },
        { "x.sty",         "midi", "Desteklenmeyen dosya: x.sty",                              "Main1 Main2 Ending1", "Small" },
        { "a.mid.bak",     "midi", "Desteklenmeyen dosya: a.mid.bak",                          "Main1 Main2 Ending1", "Small" },
    };

    // The style is called "Zkv" but the case expects "Pop": the name shown after opening a ZKV
    // comes from the file name.
    auto zkvStyle = makeStyle();
    zkvStyle.name = "Zkv";
    addSection (zkvStyle, SectionKind::Main, 1, 0, 1);
    addSection (zkvStyle, SectionKind::Fill, 1, 1920, 1);
    addNote (zkvStyle, 3, 10, 40, 100);

    // Same sections as the style already loaded, with another name, so the name alone shows that
    // the CASM JSON was applied.
    auto jsonStyle = smallStyle();
    jsonStyle.name = "From JSON";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        FileRig rig;
        rig.loadSmallStyle();

        // Made a juce::String so that the comparisons below compare text; on the plain const char*
        // they would compare addresses.
        const juce::String content (c.content);
        const auto file = rig.folder.file (c.fileName);

        if (content == "midi")
            writeBytesTo (file, markedMidi());
        else if (content == "zkv")
            writeBytesTo (file, zkvOf (zkvStyle).getData(), zkvOf (zkvStyle).getSize());
        else if (content == "casm")
            writeTextTo (file, writeCasmJson (jsonStyle));
        else
            writeTextTo (file, "CFG3\r\n[Main:1]\r\nPerc,1,2,3,4\r\n");

        rig.component->openFile (file);

        // The expected status itself tells whether a case is a refusal, so colour, alert count and
        // alert text all follow from the one table column.
        const auto refused = juce::String (c.status).startsWith ("Desteklenmeyen");
        EXPECT_EQ (rig->status(), utf8 (c.status));
        EXPECT_EQ (rig->statusColour(), refused ? theme::warning : theme::textDim);
        ASSERT_EQ (rig.alerts.alerts.size(), refused ? 1u : 0u);

        if (refused)
        {
            EXPECT_EQ (rig.alerts.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (rig.alerts.alerts[0].title, "Velmora Style Ardeno");
            EXPECT_EQ (rig.alerts.alerts[0].message, utf8 (c.status));
        }

        juce::StringArray names;

        for (const auto& s : rig->style().sections)
            names.add (s.name);

        EXPECT_EQ (names.joinIntoString (" "), c.sections);
        EXPECT_EQ (rig->style().name, c.styleName);
        EXPECT_EQ (rig->styleNameLabel().getText(), c.styleName);
    }
}

TEST (FileDrop, aDragIsTakenWhenAnyFileOpensAndTheDropOpensOnlyTheFirst)
{
    FileRig rig;

    struct DragCase { const char* name; juce::StringArray files; bool taken; };

    // Only paths are given and no such files are made, so the answer to a drag must come from the
    // names. One name that opens is enough for a yes, wherever it stands in the list, while the
    // drop below looks at the first file alone.
    const DragCase drags[] = {
        { ".sty only",          { "/s/a.sty", "/s/b.STY" },            false },
        { ".sty, then .mid",    { "/s/a.sty", "/s/b.mid" },            true },
        { "nothing",            {},                                    false },
        { "no extension",       { "/s/noext" },                        false },
        { "each kind",          { "/s/a.MIDI" },                       true },
        { "CFG in capitals",    { "/s/A.CFG" },                        true },
        { "a zkv",              { "/s/x.zkv" },                        true },
        { "a .casm",            { "/s/x.casm" },                       true },
        { "json among others",  { "/s/x.txt", "/s/pop.casm.json" },    true },
    };

    for (const auto& c : drags)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (rig.component->isInterestedInFileDrag (c.files), c.taken);
    }

    // The first file is refused; the MIDI file after it is not opened.
    const auto sty = writeBytesTo (rig.folder.file ("a.sty"), markedMidi());
    // The drag case with a .sty before a .mid is accepted, yet the drop of the same pair ends in a
    // refusal. The rig has no style at this point, so an empty section list proves that b.mid was
    // not opened in its place.
    const auto mid = writeBytesTo (rig.folder.file ("b.mid"), markedMidi());
    rig.component->filesDropped ({ sty.getFullPathName(), mid.getFullPathName() }, 10, 10);

    EXPECT_EQ (rig->status(), utf8 ("Desteklenmeyen dosya: a.sty"));
    EXPECT_TRUE (rig->style().sections.empty());
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);

    // An empty drop does nothing at all.
    rig->setStatus ("kept", false);
    // The status set just before and the alert count, still 1 from the refusal above, would both
    // show it if an empty list were treated as a file that cannot be opened.
    rig.component->filesDropped ({}, 0, 0);
    EXPECT_EQ (rig->status(), "kept");
    EXPECT_EQ (rig.alerts.alerts.size(), 1u);

    // A MIDI file first opens, wherever it is dropped.
    rig.component->filesDropped ({ mid.getFullPathName(), sty.getFullPathName() }, 700, 400);
    EXPECT_EQ (rig->status(), utf8 ("MIDI yüklendi: b.mid  (3 bölüm)"));
}

//==============================================================================
TEST (FileOpen, midiResultsAndTheirStatusColours)
{
    FileRig rig;

    // Without a marker: no section, the global scope, and the importer's warning in the warning colour.
    SmfBuilder unmarked;
    // Two notes and no marker, so the file reads as valid MIDI but gives no section. The load
    // still counts as done: the text begins as for any MIDI file, and there is a warning colour
    // but no alert.
    unmarked.track().note (0, 1, 60).note (480, 1, 62);
    rig.component->openFile (writeBytesTo (rig.folder.file ("plain.mid"), unmarked.build()));

    EXPECT_EQ (rig->status(), utf8 ("MIDI yüklendi: plain.mid  (0 bölüm)  -  Uyarı: dosyada bölüm marker'ı "
                                    "(Intro/Main/Fill/Ending) bulunamadı"));
    EXPECT_EQ (rig->statusColour(), theme::warning);
    EXPECT_EQ (rig->selectedSection(), -1);
    EXPECT_FALSE (rig->editScope());
    EXPECT_TRUE (rig.alerts.alerts.empty());

    // The bend range setting reaches the importer, and its summary follows the count.
    rig->settings().setValue ("bendRange", 12);
    // The bend range has to be in the settings before the file is opened, because the importer
    // uses it while reading. The 12 then comes back in the status text as the range that was
    // added.
    SmfBuilder bending;
    // Channel 2 bends to 9000, off the MIDI centre of 8192, and the file sets no bend range for
    // it, so the importer adds one for that one channel.
    bending.track().marker (0, "Main A").pitchBend (0, 2, 9000).note (0, 2, 60).note (1920, 2, 62);
    rig.component->openFile (writeBytesTo (rig.folder.file ("bend.mid"), bending.build()));

    EXPECT_EQ (rig->status(), utf8 ("MIDI yüklendi: bend.mid  (1 bölüm)  -  Bend aralığı eklendi: 1 kanal "
                                    "(RPN yoktu, 12 yarım ton)"));
    EXPECT_EQ (rig->statusColour(), theme::textDim);
    EXPECT_EQ (rig->selectedSection(), 0);
    EXPECT_EQ (rig->selectedSectionName(), "Main1");
    EXPECT_TRUE (rig->editScope());
    // Main1 has settings of its own after the import, which goes with the section scope checked
    // above; the file without sections left the window in the global scope.
    EXPECT_EQ (rig->style().sectionChannels.count ("Main1"), 1u);
}

TEST (FileOpen, setUpWarningsInOneAlertOfAtMostFourteen)
{
    // 0 gives no alert, 14 is the most that is listed in full, and 15 is the first count that
    // needs the closing line about the rest.
    for (const int count : { 0, 14, 15 })
    {
        SCOPED_TRACE (count);
        FileRig rig;

        // Each channel changes its program 10 ticks after its first note: one warning each.
        SmfBuilder smf;
        // All notes of the tested channels start at tick 0 and their program changes at tick 10,
        // so each change comes after the section has begun to sound. One channel gives one
        // warning, which makes the number of channels the number of warnings.
        auto& t = smf.track();
        t.marker (0, "Main A");

        for (int channel = 1; channel <= count; ++channel)
            t.note (0, channel, 60).program (10, channel, 5);

        // Channel 16 has a note but no program change, so it adds no warning. It also gives the
        // file of the zero case a note, and the loop above stays clear of it as it reaches channel
        // 15 at most.
        t.note (0, 16, 60);
        rig.component->openFile (writeBytesTo (rig.folder.file ("warn.mid"), smf.build()));

        const auto& warnings = rig->style().importWarnings;
        ASSERT_EQ (warnings.size(), count);

        if (count == 0)
        {
            EXPECT_TRUE (rig.alerts.alerts.empty());
            continue;
        }

        EXPECT_EQ (warnings[0], utf8 ("Main1 ch1: program değişimi bölüm başından 10 tick sonra, notalar ondan önce "
                                      "— kurulum sayılmaz, marker tick'ine taşıyın"));

        // Builds the expected list: with 15 warnings it has the first 14 and then "... ve 1 uyarı
        // daha", so 15 lines in all. With 14 it has the 14 warnings and nothing more.
        juce::StringArray lines;

        for (int i = 0; i < juce::jmin (14, count); ++i)
            lines.add (warnings[i]);

        if (count == 15)
            lines.add (utf8 ("... ve 1 uyarı daha"));

        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        const auto& alert = rig.alerts.alerts[0];
        EXPECT_EQ (alert.icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (alert.title, utf8 ("Bölüm başı kurulum"));
        EXPECT_EQ (alert.message, utf8 ("Cihaz kuralı: bölüm başında SInt + bölümün kendi tick-0 kurulumu geçerlidir; "
                                        "önceki bölümden kalan program/banka sürmez. Önizleme de bu kuralla çalar.\n\n")
                                      + lines.joinIntoString ("\n"));
        EXPECT_EQ (warnings.size(), count);   // the style keeps all of them
        EXPECT_EQ (rig->statusColour(), theme::textDim);
    }
}

TEST (FileOpen, zkvScopeFollowsItsBlockOfSectionSettings)
{
    // The style has a name of its own, which must not turn up after loading: the label is expected
    // to read "with" or "without", from the file name.
    auto style = smallStyle();
    style.name = "Zkv";

    struct Case { const char* name; bool withBlock; const char* status; };

    const Case cases[] = {
        { "with.zkv",    true,  "ZKV yüklendi: with.zkv  (3 bölüm, CASM uzantısı: var)" },
        { "without.zkv", false, "ZKV yüklendi: without.zkv  (3 bölüm, CASM uzantısı: yok)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileRig rig;
        // Channel 3 is chosen before the load so that the check below can tell a kept selection
        // from a reset one. The section selection, in contrast, is expected at 0 after the load.
        rig->selectChannel (3);

        auto block = zkvOf (style);

        if (! c.withBlock)
            block = withoutCasmBlock (block, style.sections.size());

        rig.component->openFile (writeBytesTo (rig.folder.file (c.name), block.getData(), block.getSize()));

        EXPECT_EQ (rig->status(), utf8 (c.status));
        EXPECT_EQ (rig->statusColour(), theme::textDim);
        // One flag of the case drives both checks. With the block the file has settings for each
        // section and the window edits the section; without it the window falls back to the global
        // scope.
        EXPECT_EQ (rig->style().hasCasmExtension, c.withBlock);
        EXPECT_EQ (rig->editScope(), c.withBlock);
        EXPECT_EQ (rig->selectedSection(), 0);
        EXPECT_EQ (rig->selectedChannel(), 3);
        // A device file keeps no style name: it is the file's.
        EXPECT_EQ (rig->styleNameLabel().getText(), juce::String (c.name).upToLastOccurrenceOf (".", false, false));
    }
}

TEST (FileOpen, aZkvTakesItsKeysAndPanelLinesFromTheCfgBesideIt)
{
    // Keys and panel lines are set to values that differ from those of a ZKV opened without a CFG,
    // which has keys of 0 and no lines, as the next test shows. If the CFG were not read, these
    // checks could not pass by chance.
    auto style = smallStyle();
    style.introKey = 3;
    style.endingKey = 2;
    style.cfgPanelLines = juce::StringArray { "P1,4", "P2,0", "P3,7", "P4,1" };

    FileRig rig;
    rig->moveStyleIn (std::move (style));
    // Menu item 4 saves a ZKV and writes the CFG next to it under the same base name. The folder
    // is new, so no question about replacing comes up and choose finishes the save.
    rig.component->menuItemSelected (4, 0);
    rig.dialogs.choose (rig.folder.file ("Pair.zkv"));
    ASSERT_EQ (rig->status(), "Kaydedildi: Pair.zkv  +  Pair.cfg");

    juce::MemoryBlock zkvBytes, cfgBytes;
    ASSERT_TRUE (rig.folder.file ("Pair.zkv").loadFileAsData (zkvBytes));
    ASSERT_TRUE (rig.folder.file ("Pair.cfg").loadFileAsData (cfgBytes));

    // Opened again in a fresh window: the pair comes back whole, no event added.
    FileRig reopened;
    reopened.component->openFile (rig.folder.file ("Pair.zkv"));

    EXPECT_EQ (reopened->status(), utf8 ("ZKV yüklendi: Pair.zkv  (3 bölüm, CASM uzantısı: var)  +  Pair.cfg: "
                                         "Intro/Ending tuşları ve panel satırları alındı"));
    EXPECT_EQ (reopened->statusColour(), theme::textDim);
    EXPECT_EQ (reopened->style().introKey, 3);
    EXPECT_EQ (reopened->style().endingKey, 2);
    EXPECT_EQ (reopened->style().cfgPanelLines, (juce::StringArray { "P1,4", "P2,0", "P3,7", "P4,1" }));

    // Saved again, both files keep their bytes.
    reopened.component->menuItemSelected (4, 0);
    // Saving goes to another name in the second rig's folder and is compared byte by byte. Opening
    // and saving must therefore neither add events nor drop or reorder anything that is written,
    // and the file name must not enter the contents.
    reopened.dialogs.choose (reopened.folder.file ("Again.zkv"));
    juce::MemoryBlock zkvAgain, cfgAgain;
    ASSERT_TRUE (reopened.folder.file ("Again.zkv").loadFileAsData (zkvAgain));
    ASSERT_TRUE (reopened.folder.file ("Again.cfg").loadFileAsData (cfgAgain));
    EXPECT_TRUE (zkvAgain == zkvBytes);
    EXPECT_TRUE (cfgAgain == cfgBytes);
}

TEST (FileOpen, aZkvWithoutAUsableCfgBesideItStillOpens)
{
    // A null cfgText means that no CFG is made, while an empty text makes one of no bytes; the
    // first is a normal load and the second a warning. A statusEnd of ")" means that nothing may
    // follow the usual text about the ZKV.
    struct Case { const char* what; const char* cfgText; const char* statusEnd; bool warning; };

    const Case cases[] = {
        { "no CFG file", nullptr, ")", false },
        { "a CFG without its header", "hello\r\n", ")  -  Pop.cfg alınamadı: CFG başlığı yok (CFG3/CFG2/CFG1 bekleniyor): Pop.cfg", true },
        { "an empty CFG", "", ")  -  Pop.cfg alınamadı: CFG dosyası boş: Pop.cfg", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FileRig rig;
        const auto zkv = zkvOf (smallStyle());
        writeBytesTo (rig.folder.file ("Pop.zkv"), zkv.getData(), zkv.getSize());

        if (c.cfgText != nullptr)
            writeTextTo (rig.folder.file ("Pop.cfg"), c.cfgText);

        rig.component->openFile (rig.folder.file ("Pop.zkv"));

        // The sections are checked before the status because the ZKV has to be loaded whatever the
        // CFG is like. Keys of 0 and no panel lines show that nothing was taken from a CFG that
        // was turned down.
        EXPECT_EQ (rig->style().sections.size(), 3u);
        EXPECT_TRUE (rig->status().endsWith (utf8 (c.statusEnd))) << rig->status();
        EXPECT_EQ (rig->statusColour(), c.warning ? theme::warning : theme::textDim);
        EXPECT_EQ (rig->style().introKey, 0);
        EXPECT_TRUE (rig->style().cfgPanelLines.isEmpty());
    }
}

TEST (FileOpen, aFailedLoadLeavesStyleAndViewsAsTheyWere)
{
    // The stopsPlayback column separates the two kinds of load: a MIDI or ZKV file would replace
    // the style, and trying to open one stops the player even if it fails. CASM and CFG change the
    // style in place and leave it playing.
    struct Case
    {
        const char* fileName;
        std::string content;
        const char* error;
        bool stopsPlayback;
    };

    // The error column holds only part of the text, as some messages go on with a section or a
    // path. The CFG row names Intro:4, which the small style does not have, so not one of its
    // sections matches. The last row has no content, so its file is not created.
    const Case cases[] = {
        { "ten.zkv",    "0123456789",                     "Dosya .zkv için çok küçük", true },
        { "bad.mid",    "MThd\0\0\0\6\0\1\0\1\1\340MTrk", "MIDI dosyası çözümlenemedi", true },
        { "other.cfg",  "CFG3\r\n[Intro:4]\r\nPerc,1,2,3,4\r\n",
          "CFG'deki bölümler bu ritmin bölümleriyle eşleşmedi: ", false },
        { "bare.json",  "{ \"styleName\": \"X\" }",       "Geçersiz CASM şeması (styleName/channels yok)", false },
        { "gone.mid",   "",                                "Dosya okunamadı: ", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        FileRig rig;
        rig.loadSmallStyle();
        rig.pressSpace();
        ASSERT_TRUE (rig->player().isPlaying());

        // Taken after playback has started, so what starting it changes in the views counts as
        // part of the old state and not as an effect of the load.
        const auto before = stateOf (*rig);
        const auto file = rig.folder.file (c.fileName);

        if (! c.content.empty())
            writeBytesTo (file, c.content.data(), c.content.size());

        rig.component->openFile (file);

        EXPECT_THAT (rig->status().toStdString(), HasSubstr (c.error));
        EXPECT_EQ (rig->statusColour(), theme::warning);
        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        EXPECT_EQ (rig.alerts.alerts[0].message, rig->status());
        EXPECT_EQ (stateOf (*rig), before);
        EXPECT_EQ (rig->player().isPlaying(), ! c.stopsPlayback);
    }
}

//==============================================================================
TEST (FileOpen, whatIsNoStyleFileIsRefusedAtOnceAndTheStyleStays)
{
    struct Loader { int menuId; const char* name; const char* bound; };
    // Each loader has its own size bound, which its message must name. All four are tried with all
    // six inputs, whatever the extension, since a file chosen through the menu goes to the loader
    // of that menu item.
    const Loader loaders[] = { { 1, "MIDI", "8 MB" }, { 2, "ZKV", "8 MB" }, { 3, "CASM", "4 MB" }, { 9, "CFG", "1 MB" } };

    // A size is given only for the inputs that are refused for being too big; the message then
    // adds it together with the loader's bound. Null means the file cannot be read at all, and the
    // message ends with the path.
    struct Input { const char* name; const char* message; const char* size; };
    const Input inputs[] = {
        { "pipe.mid",        "Dosya okunamadı: ", nullptr },
        { "zero.zkv",        "Dosya okunamadı: ", nullptr },
        { "huge.mid",        "Dosya çok büyük: ", "4 GB" },
        { "folder.cfg",      "Dosya okunamadı: ", nullptr },
        { "unreadable.json", "Dosya okunamadı: ", nullptr },
        { "headers.cfg",     "Dosya çok büyük: ", "100 MB" },
    };

    const HostileFiles files;
    ASSERT_TRUE (files.ok);
    FileRig rig;
    rig.loadSmallStyle();
    // One state serves for every loader and input, since the same rig is used throughout. A load
    // that left something behind would make all the checks after it fail too.
    const auto before = stateOf (*rig);

    for (const auto& loader : loaders)
    {
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (std::string (loader.name) + " of " + input.name);
            const auto file = files.file (input.name);
            // Measured anew for each input and compared after the load. The limit of 50 MB lies
            // below the 100 MB of headers.cfg, so a loader that kept the whole file in memory
            // would be noticed. The alerts are cleared as well, so that exactly one belongs to
            // this input.
            const auto memoryBefore = residentBytes();
            rig.alerts.alerts.clear();

            {
                // The block keeps the deadline to the opening alone. Reading a pipe that nobody
                // writes to would wait for ever, so without a deadline a loader that tries it
                // would hang the run instead of failing the test.
                const Deadline deadline (20s, std::string (loader.name) + " opening " + input.name);
                rig.component->menuItemSelected (loader.menuId, 0);
                rig.dialogs.choose (file);
            }

            // For the MIDI loader and huge.mid this gives the message, the full path and then " (4
            // GB, en fazla 8 MB)"; the CFG loader says 1 MB for the same file.
            auto expected = utf8 (input.message) + file.getFullPathName();

            if (input.size != nullptr)
                expected << " (" << input.size << ", en fazla " << loader.bound << ")";

            EXPECT_EQ (rig->status(), expected);
            EXPECT_EQ (rig->statusColour(), theme::warning);
            ASSERT_EQ (rig.alerts.alerts.size(), 1u);
            EXPECT_EQ (rig.alerts.alerts[0].message, expected);
            EXPECT_EQ (stateOf (*rig), before);
            EXPECT_TRUE (holdsAtMostMoreThan (memoryBefore, 50LL * 1024 * 1024));
        }
    }

    // Dropped, or named on the command line, each takes the road of its extension.
    for (const auto& input : inputs)
    {
        SCOPED_TRACE (std::string ("dropped: ") + input.name);
        const Deadline deadline (20s, std::string ("dropping ") + input.name);
        rig.component->filesDropped ({ files.file (input.name).getFullPathName() }, 10, 10);
        // Here the extension picks the loader, so the bound in brackets differs from input to
        // input and only the start of the text is compared. All inputs have an extension that
        // opens, which means none can end as an unsupported file.
        EXPECT_TRUE (rig->status().startsWith (utf8 (input.message) + files.file (input.name).getFullPathName()));
        EXPECT_EQ (stateOf (*rig), before);
    }
}

TEST (FileOpen, aZkvOpensWithoutWaitingForWhatLiesBesideItUnderTheCfgName)
{
    struct Case { const char* what; const char* message; const char* size; };

    const Case cases[] = {
        { "a pipe",          "Dosya okunamadı: ", nullptr },
        { "a file of 4 GB",  "Dosya çok büyük: ", " (4 GB, en fazla 1 MB)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FileRig rig;
        const auto zkv = zkvOf (smallStyle());
        writeBytesTo (rig.folder.file ("Pop.zkv"), zkv.getData(), zkv.getSize());
        const auto cfg = rig.folder.file ("Pop.cfg");

        if (c.size == nullptr)
        {
            // Opening a pipe for reading waits until somebody opens it for writing, and here
            // nobody does. The ZKV must therefore load without opening the CFG in the ordinary
            // way.
            ASSERT_EQ (::mkfifo (cfg.getFullPathName().toRawUTF8(), 0600), 0);
        }
        else
        {
            // Truncating upwards gives a file of 4 * 2^30 bytes without writing any data, so it
            // takes almost no room on file systems with sparse files.
            ASSERT_TRUE (cfg.create().wasOk() && ::truncate (cfg.getFullPathName().toRawUTF8(), 4LL << 30) == 0);
        }

        {
            const Deadline deadline (20s, std::string ("opening a ZKV beside ") + c.what);
            rig.component->openFile (rig.folder.file ("Pop.zkv"));
        }

        // The trouble lies only with the CFG, so all three sections of the ZKV must be there and
        // the reason is added at the end of the usual status text.
        EXPECT_EQ (rig->style().sections.size(), 3u);
        EXPECT_TRUE (rig->status().endsWith ("  -  Pop.cfg " + utf8 ("alınamadı: ") + utf8 (c.message) + cfg.getFullPathName()
                                             + (c.size != nullptr ? c.size : "")))
            << rig->status();
    }
}

TEST (FileOpen, filesAsBigAsTheirBoundLoadOrAreRefusedAtOnce)
{
    TemporaryFolder folder;
    // The first header fits Main1 and carries one channel line; all the headers that follow match
    // nothing. The load has to succeed on the strength of that single match.
    std::string text ("CFG3\r\n[Main:0]\r\nPerc,1,2,3,4\r\n");
    int unmatched = 0;

    // A line is "[Nope:", the number and "]\r\n", which is 9 characters and the digits. Even with
    // 8 digits it is 17, so the 32 bytes left free keep the last line from passing the bound. The
    // cast keeps the comparison between signed values.
    while ((juce::int64) text.size() < maxCfgFileBytes - 32)
        text += "[Nope:" + std::to_string (unmatched++) + "]\r\n";

    const auto file = writeBytesTo (folder.file ("bound.cfg"), text.data(), text.size());
    ASSERT_LE (file.getSize(), maxCfgFileBytes);
    text = {};

    FileRig rig;
    rig.loadSmallStyle();
    const auto memoryBefore = residentBytes();

    {
        const Deadline deadline (10s, "loading a CFG of a million headers");
        rig.component->openFile (file);
    }

    // The status names the first ten sections that did not match and only counts the others, so
    // the text stays short however many there are. With 25 of them it would list Nope:0 to Nope:9
    // and then say 15 more.
    juce::StringArray named;

    for (int i = 0; i < 10; ++i)
        named.add ("Nope:" + juce::String (i));

    EXPECT_EQ (rig->status(), utf8 ("CFG yüklendi: bound.cfg  (1 bölüm, 1 kanal satırı; eşleşmeyen bölüm: ")
                                  + named.joinIntoString (", ") + utf8 (" … ve ") + juce::String (unmatched - 10)
                                  + " daha)");
    EXPECT_EQ (rig->style().channelSettings (true, "Main1", 9).volume, 1);
    EXPECT_TRUE (holdsAtMostMoreThan (memoryBefore, 50LL * 1024 * 1024));

    // A CASM JSON as big as its bound, of names that match nothing: refused before the parser
    // would take minutes over them.
    std::string json (R"({"styleName": "x", "channels": {}, "sectionChannels": {)");

    // Each entry is at most a comma, two quotes, the digits and ": 0", so the spare 32 bytes also
    // hold the two closing braces and the file stays within the bound. It is valid JSON, and the
    // refusal thus comes from the number of names and not from its size or syntax.
    for (int i = 0; (juce::int64) json.size() < maxCasmJsonFileBytes - 32; ++i)
        json += (i > 0 ? ",\"" : "\"") + std::to_string (i) + "\": 0";

    json += "}}";
    const auto jsonFile = writeBytesTo (folder.file ("bound.json"), json.data(), json.size());
    json = {};
    // Taken after the CFG above was applied, so the refused JSON must leave those values in place
    // as well.
    const auto before = stateOf (*rig);

    {
        const Deadline deadline (10s, "loading a CASM JSON of a million names");
        rig.component->openFile (jsonFile);
    }

    EXPECT_EQ (rig->status(), utf8 ("JSON çözümlenemedi"));
    EXPECT_EQ (stateOf (*rig), before);
    EXPECT_TRUE (holdsAtMostMoreThan (memoryBefore, 50LL * 1024 * 1024));
}

TEST (FileOpen, casmAndCfgChangeTheStyleInPlaceAndKeepPlaying)
{
    FileRig rig;
    rig.loadSmallStyle();
    // Main2 is selected before playback starts, so a load that reset the selection to the first
    // section would be seen. Both loads below have to leave it at 1.
    rig->selectSection (1);
    rig.pressSpace();

    auto fromJson = smallStyle();
    // Channel arrays count from 0 while channelSettings takes channel numbers from 1: index 3 here
    // is channel 4 in the check below. The section copy is made after the mute is set, so Main2
    // has it too.
    fromJson.globalChannels[0].mute = true;
    fromJson.sectionChannels["Main2"] = fromJson.globalChannels;
    fromJson.sectionChannels["Main2"][3].ntt = TranspositionTable::fixed;
    rig.component->openFile (writeTextTo (rig.folder.file ("set.json"), writeCasmJson (fromJson)));

    EXPECT_EQ (rig->status(), "CASM yüklendi: set.json");
    EXPECT_TRUE (rig->player().isPlaying());
    EXPECT_TRUE (rig->style().globalChannels[0].mute);
    EXPECT_EQ (rig->style().channelSettings (true, "Main2", 4).ntt, TranspositionTable::fixed);
    EXPECT_EQ (rig->selectedSection(), 1);
    EXPECT_EQ (rig->selectedSectionName(), "Main2");

    // Sections in a CFG count from 0, so Main:1 is Main2. Bass stands for channel 11, the third of
    // the names that start at channel 9, and the first number of its line is the volume.
    rig.component->openFile (writeTextTo (rig.folder.file ("mix.cfg"), "CFG3\r\n[Main:1]\r\nBass,11,22,33,44\r\n"));
    EXPECT_EQ (rig->status(), utf8 ("CFG yüklendi: mix.cfg  (1 bölüm, 1 kanal satırı)"));
    EXPECT_TRUE (rig->player().isPlaying());
    EXPECT_EQ (rig->style().channelSettings (true, "Main2", 11).volume, 11);
    EXPECT_EQ (rig->selectedSection(), 1);
}

//==============================================================================
/** A CFG file with other mixer values for each Main section: Main1's channel c gets
    volume c + 10, pan c + 20, reverb c + 30, chorus c + 40; Main2's 50 more. */
juce::String mixerCfg()
{
    // The names stand in channel order, so index 0 is channel 9 and index 7 is channel 16; the
    // loop below depends on that order.
    const char* names[] = { "Perc", "Drum", "Bass", "Chord1", "Chord2", "Pad", "Phr1", "Phr2" };
    juce::String text ("CFG3\r\n");

    for (int section = 0; section < 2; ++section)
    {
        text << "[Main:" << section << "]\r\n";

        for (int channel = 9; channel <= 16; ++channel)
        {
            // The highest base is 16 + 50 = 66, which gives a chorus of 106, so every value fits
            // the 0 to 127 of a MIDI controller. No value is the same in both sections for a given
            // channel and controller, and a message therefore shows which section it came from.
            const auto base = channel + 50 * section;
            text << names[channel - 9] << "," << base + 10 << "," << base + 20 << "," << base + 30 << "," << base + 40 << "\r\n";
        }
    }

    return text;
}

// The messages a player should receive when mixerCfg is loaded, for section 0 or 1. The order
// counts because the lists are compared whole: channels 9 to 16, and in each the controllers 7,
// 10, 91 and 93. For section 0 channel 9 has a base of 9 and a status byte of B8, so its volume
// message is B8 07 13, with 19 as its value.
std::vector<std::string> expectedMixerMessages (int section)
{
    std::vector<std::string> messages;

    for (int channel = 9; channel <= 16; ++channel)
    {
        const auto base = channel + 50 * section;
        const int controllers[] = { 7, 10, 91, 93 };

        for (int i = 0; i < 4; ++i)
            messages.push_back (hexOf ({ (uint8_t) (0xB0 + channel - 1), (uint8_t) controllers[i],
                                         (uint8_t) (base + 10 * (i + 1)) }));
    }

    return messages;
}

// Takes the size of the recording noted earlier and returns what came after it. The start is
// limited to the present size, so a recording that has become shorter gives an empty list and not
// an invalid range.
std::vector<std::string> messagesSince (const MidiRecording& recording, size_t from)
{
    const auto all = recording.hex();
    return { all.begin() + (std::ptrdiff_t) juce::jmin (from, all.size()), all.end() };
}

TEST (FileOpen, cfgResendsTheMixerOfThePlayingElseTheSelectedSection)
{
    struct Case
    {
        const char* name;
        bool play;
        int selectAfterStart;   // selected while playing: queued, not yet heard
        int expectedSection;    // -1: nothing sent
    };

    // The third row is the one that matters most: Main2 is selected but only queued, and Main1 is
    // what is heard, so Main1's values must go out. When stopped, the selected section decides.
    const Case cases[] = {
        { "stopped, Main2 selected",            false, 1,  1 },
        { "stopped, Main1 selected",            false, 0,  0 },
        { "playing Main1 with Main2 queued",    true,  1,  0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileRig rig;
        rig.loadSmallStyle();

        if (c.play)
            rig.pressSpace();

        rig->selectSection (c.selectAfterStart);
        // Noted after playback and selection, so that whatever those two send is left out and the
        // comparison sees only what the load sends.
        const auto from = rig.recording.size();
        rig.component->openFile (writeTextTo (rig.folder.file ("mix.cfg"), mixerCfg()));

        EXPECT_EQ (messagesSince (rig.recording, from), expectedMixerMessages (c.expectedSection));
    }

    // Without a section the load is refused and nothing is sent.
    FileRig rig;
    // This rig has no style loaded, so there is no section whose values could be sent.
    const auto from = rig.recording.size();
    rig.component->openFile (writeTextTo (rig.folder.file ("mix.cfg"), mixerCfg()));
    EXPECT_EQ (rig->status(), utf8 ("Önce bir ritim yükleyin (bölüm yok)"));
    EXPECT_TRUE (messagesSince (rig.recording, from).empty());
}

TEST (FileOpen, cfgValuesStayHeardAfterTheNextLoopPass)
{
    FileRig rig;
    rig.loadSmallStyle();
    rig.pressSpace();
    // The file arrives in the middle of the first pass, after the controllers at the section start
    // have already been played with their old values.
    rig.playTo (500);

    rig.component->openFile (writeTextTo (rig.folder.file ("mix.cfg"), mixerCfg()));
    // Noted after the load, so the messages the load sends at once are left out. What remains
    // comes from playing on, including the second pass of Main1.
    const auto from = rig.recording.size();

    // Main1 loops at 1920 ms; its own controllers at the start now carry the file's values.
    rig.playTo (2500);
    ASSERT_EQ (rig->player().getCurrentSection(), 0);

    // Settings alone would not be enough: the controller events at the section start would set the
    // old volume again on each pass. This looks for the old value 100 on all eight channels and
    // expects none.
    const auto after = messagesSince (rig.recording, from);

    for (int channel = 9; channel <= 16; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto prefix = hexOf ({ (uint8_t) (0xB0 + channel - 1), 7 });
        const auto old = prefix + " 64";   // the section's value before the file

        EXPECT_EQ (std::count (after.begin(), after.end(), old), 0);
    }

    EXPECT_EQ (rig->style().channelSettings (true, "Main1", 9).volume, 19);
    // Channel 9 of Main1 has 9 + 10 = 19 in the file. The event at tick 0 must have been rewritten
    // to it, and the channel settings agree.
    EXPECT_EQ (controllerEvents (rig->style(), 9, 7).front(), "0:19");
}

//==============================================================================
TEST (FileMenu, openItemsAskForTheirKindInTheLastFolder)
{
    struct Case
    {
        int id;
        const char* title;
        const char* filters;
        const char* fileName;
        const char* status;
    };

    // The MIDI item offers more extensions than openFile accepts by name, and the first row uses
    // one of those. The CFG row counts 16 channel lines because mixerCfg has two sections of
    // eight.
    const Case cases[] = {
        { 1, "MIDI aç",         "*.mid;*.midi;*.sty;*.prs;*.sst;*.bcs;*.pst;*.pcs", "style.sty", "MIDI yüklendi: style.sty  (3 bölüm)" },
        { 2, "ZKV dosyası aç",  "*.zkv",         "x.zkv",   "ZKV yüklendi: x.zkv  (3 bölüm, CASM uzantısı: var)" },
        { 3, "CASM JSON aç",    "*.json;*.casm", "x.json",  "CASM yüklendi: x.json" },
        { 9, "CFG yükle",       "*.cfg",         "x.cfg",   "CFG yüklendi: x.cfg  (2 bölüm, 16 kanal satırı)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        FileRig rig;
        rig.loadSmallStyle();

        // The start folder as long as "lastDir" is empty, which a new rig is expected to have.
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        rig.component->menuItemSelected (c.id, 0);

        ASSERT_EQ (rig.dialogs.requests.size(), 1u);
        EXPECT_EQ (rig.dialogs.last().title, utf8 (c.title));
        EXPECT_EQ (rig.dialogs.last().filters, c.filters);
        EXPECT_EQ (rig.dialogs.last().startingFile, documents);
        EXPECT_EQ (rig.dialogs.last().flags,
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

        // Cancel: nothing changes, "lastDir" included.
        rig->setStatus ("kept", false);
        rig.dialogs.cancel();
        EXPECT_EQ (rig->status(), "kept");
        EXPECT_EQ (rig->settings().getValue ("lastDir"), "");

        const juce::String name (c.fileName);
        const auto file = rig.folder.file (name);

        if (name.endsWith (".sty"))
            writeBytesTo (file, markedMidi());   // a Yamaha style opens through this item
        else if (name.endsWith (".zkv"))
            writeBytesTo (file, zkvOf (smallStyle()).getData(), zkvOf (smallStyle()).getSize());
        else if (name.endsWith (".json"))
            writeTextTo (file, writeCasmJson (smallStyle()));
        else
            writeTextTo (file, mixerCfg());

        // A second request after the cancelled one, since each dialog is answered once. Only now,
        // with a file chosen, may "lastDir" be set.
        rig.component->menuItemSelected (c.id, 0);
        rig.dialogs.choose (file);

        EXPECT_EQ (rig->status(), utf8 (c.status));
        EXPECT_EQ (rig->settings().getValue ("lastDir"), rig.folder.get().getFullPathName());

        // The next dialog starts there.
        rig.component->menuItemSelected (c.id, 0);
        EXPECT_EQ (rig.dialogs.last().startingFile, rig.folder.get());
        rig.dialogs.cancel();
    }
}

TEST (FileMenu, aFailedLoadStillRemembersTheFolder)
{
    // The folder is stored because a file was chosen there, whatever comes of opening it, so the
    // next dialog starts where the user was looking.
    FileRig rig;
    rig.component->menuItemSelected (1, 0);
    rig.dialogs.choose (rig.folder.file ("missing.mid"));

    EXPECT_EQ (rig->status(), utf8 ("Dosya okunamadı: ") + rig.folder.file ("missing.mid").getFullPathName());
    EXPECT_EQ (rig->settings().getValue ("lastDir"), rig.folder.get().getFullPathName());
}

//==============================================================================
TEST (FileSave, refusalsComeBeforeAnyDialog)
{
    // Nothing is loaded in these rigs. A refusal must come as status and alert without a dialog
    // having been asked for, so the user does not pick a name in vain.
    struct Case { const char* name; int id; bool refused; };

    const Case cases[] = {
        { "ZKV",  4, true },
        { "MIDI", 5, true },
        { "CFG",  6, true },
        { "CASM", 7, false },   // the menu offers it only with sections; it checks nothing itself
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileRig rig;
        rig.component->menuItemSelected (c.id, 0);

        EXPECT_EQ (rig.dialogs.requests.empty(), c.refused);

        if (c.refused)
        {
            EXPECT_EQ (rig->status(), loadFirst);
            ASSERT_EQ (rig.alerts.alerts.size(), 1u);
            EXPECT_EQ (rig.alerts.alerts[0].message, loadFirst);
        }
    }
}

TEST (FileSave, aLoopTooLongForTheDeviceIsRefusedWithItsMeasures)
{
    FileRig rig;
    auto style = makeStyle();
    // 35 bars of 1920 ticks are 67200, above the 65535 that 16 bits can hold, while 34 bars are
    // 65280 and fit. That is where the 34 in the message comes from. Main2 is short and must not
    // be named.
    addSection (style, SectionKind::Main, 1, 0, 35);
    addSection (style, SectionKind::Main, 2, 35 * 1920, 2);

    // Also far too big: only the overflow is reported.
    for (int i = 0; i < 13000; ++i)
        style.channelEvents[0].push_back ({ i, 0, StyleEventType::controller, 1, i % 128 });

    rig->moveStyleIn (std::move (style));
    rig.component->menuItemSelected (4, 0);

    const auto text = utf8 ("Bölüm tick sınırı aşıldı (Event.tick 16 bit): Main1 (35) — bu ölçüde bir bölüm en fazla 34 "
                            "ölçü olabilir. Bölümü ikiye bölün ya da ölçü sayısını kısaltın.");
    EXPECT_EQ (rig->status(), text);
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts.alerts[0].message, text);
    EXPECT_TRUE (rig.dialogs.requests.empty());

    // When one bar alone is longer than the device allows, no number of bars can help.
    auto fine = makeStyle();
    // 16 quarters of 9600 ticks make 153600 ticks for one bar. The advice to split the section or
    // use fewer bars would be of no use here, so another message is expected.
    fine.ppqn = 9600;
    fine.timeSigNumerator = 16;
    addSection (fine, SectionKind::Main, 1, 0, 1);
    rig->moveStyleIn (std::move (fine));
    rig.component->menuItemSelected (4, 0);

    EXPECT_EQ (rig->status(), utf8 ("Bölüm tick sınırı aşıldı (Event.tick 16 bit): Main1 (1) — 9600 PPQN ve 16/4 ölçüde tek "
                                    "bir ölçü 153600 tick sürer; cihaz bir bölümde en fazla 65535 tick tutar."));
    EXPECT_TRUE (rig.dialogs.requests.empty());
}

/** Two sections whose event counts are given: Main1 from tick 0, Main2 one bar later. */
Style styleOfEvents (int main1, int main2)
{
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, 1920, 1);

    auto& list = style.channelEvents[0];

    // The remainder keeps each event inside its bar however many there are, and the values within
    // 0 to 127. With 12000 events many share a tick, and every one still counts.
    for (int i = 0; i < main1; ++i)
        list.push_back ({ i % 1920, 0, StyleEventType::controller, 1, i % 128 });

    for (int i = 0; i < main2; ++i)
        list.push_back ({ 1920 + i % 1920, 0, StyleEventType::controller, 1, i % 128 });

    // The ticks start again from the beginning of the bar after every 1920 events, so the list is
    // out of order until it is sorted.
    sortEventList (list);
    return style;
}

TEST (FileSave, aBigStyleIsWarnedAboutAboveTheThresholdsAndStillSaved)
{
    struct Case { const char* name; int main1, main2; bool warned; };

    // The first row sits exactly on both limits and must pass without a warning. The second goes
    // over the total by one, with Main1 still at its limit; the third goes over in one section,
    // with only 12011 in all.
    const Case cases[] = {
        { "18000 in all, 12000 in one", 12000, 6000, false },
        { "18001 in all",               12000, 6001, true },
        { "12001 in one",               12001, 10,   true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileRig rig;
        rig->moveStyleIn (styleOfEvents (c.main1, c.main2));
        // A known text, so that the case without a warning can show that the status was left alone
        // when the dialog opened.
        rig->setStatus ("before", false);
        rig.component->menuItemSelected (4, 0);

        ASSERT_EQ (rig.dialogs.requests.size(), 1u);
        // The size is a warning and not a refusal: the dialog has been asked for, no alert stands
        // in the way, and the text appears only in the status line.
        EXPECT_TRUE (rig.alerts.alerts.empty());

        if (c.warned)
        {
            EXPECT_EQ (rig->status(), utf8 ("Uyarı: ritim cihaz için büyük (") + juce::String (c.main1 + c.main2)
                                          + utf8 (" olay, en büyük bölüm Main1 ") + juce::String (c.main1)
                                          + utf8 ("). Kaydetmeden önce 'PB/CC Seyrelt' deneyin."));
            EXPECT_EQ (rig->statusColour(), theme::warning);
        }
        else
        {
            EXPECT_EQ (rig->status(), "before");
        }

        rig.dialogs.choose (rig.folder.file ("Big.zkv"));
        EXPECT_EQ (rig->status(), "Kaydedildi: Big.zkv  +  Big.cfg");
        EXPECT_TRUE (rig.folder.file ("Big.zkv").existsAsFile());
    }
}

/** The sections of a ZKV file as read back. */
std::string sectionsOfZkv (const juce::File& file)
{
    // A file that cannot be read gives a text with the reason and not a failed check of its own,
    // so a comparison with the expected sections prints why it failed.
    Style loaded;
    juce::String error;

    if (! loadZkvFile (file, loaded, error))
        return "unreadable: " + error.toStdString();

    return describeSections (loaded);
}

/** What a CFG file applies to the small style, as its summary says. */
std::string summaryOfCfg (const juce::File& file)
{
    // A CFG holds no sections, it only changes those of a style it is applied to. It needs a style
    // whose sections match, so this serves only for files saved from the small style.
    auto style = smallStyle();
    juce::String summary, error;
    return loadCfgFile (file, style, summary, error) ? summary.toStdString() : "unreadable: " + error.toStdString();
}

TEST (FileSave, zkvNamesGetTheirExtensionAndTheCfgGoesBeside)
{
    struct Case
    {
        const char* name;
        const char* chosen;
        const char* existing;   // a file there before the save, or ""
        const char* zkv;        // what is written
        const char* cfg;
        const char* status;
    };

    // Only a .zkv in any case counts as the extension, so Pop.cfg is treated as a base name and
    // gets .zkv added. The companion then takes the ZKV's name with its last extension replaced,
    // which gives Pop.cfg.cfg. A ZKV typed in capitals keeps them.
    const Case cases[] = {
        { "no extension",         "Pop",      "",        "Pop.zkv",     "Pop.cfg",     "Kaydedildi: Pop.zkv  +  Pop.cfg" },
        { "a CFG name",           "Pop.cfg",  "",        "Pop.cfg.zkv", "Pop.cfg.cfg", "Kaydedildi: Pop.cfg.zkv  +  Pop.cfg.cfg" },
        { "ZKV in capitals",      "Pop.ZKV",  "",        "Pop.ZKV",     "Pop.cfg",     "Kaydedildi: Pop.ZKV  +  Pop.cfg" },
        { "an old CFG beside",    "Pop.zkv",  "Pop.cfg", "Pop.zkv",     "Pop.cfg",     "Kaydedildi: Pop.zkv  +  Pop.cfg" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileRig rig;
        rig.loadSmallStyle();

        // An old CFG is replaced without a question, because the ZKV beside it is new. Its content
        // "old" is no valid CFG, so the summary read back below shows that it was really
        // overwritten.
        if (juce::String (c.existing).isNotEmpty())
            writeTextTo (rig.folder.file (c.existing), "old");

        rig.component->menuItemSelected (4, 0);
        rig.dialogs.choose (rig.folder.file (c.chosen));

        EXPECT_EQ (rig->status(), c.status);
        EXPECT_EQ (rig->statusColour(), theme::textDim);
        EXPECT_TRUE (rig.alerts.questions.empty());
        EXPECT_EQ (sectionsOfZkv (rig.folder.file (c.zkv)), describeSections (rig->style()));
        // Three sections of eight channels each make 24 lines.
        EXPECT_EQ (summaryOfCfg (rig.folder.file (c.cfg)), utf8 ("3 bölüm, 24 kanal satırı").toStdString());
        // Exactly two files, so neither a third name nor a temporary file from writing is left
        // behind.
        EXPECT_EQ (rig.folder.get().getNumberOfChildFiles (juce::File::findFiles), 2);
        EXPECT_EQ (rig->settings().getValue ("lastDir"), rig.folder.get().getFullPathName());
    }
}

/** What a save wrote, read back: the sections of a ZKV or MIDI file, a CFG's summary, a CASM
    JSON file's channel roles; what the file holds otherwise. */
std::string contentOf (const juce::File& file)
{
    if (! file.existsAsFile())
        return "(none)";

    // Tests put the word "old" into files that were there before a save, so this answer means the
    // file was not touched. It is checked before the name, as such a file has an extension but not
    // the format.
    if (file.loadFileAsString() == "old")
        return "old";

    const auto name = file.getFileName().toLowerCase();
    Style back;
    juce::String message, summary;

    if (name.endsWith (".zkv"))
        return sectionsOfZkv (file);

    if (name.endsWith (".mid") || name.endsWith (".midi"))
        return loadMidiStyleFile (file, back, message, 2) ? describeSections (back) : "unreadable: " + message.toStdString();

    if (name.endsWith (".cfg"))
        return summaryOfCfg (file);

    // Any other name is read as CASM JSON. Like a CFG this is applied to a style, so it starts
    // from the small one, whose sections match the saved settings.
    back = smallStyle();
    return loadCasmJsonFile (file, back, message) ? "casm " + back.name.toStdString() : "unreadable: " + message.toStdString();
}

// The ZKV save's names are in the test above.
TEST (FileSave, midiCfgAndCasmSavesAddTheirExtensionUnlessTheNameEndsInOneOfTheirOwn)
{
    struct Case
    {
        int id;
        const char* typed;
        juce::StringArray written;
        const char* status;
    };

    // Each format keeps the names that already end in one of its own extensions, in any case, and
    // adds its own to the rest without taking anything away: out.json saved as MIDI becomes
    // out.json.mid. CASM accepts .json and .casm but adds .casm.json.
    const Case cases[] = {
        { 5, "out",       { "out.mid" },                    "MIDI kaydedildi: out.mid" },
        { 5, "out.mid",   { "out.mid" },                    "MIDI kaydedildi: out.mid" },
        { 5, "out.MIDI",  { "out.MIDI" },                   "MIDI kaydedildi: out.MIDI" },
        { 5, "out.json",  { "out.json.mid" },               "MIDI kaydedildi: out.json.mid" },
        { 6, "out",       { "out.cfg" },                    "CFG kaydedildi: out.cfg" },
        { 6, "out.CFG",   { "out.CFG" },                    "CFG kaydedildi: out.CFG" },
        { 6, "out.zkv",   { "out.zkv.cfg" },                "CFG kaydedildi: out.zkv.cfg" },
        { 7, "out",       { "out.casm.json" },              "CASM kaydedildi: out.casm.json" },
        { 7, "out.json",  { "out.json" },                   "CASM kaydedildi: out.json" },
        { 7, "out.casm",  { "out.casm" },                   "CASM kaydedildi: out.casm" },
        { 7, "out.JSON",  { "out.JSON" },                   "CASM kaydedildi: out.JSON" },
        { 7, "out.txt",   { "out.txt.casm.json" },          "CASM kaydedildi: out.txt.casm.json" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.typed);
        FileRig rig;
        rig.loadSmallStyle();

        rig.component->menuItemSelected (c.id, 0);
        rig.dialogs.choose (rig.folder.file (c.typed));

        EXPECT_EQ (rig->status(), c.status);
        EXPECT_EQ (rig->statusColour(), theme::textDim);
        EXPECT_TRUE (rig.alerts.questions.empty());
        EXPECT_EQ (rig.folder.get().getNumberOfChildFiles (juce::File::findFiles), c.written.size());

        for (const auto& name : c.written)
        {
            SCOPED_TRACE (name);
            const auto content = contentOf (rig.folder.file (name));
            EXPECT_NE (content, "(none)");
            // Searching backwards from position 0 can only match at the very start, so this asks
            // whether the text begins with "unreadable".
            EXPECT_EQ (content.rfind ("unreadable", 0), std::string::npos) << content;
        }
    }
}

TEST (FileSave, anExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const auto oneFile = [] (const char* name)
    {
        return "\"" + juce::String (name) + utf8 ("\" adlı bir dosya zaten var.\n\nÜzerine yazılsın mı?");
    };

    struct Case
    {
        const char* name;
        int id;
        const char* typed;
        juce::StringArray existing;
        juce::String question;   // empty: none is asked
        juce::StringArray written;
    };

    // The question is about the name that will be written and not the one typed, so Pop asks about
    // Pop.zkv. A CFG alone beside a new ZKV raises no question, though it is overwritten. In the
    // last row the file called new is not in the way, since new.mid is what gets written.
    const Case cases[] = {
        { "ZKV typed without its extension", 4, "Pop",     { "Pop.zkv" }, oneFile ("Pop.zkv"), { "Pop.zkv", "Pop.cfg" } },
        { "ZKV typed with it",               4, "Pop.zkv", { "Pop.zkv" }, oneFile ("Pop.zkv"), { "Pop.zkv", "Pop.cfg" } },
        { "ZKV and the CFG beside it",       4, "Pop.zkv", { "Pop.zkv", "Pop.cfg" },
          utf8 ("\"Pop.zkv\" ve yanındaki \"Pop.cfg\" adlı dosyalar zaten var.\n\nİkisinin de üzerine yazılsın mı?"),
          { "Pop.zkv", "Pop.cfg" } },
        { "only the CFG beside a new ZKV",   4, "Pop",     { "Pop.cfg" }, {},                  { "Pop.zkv", "Pop.cfg" } },
        { "MIDI typed without",              5, "out",     { "out.mid" }, oneFile ("out.mid"), { "out.mid" } },
        { "MIDI typed with",                 5, "out.mid", { "out.mid" }, oneFile ("out.mid"), { "out.mid" } },
        { "CFG typed without",               6, "out",     { "out.cfg" }, oneFile ("out.cfg"), { "out.cfg" } },
        { "CFG typed with",                  6, "out.cfg", { "out.cfg" }, oneFile ("out.cfg"), { "out.cfg" } },
        { "CASM typed without",              7, "out",     { "out.casm.json" }, oneFile ("out.casm.json"), { "out.casm.json" } },
        { "CASM typed with",                 7, "out.json", { "out.json" }, oneFile ("out.json"), { "out.json" } },
        { "a new name beside an old file",   5, "new",     { "new" },     {},                  { "new.mid" } },
    };

    for (const auto& c : cases)
    {
        // Each case runs with both answers on a new rig. Where no question is asked the answer is
        // not used, and both runs must save.
        for (const bool replace : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (replace ? ", replaced" : ", kept"));
            FileRig rig;
            rig.loadSmallStyle();

            for (const auto& name : c.existing)
                writeTextTo (rig.folder.file (name), "old");

            rig.component->menuItemSelected (c.id, 0);
            // Set after the menu item was chosen, so that only the save itself can change it. If
            // the text is still there at the end, nothing was saved.
            rig->setStatus ("asked", false);
            rig.dialogs.choose (rig.folder.file (c.typed));

            if (c.question.isNotEmpty())
            {
                ASSERT_EQ (rig.alerts.questions.size(), 1u);
                const auto& question = rig.alerts.questions[0];
                EXPECT_EQ (question.icon, juce::MessageBoxIconType::WarningIcon);
                EXPECT_EQ (question.title, "Dosya zaten var");
                EXPECT_EQ (question.message, c.question);
                EXPECT_EQ (question.okText, utf8 ("Üzerine yaz"));
                EXPECT_EQ (question.cancelText, utf8 ("İptal"));

                // Nothing is written while the question is open.
                for (const auto& name : c.existing)
                    EXPECT_EQ (contentOf (rig.folder.file (name)), "old") << name;

                rig.alerts.answer (replace);
            }
            else
            {
                EXPECT_TRUE (rig.alerts.questions.empty());
            }

            // A save takes place when nothing had to be asked or when the answer was yes. The
            // status must then differ from "asked", and in the other case it must still be that
            // text.
            const auto written = c.question.isEmpty() || replace;
            EXPECT_EQ (rig->status() == "asked", ! written) << rig->status();

            for (const auto& name : c.written)
            {
                const auto content = contentOf (rig.folder.file (name));

                if (written)
                    EXPECT_TRUE (content != "old" && content != "(none)" && content.rfind ("unreadable", 0) != 0)
                        << name << ": " << content;
                else
                    EXPECT_EQ (content, c.existing.contains (name) ? "old" : "(none)") << name;
            }

            // Besides the files of the save, only what was there before.
            auto expected = c.existing;

            if (written)
                expected.addArray (c.written);

            // A replaced file is in both lists and must count once: Pop.zkv before, with Pop.zkv
            // and Pop.cfg written, makes two files and not three. The false keeps the comparison
            // of names case sensitive.
            expected.removeDuplicates (false);
            EXPECT_EQ (rig.folder.get().getNumberOfChildFiles (juce::File::findFiles), expected.size());
        }
    }
}

TEST (FileSave, writeFailures)
{
    // A folder no one may write in, root included.
    {
        FileRig rig;
        rig.loadSmallStyle();
        rig.component->menuItemSelected (4, 0);
        // On Linux the kernel provides /proc and lets nobody create files in it, so the write
        // fails for root too, where ordinary folder permissions would not stop it.
        rig.dialogs.choose (juce::File ("/proc/Pop.zkv"));

        EXPECT_EQ (rig->status(), utf8 ("Dosya yazılamadı: /proc/Pop.zkv"));
        EXPECT_EQ (rig->statusColour(), theme::warning);
        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        EXPECT_FALSE (juce::File ("/proc/Pop.cfg").exists());
    }

    // The ZKV is written but its CFG cannot be: the reason goes with the warning.
    {
        FileRig rig;
        rig.loadSmallStyle();
        // A folder with the name of the CFG lets the ZKV be written but makes writing the CFG
        // fail.
        rig.folder.file ("Pop.cfg").createDirectory();
        rig.component->menuItemSelected (4, 0);
        rig.dialogs.choose (rig.folder.file ("Pop.zkv"));

        EXPECT_EQ (rig->status(), utf8 ("Kaydedildi: Pop.zkv  (cfg yazilamadi)  -  Dosya yazılamadı: ")
                                      + rig.folder.file ("Pop.cfg").getFullPathName());
        // Half a success: the status has the warning colour and gives the reason, but there is no
        // alert, because the style itself is saved and can be read back.
        EXPECT_EQ (rig->statusColour(), theme::warning);
        EXPECT_TRUE (rig.alerts.alerts.empty());
        EXPECT_EQ (sectionsOfZkv (rig.folder.file ("Pop.zkv")), describeSections (rig->style()));
    }
}

TEST (FileSave, midiCfgAndCasmSavesWriteWhatIsChosen)
{
    struct Case
    {
        int id;
        const char* title;
        const char* proposed;
        const char* filters;
        const char* chosen;
        const char* status;
    };

    // MIDI and CFG propose the name of the source file, groove.sty, with their own extension,
    // while CASM uses the name of the style, Small.
    const Case cases[] = {
        { 5, "MIDI kaydet", "groove.mid",       "*.mid",  "out.mid",  "MIDI kaydedildi: out.mid" },
        { 6, "CFG kaydet",  "groove.cfg",       "*.cfg",  "out.cfg",  "CFG kaydedildi: out.cfg" },
        { 7, "CASM kaydet", "Small.casm.json",  "*.json", "out.json", "CASM kaydedildi: out.json" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        FileRig rig;
        auto style = smallStyle();
        style.sourceFileName = "groove.sty";
        rig->moveStyleIn (std::move (style));
        // Set before the dialog is opened, as it decides the folder in which the proposed name is
        // placed.
        rig->settings().setValue ("lastDir", rig.folder.get().getFullPathName());

        rig.component->menuItemSelected (c.id, 0);
        ASSERT_EQ (rig.dialogs.requests.size(), 1u);
        EXPECT_EQ (rig.dialogs.last().title, c.title);
        EXPECT_EQ (rig.dialogs.last().startingFile, rig.folder.file (c.proposed));
        EXPECT_EQ (rig.dialogs.last().filters, c.filters);
        // The program asks before replacing a file itself, about the name it writes.
        EXPECT_EQ (rig.dialogs.last().flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);

        // A name with the format's extension is used as it is.
        rig.dialogs.choose (rig.folder.file (c.chosen));
        EXPECT_EQ (rig->status(), c.status);
        EXPECT_EQ (rig->statusColour(), theme::textDim);
        EXPECT_TRUE (rig.folder.file (c.chosen).existsAsFile());
        // One file only: unlike a ZKV, these three formats write nothing beside it.
        EXPECT_EQ (rig.folder.get().getNumberOfChildFiles (juce::File::findFiles), 1);

        // Read back.
        Style back;
        juce::String message, summary;

        // A MIDI file holds a whole style and can be loaded into an empty one. CFG and CASM are
        // applied to sections that exist, so those start again from the small style.
        if (c.id == 5)
        {
            ASSERT_TRUE (loadMidiStyleFile (rig.folder.file (c.chosen), back, message, 2)) << message;
            EXPECT_EQ (back.sections.size(), rig->style().sections.size());
            EXPECT_EQ (back.sections.back().name, "Ending1");
        }
        else
        {
            back = smallStyle();
            const auto ok = c.id == 6 ? loadCfgFile (rig.folder.file (c.chosen), back, summary, message)
                                      : loadCasmJsonFile (rig.folder.file (c.chosen), back, message);
            EXPECT_TRUE (ok) << message;
        }

        // A writer's failure is an error.
        rig.component->menuItemSelected (c.id, 0);
        rig.dialogs.choose (juce::File ("/proc/").getChildFile (c.chosen));
        EXPECT_EQ (rig->status(), utf8 ("Dosya yazılamadı: /proc/") + c.chosen);
        // The first save raised no alert, so the single one here belongs to the failed write.
        EXPECT_EQ (rig.alerts.alerts.size(), 1u);
    }
}

TEST (FileSave, proposedNamesStayInTheStartFolder)
{
    struct Case
    {
        const char* name;
        const char* sourceFileName;
        juce::String styleName;
        int id;
        juce::String proposed;
    };

    // Only the last extension of the source name is replaced, so Pop.S001.sty gives Pop.S001.zkv.
    // Characters not allowed in file names each become an underscore, a tab among them, while dots
    // stay: ".." with ".cfg" added reads "...cfg". Letters outside ASCII, brackets, commas and the
    // percent sign are kept.
    const Case cases[] = {
        { "from the file name",       "Pop.S001.sty", "Pop",      4, "Pop.S001.zkv" },
        { "from the style name",      "",             "Pop",      5, "Pop.mid" },
        { "a slash in the style",     "",             "a/b",      4, "a_b.zkv" },
        { "a slash, CASM",            "",             "../../x",  7, ".._.._x.casm.json" },
        { "dots alone",               "",             "..",       6, "...cfg" },
        { "legal punctuation stays",  "",             "Pop, Rock #2: 8Beat", 5, "Pop, Rock #2_ 8Beat.mid" },
        { "every forbidden character", "",            "a\\b:c*d?e\"f<g>h|i\tj", 7, "a_b_c_d_e_f_g_h_i_j.casm.json" },
        { "others stay",              "",             utf8 ("Çiftetelli (9/8) & Roman; 100%"), 5,
          utf8 ("Çiftetelli (9/8) & Roman; 100%").replace ("/", "_") + ".mid" },
        { "CASM takes the style name", "Pop.sty",     "Other",    7, "Other.casm.json" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileRig rig;
        auto style = smallStyle();
        style.sourceFileName = c.sourceFileName;
        style.name = c.styleName;
        rig->moveStyleIn (std::move (style));
        rig->settings().setValue ("lastDir", rig.folder.get().getFullPathName());

        rig.component->menuItemSelected (c.id, 0);
        ASSERT_EQ (rig.dialogs.requests.size(), 1u);
        // Name and folder are compared apart. A slash that got through would cut the name short
        // and move the parent, so "../../x" must come out as one name inside the start folder.
        EXPECT_EQ (rig.dialogs.last().startingFile.getFileName(), c.proposed);
        EXPECT_EQ (rig.dialogs.last().startingFile.getParentDirectory(), rig.folder.get());
    }
}

TEST (FileSave, cancelLeavesEverythingAsItWas)
{
    FileRig rig;
    rig.loadSmallStyle();

    // The four saves share one rig, so after each cancelled dialog the next one still starts with
    // an empty "lastDir".
    for (const int id : { 4, 5, 6, 7 })
    {
        SCOPED_TRACE (id);
        rig->setStatus ("kept", false);
        rig.component->menuItemSelected (id, 0);
        rig.dialogs.cancel();

        EXPECT_EQ (rig->status(), "kept");
        EXPECT_EQ (rig->settings().getValue ("lastDir"), "");
        EXPECT_TRUE (rig.alerts.alerts.empty());
    }

    // With no "lastDir" the dialogs start in the documents folder, so this is where a file would
    // turn up if a cancelled save had used its proposed name.
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getNumberOfChildFiles (juce::File::findFiles), 0);
}

} // namespace
} // namespace orvek

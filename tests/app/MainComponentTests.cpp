#include "MainComponentRig.h"
#include "support/RealStyles.h"
#include "support/ScopedDarkLook.h"
#include "support/MessagePump.h"
#include "ui/Theme.h"
#include "update/RecordingPlatform.h"
#include "update/UpdateService.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using test::utf8;
using namespace std::chrono_literals;

std::string rect (juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}

//==============================================================================
TEST (MainComponentLayout, rectanglesAtEverySize)
{
    struct Case
    {
        const char* name;
        int width, height;
        juce::Rectangle<int> sections, casm, mixer, noteMap;
        juce::Rectangle<int> status, tempo, deviceSize, styleName;
        int outputBoxWidth;
    };

    const Case cases[] = {
        // The device size, too wide beside the tempo, stands at the right end of the status row.
        { "first size", 1440, 900, { 8, 74, 250, 798 }, { 1092, 74, 340, 798 }, { 266, 74, 818, 255 }, { 266, 337, 818, 535 },
          { 10, 878, 1128, 22 }, { 918, 32, 176, 28 }, { 1150, 878, 280, 22 }, { 1232, 32, 200, 28 }, 200 },
        { "1600 wide", 1600, 900, { 8, 74, 250, 798 }, { 1252, 74, 340, 798 }, { 266, 74, 978, 255 }, { 266, 337, 978, 535 },
          { 10, 878, 1288, 22 }, { 1078, 32, 176, 28 }, { 1310, 878, 280, 22 }, { 1392, 32, 200, 28 }, 200 },
        { "whole toolbar", 1676, 900, { 8, 74, 250, 798 }, { 1328, 74, 340, 798 }, { 266, 74, 1054, 255 }, { 266, 337, 1054, 535 },
          { 10, 878, 1656, 22 }, { 1154, 32, 176, 28 }, { 874, 32, 280, 28 }, { 1468, 32, 200, 28 }, 200 },
        // Tempo and device size both in the status row; the output box gives the name some room.
        { "smallest window", 1100, 700, { 8, 74, 250, 598 }, { 752, 74, 340, 598 }, { 266, 74, 478, 191 }, { 266, 273, 478, 399 },
          { 10, 678, 600, 22 }, { 622, 678, 176, 22 }, { 810, 678, 280, 22 }, { 972, 32, 120, 28 }, 160 },
        // A main area of 100 pixels: the mixer takes all of it, the note map none.
        { "main area under 150", 1440, 202, { 8, 74, 250, 100 }, { 1092, 74, 340, 100 }, { 266, 74, 818, 100 },
          { 266, 174, 818, 0 }, { 10, 180, 1128, 22 }, { 918, 32, 176, 28 }, { 1150, 180, 280, 22 }, { 1232, 32, 200, 28 }, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto layout = MainComponent::computeLayout ({ 0, 0, c.width, c.height });

        EXPECT_EQ (rect (layout.menuBar), rect ({ 0, 0, c.width, 24 }));
        EXPECT_EQ (rect (layout.sectionPanel), rect (c.sections));
        EXPECT_EQ (rect (layout.casmPanel), rect (c.casm));
        EXPECT_EQ (rect (layout.mixerPanel), rect (c.mixer));
        EXPECT_EQ (rect (layout.noteView), rect (c.noteMap));
        EXPECT_EQ (rect (layout.statusLabel), rect (c.status));
        EXPECT_EQ (rect (layout.tempoLabel), rect (c.tempo));
        EXPECT_EQ (rect (layout.deviceSizeLabel), rect (c.deviceSize));
        EXPECT_EQ (rect (layout.styleNameLabel), rect (c.styleName));
        EXPECT_EQ (rect (layout.iconBox), rect ({ c.styleName.getX() - 130, 34, 130, 24 }));

        EXPECT_EQ (rect (layout.midiOutputLabel), rect ({ 8, 32, 66, 28 }));
        EXPECT_EQ (layout.midiOutputBox.getWidth(), c.outputBoxWidth);
        EXPECT_EQ (layout.thinButton.getRight(), 866 - (200 - c.outputBoxWidth));
    }
}

TEST (MainComponentLayout, toolbarFromTheLeftWithItsGaps)
{
    const auto layout = MainComponent::computeLayout ({ 0, 0, 1440, 900 });

    struct Case { const char* name; juce::Rectangle<int> actual; int x, width; };

    const Case cases[] = {
        { "MIDI Çıkış",      layout.midiOutputLabel,      8,    66 },
        { "output box",      layout.midiOutputBox,        76,   200 },
        { "↻",               layout.refreshOutputsButton, 278,  26 },
        { "Test akoru",      layout.chordLabel,           318,  68 },
        { "root",            layout.chordRootBox,         388,  56 },
        { "type",            layout.chordTypeBox,         446,  84 },
        { "play",            layout.playButton,           542,  70 },
        { "stop",            layout.stopButton,           616,  64 },
        { "position",        layout.positionLabel,        688,  70 },
        { "thin",            layout.thinButton,           766,  100 },
        { "tempo",           layout.tempoLabel,           918,  176 },
        { "icon",            layout.iconBox,              1102, 130 },
        { "style name",      layout.styleNameLabel,       1232, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.actual.getX(), c.x);
        EXPECT_EQ (c.actual.getWidth(), c.width);
    }
}

//==============================================================================
TEST (MainComponent, startsAt1440By900WithItsWidgetsWhereTheLayoutPutsThem)
{
    test::ComponentRig rig;
    auto& peer = *rig;
    ASSERT_EQ (rig.component->getBounds(), juce::Rectangle<int> (0, 0, 1440, 900));

    const auto layout = MainComponent::computeLayout (rig.component->getLocalBounds());
    EXPECT_EQ (peer.menuBar().getBounds(), layout.menuBar);
    EXPECT_EQ (peer.playButton().getBounds(), layout.playButton);
    EXPECT_EQ (peer.iconBox().getBounds(), layout.iconBox);
    EXPECT_EQ (peer.deviceSizeLabel().getBounds(), layout.deviceSizeLabel);
    EXPECT_EQ (peer.statusLabel().getBounds(), layout.statusLabel);

    rig.component->setSize (1100, 700);
    EXPECT_EQ (peer.iconBox().getBounds(), MainComponent::computeLayout ({ 0, 0, 1100, 700 }).iconBox);

    EXPECT_TRUE (rig.component->getWantsKeyboardFocus());
    EXPECT_TRUE (peer.timerRunning());
    EXPECT_EQ (peer.timerInterval(), 50);
}

TEST (MainComponent, widgetsAsTheConstructorSetsThem)
{
    test::ComponentRig rig;
    auto& peer = *rig;

    struct ButtonCase { const char* name; juce::TextButton& button; const char* componentName; const char* text; };

    const ButtonCase buttons[] = {
        { "refresh", peer.refreshOutputsButton(), "R",       "↻" },
        { "play",    peer.playButton(),           "Cal",     "▶ Çal" },
        { "stop",    peer.stopButton(),           "Dur",     "■ Dur" },
        { "thin",    peer.thinButton(),           "Seyrelt", "PB/CC Seyrelt" },
    };

    for (const auto& c : buttons)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.button.getName(), c.componentName);
        EXPECT_EQ (c.button.getButtonText(), utf8 (c.text));
        EXPECT_TRUE (c.button.isVisible());
        EXPECT_EQ (c.button.getTooltip(), juce::String());
    }

    EXPECT_EQ (peer.playButton().findColour (juce::TextButton::buttonColourId), theme::success.withAlpha (0.25f));
    EXPECT_EQ (peer.stopButton().findColour (juce::TextButton::buttonColourId), theme::danger.withAlpha (0.25f));

    // With nothing loaded the thinning button says what is missing.
    EXPECT_TRUE (peer.thinButton().isEnabled());
    peer.thinButton().onClick();
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts.alerts[0].message, utf8 ("Önce bir ritim yükleyin."));
    peer.setStatus (utf8 ("Hazır. Bir .mid / .zkv dosyasını sürükleyip bırakabilirsiniz. Boşluk = Çal/Dur"), false);

    struct LabelCase
    {
        const char* name;
        juce::Label& label;
        juce::String text;
        juce::Colour colour;
        juce::Justification justification;
    };

    const LabelCase labels[] = {
        { "MIDI Çıkış", peer.midiOutputLabel(), utf8 ("MIDI Çıkış"), theme::textDim, juce::Justification::centredLeft },
        { "Test akoru", peer.chordLabel(),      "Test akoru",        theme::textDim, juce::Justification::centredLeft },
        { "style name", peer.styleNameLabel(),  "New Style",         theme::accent,  juce::Justification::centredRight },
        { "tempo",      peer.tempoLabel(),      "120 BPM   4/4   480 ppqn", theme::textDim, juce::Justification::centredRight },
        { "position",   peer.positionLabel(),   "",                  theme::success, juce::Justification::centred },
        { "device size", peer.deviceSizeLabel(), "",                 theme::text,    juce::Justification::centredRight },
        { "status",     peer.statusLabel(),
          utf8 ("Hazır. Bir .mid / .zkv dosyasını sürükleyip bırakabilirsiniz. Boşluk = Çal/Dur"),
          theme::textDim, juce::Justification::centredLeft },
    };

    test::ScopedDarkLook look;   // the colours a label does not set come from the look

    for (const auto& c : labels)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.label.getText(), c.text);
        EXPECT_EQ (c.label.findColour (juce::Label::textColourId), c.colour);
        EXPECT_EQ (c.label.getJustificationType(), c.justification);
        EXPECT_TRUE (c.label.isVisible());
        EXPECT_EQ (c.label.getTooltip(), juce::String());
    }

    struct BoxCase { const char* name; juce::ComboBox& box; juce::StringArray items; };

    const BoxCase boxes[] = {
        { "root", peer.chordRootBox(), { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
        { "type", peer.chordTypeBox(), { "Major", "Minor", "7", "Maj7", "m7", "sus4", "sus2", "aug", "dim", "dim7",
                                         "m7b5", "5 (power)", "6", "m6", "9", "add9" } },
        { "icon", peer.iconBox(),      { "Simge: Nota", "Akustik davul", "Darbuka", "Tef / Bendir", "Bongo",
                                         "Shaker", "Djembe", "Trampet" } },
    };

    for (const auto& c : boxes)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (c.box.getNumItems(), c.items.size());

        for (int i = 0; i < c.items.size(); ++i)
        {
            EXPECT_EQ (c.box.getItemText (i), c.items[i]);
            EXPECT_EQ (c.box.getItemId (i), i + 1);
        }

        EXPECT_EQ (c.box.getSelectedId(), 1);
        EXPECT_EQ (c.box.getTooltip(), juce::String());
    }

    // The selectors start at C and Major without telling the player: no chord-root message.
    for (const auto& message : rig.recording.hex())
        EXPECT_NE (message.substr (0, 5), "BF 67");
}

TEST (MainComponent, selectionStartsWithNoSectionInTheGlobalScopeOnChannelNine)
{
    test::ComponentRig rig;
    EXPECT_EQ (rig->selectedSection(), -1);
    EXPECT_FALSE (rig->editScope());
    EXPECT_EQ (rig->selectedSectionName(), juce::String());
    EXPECT_EQ (rig->selectedChannel(), 9);
    EXPECT_EQ (rig->style().name, "New Style");
    EXPECT_EQ (rig->selectedSectionRecord(), nullptr);
}

TEST (MainComponent, iconSelectorChangesOnlyTheStylesIcon)
{
    test::ComponentRig rig;
    rig->setStatus ("vorher", false);

    rig->iconBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (rig->style().styleIcon, 3);
    EXPECT_EQ (rig->status(), "vorher");

    rig->iconBox().setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (rig->style().styleIcon, 7);
}

TEST (MainComponent, paintsTheTopBandItsLineAndThePanelsInTheirSlots)
{
    test::ComponentRig rig;
    test::ScopedDarkLook look;
    const auto image = rig.component->createComponentSnapshot (rig.component->getLocalBounds(), true, 1.0f);
    const auto layout = MainComponent::computeLayout (rig.component->getLocalBounds());

    struct Case { const char* name; juce::Point<int> at; juce::Colour colour; };

    const Case cases[] = {
        { "top band",       { 700, 28 },  theme::panel },
        { "band line",      { 700, 68 },  theme::outline },
        { "below the band", { 700, 69 },  theme::background },
        // Each panel's own body, right of its content.
        { "section panel",  { layout.sectionPanel.getRight() - 4, layout.sectionPanel.getCentreY() }, theme::panel },
        { "CASM panel",     { layout.casmPanel.getRight() - 4, layout.casmPanel.getCentreY() },       theme::panel },
        { "mixer",          { layout.mixerPanel.getRight() - 4, layout.mixerPanel.getCentreY() },     theme::panel },
        { "note map",       { layout.noteView.getRight() - 4, layout.noteView.getCentreY() },         theme::panel },
        { "between panels", { layout.sectionPanel.getRight() + 4, layout.sectionPanel.getCentreY() }, theme::background },
        { "inside ↻",       layout.refreshOutputsButton.getTopLeft() + juce::Point<int> (3, 4), theme::buttonFill },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (image.getPixelAt (c.at.x, c.at.y).toDisplayString (true), c.colour.toDisplayString (true));
    }
}

TEST (MainComponent, screenshotWithARealStylePlaying)
{
    ORVEK_REQUIRE_FIXTURES();
    test::ComponentRig rig;
    test::ScopedDarkLook look;
    juce::String message;
    ASSERT_TRUE (rig->openMidiStyle (test::fixtureFile ("BluesRock.S524.sst"), message)) << message;

    // Playing Main1 (after three Intros), so that the pause symbol and the position show.
    ASSERT_EQ (rig->style().sections[3].name, "Main1");
    rig->selectSection (3);
    rig.pressSpace();
    rig.playTo (2600);
    ASSERT_EQ (rig->positionLabel().getText(), "2.2");

    const auto image = rig.component->createComponentSnapshot (rig.component->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getWidth(), 1440);
    EXPECT_EQ (image.getHeight(), 900);

    const auto folder = juce::File (ORVEK_BINARY_DIR).getChildFile ("screenshots");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("main-component-1440x900-real-style.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

//==============================================================================
/** A menu as lines: "id text", with " (off)" for a disabled item, " (ticked)", "---" for a
    separator and "> text" for a submenu. */
std::vector<std::string> linesOf (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            lines.push_back ("---");
            continue;
        }

        auto line = (item.subMenu != nullptr ? juce::String ("> ") : juce::String (item.itemID) + " ") + item.text;

        if (! item.isEnabled)
            line << " (off)";

        if (item.isTicked)
            line << " (ticked)";

        lines.push_back (line.toStdString());
    }

    return lines;
}

const juce::PopupMenu* bendSubMenu (const juce::PopupMenu& fileMenu)
{
    for (juce::PopupMenu::MenuItemIterator it (fileMenu); it.next();)
        if (it.getItem().subMenu != nullptr)
            return it.getItem().subMenu.get();

    return nullptr;
}

std::vector<std::string> utf8Lines (std::initializer_list<const char*> lines)
{
    std::vector<std::string> result;

    for (const auto* line : lines)
        result.push_back (line);

    return result;
}

TEST (MainComponentMenus, barNames)
{
    test::ComponentRig rig;
    EXPECT_EQ (rig.component->getMenuBarNames(), juce::StringArray ("Dosya", utf8 ("Yardım")));
}

TEST (MainComponentMenus, fileMenuWithAndWithoutSections)
{
    test::ComponentRig rig;

    // Loading works from the start; loading a CFG and saving need a section.
    EXPECT_EQ (linesOf (rig.component->getMenuForIndex (0, "Dosya")),
               utf8Lines ({ "1 MIDI aç...", "2 ZKV aç...", "3 CASM yükle...", "9 CFG yükle... (off)", "---",
                            "4 ZKV kaydet... (off)", "5 MIDI kaydet... (off)", "6 CFG kaydet... (off)",
                            "7 CASM kaydet... (off)", "---", "> Bend aralığı (MIDI'de RPN yoksa)", "---", "8 Çıkış" }));

    Style style = test::makeStyle();
    test::addSection (style, SectionKind::Main, 1, 0, 2);
    rig->moveStyleIn (std::move (style));
    EXPECT_EQ (linesOf (rig.component->getMenuForIndex (0, "Dosya")),
               utf8Lines ({ "1 MIDI aç...", "2 ZKV aç...", "3 CASM yükle...", "9 CFG yükle...", "---",
                            "4 ZKV kaydet...", "5 MIDI kaydet...", "6 CFG kaydet...", "7 CASM kaydet...", "---",
                            "> Bend aralığı (MIDI'de RPN yoksa)", "---", "8 Çıkış" }));
}

TEST (MainComponentMenus, helpMenu)
{
    test::ComponentRig rig;
    EXPECT_EQ (linesOf (rig.component->getMenuForIndex (1, utf8 ("Yardım"))),
               utf8Lines ({ "100 Güncellemeleri denetle", "999 Sürüm 1.1.27 (off)" }));
}

TEST (MainComponentMenus, checkingForUpdatesStartsAManualCheck)
{
    test::ComponentRig rig;
    test::RecordingPlatform platform;   // no override file: the built-in address, which never resolves
    UpdatePlatform::use (&platform);
    configureUpdateCheck ("style-ardeno", "1.1.27");

    rig.component->menuItemSelected (100, 1);

    EXPECT_TRUE (isUpdateCheckInProgress());
    EXPECT_TRUE (test::pumpUntil (30s, [] { return ! isUpdateCheckInProgress(); }));
    ASSERT_EQ (platform.boxes.size(), 1u) << "a manual check always answers";
    EXPECT_EQ (platform.boxes[0].message, utf8 ("Güncelleme sunucusuna ulaşılamadı."));

    shutdownUpdateService();
    UpdatePlatform::use (nullptr);
}

TEST (MainComponentMenus, bendRangeSubmenuTicksTheSettingAndStoresTheChoice)
{
    test::ComponentRig rig;
    const auto bendLines = [&rig]
    {
        const auto fileMenu = rig.component->getMenuForIndex (0, "Dosya");
        return linesOf (*bendSubMenu (fileMenu));
    };

    EXPECT_EQ (bendLines(), utf8Lines ({ "200 Ekleme", "201 1 yarım ton", "202 2 yarım ton (ticked)", "203 4 yarım ton",
                                         "204 12 yarım ton", "205 24 yarım ton" }));

    struct Case { int id; int stored; const char* status; };

    const Case cases[] = {
        { 204, 12, "Bend aralığı (RPN yoksa): 12 yarım ton — sonraki MIDI açışında uygulanır" },
        { 200, 0,  "Bend aralığı (RPN yoksa): eklenmeyecek" },
        { 205, 24, "Bend aralığı (RPN yoksa): 24 yarım ton — sonraki MIDI açışında uygulanır" },
        { 201, 1,  "Bend aralığı (RPN yoksa): 1 yarım ton — sonraki MIDI açışında uygulanır" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        rig->setStatus ("x", true);
        rig.component->menuItemSelected (c.id, 0);

        EXPECT_EQ (rig->settings().getIntValue ("bendRange", -1), c.stored);
        EXPECT_EQ (rig->status(), utf8 (c.status));
        EXPECT_EQ (rig->statusColour(), theme::textDim);

        const auto lines = bendLines();
        EXPECT_EQ (std::count_if (lines.begin(), lines.end(),
                                  [] (const std::string& l) { return l.find ("(ticked)") != std::string::npos; }), 1);
        EXPECT_NE (lines[(size_t) (c.id - 200)].find ("(ticked)"), std::string::npos);
    }

    // The loaded style is not changed, and other ids do nothing.
    rig->setStatus ("kept", false);

    for (const int id : { 0, 10, 199, 206, 999 })
        rig.component->menuItemSelected (id, 0);

    EXPECT_EQ (rig->status(), "kept");
    EXPECT_EQ (rig->settings().getIntValue ("bendRange", -1), 1);
}

//==============================================================================
TEST (MainComponentKeys, spaceAndEscapeAreTakenOtherKeysAreNot)
{
    test::ComponentRig rig;

    // Nothing to play: Space reports it; Escape only refreshes the transport.
    EXPECT_TRUE (rig.component->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts.alerts[0].message, utf8 ("Önce bir ritim yükleyip bölüm seçin."));

    EXPECT_TRUE (rig.component->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("▶ Çal"));

    for (const auto& key : { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::returnKey),
                             juce::KeyPress (' ', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress (juce::KeyPress::F1Key) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (rig.component->keyPressed (key));
    }

    EXPECT_EQ (rig.alerts.alerts.size(), 1u);
}

} // namespace
} // namespace orvek

#include "MainComponentRig.h"
#include "formats/CfgFile.h"
#include "formats/ZkvFile.h"
#include "support/HostileFiles.h"
#include "support/MessagePump.h"
#include "support/MidiFixtures.h"
#include "support/AlertWindows.h"
#include "support/ComponentTesting.h"
#include "support/RealStyles.h"
#include "support/ScopedDarkLook.h"
#include "support/StyleBuilder.h"
#include "ui/CasmPanelPeer.h"
#include "ui/CopyDialogTestPeer.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <map>

namespace orvek
{
namespace
{

using namespace test;

/** The main component as its own window on the display, as the program shows it. */
struct ShownComponent
{
    ShownComponent()
    {
        rig.component->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        rig.component->setVisible (true);
    }

    ~ShownComponent()
    {
        rig.component->removeFromDesktop();
    }

    ScopedDarkLook look;
    ComponentRig rig;
    TemporaryFolder folder;
};

TEST (FileDropOnTheWindow, aDroppedMidiFileOpensAndOtherFilesAreRefusedByTheWindow)
{
    ShownComponent shown;
    auto& rig = shown.rig;
    ASSERT_TRUE (pumpUntil (5s, [&rig] { return rig.component->isShowing(); }));

    auto* peer = rig.component->getPeer();
    ASSERT_NE (peer, nullptr);

    const auto bytes = sectionedStyle().build();
    const auto mid = shown.folder.file ("Dropped.MID");
    ASSERT_TRUE (mid.replaceWithData (bytes.data(), bytes.size()));

    // A drag of a style file only is not taken while it passes over the window.
    juce::ComponentPeer::DragInfo refused;
    refused.files = { shown.folder.file ("x.sty").getFullPathName() };
    refused.position = { 700, 400 };
    EXPECT_FALSE (peer->handleDragMove (refused));
    EXPECT_FALSE (peer->handleDragExit (refused));

    juce::ComponentPeer::DragInfo drop;
    drop.files = { mid.getFullPathName(), shown.folder.file ("ignored.sty").getFullPathName() };
    drop.position = { 700, 400 };
    ASSERT_TRUE (peer->handleDragDrop (drop));

    // JUCE hands the files over through the message loop.
    ASSERT_TRUE (pumpUntil (5s, [&rig] { return ! rig->style().sections.empty(); }));
    EXPECT_EQ (rig->status(), utf8 ("MIDI yüklendi: Dropped.MID  (3 bölüm)"));
    EXPECT_EQ (rig->selectedSectionName(), "Main1");
    EXPECT_TRUE (rig.alerts.alerts.empty());
}

//==============================================================================
juce::DialogWindow* findCopyWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (CopyDialogTestPeer::find (*window) != nullptr)
                return window;

    return nullptr;
}

juce::AlertWindow* findAlertWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return alert;

    return nullptr;
}

/** Intro1, Main1, Main2, Ending1, a bar each. */
Style copyStyle()
{
    auto style = makeStyle();
    addSection (style, SectionKind::Intro, 1, 0, 1);
    addSection (style, SectionKind::Main, 1, 1920, 1);
    addSection (style, SectionKind::Main, 2, 3840, 1);
    addSection (style, SectionKind::Ending, 1, 5760, 1);
    return style;
}

struct CopyCase
{
    const char* name;
    bool casm;
    bool sectionScope;
    const char* title;
    const char* message;
    std::vector<juce::String> offered;
};

void PrintTo (const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyThroughTheDialog : public ::testing::TestWithParam<CopyCase>
{
protected:
    void TearDown() override
    {
        while (auto* alert = findAlertWindow())
        {
            alert->exitModalState (0);
            pumpUntil (5s, [alert] { return findAlertWindow() != alert; });
        }

        if (auto* window = findCopyWindow())
            window->exitModalState (0);

        pumpUntil (5s, [] { return findCopyWindow() == nullptr; });
    }

    ScopedDarkLook look;
};

TEST_P (CopyThroughTheDialog, copiesTheSourceToTheTickedSections)
{
    const auto& c = GetParam();
    ComponentRig rig;
    rig->moveStyleIn (copyStyle());
    rig->selectSection (1);
    rig->setEditScope (c.sectionScope);

    auto& source = rig->style().channelSettingsForEdit (c.sectionScope, "Main1", 4);
    source.ntt = TranspositionTable::fixed;
    source.volume = 12;

    std::map<juce::String, PartConfigSet> rulesBefore;

    for (const auto* target : { "Main2", "Ending1" })
        rulesBefore[target] = rig->style().sectionPartConfig (*rig->style().findSection (target));

    // Through the CASM panel's buttons, as a user clicks them.
    CasmPanelPeer panel { rig->casmPanel() };
    click (c.casm ? panel.copyCasm() : panel.copyMixer());

    ASSERT_TRUE (pumpUntil (5s, [] { return findCopyWindow() != nullptr && findCopyWindow()->isShowing(); }));
    auto* window = findCopyWindow();
    CopyDialogTestPeer dialog (*CopyDialogTestPeer::find (*window));

    EXPECT_EQ (window->getName(), utf8 (c.title));
    EXPECT_EQ (dialog.message().getText(), utf8 (c.message));
    EXPECT_EQ (dialog.offeredNames(), c.offered);

    const auto names = juce::String (c.sectionScope ? "copy-dialog-section" : "copy-dialog-global")
                     + (c.casm ? "-casm" : "-mixer");
    const auto folder = juce::File (ORVEK_BINARY_DIR).getChildFile ("screenshots");
    folder.createDirectory();
    const auto shot = folder.getChildFile (names + ".png");
    shot.deleteFile();
    {
        juce::FileOutputStream out (shot);
        juce::PNGImageFormat().writeImageToStream (window->createComponentSnapshot (window->getLocalBounds()), out);
    }

    // Main2 and Ending1 ticked, through the toggles a user clicks.
    dialog.toggle ((size_t) (c.offered.size() - 2)).triggerClick();
    dialog.toggle ((size_t) (c.offered.size() - 1)).triggerClick();
    ASSERT_TRUE (pumpUntil (5s, [&dialog, &c] { return dialog.toggle ((size_t) (c.offered.size() - 1)).getToggleState(); }));
    dialog.copy().triggerClick();

    ASSERT_TRUE (pumpUntil (5s, [] { return findCopyWindow() == nullptr; }));
    EXPECT_EQ (rig->status(), utf8 (c.casm ? "CASM ayarları 2 hedefe kopyalandı" : "Mixer ayarları 2 hedefe kopyalandı"));

    for (const auto* target : { "Main2", "Ending1" })
    {
        SCOPED_TRACE (target);
        const auto& copied = rig->style().channelSettings (true, target, 4);
        EXPECT_EQ (copied.volume == 12, ! c.casm);

        // A mixer copy leaves the rules the section played, a CASM copy brings the source's.
        if (c.casm)
            EXPECT_EQ (copied.ntt, TranspositionTable::fixed);
        else
            EXPECT_EQ (rig->style().sectionPartConfig (*rig->style().findSection (target)), rulesBefore[target]);
    }

    EXPECT_NE (rig->style().channelSettings (true, "Intro1", 4).ntt, TranspositionTable::fixed);
}

INSTANTIATE_TEST_SUITE_P (
    CasmAndMixer, CopyThroughTheDialog,
    ::testing::Values (
        CopyCase { "casmFromASection", true, true, "CASM kopyala",
                   "Tüm kanalların CASM ayarlarını (rol/NTR/NTT/sınırlar/bayraklar) \"Main1\" kaynağından kopyala:",
                   { "Intro1", "Main2", "Ending1" } },
        CopyCase { "casmFromTheGlobalDefaults", true, false, "CASM kopyala",
                   "Tüm kanalların CASM ayarlarını (rol/NTR/NTT/sınırlar/bayraklar) \"Genel varsayılanlar\" kaynağından kopyala:",
                   { "Intro1", "Main1", "Main2", "Ending1" } },
        CopyCase { "mixerFromASection", false, true, "Mixer kopyala",
                   "Tüm kanalların Vol/Pan/Rev/Cho değerlerini \"Main1\" kaynağından kopyala:",
                   { "Intro1", "Main2", "Ending1" } },
        CopyCase { "mixerFromTheGlobalDefaults", false, false, "Mixer kopyala",
                   "Tüm kanalların Vol/Pan/Rev/Cho değerlerini \"Genel varsayılanlar\" kaynağından kopyala:",
                   { "Intro1", "Main1", "Main2", "Ending1" } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (CopyThroughTheDialog, withOneSectionAsTheSourceNothingIsOfferedAndNothingCopied)
{
    ComponentRig rig;
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    rig->moveStyleIn (std::move (style));
    rig->setStatus ("kept", false);
    rig->showCasmCopyDialog();

    ASSERT_TRUE (pumpUntil (5s, [] { return findCopyWindow() != nullptr && findCopyWindow()->isShowing(); }));
    CopyDialogTestPeer dialog (*CopyDialogTestPeer::find (*findCopyWindow()));
    EXPECT_TRUE (dialog.offeredNames().empty());

    dialog.copy().triggerClick();
    ASSERT_TRUE (pumpUntil (5s, [] { return findAlertWindow() != nullptr; }));
    EXPECT_EQ (findAlertWindow()->getName(), utf8 ("Hedef seçilmedi"));

    dialog.cancel().triggerClick();
    ASSERT_TRUE (pumpUntil (5s, [] { return findCopyWindow() == nullptr; }));
    EXPECT_EQ (rig->status(), "kept");
}

//==============================================================================
// The real program, driven as a new user would drive it. Positions inside JUCE's own file
// dialog and the popup menu are those of this look at these sizes.
// The "Dosya" menu is worked with its keys, as JUCE reads the mouse over a menu only on its own
// timer; the file dialog's name box is where this look puts it at the dialog's size.
constexpr int openMidiDownPresses = 1;     // the first item
constexpr int saveZkvDownPresses = 5;      // after four open items, with sections loaded
const juce::Point<int> dialogFileBox { 300, 437 };

::testing::AssertionResult chooseFromFileMenu (ProgramUnderX& program, int downPresses)
{
    // A click that the menu bar takes while it still finishes the last menu opens nothing; a
    // user clicks again. A menu already open is not clicked shut.
    const auto opened = waitUntil (30s, [&program]
    {
        if (program.findWindow ("menu").has_value())
            return true;

        // Asked for only when it is elsewhere: taking it away and back, under a window
        // manager, would close the menu the click opens.
        if (! program.hasFocus (program.mainWindow()))
            program.focus (program.mainWindow());

        // From elsewhere, as a hand moves: under a window manager JUCE's menu bar lets a click
        // on the title where the pointer rested when its last menu closed go by.
        program.moveMouse (700, 400);
        program.click (25, 12);
        return bool (program.waitForWindow ("menu", 3s));
    }, 0ms);

    if (! opened)
    {
        program.saveScreenshot ("failed-file-menu");
        return ::testing::AssertionFailure() << "the \"Dosya\" menu did not open\n" << program.output();
    }

    for (int i = 0; i < downPresses; ++i)
        if (auto pressed = program.key ("Down"); ! pressed)
            return pressed;

    return program.key ("Return");
}

/** Types a path into the open file dialog's name box and confirms it twice: once to go to its
    folder, once to choose it. Keys the dialog was not ready for yet are typed again, as a user
    would when the dialog stays. */
::testing::AssertionResult typeIntoFileDialog (ProgramUnderX& program, const juce::String& title, const juce::String& path)
{
    XWindowId dialog = 0;

    if (auto shown = program.waitForWindow (title, 20s, &dialog); ! shown)
        return shown;

    const auto closed = waitUntil (40s, [&]
    {
        if (! program.findWindow (title).has_value())
            return true;

        // The box is emptied without a modifier key: a Ctrl whose release the program missed
        // would turn every letter typed after it into a shortcut.
        auto typed = program.clickIn (dialog, dialogFileBox.x, dialogFileBox.y) && program.focus (dialog)
                  && program.key ("End");

        for (int i = 0; typed && i < 80; ++i)
            typed = bool (program.key ("BackSpace"));

        typed = typed && program.typeText (path) && program.key ("Return") && program.key ("Return");

        return typed && waitUntil (5s, [&] { return ! program.findWindow (title).has_value(); });
    }, 0ms);

    if (! closed)
    {
        program.saveScreenshot (dialog, "failed-file-dialog");
        return ::testing::AssertionFailure() << "the dialog \"" << title << "\" stayed open\n" << program.output();
    }

    return ::testing::AssertionSuccess();
}

/** Waits until two captures of the main window in a row are the same: it has repainted. */
bool waitUntilSettled (ProgramUnderX& program)
{
    juce::Image last;

    return waitUntil (20s, [&]
    {
        const auto image = program.captureMainWindow();
        bool same = last.isValid() && image.getBounds() == last.getBounds();

        for (int y = 0; same && y < image.getHeight(); y += 3)
            for (int x = 0; same && x < image.getWidth(); x += 3)
                same = image.getPixelAt (x, y) == last.getPixelAt (x, y);

        last = image;
        return same;
    }, 250ms);
}

TEST (ProgramFiles, opensARealStyleThroughTheMenuAndSavesItAsAZkvWithItsCfg)
{
    ORVEK_REQUIRE_FIXTURES();
    ProgramUnderX program;
    ASSERT_TRUE (program.start());

    const auto styleFile = fixtureFile ("8Beat.T160.STY");
    ASSERT_TRUE (chooseFromFileMenu (program, openMidiDownPresses));
    ASSERT_TRUE (typeIntoFileDialog (program, utf8 ("MIDI aç"), styleFile.getFullPathName()));

    // This style warns about three set-up events; the alert is closed as a user would.
    const auto alertTitle = utf8 ("Bölüm başı kurulum");
    XWindowId alert = 0;
    ASSERT_TRUE (program.waitForWindow (alertTitle, 20s, &alert));
    ASSERT_TRUE (waitUntil (30s, [&]
    {
        // A key the alert was not ready for yet is pressed again.
        return ! program.findWindow (alertTitle).has_value()
            || (program.focus (alert) && program.key ("Return")
                && waitUntil (3s, [&] { return ! program.findWindow (alertTitle).has_value(); }));
    }, 0ms));
    ASSERT_TRUE (waitUntilSettled (program));
    EXPECT_TRUE (program.saveScreenshot ("main-window-after-loading-8Beat"));

    // The CASM panel's copy button opens the copy dialog over the loaded style.
    const auto casmArea = MainComponent::computeLayout ({ 0, 0, 1440, 900 }).casmPanel;
    const auto copyButton = CasmPanel::layoutFor (casmArea.withZeroOrigin()).copyCasm + casmArea.getPosition();
    XWindowId copyDialog = 0;
    ASSERT_TRUE (waitUntil (30s, [&]
    {
        return program.findWindow ("CASM kopyala").has_value()
            || (program.click (copyButton.getCentreX(), copyButton.getCentreY())
                && program.waitForWindow ("CASM kopyala", 3s));
    }, 0ms));
    ASSERT_TRUE (program.waitForWindow ("CASM kopyala", 5s, &copyDialog));
    ASSERT_TRUE (waitUntil (20s, [&] { return program.capture (copyDialog).getPixelAt (200, 150) == theme::panel; }));
    EXPECT_TRUE (program.saveScreenshot (copyDialog, "copy-dialog-over-8Beat"));

    // Closed by its title bar's button, asked again when a request came while it was busy.
    ASSERT_TRUE (waitUntil (30s, [&]
    {
        if (! program.findWindow ("CASM kopyala").has_value())
            return true;

        program.requestClose (copyDialog);
        return waitUntil (1s, [&] { return ! program.findWindow ("CASM kopyala").has_value(); });
    }, 0ms));

    // Saved under a typed name without extension, in a folder of the user's.
    const auto folder = program.home().getChildFile ("Ritimler");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (chooseFromFileMenu (program, saveZkvDownPresses));
    ASSERT_TRUE (typeIntoFileDialog (program, "ZKV kaydet", folder.getChildFile ("Benim Ritmim").getFullPathName()));

    const auto zkv = folder.getChildFile ("Benim Ritmim.zkv");
    const auto cfg = folder.getChildFile ("Benim Ritmim.cfg");
    ASSERT_TRUE (waitUntil (20s, [&] { return zkv.existsAsFile() && cfg.existsAsFile(); }))
        << "written: " << folder.findChildFiles (juce::File::findFiles, false).size() << " files";

    const auto imported = importRealStyle ("8Beat.T160.STY");
    Style saved;
    juce::String error;
    ASSERT_TRUE (loadZkvFile (zkv, saved, error)) << error;

    juce::StringArray importedNames, savedNames;

    for (const auto& s : imported.sections)
        importedNames.add (s.name);

    for (const auto& s : saved.sections)
        savedNames.add (s.name);

    EXPECT_EQ (savedNames, importedNames);
    EXPECT_TRUE (saved.hasCasmExtension);

    auto withCfg = imported;
    juce::String summary;
    ASSERT_TRUE (loadCfgFile (cfg, withCfg, summary, error)) << error;
    EXPECT_TRUE (summary.startsWith (juce::String ((int) imported.sections.size()) + utf8 (" bölüm, "))) << summary;

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

TEST (ProgramFiles, aStyleFileOnTheCommandLineIsRefusedWithAnAlert)
{
    ORVEK_REQUIRE_FIXTURES();
    ProgramOptions options;
    options.arguments = { fixtureFile ("Salsa_P9kFlash.sty").getFullPathName() };
    ProgramUnderX program (options);
    ASSERT_TRUE (program.start());

    XWindowId alert = 0;
    ASSERT_TRUE (program.waitForWindow ("Velmora Style Ardeno", 20s, &alert));
    EXPECT_TRUE (waitUntilAlertDrawn (program, alert));
    EXPECT_TRUE (program.saveScreenshot (alert, "alert-style-file-on-the-command-line"));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

TEST (ProgramFiles, aMidiFileOnTheCommandLineOpens)
{
    TemporaryFolder folder;
    const auto bytes = sectionedStyle().build();
    const auto mid = folder.file ("groove.mid");
    ASSERT_TRUE (mid.replaceWithData (bytes.data(), bytes.size()));

    ProgramOptions options;
    options.arguments = { "relative.mid", "\"" + mid.getFullPathName() + "\"" };
    ProgramUnderX program (options);
    ASSERT_TRUE (program.start());

    // Saving is offered only with sections: the dialog opening shows the file was loaded.
    ASSERT_TRUE (chooseFromFileMenu (program, saveZkvDownPresses));
    ASSERT_TRUE (program.waitForWindow ("ZKV kaydet", 20s));
    EXPECT_FALSE (program.findWindow ("Velmora Style Ardeno").has_value());

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

// A file named on the command line that is no style is refused at once: the window paints,
// shows the refusal and still answers its close request. (A folder there is passed over.)
class CommandLineFileThatIsNoStyle : public ::testing::TestWithParam<const char*> {};

TEST_P (CommandLineFileThatIsNoStyle, isRefusedWithAnAlertAndTheWindowStaysAnswering)
{
    const HostileFiles files;
    ASSERT_TRUE (files.ok);

    ProgramOptions options;
    options.arguments = { files.file (GetParam()).getFullPathName() };
    ProgramUnderX program (options);
    ASSERT_TRUE (program.start());

    XWindowId alert = 0;
    ASSERT_TRUE (program.waitForWindow ("Velmora Style Ardeno", 20s, &alert));
    EXPECT_TRUE (waitUntilAlertDrawn (program, alert));

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P (HostileFiles, CommandLineFileThatIsNoStyle,
                          ::testing::Values ("pipe.mid", "zero.zkv", "huge.mid", "unreadable.json", "headers.cfg"),
                          [] (const auto& paramInfo)
                          {
                              return juce::File::createFileWithoutCheckingPath (paramInfo.param)
                                         .getFileNameWithoutExtension().toStdString();
                          });

//==============================================================================
/** Closes a window of the program as its user would: Escape, or the close button of its title
    bar (which answers a question with its second button), repeated while it stays. */
::testing::AssertionResult closeWindow (ProgramUnderX& program, const juce::String& title, XWindowId w, bool byEscape)
{
    const auto closed = waitUntil (30s, [&]
    {
        if (! program.findWindow (title).has_value())
            return true;

        if (byEscape)
            program.key ("Escape");
        else
            program.requestClose (w);

        return waitUntil (3s, [&] { return ! program.findWindow (title).has_value(); });
    }, 0ms);

    if (closed)
        return ::testing::AssertionSuccess();

    program.saveScreenshot ("failed-close-" + title);
    return ::testing::AssertionFailure() << "\"" << title << "\" stayed open; the focus is "
                                         << (program.hasFocus (w) ? "on it" : program.hasFocus (program.mainWindow()) ? "on the main window" : "elsewhere");
}

/** Waits until a window has painted something other than its first colour all over. */
bool waitUntilPainted (ProgramUnderX& program, XWindowId w)
{
    return waitUntil (20s, [&]
    {
        const auto image = program.capture (w);
        const auto first = image.getPixelAt (0, 0);

        for (int y = 0; y < image.getHeight(); y += 4)
            for (int x = 0; x < image.getWidth(); x += 4)
                if (image.getPixelAt (x, y) != first)
                    return true;

        return false;
    });
}

/** Whether a rectangle of the main window shows anything but its background: a text drawn there. */
bool showsSomethingIn (ProgramUnderX& program, juce::Rectangle<int> area, juce::Colour background)
{
    const auto image = program.captureMainWindow();

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! closeTo (image.getPixelAt (x, y), background, 24))
                return true;

    return false;
}

TEST (ProgramScreens, everyViewAndDialogAtTheFirstAndAtTheSmallestSizeUnderAWindowManager)
{
    ORVEK_REQUIRE_FIXTURES();
    ProgramOptions options;
    options.windowManager = true;
    options.programPath = ORVEK_PROGRAM_WITH_TEST_STYLE;
    options.environment["ORVEK_TEST_STYLE"] = fixtureFile ("16BeatBallad2.S014.prs").getFullPathName();
    ProgramUnderX program (options);
    ASSERT_TRUE (program.start());

    // A file the save will be asked to replace.
    const auto folder = program.home().getChildFile ("Ritimler");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Var.zkv").replaceWithText ("old"));

    for (const bool smallest : { false, true })
    {
        const juce::String prefix (smallest ? "smallest-" : "1440x900-");
        SCOPED_TRACE (prefix);

        if (smallest)
        {
            // Dragged as small as the window lets itself be: the frame's title bar and borders
            // come off the window's limits, so the content is a little lower and narrower.
            ASSERT_TRUE (program.resize (program.mainWindow(), 300, 200));
        }

        const auto size = program.screenBounds (program.mainWindow()).withZeroOrigin();

        if (smallest)
        {
            EXPECT_LE (size.getWidth(), 1100);
            EXPECT_LE (size.getHeight(), 700);

            // The in-process layout tests cover sizes down to this.
            EXPECT_GE (size.getWidth(), 1080) << size.toString();
            EXPECT_GE (size.getHeight(), 640) << size.toString();
        }

        ASSERT_TRUE (waitUntilSettled (program));
        const auto layout = MainComponent::computeLayout (size);

        // Every control whole: the CASM panel's copy buttons, the tempo and the device size.
        const auto casmRows = CasmPanel::layoutFor (CasmPanel::rowsBoundsFor (layout.casmPanel.withZeroOrigin()));

        for (const auto& button : { casmRows.copyCasm, casmRows.copyMixer })
        {
            const auto inside = (button + layout.casmPanel.getPosition()).getPosition() + juce::Point<int> (4, button.getHeight() / 2);
            EXPECT_TRUE (closeTo (program.pixel (inside.x, inside.y), theme::buttonFill)) << button.toString();
        }

        EXPECT_TRUE (showsSomethingIn (program, layout.tempoLabel, theme::background)) << layout.tempoLabel.toString();
        EXPECT_TRUE (showsSomethingIn (program, layout.deviceSizeLabel, theme::background)) << layout.deviceSizeLabel.toString();
        EXPECT_TRUE (program.saveScreenshot (prefix + "main-window"));

        // The menus.
        XWindowId menu = 0;
        ASSERT_TRUE (waitUntil (30s, [&]
        {
            return program.findWindow ("menu").has_value() || (program.click (25, 12) && program.waitForWindow ("menu", 3s));
        }, 0ms));
        ASSERT_TRUE (program.waitForWindow ("menu", 5s, &menu));
        ASSERT_TRUE (waitUntilPainted (program, menu));
        EXPECT_TRUE (program.saveScreenshot (menu, prefix + "file-menu"));
        ASSERT_TRUE (closeWindow (program, "menu", menu, true));

        // JUCE's file dialogs, in the program's words.
        XWindowId dialog = 0;
        ASSERT_TRUE (chooseFromFileMenu (program, openMidiDownPresses));
        ASSERT_TRUE (program.waitForWindow (utf8 ("MIDI aç"), 20s, &dialog));
        ASSERT_TRUE (waitUntilPainted (program, dialog));
        EXPECT_TRUE (program.saveScreenshot (dialog, prefix + "file-dialog-open"));
        ASSERT_TRUE (closeWindow (program, utf8 ("MIDI aç"), dialog, true));

        ASSERT_TRUE (chooseFromFileMenu (program, saveZkvDownPresses));
        ASSERT_TRUE (program.waitForWindow ("ZKV kaydet", 20s, &dialog));
        ASSERT_TRUE (waitUntilPainted (program, dialog));
        EXPECT_TRUE (program.saveScreenshot (dialog, prefix + "file-dialog-save"));

        // A name typed without its extension that exists with it: the program asks first.
        ASSERT_TRUE (typeIntoFileDialog (program, "ZKV kaydet", folder.getChildFile ("Var").getFullPathName()));
        XWindowId question = 0;
        ASSERT_TRUE (program.waitForWindow ("Dosya zaten var", 20s, &question));
        ASSERT_TRUE (waitUntilAlertDrawn (program, question));
        EXPECT_TRUE (program.saveScreenshot (question, prefix + "replace-question"));
        ASSERT_TRUE (closeWindow (program, "Dosya zaten var", question, false));
        EXPECT_EQ (folder.getChildFile ("Var.zkv").loadFileAsString(), "old") << "\"İptal\" writes nothing";
        EXPECT_FALSE (folder.getChildFile ("Var.cfg").exists());

        // The copy dialog, from the CASM panel's button at this size.
        const auto copyButton = casmRows.copyCasm + layout.casmPanel.getPosition();
        XWindowId copyDialog = 0;
        ASSERT_TRUE (waitUntil (30s, [&]
        {
            return program.findWindow ("CASM kopyala").has_value()
                || (program.click (copyButton.getCentreX(), copyButton.getCentreY()) && program.waitForWindow ("CASM kopyala", 3s));
        }, 0ms));
        ASSERT_TRUE (program.waitForWindow ("CASM kopyala", 5s, &copyDialog));
        ASSERT_TRUE (waitUntil (20s, [&] { return program.capture (copyDialog).getPixelAt (200, 150) == theme::panel; }));
        EXPECT_TRUE (program.saveScreenshot (copyDialog, prefix + "copy-dialog"));
        ASSERT_TRUE (closeWindow (program, "CASM kopyala", copyDialog, false));

        // The alert of an error: no MIDI output on this machine.
        ASSERT_TRUE (program.waitForFocus (program.mainWindow()));
        ASSERT_TRUE (program.key ("space"));
        XWindowId alert = 0;
        ASSERT_TRUE (program.waitForWindow ("Velmora Style Ardeno", 20s, &alert));
        ASSERT_TRUE (waitUntilAlertDrawn (program, alert));
        EXPECT_TRUE (program.saveScreenshot (alert, prefix + "alert-no-output"));
        ASSERT_TRUE (closeWindow (program, "Velmora Style Ardeno", alert, false));
        ASSERT_TRUE (program.waitForFocus (program.mainWindow()));
    }

    int exitCode = -1;
    ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    EXPECT_EQ (exitCode, 0);
}

} // namespace
} // namespace orvek

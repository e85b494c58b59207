#include "MainComponentRig.h"
#include "app/JuceTexts.h"
#include "support/ComponentTesting.h"
#include "support/MessagePump.h"
#include "support/ScopedDarkLook.h"
#include "support/StyleBuilder.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using namespace test;

/** The program's Turkish for JUCE's texts, for the test's life, as the application installs it. */
struct ScopedJuceTexts
{
    ScopedJuceTexts()  { installJuceTexts(); }
    ~ScopedJuceTexts() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};

/** Every text a component and its shown children put before the user: labels, buttons, tooltips,
    combo boxes with their items, text boxes, window titles and what the accessibility handlers
    name (a popup menu's items). */
void collectTexts (juce::Component& component, juce::StringArray& texts)
{
    if (! component.isVisible())
        return;

    if (auto* label = dynamic_cast<juce::Label*> (&component))          texts.add (label->getText());
    if (auto* button = dynamic_cast<juce::Button*> (&component))        texts.add (button->getButtonText());
    if (auto* tip = dynamic_cast<juce::TooltipClient*> (&component))    texts.add (tip->getTooltip());
    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&component)) texts.add (window->getName());

    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
    {
        texts.add (box->getText());
        texts.add (box->getTextWhenNoChoicesAvailable());

        for (int i = 0; i < box->getNumItems(); ++i)
            texts.add (box->getItemText (i));
    }

    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        texts.add (editor->getText());
        texts.add (editor->getTextToShowWhenEmpty());
    }

    if (auto* handler = component.getAccessibilityHandler())
    {
        texts.add (handler->getTitle());
        texts.add (handler->getHelp());
    }

    for (auto* child : component.getChildren())
        collectTexts (*child, texts);

    texts.removeEmptyStrings();
    texts.removeDuplicates (false);
}

/** Everything shown on the desktop but the main window: dialogs, alerts, menus. */
juce::StringArray textsOutsideTheMainWindow (juce::Component& mainWindow)
{
    juce::StringArray texts;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &mainWindow && c->isShowing())
            collectTexts (*c, texts);

    return texts;
}

/** Fails for every English text of JUCE's among the texts, and for every expected Turkish one
    missing from them. */
void expectTurkish (const juce::StringArray& texts, const juce::StringArray& expected, const juce::String& what)
{
    SCOPED_TRACE (what + ": " + texts.joinIntoString (" | "));

    for (const auto& [english, turkish] : juceTextsInTurkish())
    {
        const juce::String en (english);

        for (const auto& text : texts)
            EXPECT_FALSE (text == en || (en.containsChar (' ') && text.contains (en))) << "English left: " << en;
    }

    // An alert names its title and message together.
    const auto all = texts.joinIntoString ("\n");

    for (const auto& text : expected)
        EXPECT_TRUE (texts.contains (text) || all.contains (text)) << "missing: " << text;
}

void saveSnapshot (juce::Component& component, const juce::String& name)
{
    EXPECT_TRUE (saveScreenshotImage (component.createComponentSnapshot (component.getLocalBounds()), name));
}

template <typename WindowType>
WindowType* findTopLevel()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<WindowType*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->isShowing())
            return w;

    return nullptr;
}

/** The main component as its own window with the program's look and texts, JUCE's own file
    dialogs, and a style with sections so that every save is offered. */
struct ShownProgram
{
    ShownProgram()
    {
        rig->setFileDialogLauncher ({});
        rig->settings().setValue ("lastDir", folder.get().getFullPathName());
        folder.file ("Ritimler").createDirectory();
        writeBytes (folder.file ("Pop.zkv"), { 1, 2 });

        auto style = makeStyle();
        addSection (style, SectionKind::Main, 1, 0, 1);
        rig->moveStyleIn (std::move (style));

        rig.component->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        rig.component->setVisible (true);
    }

    ~ShownProgram()
    {
        juce::PopupMenu::dismissAllActiveMenus();

        while (auto* window = findTopLevel<juce::TopLevelWindow>())
        {
            window->exitModalState (0);
            window->setVisible (false);
            pumpFor (50ms);
        }

        rig.component->removeFromDesktop();
    }

    static void writeBytes (const juce::File& file, std::initializer_list<juce::uint8> bytes)
    {
        const std::vector<juce::uint8> data (bytes);
        file.replaceWithData (data.data(), data.size());
    }

    ScopedJuceTexts texts;
    ScopedDarkLook look;
    ComponentRig rig;
    TemporaryFolder folder;
};

juce::FileChooserDialogBox* waitForFileDialog()
{
    juce::FileChooserDialogBox* box = nullptr;
    pumpUntil (10s, [&box] { return (box = findTopLevel<juce::FileChooserDialogBox>()) != nullptr; });
    return box;
}

void closeAndWait (juce::Component& window)
{
    const juce::Component::SafePointer<juce::Component> safe (&window);
    window.exitModalState (0);
    pumpUntil (10s, [&safe] { return safe == nullptr || ! safe->isShowing(); });
}

/** Waits for a popup menu with the first of the expected items, checks its texts, closes it. */
void expectMenuShows (ShownProgram& shown, const juce::StringArray& expected, const juce::String& what)
{
    const auto shows = pumpUntil (10s, [&] { return textsOutsideTheMainWindow (*shown.rig.component).contains (expected[0]); });
    EXPECT_TRUE (shows) << what << ": no menu with " << expected[0];
    expectTurkish (textsOutsideTheMainWindow (*shown.rig.component), expected, what);

    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil (10s, [&] { return ! textsOutsideTheMainWindow (*shown.rig.component).contains (expected[0]); });
}

TEST (JuceTextsWindows, everyFileDialogShowsJucesTextsInTurkish)
{
    ShownProgram shown;

    struct Case { int menuId; const char* name; bool save; };
    const Case cases[] = {
        { 1, "open-midi", false }, { 2, "open-zkv", false }, { 3, "open-casm", false }, { 9, "open-cfg", false },
        { 4, "save-zkv", true },   { 5, "save-midi", true }, { 6, "save-cfg", true },   { 7, "save-casm", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        shown.rig.component->menuItemSelected (c.menuId, 0);
        auto* dialog = waitForFileDialog();
        ASSERT_NE (dialog, nullptr);
        pumpFor (100ms);   // the folder's contents arrive from a thread of JUCE's

        juce::StringArray expected { utf8 ("İptal"), "dosya:", utf8 ("Üst klasöre çık"), utf8 ("Ev klasörü"),
                                     utf8 ("Masaüstü") };
        expected.add (c.save ? "Kaydet" : utf8 ("Aç"));

        if (c.save)
            expected.add (utf8 ("Yeni Klasör"));

        expectTurkish (textsOutsideTheMainWindow (*shown.rig.component), expected, c.name);
        saveSnapshot (*dialog, juce::String ("file-dialog-") + c.name);
        closeAndWait (*dialog);
    }
}

TEST (JuceTextsWindows, theNewFolderQuestionTheAlertsTheTextBoxMenuAndTheEmptyBoxAreTurkish)
{
    ShownProgram shown;

    // The save dialog's own question for a new folder.
    shown.rig.component->menuItemSelected (4, 0);
    auto* dialog = waitForFileDialog();
    ASSERT_NE (dialog, nullptr);

    juce::TextButton* newFolder = nullptr;
    ASSERT_TRUE (pumpUntil (10s, [&]
    {
        for (auto* button : dialog->getChildren().getFirst()->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (button); b != nullptr && b->getButtonText() == utf8 ("Yeni Klasör") && b->isVisible())
                newFolder = b;

        return newFolder != nullptr;
    }));
    newFolder->triggerClick();

    juce::AlertWindow* question = nullptr;
    ASSERT_TRUE (pumpUntil (10s, [&question] { return (question = findTopLevel<juce::AlertWindow>()) != nullptr; }));
    expectTurkish (textsOutsideTheMainWindow (*shown.rig.component),
                   { utf8 ("Yeni Klasör"), utf8 ("Klasörün adını yazın"), utf8 ("Klasör oluştur"), utf8 ("İptal") },
                   "new folder");
    saveSnapshot (*question, "file-dialog-new-folder");
    closeAndWait (*question);

    // The name box's menu, opened with the right button.
    std::function<juce::TextEditor* (juce::Component&)> findEditor = [&findEditor] (juce::Component& c) -> juce::TextEditor*
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
            return editor;

        for (auto* child : c.getChildren())
            if (auto* found = findEditor (*child))
                return found;

        return nullptr;
    };

    auto* nameBox = findEditor (*dialog);
    ASSERT_NE (nameBox, nullptr);
    // The first click on the box selects its text; the menu comes with the next.
    const auto rightClick = mouseEventAt (*nameBox, { 10.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    nameBox->mouseDown (rightClick);
    nameBox->mouseUp (rightClick);
    nameBox->mouseDown (rightClick);
    expectMenuShows (shown, { "Kes", "Kopyala", utf8 ("Yapıştır"), "Sil", utf8 ("Tümünü seç"), "Geri al", "Yinele" }, "text box menu");
    closeAndWait (*dialog);

    // A combo box with nothing to choose, as the output box is on a machine without MIDI outputs.
    juce::ComboBox empty;
    shown.rig.component->addAndMakeVisible (empty);
    empty.setBounds (10, 100, 200, 24);
    empty.showPopup();
    expectMenuShows (shown, { utf8 ("(seçenek yok)") }, "empty box");
    shown.rig.component->removeChildComponent (&empty);

    // An alert with its default button, as every error of the program shows.
    systemAlerts().showMessageAsync (juce::MessageBoxIconType::WarningIcon, "Velmora Style Ardeno", "x");
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE (pumpUntil (10s, [&alert] { return (alert = findTopLevel<juce::AlertWindow>()) != nullptr; }));
    expectTurkish (textsOutsideTheMainWindow (*shown.rig.component), { "Tamam" }, "alert");
    saveSnapshot (*alert, "alert-default-button");
    closeAndWait (*alert);
}

} // namespace
} // namespace orvek

/*
 * Checks the table of Turkish texts for JUCE's own English ones from two sides. The first test
 * reads JUCE's source files, collects the literals passed to TRANS and looks each up in the table,
 * so a text that a new JUCE adds to these files fails here by name. The second installs the table
 * and asks juce::translate for the results.
 */
#include "app/JuceTexts.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace orvek
{
namespace
{

using test::utf8;

/** JUCE's sources of what the program shows of JUCE's own: the file dialog and its questions,
    alerts, the progress window, text boxes and combo boxes. */
constexpr const char* shownJuceSources[] = {
    "juce_gui_basics/filebrowser/juce_FileBrowserComponent.cpp",
    "juce_gui_basics/filebrowser/juce_FileChooserDialogBox.cpp",
    "juce_gui_basics/filebrowser/juce_FileListComponent.cpp",
    "juce_gui_basics/filebrowser/juce_DirectoryContentsDisplayComponent.cpp",
    "juce_gui_basics/filebrowser/juce_FileChooser.cpp",
    "juce_gui_basics/windows/juce_AlertWindow.cpp",
    "juce_gui_basics/windows/juce_ThreadWithProgressWindow.cpp",
    "juce_gui_basics/widgets/juce_TextEditor.cpp",
    "juce_gui_basics/widgets/juce_ComboBox.cpp",
    "juce_gui_basics/widgets/juce_Label.cpp",
    "juce_gui_basics/menus/juce_PopupMenu.cpp",
    "juce_gui_basics/menus/juce_MenuBarComponent.cpp",
};

/** Every literal JUCE passes to its translation in one source file. */
std::set<std::string> translatedLiterals (const juce::File& source)
{
    const auto text = source.loadFileAsString().toStdString();
    // Matches TRANS around one string literal and captures the text between the quotes. Escapes
    // stay as the source spells them, and an escaped quote does not end the literal.
    static const std::regex trans (R"(TRANS\s*\(\s*"((?:[^"\\]|\\.)*)\"\s*\))");
    std::set<std::string> found;

    for (auto it = std::sregex_iterator (text.begin(), text.end(), trans); it != std::sregex_iterator(); ++it)
        found.insert ((*it)[1].str());

    return found;
}

TEST (JuceTexts, everyTextJuceCanShowHereHasItsTurkish)
{
    std::set<std::string> english;

    for (const auto& [en, tr] : juceTextsInTurkish())
    {
        // insert reports false for an English text that is already there, so a duplicate entry
        // fails instead of hiding behind the first.
        EXPECT_TRUE (english.insert (en).second) << "twice: " << en;
        EXPECT_STRNE (tr, "") << en;
    }

    size_t literals = 0;

    for (const auto* path : shownJuceSources)
    {
        SCOPED_TRACE (path);
        const auto source = juce::File (ORVEK_JUCE_MODULES_DIR).getChildFile (path);
        ASSERT_TRUE (source.existsAsFile()) << source.getFullPathName();

        for (const auto& literal : translatedLiterals (source))
        {
            ++literals;
            EXPECT_EQ (english.count (literal), 1u) << "no Turkish for \"" << literal << "\"";
        }
    }

    // Without this floor a pattern that matched nothing would let the loop above pass without a
    // single comparison.
    EXPECT_GT (literals, 25u) << "the sources were read";
}

TEST (JuceTexts, installedTheyReplaceJucesEnglish)
{
    installJuceTexts();

    for (const auto& [en, tr] : juceTextsInTurkish())
    {
        SCOPED_TRACE (en);
        EXPECT_EQ (juce::translate (en), utf8 (tr));
    }

    // JUCE puts the file name in place of its placeholder after translating.
    EXPECT_EQ (TRANS ("There's already a file called: FLNM").replace ("FLNM", "Pop.zkv"),
               utf8 ("Bu adda bir dosya zaten var: Pop.zkv"));
    EXPECT_EQ (juce::translate ("Velmora"), "Velmora") << "texts of the program's own pass unchanged";

    // The mappings are global to the process, so they are taken out again, or later tests would
    // see Turkish.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (juce::translate ("Open"), "Open");
}

} // namespace
} // namespace orvek

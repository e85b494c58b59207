#include "MainComponentRig.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using namespace test;

juce::String tickedBendItem (MainComponent& component)
{
    const auto fileMenu = component.getMenuForIndex (0, "Dosya");

    for (juce::PopupMenu::MenuItemIterator it (fileMenu, true); it.next();)
        if (it.getItem().isTicked)
            return it.getItem().text;

    return {};
}

TEST (MainComponentSettings, firstStartGivesTheDefaults)
{
    ComponentRig rig;
    EXPECT_EQ (tickedBendItem (*rig.component), test::utf8 ("2 yarım ton"));
    EXPECT_EQ (rig->settings().getValue ("lastDir"), juce::String());
    EXPECT_EQ (rig->lastDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    // The recording output opened at start is remembered, although nobody chose it.
    EXPECT_EQ (rig->settings().getValue ("midiOut"), "Recorder");
}

TEST (MainComponentSettings, survivesTheComponentInTheDesktopSettingsFolder)
{
    ComponentRig rig;
    rig.component->menuItemSelected (204, 0);
    rig->setLastDirectory (rig.home.get().getChildFile ("styles/pop.mid"));
    rig.rebuild();

    const auto file = rig.home.settingsFile();
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_TRUE (file.loadFileAsString().contains ("<VALUE name=\"bendRange\" val=\"12\"/>")) << file.loadFileAsString();
    EXPECT_FALSE (rig.home.get().getChildFile ("zKVTarnwick").exists());

    EXPECT_EQ (tickedBendItem (*rig.component), test::utf8 ("12 yarım ton"));
    EXPECT_EQ (rig->settings().getValue ("lastDir"), rig.home.get().getChildFile ("styles").getFullPathName());
    EXPECT_EQ (rig->settings().getValue ("midiOut"), "Recorder");
}

TEST (MainComponentSettings, configHomeFromTheEnvironmentWhenItIsAnAbsoluteFolder)
{
    struct Case { const char* name; bool absolute; };

    for (const auto& c : { Case { "absolute", true }, Case { "relative, ignored", false } })
    {
        SCOPED_TRACE (c.name);
        ComponentRig rig;
        const auto configHome = rig.home.get().getChildFile ("elsewhere");
        ::setenv ("XDG_CONFIG_HOME", c.absolute ? configHome.getFullPathName().toRawUTF8() : "relative/config", 1);

        rig.rebuild();
        rig.component->menuItemSelected (203, 0);
        rig.rebuild();

        const auto expected = c.absolute ? configHome.getChildFile ("zKVTarnwick/zKVTarnwick.settings")
                                         : rig.home.settingsFile();
        EXPECT_TRUE (expected.existsAsFile()) << expected.getFullPathName();
        EXPECT_EQ (tickedBendItem (*rig.component), test::utf8 ("4 yarım ton"));
    }
}

TEST (MainComponentSettings, aFileThatCannotBeReadGivesTheDefaults)
{
    struct Case { const char* name; const char* content; bool folderInItsPlace; };

    const Case cases[] = {
        { "not XML",           "bendRange=12\n",                                   false },
        { "empty",             "",                                                 false },
        { "another XML",       "<OTHER><VALUE name=\"bendRange\" val=\"12\"/></OTHER>", false },
        { "a folder instead",  nullptr,                                            true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComponentRig rig;
        rig.peer.reset();
        rig.component.reset();

        const auto file = rig.home.settingsFile();
        ASSERT_TRUE (file.deleteRecursively());
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        if (c.folderInItsPlace)
            ASSERT_TRUE (file.createDirectory());
        else
            ASSERT_TRUE (writeBytes (file, c.content));

        rig.rebuild();
        EXPECT_EQ (tickedBendItem (*rig.component), test::utf8 ("2 yarım ton"));
        EXPECT_EQ (rig->lastDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
        EXPECT_TRUE (rig.alerts.alerts.empty());
    }
}

TEST (MainComponentSettings, lastDirectoryIsTheChosenFilesFolder)
{
    ComponentRig rig;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto styles = rig.home.get().getChildFile ("styles");
    const auto gone = rig.home.get().getChildFile ("gone");
    ASSERT_TRUE (styles.createDirectory());

    struct Case { const char* name; juce::File chosen; juce::String stored; juce::File folder; };

    const Case cases[] = {
        { "file in a folder",       styles.getChildFile ("pop.mid"),  styles.getFullPathName(), styles },
        { "file in the root",       juce::File ("/a.mid"),            "/",                      juce::File ("/") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig->setLastDirectory (c.chosen);
        EXPECT_EQ (rig->settings().getValue ("lastDir"), c.stored);
        EXPECT_EQ (rig->lastDirectory(), c.folder);
    }

    // A folder deleted since: the documents folder, while the stale value stays stored.
    ASSERT_TRUE (gone.createDirectory());
    rig->setLastDirectory (gone.getChildFile ("x.zkv"));
    EXPECT_EQ (rig->lastDirectory(), gone);
    ASSERT_TRUE (gone.deleteRecursively());
    EXPECT_EQ (rig->lastDirectory(), documents);
    EXPECT_EQ (rig->settings().getValue ("lastDir"), gone.getFullPathName());

    // A value edited by hand that is no absolute path opens the documents folder.
    for (const auto* value : { "styles", "relative/folder", "" })
    {
        SCOPED_TRACE (value);
        rig->settings().setValue ("lastDir", value);
        EXPECT_EQ (rig->lastDirectory(), documents);
    }
}

} // namespace
} // namespace orvek

/*
 * Checks two pieces of ArdenoApp: which command line argument is taken as the file to open, and
 * what the window does with keys sent to the window itself. The first runs a table of argument
 * lists against real files in a temporary folder, since a path has to exist to qualify. The second
 * puts the rig's main component into a window and reads the outcome from the return values and the
 * alerts the rig recorded.
 */
#include "MainComponentRig.h"
#include "app/ArdenoApp.h"
#include "support/Fixtures.h"

namespace orvek
{
namespace
{

TEST (CommandLineFile, firstAbsolutePathOfAnExistingFileQualifies)
{
    test::TemporaryFolder folder;
    const auto first = folder.file ("first.mid");
    const auto second = folder.file ("second.mid");
    ASSERT_TRUE (first.replaceWithText ("x"));
    ASSERT_TRUE (second.replaceWithText ("x"));

    struct Case { const char* name; juce::StringArray arguments; juce::File expected; };

    // An empty juce::File means that nothing qualified. The relative path and folder rows put a
    // valid file second, so they show that the search goes on after an argument it rejects.
    const Case cases[] = {
        { "plain path",              { first.getFullPathName() },                                   first },
        { "quoted path",             { "\"" + first.getFullPathName() + "\"" },                     first },
        { "blanks around the path",  { "  " + first.getFullPathName() + "  " },                     first },
        { "only the first counts",   { first.getFullPathName(), second.getFullPathName() },         first },
        { "relative path skipped",   { "first.mid", second.getFullPathName() },                     second },
        { "folder skipped",          { folder.get().getFullPathName(), second.getFullPathName() },  second },
        { "missing file skipped",    { folder.file ("none.mid").getFullPathName() },                juce::File() },
        { "empty argument skipped",  { "", "\"\"" },                                                juce::File() },
        { "no arguments",            {},                                                            juce::File() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (ArdenoApp::firstFileArgument (c.arguments), c.expected);
    }
}

TEST (MainWindowKeys, keysThatReachTheWindowItselfGoToTheMainComponent)
{
    test::ComponentRig rig;
    ArdenoApp::Window window ("Velmora Style Ardeno 1.1.27", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setContentNonOwned (rig.component.get(), true);

    // Space with nothing loaded says so; Escape is taken too; other keys are not.
    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts.alerts[0].message, test::utf8 ("Önce bir ritim yükleyip bölüm seçin."));
    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('a')));

    // The rig owns the component and the window merely shows it, so it is detached before the
    // locals are destroyed.
    window.clearContentComponent();
}

} // namespace
} // namespace orvek

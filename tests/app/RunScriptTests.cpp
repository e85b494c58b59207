/*
 * Runs the project's own run.sh in a temporary folder where the set-up, cmake and the program are
 * stubs, and checks which arguments reach the program. The fixture's constructor lays out the
 * folder; each call of run then starts the script from "caller" and turns the lines the stub
 * program prints back into a string array.
 */
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using namespace test;

/** run.sh copied beside a set-up that installs and configures nothing, a cmake that builds
    nothing and a program that prints its arguments, one a line. */
struct RunScriptCopy
{
    RunScriptCopy()
    {
        const auto source = juce::File (ORVEK_SOURCE_DIR).getChildFile ("run.sh");
        EXPECT_TRUE (source.copyFileTo (script));

        EXPECT_TRUE (root.file ("scripts").createDirectory());
        EXPECT_TRUE (root.file ("scripts/setup.sh").replaceWithText ("orvek_install_packages() { :; }\n"
                                                                     "orvek_configure() { :; }\n",
                                                                     false, false, "\n"));
        EXPECT_TRUE (root.file ("build").createDirectory());
        writeScript (root.file ("build/VelmoraStyleArdeno"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n");
        EXPECT_TRUE (root.file ("bin").createDirectory());
        writeScript (root.file ("bin/cmake"), "#!/bin/sh\nexit 0\n");
        EXPECT_TRUE (root.file ("caller").createDirectory());
        EXPECT_TRUE (root.file ("caller/my.mid").replaceWithText ("x"));
    }

    static void writeScript (const juce::File& file, const char* text)
    {
        // The line ending is given because JUCE writes "\r\n" by default, and a shell would take
        // the "\r" as part of the command.
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        EXPECT_TRUE (file.setExecutePermission (true));
    }

    /** The arguments the program got when run.sh ran in the folder "caller" with these. */
    juce::StringArray run (const juce::StringArray& arguments)
    {
        // After -c, "run" is $0, the caller folder $1 and the script $2; cd and shift leave the
        // script and the test's arguments, which are never pasted into shell text. "bin" leads
        // PATH so that the stub cmake is found first.
        juce::StringArray command { "/usr/bin/env", "PATH=" + root.file ("bin").getFullPathName() + ":/usr/bin:/bin",
                                    "bash", "-c", "cd \"$1\" && shift && exec bash \"$@\"", "run",
                                    root.file ("caller").getFullPathName(), script.getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess child;
        EXPECT_TRUE (child.start (command));
        // Read to the end before waiting: a child blocked on a full pipe would never finish.
        const auto output = child.readAllProcessOutput();
        EXPECT_TRUE (child.waitForProcessToFinish (30000));
        EXPECT_EQ (child.getExitCode(), 0u) << output;

        return output.isEmpty() ? juce::StringArray() : juce::StringArray::fromLines (output.trimEnd());
    }

    TemporaryFolder root;
    // Must stay below root, which its initialiser uses: members are initialised in the order of
    // declaration.
    juce::File script = root.file ("run.sh");
};

TEST (RunScript, aFileNamedFromAnyFolderReachesTheProgramAsAnAbsolutePath)
{
    RunScriptCopy copy;
    const auto mid = copy.root.file ("caller/my.mid").getFullPathName();

    struct Case { const char* name; juce::StringArray arguments; juce::StringArray received; };

    // "./my.mid" keeps its "./" behind the folder: the path is made absolute but not tidied. A
    // name without a file passes through unchanged.
    const Case cases[] = {
        { "a relative name",        { "my.mid" },                       { mid } },
        { "with ./",                { "./my.mid" },                     { copy.root.file ("caller").getFullPathName() + "/./my.mid" } },
        { "already absolute",       { mid },                            { mid } },
        { "a missing file as it is", { "gone.mid" },                    { "gone.mid" } },
        { "two of them",            { "my.mid", "/elsewhere/b.mid" },   { mid, "/elsewhere/b.mid" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (copy.run (c.arguments).joinIntoString ("|"), c.received.joinIntoString ("|"));
    }

    // No argument at all: the program gets none.
    EXPECT_TRUE (copy.run ({}).isEmpty());
}

} // namespace
} // namespace orvek

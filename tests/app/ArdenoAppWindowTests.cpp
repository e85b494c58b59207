/*
 * Runs the program as a process of its own on an X server and checks how it starts and ends.
 * ProgramUnderX does the work: start waits for the main window, the two wait-for-exit calls end
 * the program and hand back its exit code, and the destructor clears up whatever still runs. The
 * last test makes start fail on purpose to check that clearing up.
 */
#include "support/ProgramUnderX.h"

#include <gmock/gmock.h>

#include <csignal>

namespace orvek
{
namespace
{

using namespace test;

struct QuitCase
{
    const char* name;
    bool closeButton;   // otherwise the system's quit request (an interrupt)
};

void PrintTo (const QuitCase& c, std::ostream* os) { *os << c.name; }

class ProgramQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P (ProgramQuit, opensItsWindowAndEndsWithExitCodeZero)
{
    ProgramUnderX program;
    ASSERT_TRUE (program.start());

    const auto bounds = program.screenBounds (program.mainWindow());
    EXPECT_EQ (bounds.getWidth(), 1440);
    EXPECT_EQ (bounds.getHeight(), 900);

    // Not a success code, so an exit code that was never filled in cannot pass for 0.
    int exitCode = -1;

    if (GetParam().closeButton)
        ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
    else
        ASSERT_TRUE (program.signalAndWaitForExit (SIGINT, 30s, &exitCode));

    EXPECT_EQ (exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P (QuitPaths, ProgramQuit,
                          ::testing::Values (QuitCase { "closeButton", true },
                                             QuitCase { "systemQuitRequest", false }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

// A test that fails half-way must still say what it waited for, and leave neither the
// program nor its X server running.
TEST (ProgramUnderXHarness, reportsWhatItWaitedForAndLeavesNothingBehind)
{
    pid_t programId = -1;
    juce::String display;

    {
        ProgramOptions options;
        options.windowTitle = "A title no window has";
        ProgramUnderX program (options);

        const auto started = program.start (2s);
        EXPECT_FALSE (started);
        EXPECT_THAT (started.message(), ::testing::HasSubstr ("no window titled \"A title no window has\""));

        programId = program.processId();
        display = program.displayName();
        ASSERT_GT (programId, 0);
        // Still running after the failed start, so it is the destructor at the end of this block
        // that has to end it.
        ASSERT_TRUE (program.isRunning());
    }

    // Signal 0 delivers nothing and just asks whether the process exists.
    EXPECT_NE (::kill (programId, 0), 0) << "the program is still running";
    // A display ":99" has the lock file /tmp/.X99-lock.
    EXPECT_FALSE (juce::File ("/tmp/.X" + display.substring (1) + "-lock").exists()) << "the X server is still running";
}

} // namespace
} // namespace orvek

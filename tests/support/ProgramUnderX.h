#pragma once

#include "support/Fixtures.h"
#include "support/Waiting.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

// Xlib's names (Window, Display, Status, ...) clash with JUCE's, so only its window id type
// is named here; the X calls live in the source file.
using XWindowId = unsigned long;

namespace orvek::test
{

/** A private X server (Xvfb) on a display number it picks itself, ended with the object. */
class XvfbServer
{
public:
    XvfbServer (int width, int height);
    ~XvfbServer();

    bool isRunning() const noexcept { return pid > 0 && displayNumber >= 0; }
    juce::String displayName() const { return ":" + juce::String (displayNumber); }
    const juce::String& failure() const noexcept { return startFailure; }

private:
    pid_t pid = -1;
    int displayNumber = -1;
    juce::String startFailure;

    JUCE_DECLARE_NON_COPYABLE (XvfbServer)
};

struct ProgramOptions
{
    juce::StringArray arguments;

    /** Added to (or replacing in) the program's environment; HOME and DISPLAY are set by the harness. */
    std::map<juce::String, juce::String> environment;

    /** Runs a window manager (Debian's openbox) on the display before the program starts, so
        that windows get frames, focus moves as on a desktop and size limits are enforced. */
    bool windowManager = false;

    juce::String windowTitle { "Velmora Style Ardeno 1.1.27" };
    int clientWidth = 1440;
    int clientHeight = 900;
    int screenWidth = 1920;
    int screenHeight = 1080;
    juce::String programPath { ORVEK_PROGRAM_PATH };
};

/** The real program on its own X display, with a private HOME, driven as a user would drive it.

    Every wait polls against a deadline and, when it fails, says what it was waiting for and
    what it saw last. The harness ends only the processes it started, by their ids, and leaves
    neither the program, nor the X server, nor the HOME folder behind, also when a test fails
    half-way (or the test process dies: the children are told to end with it). */
class ProgramUnderX
{
public:
    explicit ProgramUnderX (ProgramOptions options = {});
    ~ProgramUnderX();

    /** Starts the X server and the program, then waits until the main window is ready:
        viewable at its final client size and answering through the program's event loop
        (it takes the input focus when asked, which only its event loop does). */
    ::testing::AssertionResult start (std::chrono::milliseconds timeout = 60s);

    /** The program's private HOME, empty at start. */
    juce::File home() const { return homeFolder.file ("home"); }
    pid_t processId() const noexcept { return pid; }
    XWindowId mainWindow() const noexcept { return window; }
    juce::String displayName() const { return server != nullptr ? server->displayName() : juce::String(); }

    /** A viewable top-level window of this program with exactly this title (a dialog, an alert). */
    ::testing::AssertionResult waitForWindow (const juce::String& title, std::chrono::milliseconds timeout,
                                              XWindowId* found = nullptr);
    std::optional<XWindowId> findWindow (const juce::String& title) const;

    /** Where a window's top-left corner lies on the screen. */
    juce::Point<int> screenPosition (XWindowId) const;
    juce::Rectangle<int> screenBounds (XWindowId) const;

    // Input, through xdotool as a user's devices would give it. Positions are in the main
    // window's client coordinates unless a window is named.
    ::testing::AssertionResult click (int x, int y, int button = 1);
    ::testing::AssertionResult clickIn (XWindowId, int x, int y, int button = 1);
    ::testing::AssertionResult doubleClick (int x, int y);
    ::testing::AssertionResult moveMouse (int x, int y);
    ::testing::AssertionResult key (const juce::String& keyName);   // "space", "Escape", "ctrl+s"
    ::testing::AssertionResult typeText (const juce::String& text);

    /** Gives the keyboard focus to the window, as a window manager would on a click, and waits
        until the program has taken it. */
    ::testing::AssertionResult focus (XWindowId, std::chrono::milliseconds timeout = 10s);

    /** Whether the X input focus is on the window now. */
    bool hasFocus (XWindowId) const;

    /** Waits, without asking for it, until the X input focus is on the window. */
    ::testing::AssertionResult waitForFocus (XWindowId, std::chrono::milliseconds timeout = 20s);

    /** Asks for a new client size, as a user dragging the window's edge would; a window
        manager keeps it within the window's limits. Returns once the size has stopped changing. */
    ::testing::AssertionResult resize (XWindowId, int width, int height, std::chrono::milliseconds timeout = 20s);

    // Pixels, read from the X server.
    juce::Image capture (XWindowId) const;
    juce::Image captureMainWindow() const { return capture (window); }
    juce::Colour pixel (int x, int y) const;
    ::testing::AssertionResult waitForPixel (int x, int y, juce::Colour expected,
                                             std::chrono::milliseconds timeout = 10s);
    /** Saves the window as a PNG in build/screenshots/. */
    ::testing::AssertionResult saveScreenshot (XWindowId, const juce::String& name) const;
    ::testing::AssertionResult saveScreenshot (const juce::String& name) const { return saveScreenshot (window, name); }

    // Ending it. Each of these succeeds only when the program ended by itself with an exit
    // code, which they store; a program killed by a signal is a failure that names it.
    bool isRunning();
    /** The window manager's close request, repeated every 250 ms until the program ends. */
    ::testing::AssertionResult closeAndWaitForExit (std::chrono::milliseconds timeout, int* exitCode);
    /** One close request to the given window (a dialog's close button). */
    void requestClose (XWindowId);
    /** One signal, sent only to a program that is ready, then waits for it to end. */
    ::testing::AssertionResult signalAndWaitForExit (int signalNumber, std::chrono::milliseconds timeout,
                                                     int* exitCode);
    ::testing::AssertionResult waitForExit (std::chrono::milliseconds timeout, int* exitCode);

    /** What the program wrote to stdout and stderr so far (for failure messages). */
    juce::String output() const;

private:
    struct Connection;

    ::testing::AssertionResult failWithOutput (const juce::String& message) const;
    ::testing::AssertionResult startWindowManager (std::chrono::steady_clock::time_point deadline);
    ::testing::AssertionResult runXdotool (const juce::StringArray& arguments);
    bool reap (bool block);
    void kill();

    ProgramOptions options;
    TemporaryFolder homeFolder;
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<Connection> connection;
    pid_t windowManagerPid = -1;
    pid_t pid = -1;
    std::optional<int> waitStatus;
    bool ready = false;
    XWindowId window = 0;

    JUCE_DECLARE_NON_COPYABLE (ProgramUnderX)
};

} // namespace orvek::test

#include "support/Fixtures.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace orvek
{
namespace
{

using Clock = std::chrono::steady_clock;

/** The running program, started with fork/exec so that the test sees its exit status. */
class ProgramProcess
{
public:
    ProgramProcess()
    {
        pid = ::fork();

        if (pid == 0)
        {
            ::execl (ORVEK_PROGRAM_PATH, ORVEK_PROGRAM_PATH, (char*) nullptr);
            ::_exit (127);
        }
    }

    ~ProgramProcess()
    {
        if (pid > 0 && ! exitStatus.has_value())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    bool started() const noexcept { return pid > 0; }
    pid_t processId() const noexcept { return pid; }

    /** The raw wait status once the process has ended within the time allowed. */
    std::optional<int> waitForExit (std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;

        while (! exitStatus.has_value() && Clock::now() < deadline)
        {
            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) == pid)
                exitStatus = status;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return exitStatus;
    }

    void signal (int sig) const { ::kill (pid, sig); }

private:
    pid_t pid = -1;
    std::optional<int> exitStatus;
};

/** A connection to the X server, closed with the object. */
class Display
{
public:
    Display() : display (XOpenDisplay (nullptr))
    {
        // Windows come and go while we walk the tree; a vanished one is not an error here.
        XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });

        // A desktop's window manager has these atoms interned long before any program starts,
        // and JUCE offers the close protocol only when they exist. A bare Xvfb has none yet.
        if (display != nullptr)
        {
            XInternAtom (display, "WM_PROTOCOLS", False);
            XInternAtom (display, "WM_DELETE_WINDOW", False);
            XSync (display, False);
        }
    }
    ~Display() { if (display != nullptr) XCloseDisplay (display); }

    ::Display* get() const noexcept { return display; }

    juce::String titleOf (Window w) const
    {
        // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not return.
        XTextProperty property {};

        if (! XGetWMName (display, w, &property) || property.value == nullptr)
            return {};

        const auto title = juce::String::fromUTF8 ((const char*) property.value, (int) property.nitems);
        XFree (property.value);
        return title;
    }

    /** The process that owns a window, as it says in _NET_WM_PID; -1 when it says nothing. */
    long processOf (Window w) const
    {
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;

        if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                &count, &after, &data) == Success && data != nullptr)
        {
            if (count == 1 && format == 32)
                pid = (long) *reinterpret_cast<unsigned long*> (data);

            XFree (data);
        }

        return pid;
    }

    /** Several programs may share the display (tests run side by side), so the window must
        carry both the title and the process id. */
    std::optional<Window> findWindow (Window root, const juce::String& title, long pid) const
    {
        if (titleOf (root) == title && processOf (root) == pid)
            return root;

        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (! XQueryTree (display, root, &rootReturn, &parent, &children, &count))
            return std::nullopt;

        std::optional<Window> found;

        for (unsigned int i = 0; i < count && ! found.has_value(); ++i)
            found = findWindow (children[i], title, pid);

        if (children != nullptr)
            XFree (children);

        return found;
    }

    std::optional<Window> waitForWindow (const juce::String& title, long pid, std::chrono::milliseconds timeout) const
    {
        const auto deadline = Clock::now() + timeout;

        while (Clock::now() < deadline)
        {
            if (auto w = findWindow (DefaultRootWindow (display), title, pid))
            {
                XWindowAttributes attributes {};

                if (XGetWindowAttributes (display, *w, &attributes) && attributes.map_state == IsViewable)
                    return w;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return std::nullopt;
    }

    /** What a window manager sends when the user clicks the close button. */
    void sendDeleteWindow (Window w) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, w, False, NoEventMask, &event);
        XFlush (display);
    }

private:
    ::Display* display;
};

constexpr auto windowTitle = "Velmora Style Ardeno 1.1.27";

struct QuitCase
{
    const char* name;
    bool closeButton;   // otherwise the system's quit request (an interrupt)
};

void PrintTo (const QuitCase& c, std::ostream* os) { *os << c.name; }

class ProgramQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P (ProgramQuit, opensItsWindowAndEndsWithExitCodeZero)
{
    Display display;
    ASSERT_NE (display.get(), nullptr) << "no X display; run the window tests under xvfb-run";

    ProgramProcess program;
    ASSERT_TRUE (program.started());

    const auto window = display.waitForWindow (windowTitle, (long) program.processId(), std::chrono::seconds (30));
    ASSERT_TRUE (window.has_value()) << "no window titled \"" << windowTitle << "\" appeared";

    XWindowAttributes attributes {};
    ASSERT_TRUE (XGetWindowAttributes (display.get(), *window, &attributes));
    EXPECT_EQ (attributes.width, 1440);
    EXPECT_EQ (attributes.height, 900);

    if (GetParam().closeButton)
        display.sendDeleteWindow (*window);
    else
        program.signal (SIGINT);

    const auto status = program.waitForExit (std::chrono::seconds (20));
    ASSERT_TRUE (status.has_value()) << "the program did not quit";
    ASSERT_TRUE (WIFEXITED (*status)) << "the program ended abnormally";
    EXPECT_EQ (WEXITSTATUS (*status), 0);
}

INSTANTIATE_TEST_SUITE_P (QuitPaths, ProgramQuit,
                          ::testing::Values (QuitCase { "closeButton", true },
                                             QuitCase { "systemQuitRequest", false }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

} // namespace
} // namespace orvek

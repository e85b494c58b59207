/*
 * Runs a program on a private Xvfb display and drives it from a test as a user would: windows are
 * found by title and process id, input goes through xdotool, and pixels are read back from the
 * root window. start() brings up the server, an Xlib connection, openbox if asked for, and then
 * the program, and sets ready once the main window has its final size and its event loop has shown
 * itself alive. Input, close requests and signals are refused until then. The program's exit is
 * collected once into waitStatus, which the later checks and failure messages read. Teardown runs
 * in the reverse order of start().
 */
#include "support/ProgramUnderX.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// The process's own environment block, a null-terminated array of NAME=value strings; start()
// copies it before changing a few entries.
extern char** environ;

namespace orvek::test
{
namespace
{

using Clock = std::chrono::steady_clock;

//==============================================================================
/** argv or envp for execve, built before the fork: the child may call nothing that allocates. */
class CStringArray
{
public:
    // The pointers must refer to this object's own copies of the strings, not to the caller's
    // items, so that they stay valid for as long as the object lives.
    explicit CStringArray (const std::vector<std::string>& items) : strings (items)
    {
        // By reference: a loop over copies would store pointers to strings that die at the end of
        // each step.
        for (auto& s : strings)
            pointers.push_back (s.data());

        // execve takes no count; it finds the end of both arrays by this null entry.
        pointers.push_back (nullptr);
    }

    char* const* get() noexcept { return pointers.data(); }

private:
    // Must not grow or change after the constructor, since pointers refers to the characters held
    // here.
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// Looks a program up here rather than in the child, because execve does not search PATH. The first
// folder that has the file wins; an empty string means that none has it.
std::string findOnPath (const std::string& program)
{
    // The second argument applies when PATH is not set at all.
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
    {
        const auto candidate = juce::File (folder).getChildFile (program);

        if (candidate.existsAsFile())
            return candidate.getFullPathName().toStdString();
    }

    return {};
}

/** Starts a child that ends when the test process ends, with the given descriptors as its
    stdout and stderr (-1: /dev/null) and one more descriptor kept open (-1: none). */
pid_t spawnChild (const std::string& path, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, int outputFd, int keepFd)
{
    // Both arrays are complete before the fork, and the child uses its own copy of this memory.
    CStringArray argv (arguments), envp (environment);
    // Taken before the fork so that the child can tell whether this process is still its parent.
    const auto parent = ::getpid();
    const auto pid = ::fork();

    // Returns in the parent with the child's pid, or with -1 when the fork failed. A failed execve
    // is not visible here: the pid is valid and the child ends with code 127.
    if (pid != 0)
        return pid;

    // In the child of a process that has threads: only async-signal-safe calls from here on.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);

    // If the parent died before prctl took effect, no death signal would come any more. The child
    // has then been handed to another parent, so the pids differ and it ends itself.
    if (::getppid() != parent)
        ::_exit (126);

    // Opened for reading and writing because it can serve as stdin and as both outputs. The copies
    // dup2 makes do not carry close-on-exec, so they outlive execve even when outputFd has that
    // flag.
    const auto devNull = ::open ("/dev/null", O_RDWR);
    ::dup2 (devNull, STDIN_FILENO);
    ::dup2 (outputFd >= 0 ? outputFd : devNull, STDOUT_FILENO);
    ::dup2 (outputFd >= 0 ? outputFd : devNull, STDERR_FILENO);

    // Drops what the child inherited from the test process, including the originals of the
    // descriptors copied above. An inherited pipe end, for example, would keep its reader from
    // seeing the end of the stream.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            ::close (fd);

    ::execve (path.c_str(), argv.get(), envp.get());
    ::_exit (127);
}

/** Waits for a child to end, at most until the deadline; the raw status once it has. */
std::optional<int> waitForChild (pid_t pid, Clock::time_point deadline)
{
    // The child is looked at before the clock, so one that has already ended gives its status even
    // when the deadline has passed.
    for (;;)
    {
        int status = 0;
        // WNOHANG makes this return 0 while the child still runs. A match also reaps the child, so
        // its status can be had just this once.
        const auto result = ::waitpid (pid, &status, WNOHANG);

        if (result == pid)
            return status;

        // An error, such as a child that was reaped before, gives the same empty result as running
        // out of time.
        if (result < 0 || Clock::now() >= deadline)
            return std::nullopt;

        std::this_thread::sleep_for (5ms);
    }
}

/** Ends a child for good: a polite signal first, SIGKILL when it does not listen. */
void endChild (pid_t pid, int firstSignal)
{
    // kill() treats 0 and negative numbers as process groups or as every process it may signal, so
    // a pid of -1 from a failed start must not get past here.
    if (pid <= 0)
        return;

    ::kill (pid, firstSignal);

    // Waiting also reaps the child, so no zombie stays behind. After SIGKILL the wait can block
    // without a limit because that signal cannot be caught or ignored.
    if (! waitForChild (pid, Clock::now() + 3s).has_value())
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

// Turns a raw wait status into the rest of a sentence such as "the program ...". Status 768
// becomes "exited with code 3", since the code sits in the second byte, and status 9 becomes "was
// killed by signal 9 (Killed)".
juce::String describeStatus (int status)
{
    if (WIFEXITED (status))
        return "exited with code " + juce::String (WEXITSTATUS (status));

    if (WIFSIGNALED (status))
        return "was killed by signal " + juce::String (WTERMSIG (status)) + " (" + juce::String (::strsignal (WTERMSIG (status))) + ")";

    return "ended with wait status " + juce::String (status);
}

// Writes window ids in the form X tools print them: 2097155 becomes 0x200003.
juce::String hex (XWindowId w)
{
    return "0x" + juce::String::toHexString ((juce::int64) w);
}

//==============================================================================
/** A desktop's window manager has these atoms long before any program starts, and JUCE sets
    its window protocols and types only when they exist when it connects; on a bare X server
    it would send atom 0 and Xlib would end the process. */
void internDesktopAtoms (::Display* display)
{
    // False as the last argument of XInternAtom creates a name that does not exist yet; True would
    // just report it as missing.
    for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                              "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_WINDOW_TYPE_COMBO", "_MOTIF_WM_HINTS" })
        XInternAtom (display, name, False);

    // Waits until the server has handled the requests, so a client that connects after this call
    // finds the atoms.
    XSync (display, False);
}

/** Tests that open windows inside the test process use the display the run was given (xvfb-run).
    The atoms are interned before JUCE connects, and the connection stays open for the whole
    run so that the server never resets and drops them. */
struct TestProcessDisplay
{
    // The error handler belongs to the whole process, so it is installed even without a DISPLAY:
    // the connections to private Xvfb servers depend on it too.
    TestProcessDisplay()
    {
        // Windows come and go while the harness walks the tree, and JUCE's own calls meet
        // windows of other processes that have just gone. The program ignores such errors
        // (JUCE's handler does, in an application); a test process must too, or Xlib ends it.
        XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });

        // XOpenDisplay (nullptr) reads DISPLAY itself. Without the variable, or when the
        // connection fails, display stays null and the atoms are left alone.
        if (std::getenv ("DISPLAY") != nullptr && (display = XOpenDisplay (nullptr)) != nullptr)
            internDesktopAtoms (display);
    }

    ~TestProcessDisplay()
    {
        // XCloseDisplay must not be given a null display.
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* display = nullptr;
};

// Nothing reads this object; it exists for what its constructor does during static initialization,
// before the tests run, and for the connection it holds until the process exits.
const TestProcessDisplay testProcessDisplay;

} // namespace

//==============================================================================
XvfbServer::XvfbServer (int width, int height)
{
    // A failure in this constructor is kept in startFailure rather than thrown;
    // ProgramUnderX::start puts it into its assertion message.
    const auto program = findOnPath ("Xvfb");

    if (program.empty())
    {
        startFailure = "Xvfb is not installed";
        return;
    }

    // fds[0] is the end read here, fds[1] the one meant for Xvfb. Both start as close-on-exec so
    // that a child forked by another thread does not take them along through its exec.
    int fds[2] = { -1, -1 };

    if (::pipe2 (fds, O_CLOEXEC) != 0)
    {
        startFailure = "no pipe for Xvfb's display number";
        return;
    }

    // The write end must survive the exec: drop its close-on-exec flag in a copy.
    const auto writeFd = ::fcntl (fds[1], F_DUPFD, 3);
    ::close (fds[1]);

    // Xvfb picks a free display itself and tells us which, so parallel tests never race
    // for a number.
    pid = spawnChild (program,
                      { "Xvfb", "-displayfd", std::to_string (writeFd),
                        "-screen", "0", std::to_string (width) + "x" + std::to_string (height) + "x24",
                        "-nolisten", "tcp", "-noreset" },
                      { "PATH=/usr/bin:/bin" }, -1, writeFd);
    ::close (writeFd);

    // Collects what Xvfb writes to the pipe: the display number and a newline. With the parent's
    // copy of the write end closed, Xvfb holds the last one, so its death shows up as the end of
    // the stream instead of a silent wait.
    std::string text;
    const auto deadline = Clock::now() + 30s;

    // The newline marks the number as complete. If "99" arrived as "9" and then "9\n", stopping at
    // the first piece would give display 9.
    while (Clock::now() < deadline && text.find ('\n') == std::string::npos)
    {
        // Polls in slices of 100 ms so that the deadline is looked at again even when nothing
        // arrives.
        pollfd p { fds[0], POLLIN, 0 };

        if (::poll (&p, 1, 100) > 0)
        {
            char buffer[32];
            const auto n = ::read (fds[0], buffer, sizeof (buffer));

            // Zero is the end of the stream and a negative value an error; neither can bring the
            // newline any more.
            if (n <= 0)
                break;

            text.append (buffer, (size_t) n);
        }
    }

    ::close (fds[0]);

    if (text.find ('\n') == std::string::npos)
    {
        startFailure = "Xvfb did not report a display number within 30 s";
        endChild (pid, SIGTERM);
        // The child has been reaped, so its number may go to another process; -1 keeps the
        // destructor from signalling that one.
        pid = -1;
        return;
    }

    // stoi stops at the first character that is no digit, so "99\n" gives 99.
    displayNumber = std::stoi (text);
}

XvfbServer::~XvfbServer()
{
    // Does nothing after a failed start-up that set pid to -1.
    endChild (pid, SIGTERM);
}

//==============================================================================
struct ProgramUnderX::Connection
{
    // Leaves display null when the server does not accept the connection; start() tests for that
    // and tries again with a new object.
    explicit Connection (const juce::String& displayName)
        : display (XOpenDisplay (displayName.toRawUTF8()))
    {
        if (display == nullptr)
            return;

        // Has to happen before the program connects. The server runs with -noreset, so the atoms
        // would outlive this connection.
        internDesktopAtoms (display);
        protocols   = XInternAtom (display, "WM_PROTOCOLS", False);
        deleteAtom  = XInternAtom (display, "WM_DELETE_WINDOW", False);
        takeFocus   = XInternAtom (display, "WM_TAKE_FOCUS", False);
        // The property in which a client states its process id; processOf reads it.
        pidAtom     = XInternAtom (display, "_NET_WM_PID", False);
    }

    ~Connection()
    {
        // A failed attempt to connect is destroyed as well, with nothing to close.
        if (display == nullptr)
            return;

        XCloseDisplay (display);
    }

    ::Window root() const { return DefaultRootWindow (display); }

    // The window's title, or an empty string when it has none or has gone in the meantime.
    juce::String titleOf (::Window w) const
    {
        // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not return.
        XTextProperty property {};

        if (! XGetWMName (display, w, &property) || property.value == nullptr)
            return {};

        // For 8-bit text nitems is the length in bytes, which is what fromUTF8 takes. The buffer
        // belongs to Xlib's allocator, hence XFree after the copy.
        const auto title = juce::String::fromUTF8 ((const char*) property.value, (int) property.nitems);
        XFree (property.value);
        return title;
    }

    // The process id the window's client has set on it, or -1 when there is none. Since -1 matches
    // no real pid, find() passes over such windows.
    long processOf (::Window w) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long owner = -1;

        if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                &count, &after, &data) == Success && data != nullptr)
        {
            // Xlib hands out 32-bit property items as an array of long, which takes 8 bytes per
            // item on 64-bit Linux, so the data must be read as unsigned long and not as a 32-bit
            // type.
            if (count == 1 && format == 32)
                owner = (long) *reinterpret_cast<unsigned long*> (data);

            XFree (data);
        }

        return owner;
    }

    /** Several programs may share a display, so a window must carry the title and the pid. */
    std::optional<::Window> find (::Window from, const juce::String& title, long processId) const
    {
        // The window itself is tested before its children, so the search goes depth first and the
        // outermost match in a branch wins. A window manager puts the program's window inside a
        // frame, which is why looking at the root's direct children would not do.
        if (processOf (from) == processId && titleOf (from) == title)
            return from;

        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        // Fails when the window went away after its parent was listed; the search then goes on
        // with the next sibling.
        if (! XQueryTree (display, from, &rootReturn, &parent, &children, &count))
            return std::nullopt;

        std::optional<::Window> found;

        // The newest window stands last: search from the top of the stacking order.
        for (unsigned int i = count; i > 0 && ! found.has_value(); --i)
            found = find (children[i - 1], title, processId);

        // The list of children is Xlib's memory and is released whether or not a match was found.
        if (children != nullptr)
            XFree (children);

        return found;
    }

    // False when the window no longer exists; out must not be used then.
    bool attributes (::Window w, XWindowAttributes& out) const
    {
        return XGetWindowAttributes (display, w, &out) != 0;
    }

    // Asks the server where the window's own corner (0, 0) lies on the root. The x and y of its
    // attributes would not do, as they are relative to the parent, which may be a window manager's
    // frame.
    juce::Point<int> positionOf (::Window w) const
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, w, root(), 0, 0, &x, &y, &child);
        return { x, y };
    }

    // Sends what a window manager sends: a WM_PROTOCOLS message whose first item names the
    // protocol and whose second is a time stamp. Used with takeFocus and deleteAtom.
    void sendProtocol (::Window w, Atom protocol) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) protocol;
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the event goes to the client that created the window.
        XSendEvent (display, w, False, NoEventMask, &event);
        // No reply is awaited, so without the flush the event could stay in Xlib's output buffer.
        XFlush (display);
    }

    ::Window focusedWindow() const
    {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus (display, &focused, &revert);
        return focused;
    }

    // Copies an area given in root coordinates into an image of the same size. Parts outside the
    // screen stay transparent, while copied pixels are opaque.
    juce::Image capture (juce::Rectangle<int> area) const
    {
        const auto screen = juce::Rectangle<int> (0, 0, DisplayWidth (display, DefaultScreen (display)),
                                                  DisplayHeight (display, DefaultScreen (display)));
        // XGetImage on the root fails for an area that reaches past the screen, so just the
        // overlap is asked for.
        const auto visible = area.getIntersection (screen);
        // An empty area, which screenBounds gives for a window that has gone, still yields an
        // image of 1 x 1.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);

        if (visible.isEmpty())
            return image;

        // What the screen shows there, dialogs on top included, as the user sees it.
        auto* x = XGetImage (display, root(), visible.getX(), visible.getY(),
                             (unsigned int) visible.getWidth(), (unsigned int) visible.getHeight(),
                             AllPlanes, ZPixmap);

        if (x == nullptr)
            return image;

        // Moves one colour channel down to bit 0 and scales it to 0..255. With mask 0xFF0000 the
        // value 0x804020 gives 0x80, or 128; with a 5-bit mask, 31 gives 255 and 16 gives 16 * 255
        // / 31 = 131.
        const auto channel = [] (unsigned long value, unsigned long mask)
        {
            // A zero mask has no lowest set bit, so the loop below would not end, and the division
            // would be by zero.
            if (mask == 0)
                return (juce::uint8) 0;

            while ((mask & 1) == 0)
            {
                mask >>= 1;
                value >>= 1;
            }

            return (juce::uint8) ((value & mask) * 255 / mask);
        };

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < visible.getHeight(); ++row)
        {
            for (int column = 0; column < visible.getWidth(); ++column)
            {
                const auto value = XGetPixel (x, column, row);
                // The offset puts the overlap back in its place within the area. For an area that
                // starts at x = -10 the overlap starts at 0, so its column 0 lands in image column
                // 10.
                pixels.setPixelColour (visible.getX() - area.getX() + column, visible.getY() - area.getY() + row,
                                       juce::Colour (channel (value, x->red_mask),
                                                     channel (value, x->green_mask),
                                                     channel (value, x->blue_mask)));
            }
        }

        // Frees the pixel data together with the structure.
        XDestroyImage (x);
        return image;
    }

    ::Display* display;
    Atom protocols = 0, deleteAtom = 0, takeFocus = 0, pidAtom = 0;
};

//==============================================================================
ProgramUnderX::ProgramUnderX (ProgramOptions optionsToUse)
    : options (std::move (optionsToUse))
{
}

// The order matters: the program and the window manager are clients of the server, and Xlib ends
// the test process when the server disappears under an open connection. So the clients end first,
// then the connection closes, and the server goes last.
ProgramUnderX::~ProgramUnderX()
{
    kill();
    endChild (windowManagerPid, SIGTERM);
    connection = nullptr;
    server = nullptr;
}

::testing::AssertionResult ProgramUnderX::startWindowManager (Clock::time_point deadline)
{
    const auto program = findOnPath ("openbox");

    if (program.empty())
        return ::testing::AssertionFailure() << "openbox is not installed (scripts/setup.sh installs it)";

    // The environment has just these three entries. HOME is the private folder, so the settings of
    // the user who runs the tests do not reach openbox.
    windowManagerPid = spawnChild (program, { "openbox" },
                                   { ("DISPLAY=" + server->displayName()).toStdString(),
                                     ("HOME=" + home().getFullPathName()).toStdString(), "PATH=/usr/bin:/bin" },
                                   -1, -1);

    // A window manager announces itself on the root window once it manages the screen.
    const auto supporting = XInternAtom (connection->display, "_NET_SUPPORTING_WM_CHECK", False);
    // True once the property holds one window id. The data is freed on both outcomes because this
    // runs again and again until the deadline.
    const auto announced = [&]
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const auto found = XGetWindowProperty (connection->display, connection->root(), supporting, 0, 1, False,
                                               XA_WINDOW, &type, &format, &count, &after, &data) == Success
                        && data != nullptr && count == 1;

        if (data != nullptr)
            XFree (data);

        return found;
    };

    if (waitUntil (std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()), announced))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "openbox did not start on " << server->displayName();
}

::testing::AssertionResult ProgramUnderX::start (std::chrono::milliseconds timeout)
{
    // One deadline covers server, window manager and program together, so a slow server leaves
    // less time for the window.
    const auto deadline = Clock::now() + timeout;

    server = std::make_unique<XvfbServer> (options.screenWidth, options.screenHeight);

    if (! server->isRunning())
        return ::testing::AssertionFailure() << "no X server: " << server->failure();

    // The server may take a moment before it accepts clients.
    waitUntil (std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()), [this]
    {
        // A new attempt replaces the last one and thereby destroys its Connection.
        connection = std::make_unique<Connection> (server->displayName());
        return connection->display != nullptr;
    }, 50ms);

    if (connection == nullptr || connection->display == nullptr)
        return ::testing::AssertionFailure() << "could not connect to the X server " << server->displayName();

    const auto homePath = home();
    // Must exist before openbox starts, as openbox gets it as HOME too.
    homePath.createDirectory();

    // Comes before the program so that its first window is already managed when it appears.
    if (options.windowManager)
        if (auto started = startWindowManager (deadline); ! started)
            return started;

    // A map keeps one value per name, so the settings below replace inherited ones instead of
    // adding a second entry.
    std::map<juce::String, juce::String> environment;

    for (auto** e = environ; *e != nullptr; ++e)
    {
        const auto entry = juce::String::fromUTF8 (*e);
        // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        environment[entry.upToFirstOccurrenceOf ("=", false, false)] = entry.fromFirstOccurrenceOf ("=", false, false);
    }

    // The program sees only its private HOME and our display.
    for (const auto* name : { "XAUTHORITY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                              "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "SESSION_MANAGER" })
        environment.erase (name);

    environment["HOME"] = homePath.getFullPathName();
    environment["DISPLAY"] = server->displayName();

    // Applied last: a test's own settings win, even over HOME and DISPLAY above.
    for (const auto& [name, value] : options.environment)
        environment[name] = value;

    std::vector<std::string> envp;

    for (const auto& [name, value] : environment)
        envp.push_back ((name + "=" + value).toStdString());

    // By convention the first argument is the program's own path; the test's arguments follow it.
    std::vector<std::string> argv { options.programPath.toStdString() };

    for (const auto& argument : options.arguments)
        argv.push_back (argument.toStdString());

    const auto logFile = homeFolder.file ("program-output.txt");
    // Truncated on opening, so output() shows this run alone. The child writes through its own
    // copies, so the parent can close the descriptor right after the fork.
    const auto logFd = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid = spawnChild (options.programPath.toStdString(), argv, envp, logFd, -1);
    ::close (logFd);

    if (pid <= 0)
        return ::testing::AssertionFailure() << "could not start " << options.programPath;

    // Holds the furthest state reached, so a timeout message tells a missing window from one with
    // the wrong size or a silent event loop.
    juce::String lastSeen = "no window titled \"" + options.windowTitle + "\" of process " + juce::String (pid);

    while (Clock::now() < deadline)
    {
        // Checked first in each round so that a program that crashes at start fails at once with
        // its status instead of using up the timeout. isRunning() has just filled waitStatus here.
        if (! isRunning())
            return failWithOutput ("the program " + describeStatus (*waitStatus)
                                   + " before its window was ready (last seen: " + lastSeen + ")");

        // Searched afresh in each round, because the program may replace its window while it
        // starts and an old id would then be dead.
        const auto found = connection->find (connection->root(), options.windowTitle, (long) pid);
        XWindowAttributes attributes {};

        if (! found.has_value())
        {
            std::this_thread::sleep_for (20ms);
            continue;
        }

        if (! connection->attributes (*found, attributes))
        {
            lastSeen = "window " + hex (*found) + " vanished";
            std::this_thread::sleep_for (20ms);
            continue;
        }

        // These are the size of the client window itself, without a window manager's frame, so
        // they compare directly with the wanted client size.
        if (attributes.map_state != IsViewable
            || attributes.width != options.clientWidth || attributes.height != options.clientHeight)
        {
            lastSeen = "window " + hex (*found) + " at " + juce::String (attributes.width) + " x "
                       + juce::String (attributes.height) + (attributes.map_state == IsViewable ? ", viewable" : ", not viewable")
                       + "; waiting for " + juce::String (options.clientWidth) + " x " + juce::String (options.clientHeight);
            std::this_thread::sleep_for (20ms);
            continue;
        }

        // A modal window the program opened at start (an alert about the file it was given)
        // takes the focus offered to the main window: handing it on is the event loop's answer.
        const auto focusedElsewhere = [this, &found]
        {
            const auto focused = connection->focusedWindow();
            XWindowAttributes focusedAttributes {};

            // Only a shown window of another title: JUCE's hidden helper windows carry the pid
            // too, and a main window made afresh during start-up (its native title bar) carries
            // the title while the one found first is already gone.
            const auto title = connection->titleOf (focused);
            // None (0) and PointerRoot (1) are special focus values and not windows, hence the
            // comparison. The last condition makes sure that the main window found before is still
            // the current one.
            return focused > PointerRoot && connection->processOf (focused) == (long) pid
                && connection->attributes (focused, focusedAttributes) && focusedAttributes.map_state == IsViewable
                && title.isNotEmpty() && title != options.windowTitle
                && connection->find (connection->root(), options.windowTitle, (long) pid) == found;
        };

        // The focus test works before ready is set, since it uses the Xlib connection and not
        // xdotool.
        if (focus (*found, 1s) || focusedElsewhere())
        {
            window = *found;
            // From here on runXdotool, closeAndWaitForExit and signalAndWaitForExit accept calls.
            ready = true;
            return ::testing::AssertionSuccess();
        }

        lastSeen = "window " + hex (*found) + " at its final size, but its event loop did not answer a focus request";
    }

    return failWithOutput ("the main window was not ready within "
                           + juce::String ((int) timeout.count()) + " ms; last seen: " + lastSeen);
}

::testing::AssertionResult ProgramUnderX::focus (XWindowId w, std::chrono::milliseconds timeout)
{
    if (connection == nullptr)
        return ::testing::AssertionFailure() << "the program was not started";

    // Take the focus away, then ask the way a window manager asks; only the program's event
    // loop can hand it back, so seeing it come back proves the loop handles this window.
    XSetInputFocus (connection->display, None, RevertToNone, CurrentTime);
    // The server has applied the loss of focus before the first request goes out, so a focus seen
    // afterwards was newly given.
    XSync (connection->display, False);

    const auto deadline = Clock::now() + timeout;

    while (Clock::now() < deadline)
    {
        // Asked again about every 100 ms, in case the program was not yet handling messages for
        // this window. A timeout of 1 s allows some ten requests.
        connection->sendProtocol (w, connection->takeFocus);

        if (waitUntil (100ms, [&] { return connection->focusedWindow() == w; }, 5ms))
            return ::testing::AssertionSuccess();
    }

    return ::testing::AssertionFailure() << "window " << hex (w) << " did not take the input focus within "
                                         << timeout.count() << " ms";
}

// False before start() has connected.
bool ProgramUnderX::hasFocus (XWindowId w) const
{
    return connection != nullptr && connection->focusedWindow() == w;
}

::testing::AssertionResult ProgramUnderX::waitForFocus (XWindowId w, std::chrono::milliseconds timeout)
{
    if (connection == nullptr)
        return ::testing::AssertionFailure() << "the program was not started";

    // Watches and does not interfere, unlike focus(): it shows that the program moved the focus
    // there by itself.
    if (waitUntil (timeout, [&] { return connection->focusedWindow() == w; }, 5ms))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the input focus did not come to window " << hex (w) << " within "
                                         << timeout.count() << " ms; it is on " << hex (connection->focusedWindow());
}

::testing::AssertionResult ProgramUnderX::resize (XWindowId w, int width, int height, std::chrono::milliseconds timeout)
{
    // runXdotool refuses before the program is ready, so the polling below has a connection to
    // work with.
    if (auto asked = runXdotool ({ "windowsize", juce::String ((juce::int64) w), juce::String (width), juce::String (height) }); ! asked)
        return asked;

    // The size is taken when two looks a while apart see the same one.
    juce::Rectangle<int> last;
    // For looks that see 800 x 600, 1000 x 700 and 1000 x 700, the third one ends the wait.
    // Success means that the bounds held still for one interval; they are not compared with the
    // size asked for.
    const auto settled = waitUntil (timeout, [&]
    {
        const auto now = screenBounds (w);
        // last starts empty and a vanished window has empty bounds too, so without the second test
        // two empty looks would count as settled.
        const auto same = now == last && ! now.isEmpty();
        last = now;
        return same;
    }, 250ms);

    if (settled)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "window " << hex (w) << " kept changing its size";
}

// Finds a window of the running program that is on screen now; one that exists but is not viewable
// counts as not found.
std::optional<XWindowId> ProgramUnderX::findWindow (const juce::String& title) const
{
    if (connection == nullptr || pid <= 0)
        return std::nullopt;

    if (const auto found = connection->find (connection->root(), title, (long) pid))
    {
        XWindowAttributes attributes {};

        if (connection->attributes (*found, attributes) && attributes.map_state == IsViewable)
            return *found;
    }

    return std::nullopt;
}

::testing::AssertionResult ProgramUnderX::waitForWindow (const juce::String& title, std::chrono::milliseconds timeout,
                                                         XWindowId* found)
{
    std::optional<XWindowId> w;

    // Also stops when the program ends, since no window can come after that; the second test of w
    // tells the two outcomes apart.
    if (waitUntil (timeout, [&] { w = findWindow (title); return w.has_value() || ! isRunning(); }) && w.has_value())
    {
        // The caller may pass null when the id is of no interest.
        if (found != nullptr)
            *found = *w;

        return ::testing::AssertionSuccess();
    }

    return failWithOutput ("no viewable window titled \"" + title + "\" within "
                           + juce::String ((int) timeout.count()) + " ms"
                           + (isRunning() ? juce::String() : ", and the program " + describeStatus (*waitStatus)));
}

juce::Point<int> ProgramUnderX::screenPosition (XWindowId w) const
{
    return connection != nullptr ? connection->positionOf (w) : juce::Point<int>();
}

// The client area in root coordinates, or an empty rectangle when there is no connection or the
// window has gone; resize() relies on the empty case.
juce::Rectangle<int> ProgramUnderX::screenBounds (XWindowId w) const
{
    XWindowAttributes attributes {};

    if (connection == nullptr || ! connection->attributes (w, attributes))
        return {};

    return juce::Rectangle<int> (attributes.width, attributes.height) + screenPosition (w);
}

//==============================================================================
::testing::AssertionResult ProgramUnderX::runXdotool (const juce::StringArray& arguments)
{
    // Looked up once per test process; an empty result is kept as well.
    static const auto xdotool = findOnPath ("xdotool");

    if (xdotool.empty())
        return ::testing::AssertionFailure() << "xdotool is not installed";

    if (! ready)
        return ::testing::AssertionFailure() << "input before the program was ready";

    std::vector<std::string> argv { "xdotool" };

    for (const auto& argument : arguments)
        argv.push_back (argument.toStdString());

    // xdotool needs DISPLAY to reach the private server and gets nothing else, so it cannot act on
    // the display the tests were started from.
    const auto child = spawnChild (xdotool, argv, { ("DISPLAY=" + server->displayName()).toStdString() }, -1, -1);
    const auto status = waitForChild (child, Clock::now() + 10s);

    if (! status.has_value())
    {
        // Kills at once, without a polite signal first, and reaps the child.
        endChild (child, SIGKILL);
        return ::testing::AssertionFailure() << "xdotool " << arguments.joinIntoString (" ") << " did not finish";
    }

    if (! WIFEXITED (*status) || WEXITSTATUS (*status) != 0)
        return ::testing::AssertionFailure() << "xdotool " << arguments.joinIntoString (" ") << " " << describeStatus (*status);

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramUnderX::clickIn (XWindowId w, int x, int y, int button)
{
    // Window coordinates become root coordinates: a click at (10, 20) in a window at (100, 50)
    // goes to (110, 70). One xdotool call does the move and the click, so they happen in that
    // order.
    const auto at = screenPosition (w) + juce::Point<int> (x, y);
    return runXdotool ({ "mousemove", "--sync", juce::String (at.x), juce::String (at.y),
                         "click", juce::String (button) });
}

::testing::AssertionResult ProgramUnderX::click (int x, int y, int button)
{
    return clickIn (window, x, y, button);
}

::testing::AssertionResult ProgramUnderX::moveMouse (int x, int y)
{
    const auto at = screenPosition (window) + juce::Point<int> (x, y);
    return runXdotool ({ "mousemove", "--sync", juce::String (at.x), juce::String (at.y) });
}

::testing::AssertionResult ProgramUnderX::doubleClick (int x, int y)
{
    const auto at = screenPosition (window) + juce::Point<int> (x, y);
    // Both clicks come from one call, 60 ms apart, so process start-up time cannot stretch the gap
    // between them.
    return runXdotool ({ "mousemove", "--sync", juce::String (at.x), juce::String (at.y),
                         "click", "--repeat", "2", "--delay", "60", "1" });
}

::testing::AssertionResult ProgramUnderX::key (const juce::String& keyName)
{
    return runXdotool ({ "key", keyName });
}

::testing::AssertionResult ProgramUnderX::typeText (const juce::String& text)
{
    // The "--" ends the options, so a text that begins with a dash is typed and not parsed.
    return runXdotool ({ "type", "--delay", "15", "--", text });
}

//==============================================================================
juce::Image ProgramUnderX::capture (XWindowId w) const
{
    if (connection == nullptr)
        return {};

    // Reads the screen at the window's place, so anything that covers the window is in the
    // picture.
    return connection->capture (screenBounds (w));
}

juce::Colour ProgramUnderX::pixel (int x, int y) const
{
    if (connection == nullptr)
        return {};

    const auto at = screenPosition (window) + juce::Point<int> (x, y);
    // A point outside the screen gives a transparent colour.
    return connection->capture ({ at.x, at.y, 1, 1 }).getPixelAt (0, 0);
}

::testing::AssertionResult ProgramUnderX::waitForPixel (int x, int y, juce::Colour expected,
                                                        std::chrono::milliseconds timeout)
{
    juce::Colour seen;

    // The comparison is exact and includes alpha; captured pixels are opaque, so expected must be
    // opaque too. seen keeps the last colour for the message.
    if (waitUntil (timeout, [&] { seen = pixel (x, y); return seen == expected; }))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") stayed "
                                         << seen.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

::testing::AssertionResult ProgramUnderX::saveScreenshot (XWindowId w, const juce::String& name) const
{
    const auto folder = juce::File (ORVEK_BINARY_DIR).getChildFile ("screenshots");
    folder.createDirectory();

    const auto file = folder.getChildFile (name.endsWith (".png") ? name : name + ".png");
    // Taken before the file is touched, so the picture is as close as possible to the moment of
    // the call.
    const auto image = capture (w);
    // juce::FileOutputStream appends to a file that exists, which would leave the old picture at
    // the front.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! image.isValid() || ! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return ::testing::AssertionFailure() << "could not write " << file.getFullPathName();

    return ::testing::AssertionSuccess();
}

//==============================================================================
bool ProgramUnderX::reap (bool block)
{
    // Once the status is known waitpid must not run again: the child is gone and its number may
    // belong to another process.
    if (pid <= 0 || waitStatus.has_value())
        return waitStatus.has_value();

    int status = 0;

    // With block set this waits until the program ends; otherwise it returns at once, and a
    // program that still runs leaves waitStatus empty.
    if (::waitpid (pid, &status, block ? 0 : WNOHANG) == pid)
        waitStatus = status;

    return waitStatus.has_value();
}

// Not a plain query: it reaps the program if it has ended, which is how waitStatus gets filled
// while a test polls.
bool ProgramUnderX::isRunning()
{
    return pid > 0 && ! reap (false);
}

::testing::AssertionResult ProgramUnderX::waitForExit (std::chrono::milliseconds timeout, int* exitCode)
{
    if (! waitUntil (timeout, [this] { return ! isRunning(); }, 10ms))
        return failWithOutput ("the program did not end within " + juce::String ((int) timeout.count()) + " ms");

    // Death by a signal fails the test here, so exitCode is written just for a normal exit,
    // whatever its code.
    if (! WIFEXITED (*waitStatus))
        return failWithOutput ("the program " + describeStatus (*waitStatus));

    if (exitCode != nullptr)
        *exitCode = WEXITSTATUS (*waitStatus);

    return ::testing::AssertionSuccess();
}

void ProgramUnderX::requestClose (XWindowId w)
{
    // Asks as a window's close button does; the program decides what to do, for example to show a
    // question first.
    if (connection != nullptr)
        connection->sendProtocol (w, connection->deleteAtom);
}

::testing::AssertionResult ProgramUnderX::closeAndWaitForExit (std::chrono::milliseconds timeout, int* exitCode)
{
    if (! ready)
        return ::testing::AssertionFailure() << "close request before the program was ready";

    const auto deadline = Clock::now() + timeout;

    // A request that reaches the program while it is busy may be dropped: ask again until it ends.
    while (isRunning() && Clock::now() < deadline)
    {
        requestClose (window);
        waitUntil (250ms, [this] { return ! isRunning(); }, 10ms);
    }

    // The waiting is done, so this just turns the result into a verdict and an exit code.
    return waitForExit (0ms, exitCode);
}

::testing::AssertionResult ProgramUnderX::signalAndWaitForExit (int signalNumber, std::chrono::milliseconds timeout,
                                                                int* exitCode)
{
    // Before the program is ready it may not have its signal handlers yet.
    if (! ready)
        return ::testing::AssertionFailure() << "signal before the program was ready";

    ::kill (pid, signalNumber);
    // A program that handles the signal and exits normally passes; one that the signal kills is
    // reported as a failure by waitForExit.
    return waitForExit (timeout, exitCode);
}

void ProgramUnderX::kill()
{
    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        // Blocks until the program is gone, so nothing of it runs on when the display is taken
        // down. A second call finds waitStatus set and does nothing.
        reap (true);
    }
}

// What the program has written to stdout and stderr so far, in one text; it can be read while the
// program runs.
juce::String ProgramUnderX::output() const
{
    return homeFolder.file ("program-output.txt").loadFileAsString();
}

::testing::AssertionResult ProgramUnderX::failWithOutput (const juce::String& message) const
{
    auto text = output();

    // Keeps the end of a long output, where the last messages before a failure stand.
    if (text.length() > 4000)
        text = "..." + text.getLastCharacters (4000);

    return ::testing::AssertionFailure() << message
                                         << (text.isEmpty() ? juce::String() : "\nprogram output:\n" + text);
}

} // namespace orvek::test

// JUCE answers the window manager's protocols only when their atoms exist when it connects; a
// desktop has them long before any program starts, a bare Xvfb has none (and JUCE then sends
// atom 0, which ends the process). This connection interns them before the first test and
// stays open, so the server keeps them.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{

class DisplayAtoms final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PID",
                                  "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

private:
    ::Display* display = nullptr;
};

[[maybe_unused]] auto* const displayAtoms = ::testing::AddGlobalTestEnvironment (new DisplayAtoms);

} // namespace

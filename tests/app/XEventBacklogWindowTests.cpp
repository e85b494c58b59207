// An X event that Xlib has already read off the connection, while the connection itself has
// nothing more to read, reaches its window: JUCE alone would only see it once another event
// arrives.

#include "app/XEventBacklog.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// JUCE's X11 declarations are only visible with this set before its header is first read; after
// the test headers, whose names Xlib's macros (None, Bool) would otherwise replace.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{
namespace
{

using namespace std::chrono_literals;

class ClosableWindow final : public juce::Component
{
public:
    void userTriedToCloseWindow() override { ++closeRequests; }

    int closeRequests = 0;
};

TEST (XEventBacklog, passesOnAnEventLeftInXlibsQueue)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        GTEST_SKIP() << "no X display";

    XEventBacklog backlog;
    ClosableWindow window;
    window.setBounds (100, 100, 200, 150);
    window.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    window.setVisible (true);
    ASSERT_TRUE (test::pumpUntil (10s, [&] { return window.isShowing(); }));
    test::pumpFor (200ms);

    // The close request a window manager sends, sent to ourselves; the round trip that follows
    // reads it back into Xlib's queue and leaves the connection empty, as a paint check does.
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = handle;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        ASSERT_NE (XSendEvent (display, handle, False, NoEventMask, &event), 0);
        XSync (display, False);
        ASSERT_GT (XEventsQueued (display, QueuedAlready), 0) << "the event should be waiting in the queue";
    }

    EXPECT_TRUE (test::pumpUntil (1s, [&] { return window.closeRequests == 1; }))
        << "the close request stayed in the queue";

    window.removeFromDesktop();
}

} // namespace
} // namespace orvek

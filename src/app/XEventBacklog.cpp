// JUCE's X11 declarations (its window system and Xlib's functions) are only visible with this
// set before its header is first read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XEventBacklog.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace orvek
{

XEventBacklog::XEventBacklog()
{
   #if JUCE_LINUX || JUCE_BSD
    startTimer (intervalMs);
   #endif
}

XEventBacklog::~XEventBacklog()
{
    stopTimer();
}

void XEventBacklog::timerCallback()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    int waiting = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = x11.xEventsQueued (display, QueuedAlready);   // reads nothing from the server
    }

    // The connection's own callback takes every queued event, as when bytes arrive.
    if (waiting > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
   #endif
}

} // namespace orvek

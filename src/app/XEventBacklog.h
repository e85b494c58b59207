#pragma once

#include <juce_events/juce_events.h>

namespace orvek
{

/** Hands X events that wait in Xlib's queue to JUCE's own handler.

    JUCE reads window events when the X connection has bytes to read. Some of its own calls
    read the connection as well (the check for a finished paint, the round trip after a window
    is closed), and events that arrive meanwhile land in Xlib's queue with nothing left on the
    connection to wake the loop: a key press or a click then waits until some later event
    happens to arrive. While one of these exists, such events are passed on within a timer
    tick. Where there is no X display it does nothing. Message thread only. */
class XEventBacklog final : private juce::Timer
{
public:
    XEventBacklog();
    ~XEventBacklog() override;

    /** How often the queue is looked at; looking costs no request to the X server. */
    static constexpr int intervalMs = 20;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (XEventBacklog)
};

} // namespace orvek

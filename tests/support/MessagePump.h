#pragma once

#include "support/Waiting.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The message loop's one step, as JUCE's own loops call it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace orvek::test
{

/** Runs the message loop (timers, asynchronous calls, window events) until the condition holds
    or the time is up; for tests that run on the message thread. */
template <typename Condition>
bool pumpUntil (std::chrono::milliseconds timeout, Condition&& condition)
{
    return pollUntil (timeout, condition, []
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (1ms);
    });
}

/** Runs the message loop for a while, for checks that something does not happen. */
inline void pumpFor (std::chrono::milliseconds duration)
{
    pumpUntil (duration, [] { return false; });
}

/** Runs every message that is pending now, and those they post at once. */
inline void drainMessages()
{
    pumpUntil (5s, [] { return ! juce::dispatchNextMessageOnSystemQueue (true); });
}

} // namespace orvek::test

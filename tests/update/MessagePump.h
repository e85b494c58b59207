#pragma once

// Runs JUCE's message loop on the test's (message) thread until a condition holds.

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// One step of JUCE's own message loop; its header keeps it private while modal loops are off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace orvek::test
{

/** Dispatches messages until the condition holds or the time is up; true when it held. */
inline bool pumpUntil (const std::function<bool()>& condition, double timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Dispatches every message that is pending now (and what they post at once). */
inline void drainMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

} // namespace orvek::test

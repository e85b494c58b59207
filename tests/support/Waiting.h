#pragma once

#include <chrono>
#include <thread>

namespace orvek::test
{

using namespace std::chrono_literals;

/** Checks the condition, then takes one step (a sleep, a turn of the message loop), until the
    condition holds or the time is up. Tests wait for states this way, never by fixed sleeps. */
template <typename Condition, typename Step>
bool pollUntil (std::chrono::milliseconds timeout, Condition&& condition, Step&& step)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    for (;;)
    {
        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        step();
    }
}

/** Polls the condition every few milliseconds until it holds or the time is up. */
template <typename Condition>
bool waitUntil (std::chrono::milliseconds timeout, Condition&& condition,
                std::chrono::milliseconds interval = 20ms)
{
    return pollUntil (timeout, condition, [interval] { std::this_thread::sleep_for (interval); });
}

} // namespace orvek::test

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace orvek::test
{

using namespace std::chrono_literals;

/** Ends the test process with a message when the scope is not left in time, so that a test of
    something that must never wait fails with a name instead of hanging until ctest's timeout. */
class Deadline
{
public:
    Deadline (std::chrono::milliseconds limit, std::string what)
        : watcher ([this, limit, what = std::move (what)]
          {
              std::unique_lock<std::mutex> lock (mutex);

              if (! done.wait_for (lock, limit, [this] { return left; }))
              {
                  std::fprintf (stderr, "\n%s did not end within %lld ms\n", what.c_str(), (long long) limit.count());
                  std::fflush (stderr);
                  std::_Exit (1);
              }
          })
    {
    }

    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            left = true;
        }

        done.notify_one();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool left = false;
    std::thread watcher;   // last: it starts once the members it uses exist

    Deadline (const Deadline&) = delete;
    Deadline& operator= (const Deadline&) = delete;
};

} // namespace orvek::test

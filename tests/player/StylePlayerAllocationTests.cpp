// A binary of its own: it replaces the global operator new and delete to count the calls made
// on the player's timer thread, which must be none while a style plays with section switches,
// chord changes, refreshes, mutes and solos. It plays on the real timer for ten seconds, so
// its ctest label keeps it out of the sanitizer runs.

#include "BusyStyle.h"
#include "support/Waiting.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements below hand malloc's memory to free; g++ takes that, once inlined into the
// standard allocators, for a new/free mismatch.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
    std::atomic<void*> countedThread { nullptr };
    std::atomic<bool> counting { false };
    std::atomic<int64_t> countedCalls { 0 };

    void countCall() noexcept
    {
        if (counting.load (std::memory_order_relaxed)
            && juce::Thread::getCurrentThreadId() == countedThread.load (std::memory_order_relaxed))
            countedCalls.fetch_add (1, std::memory_order_relaxed);
    }

    void* allocate (std::size_t size) noexcept
    {
        countCall();
        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        countCall();
        const auto a = std::max ((std::size_t) alignment, sizeof (void*));
        return std::aligned_alloc (a, (size + a - 1) / a * a);
    }

    void release (void* p) noexcept
    {
        if (p != nullptr)
        {
            countCall();
            std::free (p);
        }
    }
}

void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept                 { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept               { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

void operator delete (void* p) noexcept                                               { release (p); }
void operator delete[] (void* p) noexcept                                             { release (p); }
void operator delete (void* p, std::size_t) noexcept                                  { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                                { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                             { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                           { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept                { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept              { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                        { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                      { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept      { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept    { release (p); }

namespace orvek::test
{

namespace
{
    /** juce::Time's counters; the first call from a thread other than the message thread
        names the timer thread whose calls are counted. */
    class TimerThreadClock final : public PlaybackClock
    {
    public:
        double millisecondCounterHiRes() override   { note(); return juce::Time::getMillisecondCounterHiRes(); }
        juce::uint32 millisecondCounter() override  { note(); return juce::Time::getMillisecondCounter(); }

        std::atomic<int64_t> timerThreadCalls { 0 };

    private:
        void note() noexcept
        {
            const auto self = juce::Thread::getCurrentThreadId();

            if (self == messageThread)
                return;

            countedThread.store (self);
            timerThreadCalls.fetch_add (1, std::memory_order_relaxed);
        }

        const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    };

    /** Keeps every message in room reserved up front, so that sending never allocates. */
    class PreallocatedRecording final : public MidiOutputPort
    {
    public:
        explicit PreallocatedRecording (std::vector<std::vector<uint8_t>>& sink) : messages (sink) {}

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            if (used == messages.size())
            {
                ++dropped;
                return;
            }

            // Assigning into a slot whose capacity was reserved reuses its storage.
            auto& slot = messages[used++];
            slot.assign (message.getRawData(), message.getRawData() + message.getRawDataSize());
        }

        size_t used = 0;
        int dropped = 0;

    private:
        std::vector<std::vector<uint8_t>>& messages;
    };

    class PreallocatedDevices final : public MidiDeviceProvider
    {
    public:
        explicit PreallocatedDevices (std::vector<std::vector<uint8_t>>& sink) : messages (sink) {}

        juce::Array<juce::MidiDeviceInfo> availableOutputs() override   { return { juce::MidiDeviceInfo ("Recorder", "rec") }; }

        OpenedMidiOutput openOutput (const juce::String&) override
        {
            auto port = std::make_unique<PreallocatedRecording> (messages);
            recorder = port.get();
            return { std::move (port), "Recorder" };
        }

        PreallocatedRecording* recorder = nullptr;

    private:
        std::vector<std::vector<uint8_t>>& messages;
    };
}

TEST (StylePlayerAllocation, theTimerThreadNeitherAllocatesNorFreesWhileAStylePlays)
{
    std::mt19937 random (5);
    auto style = busyStyle (random);
    style.tempoBpm = 2500.0;   // 20 ticks a millisecond: a bar every 96 ms
    style.sections.pop_back();   // no Ending: playback runs until stop

    // Channel 3 a drum channel in Main2 only, so that switches send channel flags.
    style.initSectionChannels (style.sections[2]);
    style.sectionChannels[style.sections[2].name][2].role = ChannelRole::drum;

    std::vector<std::vector<uint8_t>> messages (200000);

    for (auto& m : messages)
        m.reserve (8);

    TimerThreadClock clock;
    PreallocatedDevices devices (messages);
    StylePlayer player (devices, clock);
    ASSERT_TRUE (player.openOutput ("rec"));

    player.play (style, 1);
    ASSERT_TRUE (waitUntil (5s, [] { return countedThread.load() != nullptr; }, 1ms));
    counting = true;

    std::uniform_int_distribution<int> operation (0, 5), section (0, 3), root (0, 11), type (0, 15),
                                       channel (0, 15), coin (0, 1), measures (1, 3);
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    int switches = 0;

    while (juce::Time::getMillisecondCounter() < end)
    {
        switch (operation (random))
        {
            case 0:
            {
                const int next = section (random);
                player.play (style, next);

                if (waitUntil (2s, [&] { return player.getQueuedSection() < 0; }, 1ms))
                    ++switches;

                break;
            }
            case 1:  player.setChord (root (random), type (random)); break;
            case 2:  style.sections[(size_t) section (random)].measures = measures (random); player.refreshRules (style); break;
            case 3:  editEvents (style, random); player.refreshRules (style); break;
            case 4:  player.setChannelMute (channel (random), coin (random) == 1); break;
            default: player.setChannelSolo (channel (random), coin (random) == 1); break;
        }

        // Ten callbacks between two operations, so that the timer plays on what each one left.
        const auto calls = clock.timerThreadCalls.load();
        waitUntil (1s, [&] { return clock.timerThreadCalls.load() >= calls + 20; }, 1ms);
    }

    counting = false;
    const auto calls = countedCalls.load();
    const auto callbacks = clock.timerThreadCalls.load() / 2;   // each reads both counters
    player.stop();

    EXPECT_EQ (calls, 0) << "operator new or delete called on the timer thread";
    EXPECT_GT (callbacks, 5000);
    EXPECT_GT (switches, 20);

    ASSERT_NE (devices.recorder, nullptr);
    EXPECT_EQ (devices.recorder->dropped, 0);
    NoteLedger ledger;
    int noteOns = 0;

    for (size_t i = 0; i < devices.recorder->used; ++i)
    {
        ledger.apply (messages[i]);
        noteOns += messages[i].size() == 3 && (messages[i][0] & 0xf0) == 0x90 ? 1 : 0;
    }

    EXPECT_GT (noteOns, 1000);
    EXPECT_EQ (ledger.sounding(), Messages {});
}

} // namespace orvek::test

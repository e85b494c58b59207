#pragma once

#include <array>
#include <cstdint>

namespace orvek
{

/** A note that was sent and has not ended yet. */
struct SoundingNote
{
    uint8_t note = 0;        // output note now sounding
    uint8_t velocity = 0;    // 1..127
    uint32_t startMs = 0;    // millisecond counter of the callback that started it
    uint8_t sentNote = 0;    // note number last sent; note-offs, retriggers and CC#84 use it
};

/** The player's sounding notes, one slot per channel and source note, so that starting and
    ending a note on the timer thread never allocates. Walked in (channel, source note) order. */
class SoundingNotes final
{
public:
    SoundingNote* find (int channelIndex, int sourceNote) noexcept
    {
        return contains (channelIndex, sourceNote) ? &slots[(size_t) channelIndex][(size_t) sourceNote] : nullptr;
    }

    bool contains (int channelIndex, int sourceNote) const noexcept
    {
        return (word (channelIndex, sourceNote) & bit (sourceNote)) != 0;
    }

    void set (int channelIndex, int sourceNote, const SoundingNote& sounding) noexcept
    {
        slots[(size_t) channelIndex][(size_t) sourceNote] = sounding;
        word (channelIndex, sourceNote) |= bit (sourceNote);
    }

    void erase (int channelIndex, int sourceNote) noexcept
    {
        word (channelIndex, sourceNote) &= ~bit (sourceNote);
    }

    void clear() noexcept
    {
        for (auto& channel : used)
            channel = {};
    }

    bool empty() const noexcept
    {
        for (const auto& channel : used)
            if (channel[0] != 0 || channel[1] != 0)
                return false;

        return true;
    }

    /** Calls visit (sourceNote, SoundingNote&) for each note of one channel, lowest first.
        The visitor may erase the note it is given. */
    template <typename Visitor>
    void forEachOnChannel (int channelIndex, Visitor&& visit)
    {
        for (int half = 0; half < 2; ++half)
        {
            // A copy, so that erasing the current note does not disturb the walk.
            auto bits = used[(size_t) channelIndex][(size_t) half];

            while (bits != 0)
            {
                const int note = half * 64 + lowestBit (bits);
                bits &= bits - 1;
                visit (note, slots[(size_t) channelIndex][(size_t) note]);
            }
        }
    }

    /** Calls visit (channelIndex, sourceNote, SoundingNote&) for each note in (channel, note)
        order. The visitor may erase the note it is given. */
    template <typename Visitor>
    void forEach (Visitor&& visit)
    {
        for (int c = 0; c < 16; ++c)
            forEachOnChannel (c, [&visit, c] (int note, SoundingNote& sounding) { visit (c, note, sounding); });
    }

private:
    static uint64_t bit (int sourceNote) noexcept              { return uint64_t { 1 } << (sourceNote & 63); }

    uint64_t& word (int channelIndex, int sourceNote) noexcept
    {
        return used[(size_t) channelIndex][(size_t) (sourceNote >> 6)];
    }

    uint64_t word (int channelIndex, int sourceNote) const noexcept
    {
        return used[(size_t) channelIndex][(size_t) (sourceNote >> 6)];
    }

    static int lowestBit (uint64_t bits) noexcept             { return __builtin_ctzll (bits); }

    std::array<std::array<SoundingNote, 128>, 16> slots {};
    std::array<std::array<uint64_t, 2>, 16> used {};
};

} // namespace orvek

/*
 * Times transposeNote over the product of two tables built before the timed loop: encoded channel
 * records and chord states. The records start from two encoded settings whose bytes are then
 * patched directly, so rule values are swept without a ChannelSettings for each. The results are
 * summed so that the calls cannot be optimised away, and the number of calls in a pass turns the
 * run time into a time per call.
 */
#include "player/ChordEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    using namespace orvek;

    /** The records of the sweep: defaults, bass, limits 0, every high-key nibble, and every
        rule with every table value, plain, without limits and with the C7 flag. */
    std::vector<PartConfig> sweepRecords()
    {
        const auto chordChannel = encodePartConfig (ChannelSettings(), 0);

        ChannelSettings bassSettings;
        bassSettings.role = ChannelRole::bass;
        bassSettings.ntt = TranspositionTable::melody;
        bassSettings.loLimit = 28;
        const auto bassChannel = encodePartConfig (bassSettings, 2);

        std::vector<PartConfig> records { chordChannel, bassChannel };

        auto noLimits = chordChannel;
        noLimits.bytes[4] = noLimits.bytes[5] = 0;
        records.push_back (noLimits);

        for (int field = 0; field < 16; ++field)
        {
            for (auto record : { chordChannel, bassChannel })
            {
                // Replaces the high nibble and keeps the low one: with field 3, a byte of 0x25
                // becomes 0x35.
                record.bytes[7] = (uint8_t) ((record.bytes[7] & 0x0F) | (field << 4));
                records.push_back (record);
            }
        }

        for (int ntr : { 0, 1, 2, 3 })
        {
            for (int ntt : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 })
            {
                auto record = chordChannel;
                record.bytes[2] = (uint8_t) ntr;
                record.bytes[3] = (uint8_t) ntt;
                records.push_back (record);

                // The changes build up on one record: the second variant has the top bit of byte 0
                // set, and the third keeps that bit while bytes 4 and 5 go to 0.
                record.bytes[0] |= 0x80;
                records.push_back (record);

                record.bytes[4] = record.bytes[5] = 0;
                records.push_back (record);
            }
        }

        return records;
    }

    std::vector<ChordState> sweepChords()
    {
        std::vector<ChordState> chords;

        for (int type = 0; type < 16; ++type)
        {
            for (int root = 0; root < 12; ++root)
            {
                ChordState chord;
                initChordState (chord);
                setChordState (chord, root, type);
                chords.push_back (chord);
            }
        }

        return chords;
    }

    /** transposeNote over every source note, chord root and type and sweep record;
        per_call is the time of one call (target below 20 ns). */
    void transposeNoteSweep (benchmark::State& state)
    {
        const auto records = sweepRecords();
        const auto chords = sweepChords();
        // 155 records (2 + 1 + 32 + 120) times 192 chords times 128 notes make 3,809,280 calls a
        // pass.
        const auto callsPerPass = (double) (records.size() * chords.size() * 128);

        for (auto _ : state)
        {
            unsigned sum = 0;

            for (auto& rules : records)
                for (auto& chord : chords)
                    for (int note = 0; note < 128; ++note)
                        sum += transposeNote (chord, rules, (uint8_t) note);

            benchmark::DoNotOptimize (sum);
        }

        state.SetItemsProcessed ((int64_t) (state.iterations() * callsPerPass));
        // The inverted rate is seconds per call: a pass of 38 ms would show as about 10 ns.
        state.counters["per_call"] = benchmark::Counter (callsPerPass,
                                                            benchmark::Counter::kIsIterationInvariantRate
                                                                | benchmark::Counter::kInvert);
    }
}

BENCHMARK (transposeNoteSweep)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();

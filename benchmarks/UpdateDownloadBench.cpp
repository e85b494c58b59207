// The installer download from a loopback server (256 MB at 100 MB/s or more, under 16 MB of
// memory growth) and the digest check made again on the message thread right before the
// hand-over, in the very file the download created (64 MB in under 0.5 s), the digest's own
// speed beside juce::SHA256, and how long a cancel takes while the host's name lookup hangs.

#include "update/HangingLookup.h"
#include "update/LoopbackServer.h"
#include "update/InstallerDownload.h"
#include "update/Sha256.h"

#include <juce_cryptography/juce_cryptography.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
    using namespace orvek;

    // 64-bit, so byte counts such as 256 * megabyte = 268435456 are computed in full width. Sizes
    // and reported speeds share this binary unit.
    constexpr juce::int64 megabyte = 1024 * 1024;

    /** Writes a file of patterned bytes in 1 MB pieces, so that it never sits in memory whole. */
    juce::File writePatternFile (const juce::File& file, juce::int64 size)
    {
        juce::MemoryBlock piece ((size_t) megabyte);

        // 13 is odd, so the values run through all 256 bytes before they repeat.
        for (size_t i = 0; i < piece.getSize(); ++i)
            piece[i] = (char) ((i * 13) & 0xff);

        // juce::FileOutputStream opens an existing file at its end; without the delete, old
        // content would stay in front of the new.
        file.deleteFile();
        juce::FileOutputStream output (file);

        // Whole pieces only: a size that is not a multiple of a megabyte would be rounded up.
        for (juce::int64 written = 0; written < size; written += megabyte)
        {
            // Stamps the piece's index into its first byte, so the pieces of a file up to 256 MB
            // all differ.
            piece[0] = (char) (written / megabyte);
            output.write (piece.getData(), piece.getSize());
        }

        // The stream is still open here; its destructor flushes the last bytes before the caller
        // gets to read the file.
        return file;
    }

    /** The resident memory of this process in bytes. */
    juce::int64 residentBytes()
    {
        juce::StringArray fields;
        fields.addTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", {});
        // The second field of statm is the resident set in pages: 5000 pages of 4096 bytes give
        // 20480000. If the file cannot be read, the field is empty and the result is 0.
        return fields[1].getLargeIntValue() * (juce::int64) ::sysconf (_SC_PAGESIZE);
    }

    /** Samples the resident memory every few milliseconds and keeps the largest value. */
    class ResidentPeak
    {
    public:
        ResidentPeak() : baseline (residentBytes()), sampler ([this] { sample(); }) {}

        // The thread must be joined before the members it uses go away. The wait is at most about
        // one sampling pause.
        ~ResidentPeak()
        {
            running = false;
            sampler.join();
        }

        // Never negative, because the peak starts at the baseline and is only ever raised.
        double growthMegabytes() const { return (double) (peak.load() - baseline) / (double) megabyte; }

    private:
        void sample()
        {
            while (running)
            {
                const auto now = residentBytes();
                auto seen = peak.load();

                // A failed exchange reloads seen, so the loop ends once the new value is stored or
                // a larger one is found there.
                while (now > seen && ! peak.compare_exchange_weak (seen, now)) {}

                // Growth that comes and goes between two samples is not seen.
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        // Declared before peak, whose initialiser reads it.
        const juce::int64 baseline;
        std::atomic<juce::int64> peak { baseline };
        std::atomic<bool> running { true };
        // Must stay the last member: the thread starts as soon as it is constructed and reads peak
        // and running at once.
        std::thread sampler;
    };

    /** Notes when the verification starts, to tell the transfer from the digest. */
    class VerificationClock final : public DownloadProgress
    {
    public:
        void showStatus (const juce::String& status) override
        {
            if (status.startsWith ("Do"))   // "Doğrulanıyor..."
                verifyingSince = juce::Time::getMillisecondCounterHiRes();
        }

        void showProgress (double) override {}
        bool stopRequested() override { return false; }

        // A reading of the millisecond counter, meaningful only as a difference from other
        // readings of it.
        double verifyingSince = 0.0;
    };

    void downloadFromLoopback (benchmark::State& state)
    {
        const auto size = state.range (0) * megabyte;
        test::LoopbackServer server;

        if (! server.isRunning())
        {
            state.SkipWithError ("the loopback server did not start");
            return;
        }

        const auto served = writePatternFile (server.workFolder().file ("served.bin"), size);
        test::ServedRoute route;
        route.file = served;
        server.setRoute ("/Setup.exe", route);

        UpdateInfo info;
        info.version = "1.2.0";
        info.url = server.url ("/Setup.exe");
        // Computed before the loop, so hashing the served file does not count towards the
        // download.
        info.sha256 = sha256OfFile (served);

        test::TemporaryFolder temp;
        VerificationClock progress;
        double growth = 0.0, transferMs = 0.0, verifyMs = 0.0;

        for (auto _ : state)
        {
            // A new baseline for every iteration; growth below keeps the largest of them.
            ResidentPeak peak;
            WebRequest request;
            InstallerPlace place (temp.get(), installerFileName ("style-ardeno", "1.2.0"));
            const auto started = juce::Time::getMillisecondCounterHiRes();

            if (! downloadInstaller (info, place, request, progress).succeeded)
                state.SkipWithError ("the download failed");

            place.discard();

            // The verifying status splits the time in two, and the discard falls into the second
            // part. Started at 1000, status at 3000, now 4000: 2000 ms of transfer and 1000 ms of
            // verification.
            transferMs += progress.verifyingSince - started;
            verifyMs += juce::Time::getMillisecondCounterHiRes() - progress.verifyingSince;
            growth = std::max (growth, peak.growthMegabytes());
        }

        // The sum over all iterations, to match the summed times: 3 iterations of 256 MB are 768.
        const auto megabytes = (double) size / (double) megabyte * (double) state.iterations();
        state.counters["transfer_MB_per_s"] = megabytes / (transferMs / 1000.0);
        state.counters["verify_MB_per_s"] = megabytes / (verifyMs / 1000.0);
        // 1.0 is exactly 100 MB/s over both parts: 768 MB in 3840 ms is 200 MB/s, shown as 2.0.
        state.counters["speed_vs_100MB_per_s"] = megabytes / ((transferMs + verifyMs) / 1000.0) / 100.0;

        state.SetBytesProcessed ((int64_t) state.iterations() * size);
        // The library multiplies this by the iterations and divides by the elapsed time, so it
        // takes the size of one iteration.
        state.counters["MB_per_s"] = benchmark::Counter ((double) size / (double) megabyte,
                                                         benchmark::Counter::kIsIterationInvariantRate);
        state.counters["memory_growth_MB"] = growth;
        state.counters["memory_growth_vs_16MB"] = growth / 16.0;
    }

    // Writes the file through InstallerPlace itself, untimed, then times only digest() on that
    // same object.
    void recheckBeforeHandOver (benchmark::State& state)
    {
        const auto size = state.range (0) * megabyte;
        test::TemporaryFolder temp;
        InstallerPlace place (temp.get(), installerFileName ("style-ardeno", "1.2.0"));
        juce::MemoryBlock piece ((size_t) megabyte);

        for (size_t i = 0; i < piece.getSize(); ++i)
            piece[i] = (char) ((i * 13) & 0xff);

        bool written = place.create();

        // A failed create or write ends the loop and leaves written false.
        for (juce::int64 done = 0; written && done < size; done += megabyte)
            written = place.write (piece.getData(), piece.getSize());

        // finishWriting() stands first so that it runs even after a failed write.
        if (! place.finishWriting() || ! written)
        {
            state.SkipWithError ("the installer could not be written");
            return;
        }

        juce::String digest;
        double totalMs = 0.0;

        for (auto _ : state)
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            digest = place.digest();
            totalMs += juce::Time::getMillisecondCounterHiRes() - started;
        }

        benchmark::DoNotOptimize (digest);
        state.SetBytesProcessed ((int64_t) state.iterations() * size);
        state.counters["seconds"] = totalMs / (double) state.iterations() / 1000.0;
        // Mean milliseconds over the 500 ms target: 250 ms shows as 0.5, and anything below 1 is
        // within it.
        state.counters["time_vs_0.5s"] = totalMs / (double) state.iterations() / 500.0;
    }

    /** A request whose host's name lookup hangs for a second: the cancel returns at once, and
        the opening thread ends only with the lookup. */
    void cancelWhileTheHostIsLookedUp (benchmark::State& state)
    {
        orvekHangingLookupSetSeconds (1.0);
        double cancelMicroseconds = 0.0, openerMilliseconds = 0.0;

        for (auto _ : state)
        {
            WebRequest request;
            // Read before the thread starts; read later, it could already include this lookup and
            // the wait below would not end.
            const auto lookups = orvekHangingLookupsStarted();
            // Written by the opener and read only after join(), which orders the two without a
            // lock.
            double openerEnded = 0.0;

            std::thread opener ([&]
                                {
                                    request.open (juce::String ("https://") + test::hangingHost + "/Setup.exe", 10000, {});
                                    request.close();
                                    openerEnded = juce::Time::getMillisecondCounterHiRes();
                                });

            // Holds the cancel back until the lookup is under way, so that it is not measured
            // against a request that has yet to reach it.
            while (orvekHangingLookupsStarted() == lookups)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            const auto started = juce::Time::getMillisecondCounterHiRes();
            request.cancel();
            cancelMicroseconds += (juce::Time::getMillisecondCounterHiRes() - started) * 1000.0;

            opener.join();
            // Counted from the cancel, not from the open. With a one-second lookup it comes out
            // near 1000 ms.
            openerMilliseconds += openerEnded - started;
        }

        state.counters["cancel_us"] = cancelMicroseconds / (double) state.iterations();
        state.counters["opener_ends_after_ms"] = openerMilliseconds / (double) state.iterations();
    }

    // The values travel as integer benchmark arguments and are cast back in digestInMemory.
    enum DigestKind { oursFastest, oursPortable, juceSha256 };

    juce::String digestOf (DigestKind kind, const juce::MemoryBlock& data)
    {
        if (kind == juceSha256)
            return juce::SHA256 (data.getData(), data.getSize()).toHexString();

        // Only the engine differs between our two kinds; oursFastest takes whatever
        // fastestEngine() picks on this machine.
        Sha256 sha (kind == oursPortable ? Sha256::Engine::portable : Sha256::fastestEngine());
        sha.update (data.getData(), data.getSize());
        return sha.toHexString();
    }

    /** MB/s of one digest over bytes already in memory. */
    double digestSpeed (DigestKind kind, const juce::MemoryBlock& data)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (digestOf (kind, data));
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        return (double) data.getSize() / (double) megabyte / seconds;
    }

    void digestInMemory (benchmark::State& state)
    {
        const auto kind = (DigestKind) state.range (1);
        juce::MemoryBlock data ((size_t) (state.range (0) * megabyte));

        // The i / 4093 term shifts the pattern by one every 4093 bytes, so it does not simply
        // repeat every 256. At i = 4093 the byte is 218 instead of 217.
        for (size_t i = 0; i < data.getSize(); ++i)
            data[i] = (char) ((i * 13 + i / 4093) & 0xff);

        // The reference: juce::SHA256's best of three over the same bytes.
        double juceSpeed = 0.0;

        for (int i = 0; i < 3; ++i)
            juceSpeed = std::max (juceSpeed, digestSpeed (juceSha256, data));

        // The best run, like the reference, so one disturbed iteration does not pull the ratio
        // down.
        double speed = 0.0;

        for (auto _ : state)
            speed = std::max (speed, digestSpeed (kind, data));

        // Names the engine that really ran, since oursFastest can turn out to be the portable one.
        state.SetLabel (kind == juceSha256 ? "juce::SHA256"
                        : kind == oursPortable ? "ours, portable"
                        : Sha256::fastestEngine() == Sha256::Engine::shaExtensions ? "ours, SHA instructions"
                                                                                    : "ours, portable (no SHA instructions)");
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) data.getSize());
        state.counters["best_MB_per_s"] = speed;
        // Above 1 is faster than juce::SHA256; for the juceSha256 kind itself it should lie near
        // 1.
        state.counters["vs_juce_SHA256"] = speed / juceSpeed;
    }
}

// Wall time, because CPU time of the benchmark thread would leave out waiting for the server and
// the disk.
BENCHMARK (downloadFromLoopback)->Arg (256)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
// Each iteration joins its opener, so it lasts about as long as the hanging lookup.
BENCHMARK (cancelWhileTheHostIsLookedUp)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (recheckBeforeHandOver)->Arg (64)->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();
// The names follow the order of the arguments: range (0) is the size, range (1) the DigestKind.
BENCHMARK (digestInMemory)->ArgNames ({ "MB", "kind" })
    ->Args ({ 64, oursFastest })->Args ({ 64, oursPortable })->Args ({ 64, juceSha256 })
    ->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

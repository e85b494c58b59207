#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvek
{

/** An incremental SHA-256 digest: feed bytes with update(), then read the digest.

    The installer is read back whole twice before it runs, the second time on the message
    thread, so the block function's speed is the user's wait: the processor's SHA
    instructions where it has them, a portable unrolled function elsewhere. */
class Sha256 final
{
public:
    enum class Engine
    {
        portable,       // plain C++, every platform
        shaExtensions   // the x86-64 SHA instructions
    };

    using Digest = std::array<std::uint8_t, 32>;

    /** Uses the fastest engine this processor offers. */
    Sha256();

    /** Uses the given engine; one the processor lacks gives the portable one. */
    explicit Sha256 (Engine engineToUse);

    static bool isAvailable (Engine engine);
    static Engine fastestEngine();

    Engine getEngine() const noexcept { return engine; }

    void update (const void* data, std::size_t size);

    /** Feeds the rest of the stream, read in large chunks, until it is exhausted or a read fails. */
    void updateFromStream (juce::InputStream& input);

    /** The digest of everything fed so far; more may be fed afterwards. */
    Digest getDigest() const;

    /** The digest as 64 lower-case hexadecimal digits. */
    juce::String toHexString() const;

private:
    using BlockFunction = void (*) (std::uint32_t* state, const std::uint8_t* blocks, std::size_t blockCount);

    Engine engine;
    BlockFunction processBlocks;
    std::uint32_t state[8];
    std::uint8_t pending[64];
    std::size_t pendingSize = 0;
    std::uint64_t totalBytes = 0;
};

} // namespace orvek

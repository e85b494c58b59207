#include "Sha256.h"

#include <algorithm>
#include <cstring>

#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define ORVEK_SHA256_X86 1
 #include <cpuid.h>
 #include <immintrin.h>
#else
 #define ORVEK_SHA256_X86 0
#endif

namespace orvek
{
namespace
{

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
alignas (16) constexpr std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
};

// The first 32 bits of the fractional parts of the square roots of the first 8 primes.
constexpr std::uint32_t initialState[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19
};

constexpr std::size_t blockSize = 64;
constexpr int streamChunkSize = 1 << 20;

//==============================================================================
forcedinline std::uint32_t rotateRight (std::uint32_t x, int n) noexcept
{
    return (x >> n) | (x << (32 - n));
}

forcedinline std::uint32_t choose (std::uint32_t x, std::uint32_t y, std::uint32_t z) noexcept     { return z ^ (x & (y ^ z)); }
forcedinline std::uint32_t majority (std::uint32_t x, std::uint32_t y, std::uint32_t z) noexcept   { return (x & y) | (z & (x | y)); }
forcedinline std::uint32_t bigSigma0 (std::uint32_t x) noexcept   { return rotateRight (x, 2) ^ rotateRight (x, 13) ^ rotateRight (x, 22); }
forcedinline std::uint32_t bigSigma1 (std::uint32_t x) noexcept   { return rotateRight (x, 6) ^ rotateRight (x, 11) ^ rotateRight (x, 25); }
forcedinline std::uint32_t smallSigma0 (std::uint32_t x) noexcept { return rotateRight (x, 7) ^ rotateRight (x, 18) ^ (x >> 3); }
forcedinline std::uint32_t smallSigma1 (std::uint32_t x) noexcept { return rotateRight (x, 17) ^ rotateRight (x, 19) ^ (x >> 10); }

/** Round t. The eight working variables never move: each round is called with their names
    shifted by one, so the new a lands in h and the new e in d. The schedule keeps only the
    last 16 words, word t replacing word t - 16. */
template <int t>
forcedinline void oneRound (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d,
                         std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t& h,
                         std::uint32_t (&w)[16]) noexcept
{
    if constexpr (t >= 16)
        w[t & 15] += smallSigma1 (w[(t - 2) & 15]) + w[(t - 7) & 15] + smallSigma0 (w[(t - 15) & 15]);

    const auto t1 = h + bigSigma1 (e) + choose (e, f, g) + roundConstants[t] + w[t & 15];
    d += t1;
    h = t1 + bigSigma0 (a) + majority (a, b, c);
}

template <int t>
forcedinline void eightRounds (std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                               std::uint32_t& e, std::uint32_t& f, std::uint32_t& g, std::uint32_t& h,
                               std::uint32_t (&w)[16]) noexcept
{
    oneRound<t>     (a, b, c, d, e, f, g, h, w);
    oneRound<t + 1> (h, a, b, c, d, e, f, g, w);
    oneRound<t + 2> (g, h, a, b, c, d, e, f, w);
    oneRound<t + 3> (f, g, h, a, b, c, d, e, w);
    oneRound<t + 4> (e, f, g, h, a, b, c, d, w);
    oneRound<t + 5> (d, e, f, g, h, a, b, c, w);
    oneRound<t + 6> (c, d, e, f, g, h, a, b, w);
    oneRound<t + 7> (b, c, d, e, f, g, h, a, w);
}

void portableBlocks (std::uint32_t* state, const std::uint8_t* blocks, std::size_t blockCount)
{
    for (; blockCount > 0; --blockCount, blocks += blockSize)
    {
        std::uint32_t w[16];

        for (int i = 0; i < 16; ++i)
            w[i] = juce::ByteOrder::bigEndianInt (blocks + 4 * i);

        auto a = state[0], b = state[1], c = state[2], d = state[3];
        auto e = state[4], f = state[5], g = state[6], h = state[7];

        eightRounds<0>  (a, b, c, d, e, f, g, h, w);
        eightRounds<8>  (a, b, c, d, e, f, g, h, w);
        eightRounds<16> (a, b, c, d, e, f, g, h, w);
        eightRounds<24> (a, b, c, d, e, f, g, h, w);
        eightRounds<32> (a, b, c, d, e, f, g, h, w);
        eightRounds<40> (a, b, c, d, e, f, g, h, w);
        eightRounds<48> (a, b, c, d, e, f, g, h, w);
        eightRounds<56> (a, b, c, d, e, f, g, h, w);

        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
        state[4] += e; state[5] += f; state[6] += g; state[7] += h;
    }
}

//==============================================================================
#if ORVEK_SHA256_X86
 #define ORVEK_SHA_TARGET __attribute__ ((target ("sha,sse4.1")))

/** Four rounds on the state as the instructions hold it: abef = {F, E, B, A} and
    cdgh = {H, G, D, C}, lowest lane first. Each instruction does two rounds and leaves the
    new ABEF where CDGH was, so after the pair both names are right again. */
ORVEK_SHA_TARGET forcedinline void fourRounds (__m128i& abef, __m128i& cdgh, __m128i words, int t) noexcept
{
    const auto wk = _mm_add_epi32 (words, _mm_load_si128 (reinterpret_cast<const __m128i*> (roundConstants + t)));
    cdgh = _mm_sha256rnds2_epu32 (cdgh, abef, wk);
    abef = _mm_sha256rnds2_epu32 (abef, cdgh, _mm_shuffle_epi32 (wk, 0x0e));
}

/** Words t .. t+3 of the schedule from the sixteen before them, four to a register. */
ORVEK_SHA_TARGET forcedinline __m128i nextWords (__m128i w0, __m128i w4, __m128i w8, __m128i w12) noexcept
{
    const auto partial = _mm_add_epi32 (_mm_sha256msg1_epu32 (w0, w4), _mm_alignr_epi8 (w12, w8, 4));
    return _mm_sha256msg2_epu32 (partial, w12);
}

/** Four big-endian message words. */
ORVEK_SHA_TARGET forcedinline __m128i loadWords (const std::uint8_t* bytes) noexcept
{
    const auto swapWordBytes = _mm_set_epi64x (0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    return _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes)), swapWordBytes);
}

ORVEK_SHA_TARGET void shaExtensionBlocks (std::uint32_t* state, const std::uint8_t* blocks, std::size_t blockCount)
{
    const auto badc = _mm_shuffle_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (state)), 0xb1);
    const auto hgfe = _mm_shuffle_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (state + 4)), 0x1b);
    auto abef = _mm_alignr_epi8 (badc, hgfe, 8);
    auto cdgh = _mm_blend_epi16 (hgfe, badc, 0xf0);

    for (; blockCount > 0; --blockCount, blocks += blockSize)
    {
        const auto abefBefore = abef;
        const auto cdghBefore = cdgh;

        auto w0 = loadWords (blocks);
        auto w1 = loadWords (blocks + 16);
        auto w2 = loadWords (blocks + 32);
        auto w3 = loadWords (blocks + 48);

        fourRounds (abef, cdgh, w0, 0);
        fourRounds (abef, cdgh, w1, 4);
        fourRounds (abef, cdgh, w2, 8);
        fourRounds (abef, cdgh, w3, 12);

        for (int t = 16; t < 64; t += 16)
        {
            w0 = nextWords (w0, w1, w2, w3);
            fourRounds (abef, cdgh, w0, t);
            w1 = nextWords (w1, w2, w3, w0);
            fourRounds (abef, cdgh, w1, t + 4);
            w2 = nextWords (w2, w3, w0, w1);
            fourRounds (abef, cdgh, w2, t + 8);
            w3 = nextWords (w3, w0, w1, w2);
            fourRounds (abef, cdgh, w3, t + 12);
        }

        abef = _mm_add_epi32 (abef, abefBefore);
        cdgh = _mm_add_epi32 (cdgh, cdghBefore);
    }

    const auto abcdSwapped = _mm_shuffle_epi32 (abef, 0x1b);   // {A, B, E, F}
    const auto ghcd = _mm_shuffle_epi32 (cdgh, 0xb1);          // {G, H, C, D}
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (state), _mm_blend_epi16 (abcdSwapped, ghcd, 0xf0));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (state + 4), _mm_alignr_epi8 (ghcd, abcdSwapped, 8));
}

bool processorHasShaExtensions()
{
   #if defined (__clang__)
    // This clang knows no "sha" for __builtin_cpu_supports: leaf 7, EBX bit 29 says it.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;

    if (! __get_cpuid_count (7, 0, &eax, &ebx, &ecx, &edx))
        return false;

    return (ebx & (1u << 29)) != 0 && __builtin_cpu_supports ("sse4.1");
   #else
    return __builtin_cpu_supports ("sha") && __builtin_cpu_supports ("sse4.1");
   #endif
}
#endif

} // namespace

//==============================================================================
bool Sha256::isAvailable (Engine engineToCheck)
{
    if (engineToCheck == Engine::portable)
        return true;

   #if ORVEK_SHA256_X86
    static const bool hasShaExtensions = processorHasShaExtensions();
    return hasShaExtensions;
   #else
    return false;
   #endif
}

Sha256::Engine Sha256::fastestEngine()
{
    return isAvailable (Engine::shaExtensions) ? Engine::shaExtensions : Engine::portable;
}

Sha256::Sha256() : Sha256 (fastestEngine()) {}

Sha256::Sha256 (Engine engineToUse)
    : engine (isAvailable (engineToUse) ? engineToUse : Engine::portable),
      processBlocks (portableBlocks)
{
   #if ORVEK_SHA256_X86
    if (engine == Engine::shaExtensions)
        processBlocks = shaExtensionBlocks;
   #endif

    std::copy (std::begin (initialState), std::end (initialState), state);
}

void Sha256::update (const void* data, std::size_t size)
{
    if (size == 0)
        return;

    auto* bytes = static_cast<const std::uint8_t*> (data);
    totalBytes += size;

    if (pendingSize > 0)
    {
        const auto taken = std::min (size, blockSize - pendingSize);
        std::memcpy (pending + pendingSize, bytes, taken);
        pendingSize += taken;
        bytes += taken;
        size -= taken;

        if (pendingSize < blockSize)
            return;

        processBlocks (state, pending, 1);
        pendingSize = 0;
    }

    const auto wholeBlocks = size / blockSize;

    if (wholeBlocks > 0)
        processBlocks (state, bytes, wholeBlocks);

    bytes += wholeBlocks * blockSize;
    size -= wholeBlocks * blockSize;

    if (size > 0)
        std::memcpy (pending, bytes, size);

    pendingSize = size;
}

void Sha256::updateFromStream (juce::InputStream& input)
{
    juce::HeapBlock<char> chunk (streamChunkSize);

    for (;;)
    {
        const auto got = input.read (chunk.get(), streamChunkSize);

        if (got <= 0)
            break;

        update (chunk.get(), (std::size_t) got);
    }
}

Sha256::Digest Sha256::getDigest() const
{
    // The padding: a 1 bit, zeros up to 8 bytes before a block's end, the length in bits.
    std::uint8_t tail[2 * blockSize] = {};
    std::memcpy (tail, pending, pendingSize);
    tail[pendingSize] = 0x80;

    const auto tailSize = pendingSize < blockSize - 8 ? blockSize : 2 * blockSize;
    const auto bits = totalBytes * 8;

    for (std::size_t i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = (std::uint8_t) (bits >> (8 * i));

    std::uint32_t finalState[8];
    std::copy (std::begin (state), std::end (state), finalState);
    processBlocks (finalState, tail, tailSize / blockSize);

    Digest digest;

    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            digest[4 * i + j] = (std::uint8_t) (finalState[i] >> (24 - 8 * j));

    return digest;
}

juce::String Sha256::toHexString() const
{
    const auto digest = getDigest();
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
}

} // namespace orvek

/*
 * Checks Sha256 against published example digests and against juce::SHA256 as a second,
 * independent implementation. The parameterised tests run once per engine; messages go in whole
 * and in uneven pieces, so the buffering between update calls is tested along with the block
 * function. A separate test at the end checks which engine the constructors pick.
 */
#include "update/Sha256.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);

    if (size > 0)
        random.fillBitsRandomly (block.getData(), size);

    return block;
}

juce::String referenceDigest (const juce::MemoryBlock& block)
{
    return juce::SHA256 (block.getData(), block.getSize()).toHexString();
}

/** Feeds the bytes in pieces of 1, 3, 7, ... bytes, never lined up with the blocks. */
juce::String digestInPieces (Sha256::Engine engine, const juce::MemoryBlock& block)
{
    // Running totals are 1, 4, 11, 74, 138: the 63 completes the block that 11 bytes had begun and
    // leaves 10 over, and the 64 then starts at offset 10 and straddles two blocks. The 4097
    // brings many whole blocks in one call.
    static constexpr size_t pieceSizes[] = { 1, 3, 7, 63, 64, 65, 13, 129, 5, 4097 };
    Sha256 sha (engine);
    const auto* bytes = static_cast<const char*> (block.getData());
    size_t done = 0;

    for (size_t i = 0; done < block.getSize(); ++i)
    {
        // The sizes start over when used up, and the last piece is cut to what is left.
        const auto piece = std::min (pieceSizes[i % std::size (pieceSizes)], block.getSize() - done);
        sha.update (bytes + done, piece);
        done += piece;
    }

    return sha.toHexString();
}

// GoogleTest wants these names unique and made of letters, digits or underscores. A third engine
// would need its own branch, or it would clash with shaExtensions.
std::string engineTestName (const ::testing::TestParamInfo<Sha256::Engine>& param)
{
    return param.param == Sha256::Engine::portable ? "portable" : "shaExtensions";
}

class Sha256Engine : public ::testing::TestWithParam<Sha256::Engine>
{
protected:
    void SetUp() override
    {
        // Without the skip the tests would still pass: asking for missing instructions falls back
        // to the portable engine, which would then run twice, once under the wrong name.
        if (! Sha256::isAvailable (GetParam()))
            GTEST_SKIP() << "this processor has no SHA instructions";
    }

    Sha256::Engine engine() const { return GetParam(); }
};

TEST_P (Sha256Engine, GivesTheStandardsExampleDigests)
{
    struct Case { const char* name; std::string message; const char* digest; };
    // The 448-bit message has 56 bytes, the shortest length whose padding spills into a second
    // block.
    const Case cases[] = {
        { "empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "896 bits", "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
          "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1" },
        { "a million a", std::string (1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Sha256 whole (engine());
        whole.update (c.message.data(), c.message.size());
        EXPECT_EQ (whole.toHexString(), c.digest);

        const juce::MemoryBlock block (c.message.data(), c.message.size());
        EXPECT_EQ (digestInPieces (engine(), block), c.digest);
    }
}

TEST_P (Sha256Engine, AgreesWithJuceAroundTheBlockAndPaddingBoundaries)
{
    // 55 bytes still take their length in the last block, 56 need another; 119/120 the same
    // one block later.
    const size_t lengths[] = { 0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 1000, (1 << 20) + 3 };

    for (const auto length : lengths)
    {
        SCOPED_TRACE ("length " + juce::String ((juce::int64) length));
        const auto block = randomBytes (length, 0x5a17 + (juce::int64) length);
        const auto expected = referenceDigest (block);

        Sha256 whole (engine());
        whole.update (block.getData(), block.getSize());
        EXPECT_EQ (whole.toHexString(), expected);
        EXPECT_EQ (digestInPieces (engine(), block), expected);
    }
}

// 100 bytes are one full block and 36 waiting bytes. If reading the digest wrote its padding into
// the running state, the second digest, over all 300 bytes, would come out wrong.
TEST_P (Sha256Engine, ReadingTheDigestLeavesTheRunningStateAsItWas)
{
    const auto block = randomBytes (300, 42);
    const auto* bytes = static_cast<const char*> (block.getData());
    Sha256 sha (engine());

    sha.update (bytes, 100);
    EXPECT_EQ (sha.toHexString(), referenceDigest (juce::MemoryBlock (bytes, 100)));

    sha.update (bytes + 100, 200);
    EXPECT_EQ (sha.toHexString(), referenceDigest (block));
    EXPECT_EQ (sha.getDigest().size(), 32u);
}

TEST_P (Sha256Engine, DigestsAStreamOverSeveralChunks)
{
    const auto block = randomBytes ((5 << 19) + 17, 7);   // 2.5 MB and a bit: three chunks
    // false makes the stream read from block without copying it, so block has to outlive input.
    juce::MemoryInputStream input (block, false);
    Sha256 sha (engine());

    sha.updateFromStream (input);

    EXPECT_TRUE (input.isExhausted());
    EXPECT_EQ (sha.toHexString(), referenceDigest (block));
}

INSTANTIATE_TEST_SUITE_P (Engines, Sha256Engine,
                          ::testing::Values (Sha256::Engine::portable, Sha256::Engine::shaExtensions),
                          engineTestName);

TEST (Sha256, UsesTheShaInstructionsWhereTheProcessorHasThem)
{
    const auto available = Sha256::isAvailable (Sha256::Engine::shaExtensions);

    EXPECT_TRUE (Sha256::isAvailable (Sha256::Engine::portable));
    EXPECT_EQ (Sha256().getEngine(), available ? Sha256::Engine::shaExtensions : Sha256::Engine::portable);
    // A request for an engine the processor lacks gives the portable one instead of failing; a
    // request for portable is kept even where the other exists.
    EXPECT_EQ (Sha256 (Sha256::Engine::shaExtensions).getEngine(), Sha256().getEngine());
    EXPECT_EQ (Sha256 (Sha256::Engine::portable).getEngine(), Sha256::Engine::portable);
}

} // namespace
} // namespace orvek

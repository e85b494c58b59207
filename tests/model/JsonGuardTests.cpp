#include "model/JsonGuard.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

TEST (JsonGuard, refusesWhatJuceJsonCannotParseSafely)
{
    struct Case { const char* name; juce::String text; int maxDepth; bool safe; };

    const Case cases[] = {
        { "plain object", "{\"a\":[1,-2,3.5e10,\"x\"]}", 4, true },
        { "as deep as allowed", "[[[[]]]]", 4, true },
        { "one level too deep", "[[[[[]]]]]", 4, false },
        { "brackets in strings", "[\"[[[[[[\",'{{{{{{']", 2, true },
        { "escaped quote in a string", "[\"\\\"[[[[[[\"]", 2, true },
        { "eighteen digits", "[999999999999999999]", 4, true },
        { "nineteen digits", "[6666666666666666666]", 4, false },
        { "long exponent", "[1e1234567890]", 4, false },
        { "minus before blanks and a digit", "[- 5]", 4, true },
        { "minus before no digit", "[-x99999999999999999]", 4, false },
        { "minus at the end", "[-", 4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isSafeForJsonParser (c.text, c.maxDepth), c.safe);
    }
}

} // namespace
} // namespace orvek

#include "model/JsonGuard.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvek
{
namespace
{

TEST (JsonGuard, refusesWhatJuceJsonCannotParseSafely)
{
    constexpr int anyNumber = std::numeric_limits<int>::max();
    struct Case { const char* name; juce::String text; int maxDepth; int maxMembers; bool safe; };

    const Case cases[] = {
        { "plain object", "{\"a\":[1,-2,3.5e10,\"x\"]}", 4, anyNumber, true },
        { "as deep as allowed", "[[[[]]]]", 4, anyNumber, true },
        { "one level too deep", "[[[[[]]]]]", 4, anyNumber, false },
        { "brackets in strings", "[\"[[[[[[\",'{{{{{{']", 2, anyNumber, true },
        { "escaped quote in a string", "[\"\\\"[[[[[[\"]", 2, anyNumber, true },
        { "eighteen digits", "[999999999999999999]", 4, anyNumber, true },
        { "nineteen digits", "[6666666666666666666]", 4, anyNumber, false },
        { "long exponent", "[1e1234567890]", 4, anyNumber, false },
        { "minus before blanks and a digit", "[- 5]", 4, anyNumber, true },
        { "minus before no digit", "[-x99999999999999999]", 4, anyNumber, false },
        { "minus at the end", "[-", 4, anyNumber, false },
        // The parser looks through an object's members before it adds one; an array costs nothing.
        { "as many members as allowed", "{\"a\":1,\"b\":{\"c\":2,\"d\":3},\"e\":4}", 4, 3, true },
        { "one member too many", "{\"a\":1,\"b\":2,\"c\":3,\"d\":4}", 4, 3, false },
        { "too many in an inner object", "{\"a\":{\"b\":1,\"c\":2,\"d\":3,\"e\":4}}", 4, 3, false },
        { "the outer object counted after the inner one", "{\"a\":{\"b\":1},\"c\":2,\"d\":3,\"e\":4}", 4, 3, false },
        { "items of an array", "{\"a\":[1,2,3,4,5,6]}", 4, 3, true },
        { "commas in strings", "{\"a\":\"1,2,3,4\",\"b,c,d\":'5,6,7'}", 4, 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isSafeForJsonParser (c.text, c.maxDepth, c.maxMembers), c.safe);
    }
}

} // namespace
} // namespace orvek

/*
 * Feeds a table of JSON texts to isSafeForJsonParser and compares each verdict with the expected
 * one. A row carries its own limits for nesting depth, members and names, and many rows come in
 * pairs, one right at a limit and one just past it. Nothing is parsed here; only the verdict is
 * tested.
 */
#include "model/JsonGuard.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvek
{
namespace
{

TEST (JsonGuard, refusesWhatJuceJsonCannotParseSafely)
{
    // Rows that leave out the last two limits get this one, so their verdict rests on depth,
    // digits and minus signs alone.
    constexpr int anyNumber = std::numeric_limits<int>::max();

    struct Case
    {
        const char* name;
        juce::String text;
        int maxDepth;
        bool safe;
        // Counted per object: the row with members a to e holds five in all, yet passes with 3,
        // since the outer object has a, b, e and the inner one c, d.
        int maxMembers = anyNumber;
        // Counted once per distinct name over the whole text: a, b, c, a, b makes 3 names, while
        // a, b, c, d makes 4 and is refused at a limit of 3.
        int maxNames = anyNumber;
    };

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
        // The parser looks through an object's members before it adds one; an array costs nothing.
        { "as many members as allowed", "{\"a\":1,\"b\":{\"c\":2,\"d\":3},\"e\":4}", 4, true, 3 },
        { "one member too many", "{\"a\":1,\"b\":2,\"c\":3,\"d\":4}", 4, false, 3 },
        { "too many in an inner object", "{\"a\":{\"b\":1,\"c\":2,\"d\":3,\"e\":4}}", 4, false, 3 },
        { "the outer object counted after the inner one", "{\"a\":{\"b\":1},\"c\":2,\"d\":3,\"e\":4}", 4, false, 3 },
        { "items of an array", "{\"a\":[1,2,3,4,5,6]}", 4, true, 3 },
        { "commas in strings", "{\"a\":\"1,2,3,4\",\"b,c,d\":'5,6,7'}", 4, true, 3 },
        // Every new member name goes into JUCE's sorted pool of names.
        { "as many names as allowed", "{\"a\":{\"b\":1},\"c\":[{\"a\":2,\"b\":3}]}", 4, true, anyNumber, 3 },
        { "one name too many", "{\"a\":{\"b\":1},\"c\":[{\"d\":2}]}", 4, false, anyNumber, 3 },
        { "texts that are no names", "{\"a\":\"b\",\"c\":[\"d\",\"e\",'f']}", 4, true, anyNumber, 2 },
        { "a name in single quotes, blanks before its colon", "{'a' :1,\"b\"\t:2}", 4, false, anyNumber, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isSafeForJsonParser (c.text, c.maxDepth, c.maxMembers, c.maxNames), c.safe);
    }
}

} // namespace
} // namespace orvek

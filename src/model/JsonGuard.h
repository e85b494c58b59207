#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace orvek
{

/** juce::JSON's parser recurses once per nesting level and accumulates the digits of a number
    without an overflow check, so a text nested thousands deep overflows the stack and a long
    number is undefined behaviour; after a minus sign it takes any character for a digit. It
    also looks through every member already read before it adds one to an object, and keeps
    every member name in JUCE's sorted pool of names, so a text of a million members or names
    takes minutes. True when the text nests no deeper than maxDepth, holds no object of more
    than maxMembers members, no more than maxNames different member names and no number the
    parser cannot take. Strings are skipped as the parser reads them (in double or single
    quotes, a backslash escaping the next character), so brackets, commas and digits inside
    them do not count. */
bool isSafeForJsonParser (const juce::String& text, int maxDepth,
                          int maxMembers = std::numeric_limits<int>::max(),
                          int maxNames = std::numeric_limits<int>::max());

} // namespace orvek

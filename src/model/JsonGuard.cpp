#include "JsonGuard.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace orvek
{

bool isSafeForJsonParser (const juce::String& text, int maxDepth, int maxMembers, int maxNames)
{
    constexpr int maxIntegerDigits = 18;    // what a 64-bit accumulator holds
    constexpr int maxExponentDigits = 9;    // what a 32-bit accumulator holds

    auto countDigits = [] (juce::String::CharPointerType& p)
    {
        int count = 0;

        for (; p.isDigit(); ++p)
            ++count;

        return count;
    };

    // The members counted so far in each open bracket; -1 in an array, whose items cost nothing.
    std::vector<int> members;
    std::unordered_set<std::string> names;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            const auto start = p;

            for (++p; ! p.isEmpty() && *p != c; ++p)
                if (*p == '\\' && ! (p + 1).isEmpty())
                    ++p;

            if (! p.isEmpty())
                ++p;

            // A member name, as written (escapes left as they are, which can only count more).
            if (maxNames < std::numeric_limits<int>::max() && ! members.empty() && members.back() >= 0
                 && *p.findEndOfWhitespace() == ':')
            {
                names.insert (juce::String (start, p).toStdString());

                if ((int) names.size() > maxNames)
                    return false;
            }
        }
        else if (c == '{' || c == '[')
        {
            if ((int) members.size() >= maxDepth)
                return false;

            members.push_back (c == '{' ? 0 : -1);
            ++p;
        }
        else if (c == '}' || c == ']')
        {
            if (! members.empty())
                members.pop_back();

            ++p;
        }
        else if (c == ',')
        {
            // A comma starts the next member: the object then has one more than counted.
            if (! members.empty() && members.back() >= 0 && ++members.back() >= maxMembers)
                return false;

            ++p;
        }
        else if (c == '-')
        {
            // The parser takes whatever follows the sign (after blanks) as the first digit.
            p = (p + 1).findEndOfWhitespace();

            if (! p.isDigit())
                return false;
        }
        else if (p.isDigit())
        {
            if (countDigits (p) > maxIntegerDigits)
                return false;

            if (*p == '.')
                countDigits (++p);

            if (*p == 'e' || *p == 'E')
            {
                ++p;

                if (*p == '+' || *p == '-')
                    ++p;

                if (countDigits (p) > maxExponentDigits)
                    return false;
            }
        }
        else
        {
            ++p;
        }
    }

    return true;
}

} // namespace orvek

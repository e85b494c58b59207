#pragma once

#include <array>
#include <cstdint>

namespace orvek
{

/** Test-chord type ids; the transposition tables are indexed by them. */
struct ChordType
{
    enum : uint8_t
    {
        major = 0, minor = 1, dim = 2, aug = 3, sus2 = 4, sus4 = 5,
        seventh = 6, maj7 = 7, m7 = 8, dim7 = 9, m7b5 = 10, power = 11,
        sixth = 12, m6 = 13, ninth = 14, add9 = 15
    };
};

struct ChordTypeEntry
{
    uint8_t id;
    const char* name;
};

/** The sixteen test chords in display order, with their ids. */
inline constexpr std::array<ChordTypeEntry, 16> chordTypeList {{
    { ChordType::major, "Major" }, { ChordType::minor, "Minor" }, { ChordType::seventh, "7" },
    { ChordType::maj7, "Maj7" },   { ChordType::m7, "m7" },       { ChordType::sus4, "sus4" },
    { ChordType::sus2, "sus2" },   { ChordType::aug, "aug" },     { ChordType::dim, "dim" },
    { ChordType::dim7, "dim7" },   { ChordType::m7b5, "m7b5" },   { ChordType::power, "5 (power)" },
    { ChordType::sixth, "6" },     { ChordType::m6, "m6" },       { ChordType::ninth, "9" },
    { ChordType::add9, "add9" }
}};

/** Major, 7 and Maj7 count as major chords for the Intro/Ending layers. */
constexpr bool isMajorChordType (int id) noexcept
{
    return id == ChordType::major || id == ChordType::seventh || id == ChordType::maj7;
}

} // namespace orvek

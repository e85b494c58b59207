#pragma once

#include <array>
#include <cstdint>

namespace orvek
{

/** The output notes of the eight guitar slots C, C♯, D, E, F, G, A, B of one voicing;
    0 = the slot is silent. */
using GuitarVoicing = std::array<uint8_t, 8>;

/** [chord type 0..15][chord root 0..11][source octave 0..3]: source octave k covers the
    source notes 48 + 12k to 59 + 12k. */
using GuitarTable = std::array<std::array<std::array<GuitarVoicing, 4>, 12>, 16>;

/** The guitar rule's NTT values, which pick the table. */
struct GuitarTableId
{
    enum : uint8_t { allPurpose = 0, stroke = 1, arpeggio = 2 };
};

/** All-Purpose, Stroke and Arpeggio. Every entry is 0 or a note 40..80. */
extern const std::array<GuitarTable, 3> guitarTables;

constexpr int8_t noGuitarSlot = -1;

/** The slot that plays a source pitch class; D♯, F♯, G♯ and A♯ play none. */
inline constexpr std::array<int8_t, 12> guitarDegreeSlots {
    0, 1, 2, noGuitarSlot, 3, 4, noGuitarSlot, 5, noGuitarSlot, 6, noGuitarSlot, 7
};

} // namespace orvek

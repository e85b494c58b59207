#pragma once

#include "model/PartConfig.h"

#include <array>
#include <cstdint>

namespace orvek
{

/** transposeNote's answer for a note the guitar rule does not play. */
constexpr uint8_t doNotPlayNote = 255;

/** [chord type 0..15][source interval 0..11] → target interval 0..11. */
using ScaleTable = std::array<std::array<uint8_t, 12>, 16>;

/** Y-Melody, Y-Chord, Y-Melodic Minor, Y-Harmonic Minor, Y-Natural Minor (NTT 4..8). */
extern const std::array<ScaleTable, 5> scaleTables;

/** The chord handed to the transposition engine. */
struct ChordState
{
    uint8_t root = 0;                 // 0..11, C = 0
    uint8_t type = 0;                 // ChordType id 0..15
    bool valid = false;
    uint8_t defaultSourceRoot = 60;   // used when a record's source root is 0
};

void initChordState (ChordState& state) noexcept;
void setChordState (ChordState& state, int root, int chordType) noexcept;

/** Semitone shift from the record's source root to the chord root, folded by the high key. */
int rootShift (const ChordState& chord, const PartConfig& rules) noexcept;

/** The output note for a source note under the chord and the channel's rules:
    0..127, or doNotPlayNote (only the guitar rule gives it). Under Root Fixed and Root Trans
    a table value of 9 or above, which a file may carry, leaves the note as it is. */
uint8_t transposeNote (const ChordState& chord, const PartConfig& rules, uint8_t note) noexcept;

/** The Y-table branch of transposeNote. */
uint8_t transposeByScaleTable (const ChordState& chord, const PartConfig& rules, uint8_t note, bool c7Bypass) noexcept;

/** The chord-tone map of the Melody and Chord tables; false for a type above 15 or an
    interval above 11. */
bool nearestChordTone (uint8_t chordType, uint8_t interval, uint8_t& target) noexcept;

} // namespace orvek

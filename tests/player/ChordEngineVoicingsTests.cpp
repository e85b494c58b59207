/*
 * Checks the guitar voicing tables in guitarTables, where a table, chord type, root and octave
 * select eight note slots and 0 means silence. One test pins five rows note for note; the other
 * walks the whole index range and holds each voicing to rules built on spellings: bass notes, note
 * range, chord tones and rising order. The stroke table is also compared slot by slot with the
 * all-purpose one. Both lists at the top are read by position, so their order must match the type
 * and table numbers.
 */
#include "player/ChordType.h"
#include "player/GuitarVoicings.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace orvek
{
namespace
{
    /** The intervals of each chord type above its root, and its fifth (the bass of slot C♯). */
    struct Spelling
    {
        std::vector<int> tones;
        int fifth;
    };

    // The position of a row is the chord type number. It is indexed without a bounds check, so
    // inserting a row in the middle would shift the tones and fifth of every later type.
    const std::vector<Spelling> spellings {
        { { 0, 4, 7 }, 7 },            // Major
        { { 0, 3, 7 }, 7 },            // Minor
        { { 0, 3, 6 }, 6 },            // dim
        { { 0, 4, 8 }, 8 },            // aug
        { { 0, 2, 7 }, 7 },            // sus2
        { { 0, 5, 7 }, 7 },            // sus4
        { { 0, 4, 7, 10 }, 7 },        // 7
        { { 0, 4, 7, 11 }, 7 },        // Maj7
        { { 0, 3, 7, 10 }, 7 },        // m7
        { { 0, 3, 6, 9 }, 6 },         // dim7
        { { 0, 3, 6, 10 }, 6 },        // m7b5
        { { 0, 7 }, 7 },               // 5 (power)
        { { 0, 4, 7, 9 }, 7 },         // 6
        { { 0, 3, 7, 9 }, 7 },         // m6
        { { 0, 2, 4, 7, 10 }, 7 },     // 9
        { { 0, 2, 4, 7 }, 7 }          // add9
    };

    bool isChordTone (int type, int root, int note)
    {
        // Adding 120, a multiple of 12, leaves the pitch class alone and keeps the operand from
        // going negative, where % would give a negative result that matches no tone. Note 48 over
        // root 9 gives 159, remainder 3, the minor third.
        const auto& tones = spellings[(size_t) type].tones;
        return std::find (tones.begin(), tones.end(), (note - root + 120) % 12) != tones.end();
    }

    const char* const tableNames[] = { "All-Purpose", "Stroke", "Arpeggio" };
}

TEST (ChordEngineVoicings, TheDevicesOwnRowsStandAsTheyAre)
{
    // The four voicings belong to the octaves from 48, 60, 72 and 84, in that order, and each
    // lists slots 0 to 7.
    struct Rows { int table; int root; int type; std::array<GuitarVoicing, 4> octaves; };
    const Rows cases[] = {
        { GuitarTableId::allPurpose, 0, ChordType::major,
          {{ { 48, 43, 0, 48, 52, 55, 60, 64 }, { 48, 43, 0, 48, 55, 60, 64, 67 },
             { 48, 55, 48, 55, 60, 64, 67, 72 }, { 48, 55, 0, 60, 64, 67, 72, 76 } }} },
        { GuitarTableId::allPurpose, 7, ChordType::seventh,
          {{ { 43, 50, 43, 47, 50, 55, 59, 65 }, { 43, 50, 43, 50, 53, 59, 62, 67 },
             { 55, 50, 0, 50, 55, 62, 65, 71 }, { 55, 50, 0, 55, 62, 65, 71, 74 } }} },
        { GuitarTableId::allPurpose, 9, ChordType::minor,
          {{ { 45, 40, 40, 45, 52, 57, 60, 64 }, { 45, 40, 45, 52, 57, 60, 64, 69 },
             { 45, 52, 0, 0, 57, 64, 69, 72 }, { 45, 52, 0, 57, 64, 69, 72, 76 } }} },
        { GuitarTableId::arpeggio, 0, ChordType::major,
          {{ { 48, 43, 0, 0, 52, 55, 60, 64 }, { 48, 43, 0, 0, 55, 60, 64, 67 },
             { 48, 55, 0, 0, 60, 64, 67, 72 }, { 48, 55, 0, 0, 64, 67, 72, 76 } }} },
        { GuitarTableId::arpeggio, 7, ChordType::seventh,
          {{ { 43, 50, 0, 0, 53, 59, 62, 65 }, { 43, 50, 0, 0, 53, 59, 62, 67 },
             { 55, 50, 0, 0, 59, 62, 65, 71 }, { 55, 50, 0, 0, 62, 65, 71, 74 } }} },
    };

    for (auto& c : cases)
    {
        for (size_t octave = 0; octave < 4; ++octave)
        {
            SCOPED_TRACE (juce::String (tableNames[c.table]) + " root " + juce::String (c.root)
                          + " type " + juce::String (c.type) + " octave from " + juce::String (48 + 12 * (int) octave));
            EXPECT_EQ (guitarTables[(size_t) c.table][(size_t) c.type][(size_t) c.root][octave], c.octaves[octave]);
        }
    }
}

TEST (ChordEngineVoicings, EveryVoicingHasTheGuitarStructure)
{
    int strokeSilenced = 0;

    for (int table = 0; table < 3; ++table)
    {
        for (int type = 0; type < 16; ++type)
        {
            for (int root = 0; root < 12; ++root)
            {
                for (int octave = 0; octave < 4; ++octave)
                {
                    const auto& v = guitarTables[(size_t) table][(size_t) type][(size_t) root][(size_t) octave];
                    const auto& allPurpose = guitarTables[GuitarTableId::allPurpose][(size_t) type][(size_t) root][(size_t) octave];
                    SCOPED_TRACE (juce::String (tableNames[table]) + " root " + juce::String (root) + " type "
                                  + juce::String (type) + " octave from " + juce::String (48 + 12 * octave));

                    for (auto note : v)
                        EXPECT_TRUE (note == 0 || (note >= 40 && note <= 80)) << (int) note;

                    EXPECT_EQ (v[0] % 12, root);
                    // The range also rejects silence, which the remainder check lets through for
                    // root C, since 0 % 12 is 0.
                    EXPECT_TRUE (v[0] >= 40 && v[0] <= 57) << (int) v[0];
                    // The sum wraps past the octave: aug on root 9 gives 9 + 8 = 17, so slot 1
                    // must have pitch class 5.
                    EXPECT_EQ (v[1] % 12, (root + spellings[(size_t) type].fifth) % 12);
                    EXPECT_TRUE (v[1] >= 40 && v[1] <= 57) << (int) v[1];

                    if (table == GuitarTableId::arpeggio)
                    {
                        EXPECT_EQ (v[2], 0);
                        EXPECT_EQ (v[3], 0);
                    }

                    if (table != GuitarTableId::stroke)
                    {
                        for (size_t slot = 4; slot < 8; ++slot)
                            EXPECT_NE (v[slot], 0) << "slot " << slot;
                    }

                    // Holds the last sounding note from slot 4 on. Slots 2 and 3 are checked only
                    // as chord tones and may repeat a bass note, as 48 does in the C major row
                    // from 72.
                    int previous = 0;

                    for (size_t slot = 2; slot < 8; ++slot)
                    {
                        // isChordTone would read a 0 as a C, and the rising check could never pass
                        // it.
                        if (v[slot] == 0)
                            continue;

                        EXPECT_TRUE (isChordTone (type, root, v[slot])) << "slot " << slot << " note " << (int) v[slot];

                        if (slot >= 4)
                        {
                            EXPECT_GT (v[slot], previous) << "slot " << slot;
                            previous = v[slot];
                        }
                    }

                    if (table == GuitarTableId::stroke)
                    {
                        for (size_t slot = 0; slot < 8; ++slot)
                        {
                            EXPECT_TRUE (v[slot] == allPurpose[slot] || v[slot] == 0) << "slot " << slot;
                            strokeSilenced += v[slot] != allPurpose[slot] ? 1 : 0;
                        }
                    }
                }
            }
        }
    }

    // Stroke differs from All-Purpose in a few silenced notes, not in its voicings.
    EXPECT_GT (strokeSilenced, 0);
    // 16 types, 12 roots, 4 octaves and 8 slots make 6144 slots; a twentieth in integer division
    // is 307, so at most 306 may differ.
    EXPECT_LT (strokeSilenced, 16 * 12 * 4 * 8 / 20);
}

} // namespace orvek

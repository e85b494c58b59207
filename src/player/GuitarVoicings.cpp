#include "GuitarVoicings.h"

#include "ChordType.h"

namespace orvek
{

// The voicings are movable shapes, as a guitarist's are: the device's own voicings of C Major,
// A Minor and G 7 move to every root, and each other chord type alters the chord tones of one
// of the three (dim flattens the fifth of the minor shape, Maj7 raises the seventh of the 7
// shape, and so on). Slots C and C♯ hold the root and the fifth on the bass strings.
namespace
{
    constexpr int lowestNote = 40;    // the guitar's low E
    constexpr int highestNote = 80;

    constexpr int firstUpperSlot = 4;  // slots F, G, A, B hold the four upper voices

    /** A movable voicing shape: the device's own voicings of one chord, written at that
        chord's root, one row per source octave in the table's slot order. Slots C and C♯
        are not moved: the bass rule places them, and gives these rows back as they stand. */
    struct Shape
    {
        int root;
        std::array<GuitarVoicing, 4> allPurpose;
        std::array<GuitarVoicing, 4> arpeggio;
    };

    constexpr Shape majorShape { 0,    // C Major
        {{ { 48, 43,  0, 48, 52, 55, 60, 64 }, { 48, 43,  0, 48, 55, 60, 64, 67 },
           { 48, 55, 48, 55, 60, 64, 67, 72 }, { 48, 55,  0, 60, 64, 67, 72, 76 } }},
        {{ { 48, 43,  0,  0, 52, 55, 60, 64 }, { 48, 43,  0,  0, 55, 60, 64, 67 },
           { 48, 55,  0,  0, 60, 64, 67, 72 }, { 48, 55,  0,  0, 64, 67, 72, 76 } }} };

    // The device's arpeggios of A Minor are not known; like those of C Major they take the
    // All-Purpose upper voices.
    constexpr Shape minorShape { 9,    // A Minor
        {{ { 45, 40, 40, 45, 52, 57, 60, 64 }, { 45, 40, 45, 52, 57, 60, 64, 69 },
           { 45, 52,  0,  0, 57, 64, 69, 72 }, { 45, 52,  0, 57, 64, 69, 72, 76 } }},
        {{ { 45, 40,  0,  0, 52, 57, 60, 64 }, { 45, 40,  0,  0, 57, 60, 64, 69 },
           { 45, 52,  0,  0, 57, 64, 69, 72 }, { 45, 52,  0,  0, 64, 69, 72, 76 } }} };

    constexpr Shape seventhShape { 7,  // G 7
        {{ { 43, 50, 43, 47, 50, 55, 59, 65 }, { 43, 50, 43, 50, 53, 59, 62, 67 },
           { 55, 50,  0, 50, 55, 62, 65, 71 }, { 55, 50,  0, 55, 62, 65, 71, 74 } }},
        {{ { 43, 50,  0,  0, 53, 59, 62, 65 }, { 43, 50,  0,  0, 53, 59, 62, 67 },
           { 55, 50,  0,  0, 59, 62, 65, 71 }, { 55, 50,  0,  0, 62, 65, 71, 74 } }} };

    /** One chord tone of a shape turned into another (intervals above the root). */
    struct ToneChange
    {
        int from = -1;
        int to = -1;
    };

    enum class UpperVoices
    {
        fromShape,         // the shape's upper voices, changed as listed
        ninthForRoot,      // as fromShape, and the ninth takes the place of the root up there
        rootsAndFifths     // a power chord stacks root and fifth from the shape's lowest voice
    };

    /** How a chord type is voiced: which shape it moves and what it changes in it. */
    struct TypeVoicing
    {
        const Shape* shape;
        std::array<ToneChange, 3> changes;
        UpperVoices upper = UpperVoices::fromShape;
    };

    constexpr std::array<TypeVoicing, 16> typeVoicings {{
        { &majorShape,   {} },                                          // Major
        { &minorShape,   {} },                                          // Minor
        { &minorShape,   {{ { 7, 6 } }} },                              // dim
        { &majorShape,   {{ { 7, 8 } }} },                              // aug
        { &majorShape,   {{ { 4, 2 } }} },                              // sus2
        { &majorShape,   {{ { 4, 5 } }} },                              // sus4
        { &seventhShape, {} },                                          // 7
        { &seventhShape, {{ { 10, 11 } }} },                            // Maj7
        { &seventhShape, {{ { 4, 3 } }} },                              // m7
        { &seventhShape, {{ { 4, 3 }, { 7, 6 }, { 10, 9 } }} },         // dim7
        { &seventhShape, {{ { 4, 3 }, { 7, 6 } }} },                    // m7b5
        { &majorShape,   {}, UpperVoices::rootsAndFifths },             // 5 (power)
        { &seventhShape, {{ { 10, 9 } }} },                             // 6
        { &seventhShape, {{ { 4, 3 }, { 10, 9 } }} },                   // m6
        { &seventhShape, {}, UpperVoices::ninthForRoot },               // 9
        { &majorShape,   {}, UpperVoices::ninthForRoot }                // add9
    }};

    constexpr int changedInterval (const TypeVoicing& voicing, int interval)
    {
        for (auto& change : voicing.changes)
            if (change.from == interval)
                return change.to;

        return interval;
    }

    /** A shape's note with the chord type's changes, still at the shape's root. */
    constexpr int changedNote (const TypeVoicing& voicing, int note, bool upperVoice)
    {
        auto interval = (note - voicing.shape->root + 12) % 12;

        if (upperVoice && interval == 0 && voicing.upper == UpperVoices::ninthForRoot)
            return note + 2;

        return note + changedInterval (voicing, interval) - interval;
    }

    /** The lowest and highest upper voice of a chord type's shape, at the shape's root. */
    struct VoiceRange
    {
        int lowest = highestNote;
        int highest = lowestNote;
    };

    constexpr VoiceRange upperVoiceRange (const TypeVoicing& voicing)
    {
        VoiceRange range;

        for (auto* rows : { &voicing.shape->allPurpose, &voicing.shape->arpeggio })
        {
            for (auto& row : *rows)
            {
                for (int slot = firstUpperSlot; slot < 8; ++slot)
                {
                    auto note = changedNote (voicing, row[slot], true);
                    range.lowest = note < range.lowest ? note : range.lowest;
                    range.highest = note > range.highest ? note : range.highest;
                }
            }
        }

        return range;
    }

    /** How far the shape moves to reach the root: the shorter way when the upper voices
        stay on the neck in every octave, else the other way. One shift for all four octaves
        keeps the registers of the octaves in order. */
    constexpr int shapeShift (const TypeVoicing& voicing, const VoiceRange& range, int root)
    {
        auto up = (root - voicing.shape->root + 12) % 12;
        auto shorter = up <= 5 ? up : up - 12;
        auto longer = up <= 5 ? up - 12 : up;
        auto fits = range.lowest + shorter >= lowestNote && range.highest + shorter <= highestNote;
        return fits ? shorter : longer;
    }

    /** The bass of slots C and C♯: the pitch class on the lowest strings (E 40 to D♯ 51);
        from the source octave 72 on, the notes below A rise by an octave. */
    constexpr int bassNote (int pitchClass, int octave)
    {
        auto note = lowestNote + (pitchClass % 12 + 8) % 12;
        return octave >= 2 && note < 45 ? note + 12 : note;
    }

    /** Root and fifth stacked in four voices, from the first of them at or above the
        given note, lower where the top voice would leave the neck. */
    constexpr void stackRootsAndFifths (GuitarVoicing& voicing, int root, int from)
    {
        std::array<int, 8> tones {};
        int count = 0;

        for (int note = lowestNote; note <= highestNote; ++note)
        {
            auto interval = (note - root + 12) % 12;

            if (interval == 0 || interval == 7)
                tones[count++] = note;
        }

        int first = 0;

        while (first < count - 4 && tones[first] < from)
            ++first;

        for (int voice = 0; voice < 4; ++voice)
            voicing[firstUpperSlot + voice] = (uint8_t) tones[first + voice];
    }

    constexpr GuitarVoicing makeVoicing (const TypeVoicing& voicing, bool arpeggio, int root, int shift, int octave)
    {
        const auto& shapeRow = (arpeggio ? voicing.shape->arpeggio : voicing.shape->allPurpose)[octave];

        GuitarVoicing result {};
        result[0] = (uint8_t) bassNote (root, octave);
        result[1] = (uint8_t) bassNote (root + changedInterval (voicing, 7), octave);

        // The extra low notes stay on the bass strings when the shape moves down.
        for (int slot = 2; slot < firstUpperSlot; ++slot)
        {
            if (shapeRow[slot] == 0)
                continue;

            auto note = changedNote (voicing, shapeRow[slot], false) + shift;
            result[slot] = (uint8_t) (note < lowestNote ? note + 12 : note);
        }

        if (voicing.upper == UpperVoices::rootsAndFifths)
        {
            stackRootsAndFifths (result, root, changedNote (voicing, shapeRow[firstUpperSlot], true) + shift);
        }
        else
        {
            for (int slot = firstUpperSlot; slot < 8; ++slot)
                result[slot] = (uint8_t) (changedNote (voicing, shapeRow[slot], true) + shift);
        }

        return result;
    }

    /** A strum leaves out a top voice above 76, which would ring out over it, and in the
        lowest source octave a slot E that doubles the bass root. */
    constexpr GuitarVoicing strokeVoicing (GuitarVoicing voicing, int octave)
    {
        if (octave == 0 && voicing[3] == voicing[0])
            voicing[3] = 0;

        if (voicing[7] > 76)
            voicing[7] = 0;

        return voicing;
    }

    constexpr std::array<GuitarTable, 3> makeGuitarTables()
    {
        std::array<GuitarTable, 3> tables {};

        for (int type = 0; type < 16; ++type)
        {
            const auto& voicing = typeVoicings[type];
            auto range = upperVoiceRange (voicing);

            for (int root = 0; root < 12; ++root)
            {
                auto shift = shapeShift (voicing, range, root);

                for (int octave = 0; octave < 4; ++octave)
                {
                    auto allPurpose = makeVoicing (voicing, false, root, shift, octave);
                    tables[GuitarTableId::allPurpose][type][root][octave] = allPurpose;
                    tables[GuitarTableId::stroke][type][root][octave] = strokeVoicing (allPurpose, octave);
                    tables[GuitarTableId::arpeggio][type][root][octave] = makeVoicing (voicing, true, root, shift, octave);
                }
            }
        }

        return tables;
    }

    constexpr bool sameRows (const std::array<GuitarVoicing, 4>& a, const std::array<GuitarVoicing, 4>& b)
    {
        for (int octave = 0; octave < 4; ++octave)
            for (int slot = 0; slot < 8; ++slot)
                if (a[octave][slot] != b[octave][slot])
                    return false;

        return true;
    }
}

constexpr std::array<GuitarTable, 3> guitarTables = makeGuitarTables();

// The device's own voicings come out of the tables unchanged.
static_assert (sameRows (guitarTables[GuitarTableId::allPurpose][ChordType::major][0], majorShape.allPurpose));
static_assert (sameRows (guitarTables[GuitarTableId::allPurpose][ChordType::minor][9], minorShape.allPurpose));
static_assert (sameRows (guitarTables[GuitarTableId::allPurpose][ChordType::seventh][7], seventhShape.allPurpose));
static_assert (sameRows (guitarTables[GuitarTableId::arpeggio][ChordType::major][0], majorShape.arpeggio));
static_assert (sameRows (guitarTables[GuitarTableId::arpeggio][ChordType::seventh][7], seventhShape.arpeggio));

} // namespace orvek

/*
 * Maps one source note of a style part to the note that sounds under the current chord.
 * transposeNote first returns the notes that must stay as written, sends the guitar rule to a
 * voicing lookup, and gives the remaining rules one recipe: root shift, plus the move a table
 * assigns to the note's interval, then octave folds. The interval tables are built at compile
 * time, so playing a note only reads constants. The one changing input is the caller's ChordState:
 * until it is valid, notes outside the guitar rule pass unchanged.
 */
#include "ChordEngine.h"

#include "GuitarVoicings.h"

namespace orvek
{

namespace
{
    constexpr int chordTypeCount = 16;

    /** A target interval minus the source interval, taken the shorter way round (−6..6). */
    constexpr int foldedDelta (int target, int interval) noexcept
    {
        // "11>0" gives −11, which becomes +1, so a major seventh rises to the root above instead
        // of dropping almost an octave. Exactly 6 or −6 is left alone.
        auto delta = target - interval;

        if (delta > 6)
            return delta - 12;

        if (delta < -6)
            return delta + 12;

        return delta;
    }

    int sourcePitchClass (const ChordState& chord, const PartConfig& rules) noexcept
    {
        // A source root of 0 means none is recorded, so the chord's default applies; the initial
        // 60 gives pitch class 0.
        auto root = rules.sourceRoot() > 0 ? rules.sourceRoot() : (int) chord.defaultSourceRoot;
        return root % 12;
    }

    /** The note's interval above the source root, 0..11. */
    int sourceInterval (const ChordState& chord, const PartConfig& rules, int note) noexcept
    {
        // The added 12 keeps the sum from going negative, as C++ % would then give a negative
        // interval: note 0 with source pitch class 7 gives 5.
        return (note + 12 - sourcePitchClass (chord, rules)) % 12;
    }

    /** Root Fixed keeps the output within six semitones of the source note. */
    int rootFixedFold (int out, int note) noexcept
    {
        // Output 67 for note 60 is 7 away and drops to 55. The 12 and 115 guards stop a step that
        // would leave 0..127, so near the ends the distance may stay above 6.
        while (out - note > 6 && out >= 12)
            out -= 12;

        while (note - out > 6 && out <= 115)
            out += 12;

        return out;
    }

    /** The octave folds into the channel's note range; the 115 and 12 guards keep the
        note inside 0..127 and bound every loop. */
    uint8_t limitFolds (int out, int note, const PartConfig& rules, bool c7Bypass) noexcept
    {
        const auto low = rules.loLimit();
        const auto high = rules.hiLimit();

        // Low before high: in a range narrower than an octave the high limit wins. With limits
        // 60..65, 58 rises to 70 and falls back to 58.
        while (out < low && out <= 115)
            out += 12;

        // A high limit of 0 means no upper limit.
        while (high > 0 && out > high && out >= 12)
            out -= 12;

        // A source note below 84 must not land in the region that bypassed notes keep for
        // themselves. This fold runs last, so it can end below the low limit.
        if (c7Bypass && note < 84)
            while (out >= 84)
                out -= 12;

        // Without a high limit a high note can still exceed 127, and this clamp then changes its
        // pitch class: 131 becomes 127.
        return (uint8_t) (out < 0 ? 0 : (out > 127 ? 127 : out));
    }

    uint8_t transposeByGuitarTable (const ChordState& chord, const PartConfig& rules, uint8_t note) noexcept
    {
        // Source notes 48..95 address the four octave rows of the voicing tables. Those above
        // sound as written, those below are silent.
        if (note >= 96)
            return note;

        if (note < 48)
            return doNotPlayNote;

        auto slot = guitarDegreeSlots[note % 12];

        if (slot == noGuitarSlot)
            return doNotPlayNote;

        // A table number beyond the last guitar table falls back to stroke, which keeps the index
        // in bounds.
        auto tableId = rules.ntt() <= GuitarTableId::arpeggio ? rules.ntt() : (int) GuitarTableId::stroke;
        // Without a valid chord the lookup uses C Major, unlike the other rules, which then leave
        // the note alone.
        auto root = chord.valid ? chord.root % 12 : 0;
        auto type = chord.valid && chord.type < chordTypeCount ? (int) chord.type : 0;

        // Source octave 48..59 reads row 0 and 84..95 row 3. The entry is the sounding note
        // itself, so neither root shift nor note limits apply; 0 marks an empty slot.
        auto entry = guitarTables[tableId][type][root][note / 12 - 4][slot];
        return entry == 0 ? doNotPlayNote : entry;
    }

    //==============================================================================
    // The Y tables, written as the moves each row makes ("from>to", intervals above the
    // root); every interval not named maps to itself.
    struct ScaleRowMoves
    {
        // Keep this field order: the rows below are filled by position, and makeScaleTables copies
        // the fields to tables 0..4.
        const char* yMelody;
        const char* yChord;
        const char* yMelodicMinor;
        const char* yHarmonicMinor;
        const char* yNaturalMinor;
    };

    // Rows are indexed by chord type id, so their order must follow ChordType. Moves do not chain:
    // in "3>2 4>3" interval 4 ends at 3, not 2.
    constexpr std::array<ScaleRowMoves, chordTypeCount> scaleMoves {{
        { "11>0",                         "11>0",                         "",                "",                "" },              // Major
        { "3>2 4>3 9>7 11>0",             "3>2 4>3 9>7 11>0",             "4>3",             "4>3 9>8",         "4>3 9>8 11>10" }, // Minor
        { "2>3 3>2 4>3 6>5 7>6 9>6 11>0", "2>3 3>2 4>3 6>5 7>6 9>6 11>0", "4>3",             "4>3 9>8",         "4>3 9>8 11>10" }, // dim
        { "7>8 8>7 9>8 11>0",             "7>8 8>7 9>8 11>0",             "",                "",                "" },              // aug
        { "4>2 11>0",                     "4>2 11>0",                     "",                "",                "" },              // sus2
        { "4>5 5>4 9>7 11>0",             "4>5 5>4 9>7 11>0",             "",                "",                "" },              // sus4
        { "2>0 9>10 10>9 11>10",          "2>0 9>10 10>9 11>10",          "",                "",                "" },              // 7
        { "",                             "",                             "",                "",                "" },              // Maj7
        { "2>3 3>2 4>3 9>10 10>9 11>10",  "2>3 3>2 4>3 9>10 10>9 11>10",  "4>3",             "4>3 9>8",         "4>3 9>8 11>10" }, // m7
        { "2>3 3>2 4>3 6>5 7>6 10>9 11>9", "2>3 3>2 4>3 6>5 7>6 10>9 11>9", "4>3 10>9 11>9", "4>3 10>9 11>9",   "4>3 10>9 11>9" }, // dim7
        { "2>1 3>2 4>3 6>5 7>6 9>10 10>9 11>10", "2>1 3>2 4>3 6>5 7>6 9>10 10>9 11>10", "4>3", "4>3 9>8",   "4>3 9>8 11>10" }, // m7b5
        { "3>0 4>0 11>0",                 "3>0 4>0 11>0",                 "3>0 4>0",         "3>0 4>0",         "3>0 4>0" },       // 5 (power)
        { "11>0",                         "7>9 11>0",                     "",                "",                "" },              // 6
        { "3>2 4>3 11>0",                 "3>2 4>3 7>9 11>0",             "4>3",             "4>3 9>8",         "4>3 9>8 11>10" }, // m6
        { "9>10 10>9 11>10",              "7>10 9>10 10>9 11>2",          "",                "",                "" },              // 9
        { "11>0",                         "11>2",                         "",                "",                "" }               // add9
    }};

    // Leaves pos on the first character after the digits, where scaleRow expects '>', a space or
    // the end.
    constexpr int readInterval (const char* text, int& pos)
    {
        int value = 0;
        int digits = 0;

        for (; text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
            value = value * 10 + (text[pos] - '0');

        if (digits == 0 || value > 11)
            throw "malformed interval move";   // stops the build: the tables are constants

        return value;
    }

    constexpr std::array<uint8_t, 12> scaleRow (const char* moves)
    {
        std::array<uint8_t, 12> row {};

        // Starting from identity is what lets the move strings name just the intervals that
        // change; an empty string yields a row that moves nothing.
        for (int interval = 0; interval < 12; ++interval)
            row[interval] = (uint8_t) interval;

        for (int pos = 0; moves[pos] != 0;)
        {
            if (moves[pos] == ' ')
            {
                ++pos;
                continue;
            }

            auto from = readInterval (moves, pos);

            // The increment consumes the '>' so that the next read starts on the target's digits:
            // "11>0" sets row[11] to 0.
            if (moves[pos++] != '>')
                throw "malformed interval move";

            row[from] = (uint8_t) readInterval (moves, pos);
        }

        return row;
    }

    // Table index is the NTT value minus yMelody, the same subtraction transposeByScaleTable
    // makes; the two must stay in step.
    constexpr std::array<ScaleTable, 5> makeScaleTables()
    {
        std::array<ScaleTable, 5> tables {};

        for (int type = 0; type < chordTypeCount; ++type)
        {
            const auto& moves = scaleMoves[type];
            tables[0][type] = scaleRow (moves.yMelody);
            tables[1][type] = scaleRow (moves.yChord);
            tables[2][type] = scaleRow (moves.yMelodicMinor);
            tables[3][type] = scaleRow (moves.yHarmonicMinor);
            tables[4][type] = scaleRow (moves.yNaturalMinor);
        }

        return tables;
    }

    //==============================================================================
    // The Melody and Chord tables: the chord tone each interval moves to, for the twelve
    // types with a row of their own.
    constexpr std::array<std::array<uint8_t, 12>, 12> chordToneRows {{
        { 0, 0, 0, 4, 4, 4, 7, 7, 7, 7,  7,  7 },   // Major
        { 0, 0, 0, 3, 3, 3, 7, 7, 7, 7,  7,  7 },   // Minor
        { 0, 0, 0, 3, 3, 3, 6, 6, 6, 6,  6,  6 },   // dim
        { 0, 0, 0, 4, 4, 4, 8, 8, 8, 8,  8,  8 },   // aug
        { 0, 0, 2, 2, 2, 7, 7, 7, 7, 7,  7,  7 },   // sus2
        { 0, 0, 0, 5, 5, 5, 7, 7, 7, 7,  7,  7 },   // sus4
        { 0, 0, 0, 4, 4, 4, 7, 7, 7, 7, 10, 10 },   // 7
        { 0, 0, 0, 4, 4, 4, 7, 7, 7, 7, 11, 11 },   // Maj7
        { 0, 0, 0, 3, 3, 3, 7, 7, 7, 7, 10, 10 },   // m7
        { 0, 0, 0, 3, 3, 6, 6, 6, 9, 9,  9,  9 },   // dim7
        { 0, 0, 0, 3, 3, 6, 6, 6, 6, 10, 10, 10 },  // m7b5
        { 0, 0, 0, 0, 0, 7, 7, 7, 7, 7,  7,  7 }    // 5 (power)
    }};

    /** 6 and add9 take the Major row, m6 the Minor row, 9 the 7 row. */
    constexpr std::array<uint8_t, chordTypeCount> chordToneRowOfType {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 6, 0
    };
}

// The extern declaration in the header gives this constant external linkage; constexpr alone would
// keep it local to this source file.
constexpr std::array<ScaleTable, 5> scaleTables = makeScaleTables();

//==============================================================================
void initChordState (ChordState& state) noexcept
{
    // Leaves the chord invalid and restores the default source root.
    state = ChordState();
}

void setChordState (ChordState& state, int root, int chordType) noexcept
{
    // The second modulo handles negative roots: −1 becomes 11.
    state.root = (uint8_t) ((root % 12 + 12) % 12);
    // The type is stored unchecked; each table lookup guards against values above 15 itself. The
    // default source root is left as it was.
    state.type = (uint8_t) chordType;
    state.valid = true;
}

int rootShift (const ChordState& chord, const PartConfig& rules) noexcept
{
    if (! chord.valid)
        return 0;

    // Both terms are pitch classes, so the raw shift lies in −11..11 and one octave step is enough
    // to fold it.
    auto shift = chord.root % 12 - sourcePitchClass (chord, rules);

    // A record without a high key folds a bass line into −9..3 and any other part into −6..6.
    auto field = rules.highKeyField();
    // A high key field holds the key plus one, as 0 means absent. The limit is the largest upward
    // shift: from source C, a chord on F is 5 up, which a bass part turns into −7 while other
    // parts keep 5.
    auto limit = field != 0 ? field - 1 : (rules.role() == ChannelRole::bass ? 3 : 6);

    if (shift > limit)
        return shift - 12;

    if (shift < limit - 12)
        return shift + 12;

    return shift;
}

// On false, target is left untouched, so the caller must test the result.
bool nearestChordTone (uint8_t chordType, uint8_t interval, uint8_t& target) noexcept
{
    if (chordType >= chordTypeCount || interval > 11)
        return false;

    target = chordToneRows[chordToneRowOfType[chordType]][interval];
    return true;
}

// Does not test chord.valid: an invalid chord gets no root shift, yet its type's row still moves
// notes. transposeNote filters that case out beforehand.
uint8_t transposeByScaleTable (const ChordState& chord, const PartConfig& rules, uint8_t note, bool c7Bypass) noexcept
{
    auto table = rules.ntt() - TranspositionTable::yMelody;
    // An NTT outside the five Y tables falls back to Y-Melody, and an unknown chord type to the
    // Major row.
    table = table >= 0 && table < (int) scaleTables.size() ? table : 0;
    auto type = chord.type < chordTypeCount ? (int) chord.type : 0;

    auto interval = sourceInterval (chord, rules, note);
    // Source root C, chord D Minor, note 64: interval 4 maps to 3, so 64 + 2 − 1 gives 65, the F
    // of D Minor.
    auto out = note + rootShift (chord, rules) + foldedDelta (scaleTables[table][type][interval], interval);

    // Matters most for bass parts, whose shift can reach −9: note 48 under a chord on E goes to
    // 40, then folds to 52. It must precede the limit folds, which have the last word on range.
    if (rules.ntr() == TranspositionRule::rootFixed)
        out = rootFixedFold (out, note);

    return limitFolds (out, note, rules, c7Bypass);
}

uint8_t transposeNote (const ChordState& chord, const PartConfig& rules, uint8_t note) noexcept
{
    const auto ntr = rules.ntr();

    // Must come first: under this rule the NTT value selects a guitar table, so the switch below
    // would misread it, and the bypass tests do not apply.
    if (ntr == TranspositionRule::guitar)
        return transposeByGuitarTable (chord, rules, note);

    const auto c7Bypass = rules.c7Bypass();

    if (c7Bypass && note >= 84)
        return note;

    // Tests the source note, not the result: a note written above the high limit sounds as is
    // instead of being folded down.
    if (rules.hiLimit() > 0 && note > rules.hiLimit())
        return note;

    if (! chord.valid || rules.chordBypass())
        return note;

    switch (rules.ntt())
    {
        case TranspositionTable::bypass:
        {
            // Root Fixed keeps the note, and so does a rule value above the guitar's.
            if (ntr != TranspositionRule::rootTrans)
                return note;

            auto shift = rootShift (chord, rules);
            // An unshifted note skips the limits, so it may sound below the low limit; a shifted
            // one is folded into range.
            return shift == 0 ? note : limitFolds (note + shift, note, rules, c7Bypass);
        }

        case TranspositionTable::melody:
        case TranspositionTable::chord:
        {
            auto interval = sourceInterval (chord, rules, note);
            uint8_t target = 0;
            // An unknown chord type gives no move, leaving the root shift alone. Under C Major
            // with source root C, note 71 has interval 11 and target 7, so it drops by 4 to 67.
            auto delta = nearestChordTone (chord.type, (uint8_t) interval, target) ? foldedDelta (target, interval) : 0;
            auto out = note + rootShift (chord, rules) + delta;

            if (ntr == TranspositionRule::rootFixed)
                out = rootFixedFold (out, note);

            return limitFolds (out, note, rules, c7Bypass);
        }

        case TranspositionTable::yMelody:
        case TranspositionTable::yChord:
        case TranspositionTable::yMelodicMinor:
        case TranspositionTable::yHarmonicMinor:
        case TranspositionTable::yNaturalMinor:
            return transposeByScaleTable (chord, rules, note, c7Bypass);

        default:
            // Fixed, and table values no rule defines (a file's table byte can hold any of
            // 0..255): the note sounds as written.
            return note;
    }
}

} // namespace orvek

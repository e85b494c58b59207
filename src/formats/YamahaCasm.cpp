/*
 * Reads the "CASM" chunk of a Yamaha style file and writes its channel settings into the sections
 * of a Style. Within each "CSEG" group, "Sdec" names select the section tables, the channel
 * records that follow write into those tables, and "Cntt" corrects what an older record wrote. The
 * order inside a group therefore matters: a record reaches only the sections named before it.
 * importYamahaCasm runs the reader and then copies the first Main section's settings to the global
 * channels. textFromFileBytes decodes names here as it does for MIDI markers, so that the two can
 * be matched.
 */
#include "YamahaCasm.h"

#include "ByteReader.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvek
{

namespace
{
    // Yamaha NTT number (low 7 bits, non-guitar rule) -> our table. Yamaha's melody and chord
    // tables become the measured Y-tables, never our own melody, chord or fixed tables.
    constexpr std::array<int, 12> nttFromYamaha {
        TranspositionTable::bypass,         TranspositionTable::yMelody,
        TranspositionTable::yChord,         TranspositionTable::yMelodicMinor,
        TranspositionTable::yMelodicMinor,  TranspositionTable::yHarmonicMinor,
        TranspositionTable::yHarmonicMinor, TranspositionTable::yNaturalMinor,
        TranspositionTable::yNaturalMinor,  TranspositionTable::yNaturalMinor,
        TranspositionTable::yNaturalMinor,  TranspositionTable::yChord   // 11 and above
    };

    // The older "Ctab" records number their tables differently from "Ctb2" and "Cntt":
    // there 3 is bass and 4 melodic minor.
    int nttFromCtabNumbering (int ntt)
    {
        // Numbers not listed mean the same in both. Bass becomes 1, the melody table, which also
        // lets applyTableAndRole give source channel 10 the bass role.
        switch (ntt)
        {
            case 3:  return 1;
            case 4:  return 3;
            default: return ntt;
        }
    }

    // Four id bytes and a big-endian length that does not count the header itself.
    constexpr uint64_t headerSize = 8;
    // The last byte readChannelRecord uses is at 20 + 5 = 25 in the older record and 28 + 5 = 33
    // in the newer one, hence 26 and 34.
    constexpr uint32_t ctabMinLength = 26;
    constexpr uint32_t ctb2MinLength = 34;
    constexpr uint32_t cnttMinLength = 2;

    /** The bytes of one Ctab or Ctb2 record that carry settings. */
    struct ChannelRecord
    {
        // Counted from 0; a value above 15 is possible in the file and is turned away by
        // applyChannelRecord.
        int sourceChannel = 0;
        int sourceRoot = 0;
        int ntr = 0;
        int ntt = 0;    // low 7 bits, in the newer numbering
        int highKey = 0;
        int lowLimit = 0;
        int highLimit = 0;
        int rtr = 0;
    };

    ChannelRecord readChannelRecord (const ByteReader& r, uint64_t body, bool olderFormat)
    {
        // Only called for records long enough for every byte read here.
        const uint64_t s = olderFormat ? 20 : 28;
        auto byteAt = [&] (uint64_t offset)
        {
            uint8_t b = 0;
            r.readU8 (body + offset, b);
            return (int) b;
        };

        ChannelRecord rec;
        rec.sourceChannel = byteAt (0);
        rec.sourceRoot = byteAt (18);
        rec.ntr = byteAt (s);
        rec.ntt = byteAt (s + 1) & 0x7F;
        rec.highKey = byteAt (s + 2);
        rec.lowLimit = byteAt (s + 3);
        rec.highLimit = byteAt (s + 4);
        rec.rtr = byteAt (s + 5);

        // After the top bit has been masked off, since the conversion compares whole numbers. From
        // here on, both formats share one numbering.
        if (olderFormat)
            rec.ntt = nttFromCtabNumbering (rec.ntt);

        return rec;
    }

    /** Rule, table and role from a Yamaha NTR and NTT (newer numbering, low 7 bits); then the
        source root, which follows the role. */
    void applyTableAndRole (ChannelSettings& s, int sourceChannel, int ntr, int ntt, int sourceRoot)
    {
        // The guitar rule has tables of its own, so the number is kept, capped at 2, and not
        // looked up in nttFromYamaha.
        if (ntr == 2)
        {
            s.ntr = TranspositionRule::guitar;
            s.ntt = std::min (ntt, 2);
            s.role = ChannelRole::chord;
            s.c7Bypass = true;
        }
        else
        {
            s.ntr = ntr == 1 ? TranspositionRule::rootFixed : TranspositionRule::rootTrans;
            // 11 and anything above it share the last entry, which keeps the index inside the
            // table.
            s.ntt = nttFromYamaha[(size_t) std::min (ntt, 11)];

            // Source channels 8 and 9 are drums whatever the record says, so the rule and table
            // set just above are replaced.
            if (sourceChannel == 8 || sourceChannel == 9)
            {
                s.role = ChannelRole::drum;
                s.ntr = TranspositionRule::rootFixed;
                s.ntt = TranspositionTable::bypass;
            }
            else if (sourceChannel == 10 && (ntt == 0 || ntt == 1))
            {
                // Decided by the Yamaha number, not by our table: 0 is bypass and 1 is melody.
                s.role = ChannelRole::bass;
            }
            else
            {
                s.role = ChannelRole::chord;
            }
        }

        // The role must be settled first, as it picks the octave: source root 7 gives 55 for a
        // bass and 67 for other roles.
        s.rootNote = (s.role == ChannelRole::bass ? 48 : 60) + std::min (sourceRoot, 11);
    }

    void applyRecord (ChannelSettings& s, const ChannelRecord& rec)
    {
        // The file counts from 0 and ours from 1, so 0 to 5 become 1 to 6 and larger values become
        // 6.
        s.rtr = std::min (rec.rtr, 5) + 1;
        applyTableAndRole (s, rec.sourceChannel, rec.ntr, rec.ntt, rec.sourceRoot);
        // A pitch class from 0 to 11; the two limits below are note numbers up to 127.
        s.highKey = std::min (rec.highKey, 11);
        s.loLimit = std::min (rec.lowLimit, 127);
        s.hiLimit = std::min (rec.highLimit, 127);
    }

    /** What the group's last channel record of one source channel wrote, so that a "Cntt"
        chunk after a "Ctab" record can correct its table. */
    struct WrittenRecord
    {
        bool olderFormat = false;
        ChannelRecord record;
        // Pointers into style.sectionChannels, valid as long as that map and its tables are not
        // changed in shape.
        std::vector<ChannelSettings*> entries;
    };

    // Used for one pass: construct, call read(), then take applied. It refers to the data, the
    // style and the marker map without owning them, so they must outlive it.
    class CasmReader
    {
    public:
        CasmReader (const juce::MemoryBlock& data, Style& s, const MarkerSections& markers)
            : reader (data.getData(), data.getSize()), style (s), markerSections (markers) {}

        /** False when the file holds no "CASM" id. */
        bool read()
        {
            uint64_t start = 0;

            if (! findChunk (start))
                return false;

            uint32_t length = 0;
            reader.readU32BE (start + 4, length);
            // Cut to the data that is there, so a chunk declaring more than the file holds is read
            // as far as it goes.
            const auto chunkEnd = std::min (start + headerSize + length, reader.size());

            for (auto pos = start + headerSize; pos + headerSize <= chunkEnd;)
            {
                uint32_t subLength = 0;
                reader.readU32BE (pos + 4, subLength);
                const auto bodyStart = pos + headerSize;

                if (reader.matches (pos, "CSEG", 4))
                    readGroup (bodyStart, std::min (bodyStart + subLength, chunkEnd));

                // Steps by the declared length, not the cut one; a group that claims too much
                // therefore ends the loop.
                pos = bodyStart + subLength;
            }

            return true;
        }

        // Counts a record once for each section it is written to: one record in a group that names
        // two sections adds 2. Table corrections are not counted.
        int applied = 0;

    private:
        /** The chunk at a chunk boundary of a file laid out in chunks (the MIDI part and what
            follows it) or, when there is none there, at the first "CASM" bytes anywhere: the
            note data of a track can hold those four bytes too. */
        bool findChunk (uint64_t& start) const
        {
            return findChunkAtBoundary (start) || findChunkAnywhere (start);
        }

        bool findChunkAtBoundary (uint64_t& start) const
        {
            if (! reader.matches (0, "MThd", 4))
                return false;

            // Each step moves at least the 8 header bytes forward, so even chunks of length 0
            // bring the walk to its end.
            for (uint64_t pos = 0; reader.contains (pos, headerSize);)
            {
                if (reader.matches (pos, "CASM", 4))
                {
                    start = pos;
                    return true;
                }

                uint32_t length = 0;
                reader.readU32BE (pos + 4, length);
                pos += headerSize + length;
            }

            return false;
        }

        bool findChunkAnywhere (uint64_t& start) const
        {
            const auto* begin = reader.data();
            const auto* end = begin + reader.size();
            static constexpr char id[] = "CASM";

            for (auto* p = begin;; ++p)
            {
                // Compares four bytes, leaving out the terminating zero of id.
                p = std::search (p, end, id, id + 4);

                if (p == end)
                    return false;

                start = (uint64_t) (p - begin);

                // The id alone is not enough: read() also needs the length after it. A match too
                // close to the end is passed over and the search goes on one byte further.
                if (reader.contains (start, headerSize))
                    return true;
            }
        }

        void readGroup (uint64_t pos, uint64_t groupEnd)
        {
            // Tables of the sections named so far; names that find no section are dropped
            // here, since neither map changes during the walk.
            std::vector<ChannelSettingsTable*> tables;
            // New for each group, so a "Cntt" chunk cannot reach a record of an earlier group.
            std::array<WrittenRecord, 16> written;

            while (pos + headerSize <= groupEnd)
            {
                uint32_t length = 0;
                reader.readU32BE (pos + 4, length);
                const auto body = pos + headerSize;

                // A record that runs past its group ends the group; what was applied before it
                // stays.
                if (body + length > groupEnd)
                    break;

                if (reader.matches (pos, "Sdec", 4))
                    addSectionNames (body, length, tables);
                else if (reader.matches (pos, "Ctab", 4) && length >= ctabMinLength)
                    applyChannelRecord (readChannelRecord (reader, body, true), true, tables, written);
                else if (reader.matches (pos, "Ctb2", 4) && length >= ctb2MinLength)
                    applyChannelRecord (readChannelRecord (reader, body, false), false, tables, written);
                else if (reader.matches (pos, "Cntt", 4) && length >= cnttMinLength)
                    applyTableCorrection (body, written);

                pos = body + length;
            }
        }

        void addSectionNames (uint64_t body, uint32_t length, std::vector<ChannelSettingsTable*>& tables)
        {
            const auto text = textFromFileBytes (reader.data() + body, length);

            for (const auto& piece : juce::StringArray::fromTokens (text, ",", {}))
            {
                // The name must equal the trimmed marker text: "Main A,Main B" looks up "Main A"
                // and "Main B", which lead to section names such as "Main1" and "Main2".
                const auto marker = markerSections.find (piece.trim());

                if (marker == markerSections.end())
                    continue;

                const auto table = style.sectionChannels.find (marker->second);

                if (table != style.sectionChannels.end())
                    tables.push_back (&table->second);
            }
        }

        void applyChannelRecord (const ChannelRecord& rec, bool olderFormat,
                                 const std::vector<ChannelSettingsTable*>& tables,
                                 std::array<WrittenRecord, 16>& written)
        {
            if (rec.sourceChannel > 15)
                return;

            auto& w = written[(size_t) rec.sourceChannel];
            w.olderFormat = olderFormat;
            w.record = rec;
            // The newest record of a channel replaces the earlier one here, so a later correction
            // reaches only the entries that this record wrote.
            w.entries.clear();

            for (auto* table : tables)
            {
                auto& entry = (*table)[(size_t) rec.sourceChannel];
                applyRecord (entry, rec);
                w.entries.push_back (&entry);
                ++applied;
            }
        }

        void applyTableCorrection (uint64_t body, std::array<WrittenRecord, 16>& written)
        {
            uint8_t channel = 0, ntt = 0;
            reader.readU8 (body, channel);
            reader.readU8 (body + 1, ntt);

            // A "Ctb2" record keeps its own table. The flag is also false for a channel that has
            // had no record in this group.
            if (channel > 15 || ! written[channel].olderFormat)
                return;

            const auto& w = written[channel];

            // The number is already in the newer numbering, so it skips nttFromCtabNumbering. Rule
            // and root come from the stored record, because a new table can change the role and
            // with it the root's octave.
            for (auto* entry : w.entries)
                applyTableAndRole (*entry, channel, w.record.ntr, ntt & 0x7F, w.record.sourceRoot);
        }

        ByteReader reader;
        Style& style;
        const MarkerSections& markerSections;
    };
}

//==============================================================================
juce::String textFromFileBytes (const uint8_t* data, size_t size)
{
    // The text ends at the first zero byte, or at size when there is none.
    const auto* end = std::find (data, data + size, (uint8_t) 0);
    const auto length = (size_t) (end - data);

    // Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
    auto validUtf8 = [&]
    {
        for (size_t i = 0; i < length;)
        {
            const auto lead = data[i];
            size_t extra = 0;
            uint32_t cp = 0, minimum = 0;

            if (lead < 0x80)       { ++i; continue; }
            if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1Fu; minimum = 0x80; }
            else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0Fu; minimum = 0x800; }
            else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07u; minimum = 0x10000; }
            else return false;

            // i is below length here, so the subtraction cannot wrap. A lead byte in last place
            // has 0 bytes left and is refused.
            if (extra > length - i - 1)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                if ((data[i + k] & 0xC0) != 0x80)
                    return false;

                // The bytes C3 BC give (3 << 6) | 0x3C = 252, which is U+00FC.
                cp = (cp << 6) | (data[i + k] & 0x3Fu);
            }

            // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two
            // bytes must reach.
            if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;

            i += extra + 1;
        }

        return true;
    };

    if (length == 0)
        return {};

    if (validUtf8())
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) length);

    // Latin-1 bytes equal their code points, so each one widens directly to a character. The
    // string constructor needs the closing zero.
    std::vector<juce::juce_wchar> latin1 (data, end);
    latin1.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (latin1.data()));
}

int importYamahaCasm (const juce::MemoryBlock& data, Style& style, const MarkerSections& markerSections)
{
    CasmReader reader (data, style, markerSections);

    // Without the chunk the global channels also stay as they were.
    if (! reader.read())
        return 0;

    // The first Main section in (kind, number) order gives the global defaults.
    for (const auto& section : style.sections)
    {
        if (section.kind != SectionKind::Main)
            continue;

        if (const auto it = style.sectionChannels.find (section.name); it != style.sectionChannels.end())
            style.globalChannels = it->second;

        // Stops at the first Main section even when it has no table, so a later one does not step
        // in.
        break;
    }

    return reader.applied;
}

} // namespace orvek

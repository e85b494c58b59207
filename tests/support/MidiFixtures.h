#pragma once

// Builders of small Standard MIDI and Yamaha style files, byte by byte. Header-only and
// standard C++ only, so that the tests and the fuzz seed generator share them.

#include <algorithm>
#include <deque>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvek::test
{

using Bytes = std::vector<uint8_t>;

inline void appendU32BE (Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((uint8_t) (v >> shift));
}

inline void appendU16BE (Bytes& out, uint32_t v)
{
    out.push_back ((uint8_t) (v >> 8));
    out.push_back ((uint8_t) v);
}

inline void appendVarLength (Bytes& out, uint32_t v)
{
    uint8_t groups[5];
    int n = 0;

    do
    {
        groups[n++] = (uint8_t) (v & 0x7F);
        v >>= 7;
    }
    while (v != 0);

    while (n-- > 0)
        out.push_back ((uint8_t) (groups[n] | (n > 0 ? 0x80 : 0)));
}

inline void appendText (Bytes& out, const std::string& text)
{
    out.insert (out.end(), text.begin(), text.end());
}

/** A chunk: 4-byte id, big-endian length, body. */
inline Bytes chunk (const std::string& id, const Bytes& body)
{
    Bytes out;
    appendText (out, id.substr (0, 4));
    appendU32BE (out, (uint32_t) body.size());
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

inline Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;

    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());

    return out;
}

//==============================================================================
/** One MIDI track: events at absolute ticks, written in tick order (equal ticks keep the
    order of the calls). Channels are 1..16. */
class TrackBuilder
{
public:
    TrackBuilder& raw (uint32_t tick, Bytes message)
    {
        events.push_back ({ tick, std::move (message) });
        return *this;
    }

    TrackBuilder& meta (uint32_t tick, int type, const Bytes& data)
    {
        Bytes m { 0xFF, (uint8_t) type };
        appendVarLength (m, (uint32_t) data.size());
        m.insert (m.end(), data.begin(), data.end());
        return raw (tick, m);
    }

    TrackBuilder& metaText (uint32_t tick, int type, const std::string& text)
    {
        return meta (tick, type, Bytes (text.begin(), text.end()));
    }

    TrackBuilder& marker (uint32_t tick, const std::string& text) { return metaText (tick, 6, text); }
    TrackBuilder& text (uint32_t tick, const std::string& text)   { return metaText (tick, 1, text); }

    TrackBuilder& tempo (uint32_t tick, uint32_t microsecondsPerQuarter)
    {
        return meta (tick, 0x51, { (uint8_t) (microsecondsPerQuarter >> 16),
                                   (uint8_t) (microsecondsPerQuarter >> 8),
                                   (uint8_t) microsecondsPerQuarter });
    }

    TrackBuilder& timeSignature (uint32_t tick, int numerator, int denominatorPower)
    {
        return meta (tick, 0x58, { (uint8_t) numerator, (uint8_t) denominatorPower, 24, 8 });
    }

    TrackBuilder& noteOn (uint32_t tick, int channel, int note, int velocity)
    {
        return raw (tick, { status (0x90, channel), (uint8_t) note, (uint8_t) velocity });
    }

    TrackBuilder& noteOff (uint32_t tick, int channel, int note, int velocity = 64)
    {
        return raw (tick, { status (0x80, channel), (uint8_t) note, (uint8_t) velocity });
    }

    /** A note-on and its note-off. */
    TrackBuilder& note (uint32_t tick, int channel, int note, uint32_t length = 120, int velocity = 100)
    {
        noteOn (tick, channel, note, velocity);
        return noteOff (tick + length, channel, note);
    }

    TrackBuilder& controller (uint32_t tick, int channel, int number, int value)
    {
        return raw (tick, { status (0xB0, channel), (uint8_t) number, (uint8_t) value });
    }

    TrackBuilder& program (uint32_t tick, int channel, int program)
    {
        return raw (tick, { status (0xC0, channel), (uint8_t) program });
    }

    TrackBuilder& pitchBend (uint32_t tick, int channel, int value)
    {
        return raw (tick, { status (0xE0, channel), (uint8_t) (value & 0x7F), (uint8_t) ((value >> 7) & 0x7F) });
    }

    TrackBuilder& channelPressure (uint32_t tick, int channel, int value)
    {
        return raw (tick, { status (0xD0, channel), (uint8_t) value });
    }

    TrackBuilder& sysEx (uint32_t tick, const Bytes& payload)
    {
        Bytes m { 0xF0 };
        appendVarLength (m, (uint32_t) payload.size() + 1);
        m.insert (m.end(), payload.begin(), payload.end());
        m.push_back (0xF7);
        return raw (tick, m);
    }

    /** The track body: delta times and messages, then the bytes of appendBytes as they are,
        closed by an end-of-track event unless withoutEndOfTrack was called. */
    Bytes body() const
    {
        auto sorted = events;
        std::stable_sort (sorted.begin(), sorted.end(),
                          [] (const Event& a, const Event& b) { return a.tick < b.tick; });
        Bytes out;
        uint32_t last = 0;

        for (const auto& e : sorted)
        {
            appendVarLength (out, e.tick - last);
            last = e.tick;
            out.insert (out.end(), e.message.begin(), e.message.end());
        }

        out.insert (out.end(), tail.begin(), tail.end());

        if (closed)
            out.insert (out.end(), { 0x00, 0xFF, 0x2F, 0x00 });

        return out;
    }

    /** Raw bytes after the last event, before the end-of-track event (for broken tracks). */
    TrackBuilder& appendBytes (const Bytes& bytes)
    {
        tail.insert (tail.end(), bytes.begin(), bytes.end());
        return *this;
    }

    TrackBuilder& withoutEndOfTrack()
    {
        closed = false;
        return *this;
    }

private:
    static uint8_t status (int kind, int channel) { return (uint8_t) (kind | ((channel - 1) & 0x0F)); }

    struct Event
    {
        uint32_t tick;
        Bytes message;
    };

    std::vector<Event> events;
    Bytes tail;
    bool closed = true;
};

/** A Standard MIDI File: header (format, ppqn as the raw 16-bit division word) and tracks,
    then any chunks a Yamaha style file carries after them. */
class SmfBuilder
{
public:
    explicit SmfBuilder (int ppqn = 480, int format = 1) : division ((uint16_t) ppqn), fileFormat (format) {}

    TrackBuilder& track()
    {
        tracks.emplace_back();
        return tracks.back();
    }

    SmfBuilder& trailingChunk (Bytes bytes)
    {
        trailing.insert (trailing.end(), bytes.begin(), bytes.end());
        return *this;
    }

    SmfBuilder& setDivisionWord (uint16_t word)
    {
        division = word;
        return *this;
    }

    Bytes build() const
    {
        Bytes header;
        appendU16BE (header, (uint32_t) fileFormat);
        appendU16BE (header, (uint32_t) tracks.size());
        appendU16BE (header, division);

        Bytes out = chunk ("MThd", header);

        for (const auto& t : tracks)
        {
            const auto c = chunk ("MTrk", t.body());
            out.insert (out.end(), c.begin(), c.end());
        }

        out.insert (out.end(), trailing.begin(), trailing.end());
        return out;
    }

private:
    uint16_t division;
    int fileFormat;
    std::deque<TrackBuilder> tracks;   // references from track() stay valid
    Bytes trailing;
};

//==============================================================================
/** The fields of a Yamaha "Ctab" (older) or "Ctb2" (newer) channel record that the import
    reads; every other byte is filled with something a real file could hold. */
struct CasmRecord
{
    int sourceChannel = 0;
    int sourceRoot = 0;
    int ntr = 0;
    int ntt = 2;
    int highKey = 6;
    int lowLimit = 0;
    int highLimit = 127;
    int rtr = 0;
};

inline Bytes channelRecordBody (const CasmRecord& r, bool olderFormat, size_t length)
{
    const size_t s = olderFormat ? 20 : 28;
    Bytes body (std::max (length, s + 6), 0);
    body[0] = (uint8_t) r.sourceChannel;
    const std::string name = "Part    ";
    std::copy (name.begin(), name.end(), body.begin() + 1);
    body[9] = (uint8_t) r.sourceChannel;   // destination channel: not read
    body[18] = (uint8_t) r.sourceRoot;
    body[s] = (uint8_t) r.ntr;
    body[s + 1] = (uint8_t) r.ntt;
    body[s + 2] = (uint8_t) r.highKey;
    body[s + 3] = (uint8_t) r.lowLimit;
    body[s + 4] = (uint8_t) r.highLimit;
    body[s + 5] = (uint8_t) r.rtr;
    body.resize (length);
    return body;
}

/** One "CSEG" group: its inner chunks in the order of the calls. */
class CasmGroupBuilder
{
public:
    CasmGroupBuilder& sdec (const std::string& names)            { return inner ("Sdec", Bytes (names.begin(), names.end())); }
    CasmGroupBuilder& ctab (const CasmRecord& r, size_t length = 27) { return inner ("Ctab", channelRecordBody (r, true, length)); }
    CasmGroupBuilder& ctb2 (const CasmRecord& r, size_t length = 47) { return inner ("Ctb2", channelRecordBody (r, false, length)); }
    CasmGroupBuilder& cntt (int sourceChannel, int ntt)          { return inner ("Cntt", { (uint8_t) sourceChannel, (uint8_t) ntt }); }

    CasmGroupBuilder& inner (const std::string& id, const Bytes& body)
    {
        const auto c = chunk (id, body);
        bytes.insert (bytes.end(), c.begin(), c.end());
        return *this;
    }

    /** Raw bytes, for headers that lie about their length. */
    CasmGroupBuilder& rawBytes (const Bytes& b)
    {
        bytes.insert (bytes.end(), b.begin(), b.end());
        return *this;
    }

    Bytes bytes;
};

/** A "CASM" chunk of "CSEG" groups (and any other sub-chunks). */
class CasmBuilder
{
public:
    CasmGroupBuilder& group()
    {
        parts.emplace_back();
        return parts.back();
    }

    CasmBuilder& subChunk (const std::string& id, const Bytes& body)
    {
        parts.emplace_back();
        parts.back().bytes = chunk (id, body);
        parts.back().isGroup = false;
        return *this;
    }

    Bytes build() const
    {
        Bytes body;

        for (const auto& p : parts)
        {
            const auto c = p.isGroup ? chunk ("CSEG", p.bytes) : p.bytes;
            body.insert (body.end(), c.begin(), c.end());
        }

        return chunk ("CASM", body);
    }

private:
    struct Part : CasmGroupBuilder
    {
        bool isGroup = true;
    };

    std::deque<Part> parts;
};

//==============================================================================
// Whole files, also used as fuzz seeds.

/** A style with a set-up block and three sections at 480 ppqn, 4/4, 100 BPM: SInt at 0,
    Main A at 1920, Main B at 5760, Fill In AA at 9600; drums on 10, bass on 3, chords on 4. */
inline SmfBuilder sectionedStyle()
{
    SmfBuilder smf (480, 1);
    auto& conductor = smf.track();
    conductor.tempo (0, 600000).timeSignature (0, 4, 2)
             .marker (0, "SInt").marker (1920, "Main A").marker (5760, "Main B").marker (9600, "Fill In AA");

    auto& t = smf.track();
    t.program (0, 3, 33).controller (0, 3, 7, 90).program (0, 4, 5).controller (0, 10, 0, 127);

    for (uint32_t bar = 1; bar < 6; ++bar)
    {
        const auto start = bar * 1920;
        t.note (start, 10, 36).note (start + 960, 10, 38);
        t.note (start, 3, 40, 480).note (start + 960, 3, 43, 480);
        t.note (start, 4, 60, 1800).note (start, 4, 64, 1800);
    }

    t.note (9600, 10, 49, 960);
    return smf;
}

/** sectionedStyle followed by a "CASM" chunk with one older and one newer group and an
    "OTSc" chunk after it, as Yamaha style files carry them. */
inline SmfBuilder yamahaStyle()
{
    auto smf = sectionedStyle();
    CasmBuilder casm;
    casm.group().sdec ("Main A,Fill In AA")
        .ctab ({ 2, 0, 0, 3, 8, 28, 127, 2 })
        .ctab ({ 3, 2, 1, 2, 11, 36, 96, 1 })
        .cntt (2, 0x81).cntt (3, 2);
    casm.group().sdec ("Main B")
        .ctb2 ({ 10, 0, 0, 0x81, 8, 28, 127, 2 })
        .ctb2 ({ 11, 4, 2, 1, 6, 0, 127, 4 });
    smf.trailingChunk (casm.build());
    smf.trailingChunk (chunk ("OTSc", Bytes (16, 0)));
    return smf;
}

/** A style whose voices change between sections, for the set-up checks: program and bank
    changes inside sections, a late program change, pitch bend without a range, a drum bank
    outside channels 9 and 10, and an odd time signature at 96 ppqn. */
inline SmfBuilder voiceChangeStyle()
{
    SmfBuilder smf (96, 0);
    smf.track()
        .timeSignature (0, 7, 3).tempo (0, 450000)
        .marker (0, "SInt").marker (336, "Intro A").marker (672, "Main A").marker (1344, "Fill In BA")
        .marker (1344, "Break").marker (1680, "Ending B")
        .controller (0, 2, 0, 0).controller (0, 2, 32, 8).program (0, 2, 12).controller (0, 7, 0, 120)
        .note (336, 2, 60).program (400, 2, 20).note (410, 2, 62)
        .note (672, 2, 64).program (673, 2, 30)
        .pitchBend (700, 3, 9000).note (700, 3, 40).note (700, 7, 38)
        .controller (1344, 2, 0, 1).note (1344, 2, 65)
        .note (1680, 10, 36, 200);
    return smf;
}

/** A one-track file whose last event is a meta event of the given type cut short by the end
    of the track: it declares declaredLength data bytes but only those in present follow. */
inline Bytes truncatedMetaFile (int type = 0x51, uint8_t declaredLength = 3, const Bytes& present = { 0x07 })
{
    SmfBuilder smf (96, 0);
    auto& t = smf.track();
    t.marker (0, "Main A").note (0, 1, 60);
    Bytes cut { 0x00, 0xFF, (uint8_t) type, declaredLength };
    cut.insert (cut.end(), present.begin(), present.end());
    t.appendBytes (cut).withoutEndOfTrack();
    return smf.build();
}

} // namespace orvek::test

/*
 * Turns the bytes of a Standard MIDI File into a Style. importMidiStyle first has parseFile gather
 * ticks, tempo, markers and channel events into a ParsedFile, so a refused file leaves the style
 * alone. It then fills the style in an order that matters: bend ranges are inserted before the
 * lists are sorted, and sections are cut from the sorted lists. Set-up warnings are taken while
 * the sections still stand in tick order, and channel settings come last. The map from marker text
 * to section name, filled by buildSections, lets importYamahaCasm find the sections that the
 * Yamaha chunk names.
 */
#include "MidiImport.h"

#include "ByteReader.h"
#include "FileReading.h"
#include "model/SetupRegion.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace orvek
{

namespace
{
    // Marker prefixes, tested in this order, exact letter case.
    struct MarkerPrefix
    {
        const char* prefix;
        const char* kindText;
        int kind;   // -1: the set-up marker
    };

    // The kind also indexes the five-slot arrays in buildSections, so a kind added here needs a
    // slot there as well.
    constexpr std::array<MarkerPrefix, 6> markerPrefixes { {
        { "SInt",   "Init",   -1 },
        { "Intro",  "Intro",  SectionKind::Intro },
        { "Main",   "Main",   SectionKind::Main },
        { "Fill",   "Fill",   SectionKind::Fill },
        { "Break",  "Break",  SectionKind::Break },
        { "Ending", "Ending", SectionKind::Ending },
    } };

    // Expects trimmed text, since a leading space would defeat the prefix test. Whatever follows
    // the prefix is not looked at, so "Main B" and "Main-2" both give the Main entry. The result
    // points into the constant table and stays valid.
    const MarkerPrefix* classifyMarker (const juce::String& trimmedText)
    {
        for (const auto& p : markerPrefixes)
            if (trimmedText.startsWith (p.prefix))
                return &p;

        return nullptr;
    }

    // Gives -1 for "Init" as well as for an unknown text. buildSections uses the result as an
    // array index, so set-up markers have to be filtered out before it runs.
    int kindFromKindText (const juce::String& kindText)
    {
        for (const auto& p : markerPrefixes)
            if (kindText == p.kindText)
                return p.kind;

        return -1;
    }

    // A marker numbered above this, such as "Main 40", gets the smallest free number of its kind
    // instead.
    constexpr int maxVariationNumber = 32;
    // Parameter select (101, 100), then data entry (6, 38). insertBendRange pairs these by index
    // with its values, so both arrays must keep the same order.
    constexpr int rpnController[] = { 101, 100, 6, 38 };

    // The messages hold Turkish letters outside ASCII, which juce::String's plain const char*
    // constructor does not accept.
    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    //==============================================================================
    /** Where the MIDI part of the data ends: Yamaha style files carry chunks after the tracks
        ("CASM", "OTSc", ...) that the MIDI parser would refuse. */
    size_t midiPartSize (const juce::MemoryBlock& bytes)
    {
        const ByteReader r (bytes.getData(), bytes.getSize());

        // 14 bytes are the 8-byte chunk header plus the 6 data bytes of "MThd". Anything shorter
        // or different is handed over whole, and the MIDI parser decides.
        if (r.size() < 14 || ! r.matches (0, "MThd", 4))
            return bytes.getSize();

        uint64_t offset = 0;

        while (r.matches (offset, "MThd", 4) || r.matches (offset, "MTrk", 4))
        {
            uint32_t length = 0;

            if (! r.readU32BE (offset + 4, length))
                break;

            // Summed in 64 bits, so a declared length near 2^32 cannot wrap the offset round to an
            // earlier chunk.
            offset += 8 + (uint64_t) length;

            if (! r.contains (offset, 8))
                break;
        }

        // An "MThd" of 6 bytes and one "MTrk" of 20 end at 14 + 28 = 42, and whatever follows is
        // cut off. An offset of 14 means no track was found, and one past the end means a track
        // declares more than there is; both pass the data on whole.
        return offset > 14 && offset <= r.size() ? (size_t) offset : bytes.getSize();
    }

    /** The data of a meta event whose declared length fits in the bytes JUCE kept: JUCE clips
        a meta event at the end of its track but its accessors still trust the declared length. */
    struct MetaEvent
    {
        // The data pointer refers to the bytes of the message it was read from, so it must not
        // outlive that message.
        int type = -1;
        const uint8_t* data = nullptr;
        size_t length = 0;
    };

    // Parses the raw bytes itself: 0xFF, the type, the length, then the data. meta is written only
    // on success.
    bool readMetaEvent (const juce::MidiMessage& m, MetaEvent& meta)
    {
        const ByteReader r (m.getRawData(), (size_t) std::max (0, m.getRawDataSize()));
        uint8_t status = 0, type = 0;

        if (! r.readU8 (0, status) || status != 0xFF || ! r.readU8 (1, type))
            return false;

        uint64_t length = 0, pos = 2;

        // The length is a variable-length quantity of at most four bytes, with seven bits in each
        // and the top bit set on all but the last. A fifth byte is refused.
        for (int i = 0;; ++i)
        {
            uint8_t b = 0;

            if (i == 4 || ! r.readU8 (pos++, b))
                return false;

            // The bytes 0x81 0x00 give 1, then (1 << 7) | 0 = 128.
            length = (length << 7) | (b & 0x7Fu);

            if ((b & 0x80) == 0)
                break;
        }

        if (! r.contains (pos, length))
            return false;

        meta.type = type;
        meta.data = r.data() + pos;
        meta.length = (size_t) length;
        return true;
    }

    /** Everything the parse yields, gathered before the style is touched. */
    struct ParsedFile
    {
        int ppqn = 0;
        // 0 while no usable tempo event has been seen; importMidiStyle then keeps the tempo the
        // style has after its reset. The numerator below works the same way.
        double tempoBpm = 0.0;
        int numerator = 0, denominator = 0;
        // In the order of the tracks, not of the ticks, until importMidiStyle sorts them.
        std::vector<ImportMarker> markers;
        // Indexed by zero-based channel. Tracks are appended one after another, so a list can step
        // back in time until it is sorted.
        std::array<EventList, 16> events;
    };

    // Rounds to the nearest tick, so 479.6 becomes 480. A negative time or one beyond 32 bits
    // gives false and leaves tick unchanged.
    bool tickFromTime (double time, int& tick)
    {
        const auto rounded = std::llround (time);

        if (! (rounded >= 0 && rounded <= std::numeric_limits<int32_t>::max()))
            return false;

        tick = (int) rounded;
        return true;
    }

    /** Appends a channel message to its list (false when it is no channel message). */
    void addChannelMessage (const juce::MidiMessage& m, int tick, std::array<EventList, 16>& events)
    {
        const auto* raw = m.getRawData();
        const auto size = m.getRawDataSize();

        if (size < 1 || raw[0] < 0x80 || raw[0] >= 0xF0)
            return;

        // A data byte with its top bit set cannot come from a sound file; keep the model's
        // numbers in 0..127 whatever the bytes say.
        const int status = raw[0] & 0xF0;
        // A data byte that the message does not have counts as 0, as the second one does for a
        // program change.
        const int d1 = size > 1 ? (raw[1] & 0x7F) : 0;
        const int d2 = size > 2 ? (raw[2] & 0x7F) : 0;

        StyleEvent e;
        e.tick = tick;
        e.channel = (uint8_t) (raw[0] & 0x0F);

        switch (status)
        {
            case 0x90:
            case 0x80:
                // A note-on with velocity 0 means note-off in MIDI, so 0x90 with d2 = 0 is stored
                // as one. Code that looks for noteOn events relies on this.
                e.type = status == 0x90 && d2 > 0 ? StyleEventType::noteOn : StyleEventType::noteOff;
                e.data1 = (uint8_t) d1;
                e.value = d2;
                break;

            case 0xB0:
                if (d1 == 110)
                    return;

                e.type = StyleEventType::controller;
                e.data1 = (uint8_t) d1;
                e.value = d2;
                break;

            case 0xC0:
                e.type = StyleEventType::programChange;
                e.data1 = (uint8_t) d1;
                e.value = 0;
                break;

            case 0xE0:
                e.type = StyleEventType::pitchBend;
                e.data1 = 0;
                // Fourteen bits, low seven first: the bytes 0 and 64 give 64 << 7 = 8192, the
                // centre position.
                e.value = d1 | (d2 << 7);
                break;

            default:   // aftertouch
                return;
        }

        events[e.channel].push_back (e);
    }

    /** Steps 2, 3 and 5 of the import: parse and walk, without touching any style. */
    bool parseFile (const juce::MemoryBlock& bytes, ParsedFile& parsed, juce::String& message)
    {
        juce::MidiFile midi;
        // The last argument makes the stream refer to the bytes without copying them, so they must
        // stay in place while the file is read.
        juce::MemoryInputStream stream (bytes.getData(), midiPartSize (bytes), false);

        // false keeps JUCE from adding note-offs of its own, so the lists hold just the events of
        // the file.
        if (! midi.readFrom (stream, false))
        {
            message = utf8 ("MIDI dosyası çözümlenemedi");
            return false;
        }

        if (midi.getTimeFormat() == 0)
        {
            message = utf8 ("MIDI başlığının zaman bölümü 0: çeyrek nota başına tick sayısı (PPQN) yok");
            return false;
        }

        // JUCE reports an SMPTE time base as a negative number; such a file has no ticks per
        // quarter to count measures with.
        if (midi.getTimeFormat() < 0)
        {
            message = utf8 ("SMPTE zaman formatı desteklenmiyor (PPQN gerekli)");
            return false;
        }

        parsed.ppqn = midi.getTimeFormat();
        // The first usable tempo and the first usable time signature win, counted in track order.
        // Later changes are ignored, because the style has one value of each.
        bool haveTempo = false, haveTimeSignature = false;

        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            const auto& track = *midi.getTrack (t);

            for (int i = 0; i < track.getNumEvents(); ++i)
            {
                const auto& m = track.getEventPointer (i)->message;
                int tick = 0;

                if (! m.isMetaEvent())
                {
                    if (m.getRawData()[0] >= 0xF0)
                        continue;   // SysEx

                    // One event whose time does not fit refuses the whole file rather than being
                    // dropped.
                    if (! tickFromTime (m.getTimeStamp(), tick))
                    {
                        message = utf8 ("MIDI dosyası çözümlenemedi");
                        return false;
                    }

                    addChannelMessage (m, tick, parsed.events);
                    continue;
                }

                MetaEvent meta;

                // Must come before the JUCE accessors below, which read as many bytes as the event
                // declares.
                if (! readMetaEvent (m, meta))
                    continue;   // cut short by the end of its track

                if (meta.type == 0x51 && ! haveTempo && meta.length >= 3)
                {
                    const auto secondsPerQuarter = m.getTempoSecondsPerQuarterNote();

                    // A tempo of 0 would divide by zero below. It leaves haveTempo false, so a
                    // later tempo event can still set the value.
                    if (secondsPerQuarter > 0)
                    {
                        // 0.5 seconds per quarter gives 60 / 0.5 = 120 beats per minute.
                        parsed.tempoBpm = 60.0 / secondsPerQuarter;
                        haveTempo = true;
                    }
                }
                else if (meta.type == 0x58 && ! haveTimeSignature && meta.length >= 2
                         && meta.data[0] >= 1 && meta.data[1] <= 6)
                {
                    // A numerator of 0 or a denominator beyond 1/64 would leave no usable
                    // measure (and JUCE shifts by the raw power); such events are ignored.
                    m.getTimeSignatureInfo (parsed.numerator, parsed.denominator);
                    // The second byte is a power of two, so the bytes 6 and 3 have just given 6/8.
                    haveTimeSignature = true;
                }
                else if (meta.type == 1 || meta.type == 6)
                {
                    // Trimmed before it is classified and kept that way: buildSections uses this
                    // text as the key that the trimmed names of the Yamaha chunk are looked up by.
                    const auto text = textFromFileBytes (meta.data, meta.length).trim();

                    if (const auto* prefix = classifyMarker (text))
                    {
                        if (! tickFromTime (m.getTimeStamp(), tick))
                        {
                            message = utf8 ("MIDI dosyası çözümlenemedi");
                            return false;
                        }

                        // The kind text is stored, not the prefix, so a "SInt" marker is known as
                        // "Init" from here on.
                        parsed.markers.push_back ({ tick, text, prefix->kindText });
                    }
                }
            }
        }

        return true;
    }

    //==============================================================================
    /** Step 7: RPN 0 (pitch-bend range) at tick 0 on every channel that bends without one. */
    int insertBendRange (Style& style, int bendRange)
    {
        // Returns the number of channels that received a range, for the summary. With no range
        // wanted, the lists stay as they are.
        if (bendRange <= 0)
            return 0;

        int count = 0;

        for (auto& list : style.channelEvents)
        {
            const bool bends = std::any_of (list.begin(), list.end(),
                                            [] (const StyleEvent& e) { return e.type == StyleEventType::pitchBend; });
            // Either select controller counts, whatever parameter it selects, so a channel that
            // already uses RPNs is left as the file has it.
            const bool hasRpn = std::any_of (list.begin(), list.end(), [] (const StyleEvent& e)
            {
                return e.type == StyleEventType::controller && (e.data1 == 100 || e.data1 == 101);
            });

            // Past this test the list holds at least one bend, so list.front() below has an
            // element to read.
            if (! bends || hasRpn)
                continue;

            // In rpnController order: parameter 0 in two halves, then semitones and cents. The
            // range is capped, so 30 is written as 24.
            const int values[] = { 0, 0, std::min (bendRange, 24), 0 };
            EventList rpn;

            for (size_t k = 0; k < 4; ++k)
            {
                StyleEvent e;
                e.tick = 0;
                e.channel = list.front().channel;
                e.type = StyleEventType::controller;
                e.data1 = (uint8_t) rpnController[k];
                e.value = values[k];
                rpn.push_back (e);
            }

            // Put in front of a list that may still stand in track order, so this has to run
            // before the lists are sorted.
            list.insert (list.begin(), rpn.begin(), rpn.end());
            ++count;
        }

        return count;
    }

    /** Step 8: by tick, and at one tick in rpnOrderRank order where ParameterOrderCheck asks
        for it (parameter selects before their data entries). */
    void sortByTickAndParameterOrder (EventList& list)
    {
        // Brings events of equal tick next to each other, which the grouping below depends on.
        sortEventList (list);

        // Each turn handles the events of one tick. last lies at least one past first, so setting
        // first to it moves the loop on.
        for (auto first = list.begin(); first != list.end();)
        {
            const auto tick = first->tick;
            const auto last = std::find_if (first, list.end(), [tick] (const StyleEvent& e) { return e.tick != tick; });
            // A fresh check for each tick, so controllers at one tick do not decide the order at
            // another.
            ParameterOrderCheck check;

            for (auto e = first; e != last; ++e)
                if (e->type == StyleEventType::controller)
                    check.add (e->data1);

            // Stable, so events of equal rank keep the order they had.
            if (check.wantsRpnOrder())
                std::stable_sort (first, last, [] (const StyleEvent& a, const StyleEvent& b)
                {
                    return rpnOrderRank (a) < rpnOrderRank (b);
                });

            first = last;
        }
    }

    /** Step 11: the sections, one per section marker in tick order. */
    void buildSections (Style& style, const std::vector<ImportMarker>& sectionMarkers,
                        MarkerSections& markerSections)
    {
        int64_t lastEventTick = 0;

        // Takes the last element as the latest, which holds because the lists have been sorted by
        // now.
        for (const auto& list : style.channelEvents)
            if (! list.empty())
                lastEventTick = std::max (lastEventTick, (int64_t) list.back().tick);

        // Never below 1: a time signature can still give 0 for a very coarse ppqn.
        const auto tpm = (int64_t) std::max (1, ticksPerMeasure (style));
        constexpr int64_t maxTick = std::numeric_limits<int32_t>::max();

        // Numbers in use per kind, and the smallest free one (numbers are only ever added).
        std::array<std::set<int>, 5> used;
        // Variation numbers start at 1; the index is the section kind.
        std::array<int, 5> firstFree { 1, 1, 1, 1, 1 };

        for (size_t i = 0; i < sectionMarkers.size(); ++i)
        {
            const auto& marker = sectionMarkers[i];
            const int kind = kindFromKindText (marker.kindText);
            auto& numbers = used[(size_t) kind];

            Section s;
            s.kind = kind;
            s.startTick = marker.tick;

            // A section runs to the next marker, that tick excluded, and the last one to the last
            // event of any channel.
            int64_t end = i + 1 < sectionMarkers.size() ? (int64_t) sectionMarkers[i + 1].tick
                                                        : std::max (lastEventTick, (int64_t) marker.tick);
            // Two markers at one tick, or a last marker with no event after it, would give an
            // empty section, so it gets four measures. With 1920 ticks per measure, a marker at 0
            // then ends at 7680.
            if (end <= marker.tick)
                end = (int64_t) marker.tick + 4 * tpm;

            s.endTick = (int32_t) std::min (end, maxTick);

            int number = parseVariationNumber (marker.text, marker.kindText);

            // Section names must differ within a kind. "Main A", "Main A" and "Main B" become 1, 2
            // and 3: the second A finds 1 taken, and B then finds 2 taken.
            if (number < 1 || number > maxVariationNumber || numbers.count (number) > 0)
                number = firstFree[(size_t) kind];

            numbers.insert (number);

            // Moves past every number in use, including higher ones claimed earlier by their own
            // text.
            while (numbers.count (firstFree[(size_t) kind]) > 0)
                ++firstFree[(size_t) kind];

            s.number = number;
            s.name = marker.kindText + juce::String (number);
            // A started measure counts as a whole one: 1921 ticks at 1920 per measure give 2.
            s.measures = (int32_t) std::ceil ((double) ((int64_t) s.endTick - s.startTick) / (double) tpm);
            s.introOrFill = kind == SectionKind::Intro || kind == SectionKind::Fill ? 1 : 0;
            s.isEnding = kind == SectionKind::Ending;
            s.canLoop = false;

            style.sections.push_back (s);
            // The name has no space, so "Main A" leads to "Main1". A marker text that occurs twice
            // leads to its later section.
            markerSections[marker.text] = s.name;
        }
    }

    //==============================================================================
    juce::String voiceText (const VoiceSelection& v)
    {
        // Bank MSB, bank LSB and program as stored, counted from 0; -1 shows a value that was not
        // set.
        return juce::String (v.bankMsb) + "/" + juce::String (v.bankLsb) + "/" + juce::String (v.program);
    }

    // Controllers 0 and 32 are the two halves of bank select. Other events leave v alone, so
    // feeding a list in order leaves its latest values.
    void takeVoiceEvent (VoiceSelection& v, const StyleEvent& e)
    {
        if (e.type == StyleEventType::programChange)
            v.program = e.data1;
        else if (e.type == StyleEventType::controller && e.data1 == 0)
            v.bankMsb = e.value;
        else if (e.type == StyleEventType::controller && e.data1 == 32)
            v.bankLsb = e.value;
    }

    /** Step 12: the device starts every section from the "SInt" set-up plus the section's own
        first-tick values, while a sequencer keeps what the section before left; warn where
        the two would sound different. */
    juce::StringArray setupWarnings (const Style& style)
    {
        juce::StringArray warnings;
        std::array<VoiceSelection, 16> setup;

        const SetupRegion region (style);

        for (size_t c = 0; c < 16; ++c)
            for (const auto& e : style.channelEvents[c])
                if (region.contains (e.tick))
                    takeVoiceEvent (setup[c], e);

        // What a sequencer would hold on each channel as the sections play one after another,
        // beginning with the set-up values.
        auto running = setup;
        // Half a quarter note: 240 ticks at 480 per quarter, and at least 1 for a very coarse
        // resolution.
        const int lateProgramWindow = std::max (1, style.ppqn / 2);

        // The sections are still in marker order here, which is ascending start tick.
        for (const auto& section : style.sections)
        {
            for (size_t c = 0; c < 16; ++c)
            {
                const auto& list = style.channelEvents[c];
                // The binary search needs the list sorted by tick.
                const auto first = std::lower_bound (list.begin(), list.end(), section.startTick,
                                                     [] (const StyleEvent& e, int tick) { return e.tick < tick; });

                bool hasNote = false;
                VoiceSelection own;
                int lateDistance = -1;

                for (auto it = first; it != list.end() && it->tick < section.endTick; ++it)
                {
                    const auto& e = *it;

                    if (e.type == StyleEventType::noteOn)
                        hasNote = true;

                    // Only events exactly on the section's first tick count as its own set-up; a
                    // program change one tick later does not.
                    if (e.tick == section.startTick)
                        takeVoiceEvent (own, e);

                    const auto distance = (int64_t) e.tick - section.startTick;

                    // Finds the first program change shortly after the start that already has a
                    // note before it. At 480 ticks per quarter, a note at the start and a program
                    // 100 ticks later are reported; a program 300 ticks later is not.
                    if (e.type == StyleEventType::programChange && lateDistance < 0 && hasNote
                        && distance > 0 && distance <= lateProgramWindow)
                        lateDistance = (int) distance;
                }

                auto pick = [] (int ownValue, int otherValue) { return ownValue >= 0 ? ownValue : otherValue; };
                // The values follow the field order of VoiceSelection: program, bank MSB, bank
                // LSB. A value the section does not set itself, marked -1, comes from the set-up
                // here and from the preceding sections in the next one.
                const VoiceSelection device { pick (own.program, setup[c].program),
                                              pick (own.bankMsb, setup[c].bankMsb),
                                              pick (own.bankLsb, setup[c].bankLsb) };
                const VoiceSelection sequencer { pick (own.program, running[c].program),
                                                 pick (own.bankMsb, running[c].bankMsb),
                                                 pick (own.bankLsb, running[c].bankLsb) };

                const auto where = section.name + " ch" + juce::String ((int) c + 1);

                // If the set-up has program 0 and the section before changed to 5, a section with
                // notes but no program of its own gives 0 on the device and 5 in the sequencer. A
                // channel without notes is not reported.
                if (hasNote && device != sequencer)
                    warnings.add (where + utf8 (": cihazda SInt sesi ") + voiceText (device)
                                  + utf8 (" çalar; DAW'da önceki bölümden ") + voiceText (sequencer)
                                  + utf8 (" sürerdi — istenen program bölüm başına yazılmalı"));

                if (lateDistance >= 0)
                    warnings.add (where + utf8 (": program değişimi bölüm başından ") + juce::String (lateDistance)
                                  + utf8 (" tick sonra, notalar ondan önce — kurulum sayılmaz, marker tick'ine taşıyın"));

                // Runs after the comparison, so that running still held what the earlier sections
                // left when it was compared.
                for (auto it = first; it != list.end() && it->tick < section.endTick; ++it)
                    takeVoiceEvent (running[c], *it);
            }
        }

        return warnings;
    }

    // Joins a piece for each count above 0; with nothing to report the text is empty.
    juce::String importSummaryText (int yamahaCount, int drumBankCount, int bendCount, int bendRange)
    {
        juce::String summary;

        auto add = [&summary] (const juce::String& piece)
        {
            if (summary.isNotEmpty())
                summary << "  -  ";

            summary << piece;
        };

        if (yamahaCount > 0)
            add (utf8 ("Yamaha CASM alındı: ") + juce::String (yamahaCount)
                 + utf8 (" kanal/bölüm ayarı (NTT → ölçülmüş Yamaha tabloları)"));

        if (drumBankCount > 0)
            add (utf8 ("Davul bankası (MSB 120): ") + juce::String (drumBankCount) + utf8 (" kanal Drum rolü aldı"));

        if (bendCount > 0)
            add (utf8 ("Bend aralığı eklendi: ") + juce::String (bendCount) + utf8 (" kanal (RPN yoktu, ")
                 + juce::String (bendRange) + utf8 (" yarım ton)"));

        return summary;
    }
}

//==============================================================================
int parseVariationNumber (const juce::String& markerText, const juce::String& kindText)
{
    // Cuts by length alone, so the text has to begin with kindText.
    auto rest = markerText.trim().substring (kindText.length()).trim();

    // Drops the "In" of "Fill In BA", leaving "BA".
    if (rest.startsWithIgnoreCase ("In"))
        rest = rest.substring (2).trim();

    // Takes the hyphen out as a separator, so "Main-2" gives 2 and not a negative number.
    rest = rest.removeCharacters (" -_.:");

    if (rest.isEmpty())
        return 0;

    // Reads the leading digits and ignores what follows, so "2x" gives 2.
    if (juce::CharacterFunctions::isDigit (rest[0]))
        return rest.getIntValue();

    rest = rest.toUpperCase();

    // Fills are named by letter pairs: "AA" gives 65 - 64 = 1, "BB" gives 2, and "BA" stands apart
    // as 5. A mixed pair such as "AB" goes on to the single letter test and gives 1.
    if (kindText == "Fill" && rest.length() >= 2)
    {
        if (rest[0] == 'B' && rest[1] == 'A')
            return 5;

        if (rest[0] == rest[1])
            return (int) rest[0] - 64;
    }

    if (rest[0] >= 'A' && rest[0] <= 'H')
        return (int) rest[0] - 'A' + 1;

    // Names no number; buildSections then takes the smallest free one.
    return 0;
}

bool loadMidiStyleFile (const juce::File& file, Style& style, juce::String& message, int bendRange)
{
    return withoutExceptions (FileAccess::reading, file, message, [&]
    {
        // Filled apart, so that the style is not half filled when memory runs out on the way.
        juce::MemoryBlock bytes;
        Style imported;

        // The import runs only when the read succeeded, so message comes from the step that
        // refused.
        if (! readWholeFile (file, maxMidiFileBytes, bytes, message)
             || ! importMidiStyle (bytes, file.getFileName(), imported, message, bendRange))
            return false;

        style = std::move (imported);
        return true;
    });
}

bool importMidiStyle (const juce::MemoryBlock& bytes, const juce::String& fileName,
                      Style& style, juce::String& message, int bendRange)
{
    ParsedFile parsed;

    if (! parseFile (bytes, parsed, message))
        return false;

    // From here on nothing refuses the import, so the old contents can go.
    style.reset();
    style.ppqn = parsed.ppqn;
    style.sourceFileName = fileName;
    style.name = juce::File::createFileWithoutCheckingPath (fileName).getFileNameWithoutExtension();

    if (style.name.isEmpty())
        style.name = fileName;

    if (parsed.tempoBpm > 0)
        style.tempoBpm = parsed.tempoBpm;

    if (parsed.numerator > 0)
    {
        style.timeSigNumerator = parsed.numerator;
        style.timeSigDenominator = parsed.denominator;
    }

    style.channelEvents = std::move (parsed.events);

    auto& markers = parsed.markers;
    // Stable, so markers at one tick keep their track order, and with it the order of their
    // sections.
    std::stable_sort (markers.begin(), markers.end(),
                      [] (const ImportMarker& a, const ImportMarker& b) { return a.tick < b.tick; });

    const int bendCount = insertBendRange (style, bendRange);

    // buildSections reads the last event of each list and setupWarnings searches by tick, so both
    // need this done first.
    for (auto& list : style.channelEvents)
        sortByTickAndParameterOrder (list);

    // The set-up tick, and the section markers.
    std::vector<ImportMarker> sectionMarkers;
    bool haveInit = false;

    for (const auto& marker : markers)
    {
        // The markers are in tick order, so the earliest "SInt" sets the tick and later ones are
        // ignored.
        if (marker.kindText != "Init")
            sectionMarkers.push_back (marker);
        else if (! haveInit)
        {
            style.initTick = marker.tick;
            haveInit = true;
        }
    }

    // With the set-up tick still 0 and the first section starting later, that start becomes the
    // set-up tick: a first "Main" at 1920 gives 1920.
    if (style.initTick == 0 && ! sectionMarkers.empty() && sectionMarkers.front().tick > 0)
        style.initTick = sectionMarkers.front().tick;

    MarkerSections markerSections;
    buildSections (style, sectionMarkers, markerSections);
    // Has to come before sortSections, because it follows the voices from section to section in
    // playing order.
    style.importWarnings = setupWarnings (style);

    // Channel settings: presets, roles from the notes, then the Yamaha chunk.
    style.sortSections();
    style.resetGlobalChannels();
    style.deriveChannelRoles();

    // Has to come before importYamahaCasm, which changes the tables it finds in
    // style.sectionChannels and adds none.
    for (const auto& section : style.sections)
        style.initSectionChannels (section);

    // Gets all the bytes, not just the MIDI part, since the chunk follows the tracks.
    const int yamahaCount = importYamahaCasm (bytes, style, markerSections);

    int drumBankCount = 0;

    for (int c = 0; c < 16; ++c)
    {
        // Counted from 0: 8 and 9 are MIDI channels 9 and 10, which are left out of this step and
        // its count.
        if (c == 8 || c == 9 || ! style.hasDrumBank (c))
            continue;

        // After the Yamaha chunk, so the drum bank has the last word over a role the chunk gave.
        style.makeDrumChannel (c);
        ++drumBankCount;
    }

    style.deriveMixerFromControllers();
    style.hasCasmExtension = true;
    style.importSummary = importSummaryText (yamahaCount, drumBankCount, bendCount, bendRange);

    // Still a success: the events are imported, and the message is only a warning.
    if (style.sections.empty())
        message = utf8 ("Uyarı: dosyada bölüm marker'ı (Intro/Main/Fill/Ending) bulunamadı");

    return true;
}

} // namespace orvek

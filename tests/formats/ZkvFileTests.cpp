/*
 * Turns styles built in memory into .zkv bytes, reads such bytes back, and compares bytes, events
 * and settings on the way. Events are turned into short text lines, so the encoder's output, the
 * raw file and a loaded style can be checked against the same expected list. The layout used
 * throughout is a 24-byte header, 128 bytes of global records, 12 bytes of table per section, 6
 * bytes per event, and a closing CASM block of 8 bytes plus 128 per section. Reader tests start
 * from a valid file and change single bytes in it.
 */
#include "formats/ZkvFile.h"

#include "support/Fixtures.h"
#include "support/StyleBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace orvek
{
namespace
{
    using test::StyleBuilder;

    // Four quarters of 480 ticks. Sections in these tests mostly start and end on multiples of
    // this, and a two-bar loop runs from tick 0 to 3839.
    constexpr int bar = 1920;   // 4/4 at 480 ticks per quarter

    using test::utf8;

    /** "tick chN kind": on/off note/velocity, ccN=value, progN/data2, bend value. */
    std::string describe (const DeviceEvent& e)
    {
        const auto d1 = std::to_string (e.data1);
        const auto d2 = std::to_string (e.data2);
        std::string kind;

        switch (e.type)
        {
            case StyleEventType::noteOn:        kind = "on" + d1 + "/" + d2; break;
            case StyleEventType::noteOff:       kind = "off" + d1 + "/" + d2; break;
            case StyleEventType::controller:    kind = "cc" + d1 + "=" + d2; break;
            case StyleEventType::programChange: kind = "prog" + d1 + "/" + d2; break;
            // The high seven bits come first, so data bytes 64 and 0 read as 64 * 128 + 0 = 8192,
            // the centre of the bend range.
            case StyleEventType::pitchBend:     kind = "bend" + std::to_string (e.data1 * 128 + e.data2); break;
            // An unknown type gets a line of its own, so that it shows up as a difference instead
            // of disappearing.
            default:                            kind = "type" + std::to_string (e.type); break;
        }

        return std::to_string (e.tick) + " ch" + std::to_string (e.channel + 1) + " " + kind;
    }

    std::vector<std::string> describe (const std::vector<DeviceEvent>& events)
    {
        std::vector<std::string> lines;

        for (const auto& e : events)
            lines.push_back (describe (e));

        return lines;
    }

    /** The device events of one section, as the writer makes them. */
    std::vector<std::string> sectionEvents (const Style& style, size_t sectionIndex = 0)
    {
        const auto& section = style.sections[sectionIndex];
        // A section of 0 measures is encoded as 4, the same number the writer puts in the table
        // for it. The ticks in the result count from the start of the section.
        return describe (encodeSectionEvents (style, section, ticksPerMeasure (style),
                                              section.measures > 0 ? section.measures : 4,
                                              collectInitSetup (style)));
    }

    /** A note-off on its own, after the events already at its tick. */
    void addNoteOff (Style& style, int channel, int tick, int note, int velocity = 0)
    {
        StyleEvent e;
        e.tick = tick;
        e.channel = (uint8_t) (channel - 1);
        e.type = StyleEventType::noteOff;
        e.data1 = (uint8_t) note;
        // The velocity is stored as given, without a limit, because one test passes 200 to see the
        // writer clamp it to 127.
        e.value = velocity;
        auto& list = style.channelEvents[(size_t) (channel - 1)];
        list.push_back (e);
        sortEventList (list);
    }

    juce::MemoryBlock zkvBytes (const Style& style)
    {
        juce::MemoryBlock bytes;
        juce::String error;
        // EXPECT is used since a function that returns a value cannot hold an ASSERT. Tests for
        // styles the writer must refuse call writeZkvStyle themselves.
        EXPECT_TRUE (writeZkvStyle (style, bytes, error)) << error;
        return bytes;
    }

    std::vector<uint8_t> toVector (const juce::MemoryBlock& block, size_t from = 0, size_t count = std::string::npos)
    {
        const auto* data = static_cast<const uint8_t*> (block.getData());
        // npos needs its own branch because from + npos would wrap around to from - 1. A count
        // that runs past the end is cut to the block, but from itself must not lie beyond the end.
        const auto end = count == std::string::npos ? block.getSize() : std::min (block.getSize(), from + count);
        return std::vector<uint8_t> (data + from, data + end);
    }

    // Reads the low byte first: E0 01 gives 480. The masks matter where char is signed, as E0
    // would otherwise widen to a negative number and spoil the high byte.
    uint16_t u16At (const juce::MemoryBlock& b, size_t at)   { return (uint16_t) (b[at] & 0xFF) | (uint16_t) ((b[at + 1] & 0xFF) << 8); }
    uint32_t u32At (const juce::MemoryBlock& b, size_t at)   { return u16At (b, at) | ((uint32_t) u16At (b, at + 2) << 16); }

    float floatAt (const juce::MemoryBlock& b, size_t at)
    {
        const auto bits = u32At (b, at);
        float value = 0;
        // The bits are copied rather than cast through a pointer, which the aliasing rules forbid.
        // u32At has already put the bytes in order, so the result does not depend on the byte
        // order of the machine.
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // The counterpart of u16At. It overwrites two bytes in place and does not grow the block, so
    // at + 1 must lie inside it.
    void putU16 (juce::MemoryBlock& b, size_t at, uint16_t v)
    {
        b[at] = (char) (v & 0xFF);
        b[at + 1] = (char) (v >> 8);
    }

    void putU32 (juce::MemoryBlock& b, size_t at, uint32_t v)
    {
        putU16 (b, at, (uint16_t) (v & 0xFFFF));
        putU16 (b, at + 2, (uint16_t) (v >> 16));
    }

    // Works on the bit pattern, which lets a test store NaN or infinity in the header unchanged.
    void putFloat (juce::MemoryBlock& b, size_t at, float value)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        putU32 (b, at, bits);
    }

    // Strings the records together without gaps, as the file holds them. One set gives 128 bytes,
    // both for the global records at offset 24 and for each section in the CASM block.
    std::vector<uint8_t> recordBytes (const PartConfigSet& configs)
    {
        std::vector<uint8_t> bytes;

        for (const auto& c : configs)
            bytes.insert (bytes.end(), c.bytes.begin(), c.bytes.end());

        return bytes;
    }

    /** Section table entry i: kind byte, number, measures, offset, size. */
    struct TableEntry
    {
        int kindByte, number, measures;
        uint32_t offset, size;

        // EXPECT_EQ needs this to compare whole entries, and the stream operator below to print
        // both when they differ.
        bool operator== (const TableEntry& o) const
        {
            return kindByte == o.kindByte && number == o.number && measures == o.measures
                && offset == o.offset && size == o.size;
        }
    };

    std::ostream& operator<< (std::ostream& os, const TableEntry& e)
    {
        return os << "{" << e.kindByte << "," << e.number << "," << e.measures << "," << e.offset << "," << e.size << "}";
    }

    TableEntry tableEntry (const juce::MemoryBlock& b, size_t i)
    {
        // 152 is the header of 24 bytes plus the 128 bytes of global records. Entry 0 stands at
        // 152, entry 1 at 164, and the events follow the last entry.
        const auto at = 152 + 12 * i;
        return { (uint8_t) b[at], (uint8_t) b[at + 1], u16At (b, at + 2), u32At (b, at + 4), u32At (b, at + 8) };
    }

    /** The events of one channel (1..16) that lie inside a section of a loaded style. */
    std::vector<std::string> loadedEvents (const Style& style, const Section& section, int channel)
    {
        std::vector<std::string> lines;

        for (const auto& e : style.channelEvents[(size_t) (channel - 1)])
        {
            // The end is exclusive: an event exactly at endTick belongs to the section that starts
            // there.
            if (e.tick < section.startTick || e.tick >= section.endTick)
                continue;

            DeviceEvent d;
            // A loaded style holds absolute ticks, while the encoder counts from the section
            // start. Subtracting makes the two lists comparable.
            d.tick = (uint16_t) (e.tick - section.startTick);
            d.channel = e.channel;
            d.type = e.type;
            // A loaded bend keeps its 14 bits in value. It is split again into the halves the file
            // stores, so 8193 becomes 64 and 1.
            d.data1 = e.type == StyleEventType::pitchBend ? (uint8_t) (e.value >> 7) : e.data1;
            d.data2 = (uint8_t) (e.type == StyleEventType::pitchBend ? (e.value & 0x7F) : e.value);
            lines.push_back (describe (d));
        }

        return lines;
    }

    std::vector<std::string> onChannel (const std::vector<std::string>& lines, int channel)
    {
        std::vector<std::string> result;
        // The space after the number keeps channel 1 from also matching the lines of channels 10
        // to 16.
        const auto tag = " ch" + std::to_string (channel) + " ";

        for (const auto& line : lines)
            if (line.find (tag) != std::string::npos)
                result.push_back (line);

        return result;
    }

    // Passes a fixed file name, for tests that do not look at the style's name.
    bool readBytes (const juce::MemoryBlock& bytes, Style& style, juce::String& error)
    {
        return readZkvStyle (bytes, "Test.zkv", style, error);
    }

    /** The events of table entry i, as the file holds them. */
    std::vector<std::string> fileEvents (const juce::MemoryBlock& bytes, size_t i)
    {
        // Takes the events straight from the bytes, without readZkvStyle, so a mistake shared by
        // reader and writer cannot hide. Each event is a 16-bit tick followed by one byte each for
        // channel, type and the two data values.
        const auto entry = tableEntry (bytes, i);
        std::vector<DeviceEvent> events;

        for (auto at = (size_t) entry.offset; at + 6 <= (size_t) entry.offset + entry.size; at += 6)
            events.push_back ({ u16At (bytes, at), (uint8_t) bytes[at + 2], (uint8_t) bytes[at + 3],
                                (uint8_t) bytes[at + 4], (uint8_t) bytes[at + 5] });

        return describe (events);
    }

    /** What a section's events must be in the file written, in the style read back from it, and
        in the file that style writes again. */
    void expectThroughTheFile (const Style& style, const std::vector<std::string>& expected)
    {
        // Checks section 0 in three steps: the bytes, the loaded style, and a second write. The
        // last step would catch a reader that moves or repeats events, since the second file must
        // equal the first byte for byte.
        const auto bytes = zkvBytes (style);
        EXPECT_EQ (fileEvents (bytes, 0), expected);

        Style loaded;
        juce::String error;
        ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;

        // A loaded style has one list per channel, so the order between channels is gone. The
        // expected list is split by channel for this comparison.
        for (int channel = 1; channel <= 16; ++channel)
            EXPECT_EQ (loadedEvents (loaded, loaded.sections[0], channel), onChannel (expected, channel))
                << "read back, channel " << channel;

        EXPECT_TRUE (zkvBytes (loaded) == bytes) << "written again";
    }

    /** What a failed read must leave as it was. */
    std::vector<uint8_t> fingerprint (const Style& style)
    {
        auto bytes = toVector (zkvBytes (style));
        // Adds what the bytes do not show. The file stores a rounded tempo, so the exact one is
        // added, along with the name, the source file name and the two flags.
        const auto text = (style.name + "|" + style.sourceFileName + "|" + juce::String (style.tempoBpm)
                           + "|" + juce::String ((int) style.initEnabled) + juce::String ((int) style.hasCasmExtension)).toStdString();
        bytes.insert (bytes.end(), text.begin(), text.end());
        return bytes;
    }

    /** One Main section of two bars from tick 0, as the edge cases of the writer use it. */
    StyleBuilder twoBarMain()
    {
        StyleBuilder builder;
        builder.section (SectionKind::Main, 1, 0, 2 * bar, 2);
        return builder;
    }

    /** A section from 1920 to 5760 (two bars) after a set-up region of ticks 0..1919. */
    StyleBuilder mainAfterSetup()
    {
        StyleBuilder builder;
        // The last set-up tick is 1919 and the section starts at 1920, so an absolute tick of 1920
        // appears as 0 in the expected lists, and 2160 as 240. Notes and controllers added below
        // tick 1920 lie in the set-up region.
        builder.initTick (bar - 1).section (SectionKind::Main, 1, bar, 3 * bar, 2);
        return builder;
    }
}

//==============================================================================
TEST (ZkvLayout, smallStyleToTheByte)
{
    auto style = mainAfterSetup()
                     .program (1, 0, 5)
                     .controller (1, 0, 7, 100)
                     .controller (1, bar, 7, 80)
                     .note (1, bar, 60, 100, 480)
                     .build();
    style.tempoBpm = 92.5;
    style.styleIcon = 3;

    const auto bytes = zkvBytes (style);
    // 160 fixed bytes, 140 for the one section (12 in the table, 128 in the CASM block) and 6 for
    // each of its four events make 324.
    ASSERT_EQ (bytes.getSize(), 160u + 140u * 1 + 6u * 4);

    const std::vector<uint8_t> header { 'z', 'K', 'V', 't', 'y', 'l', 'e', 0,
                                        1, 0,           // version
                                        0xE0, 0x01,     // 480 ticks per quarter
                                        4, 0, 4, 0,     // 4/4
                                        0, 0, 0xBA, 0x42, // 93.0f
                                        1, 0,           // one section
                                        3, 0 };         // icon
    EXPECT_EQ (toVector (bytes, 0, 24), header);
    EXPECT_EQ (toVector (bytes, 24, 128), recordBytes (style.globalPartConfig()));

    // These 44 bytes run from 152 to 195: the table entry, four events from 164 to 187, and the
    // head of the CASM block with version 1 and one section. The section's records start right
    // behind, at 196.
    const std::vector<uint8_t> tableAndEvents {
        1, 1, 2, 0, 164, 0, 0, 0, 24, 0, 0, 0,   // Main1, 2 bars, events at 164, 24 bytes
        0, 0, 0, 3, 5, 0,                        // set-up program 5 at tick 0
        0, 0, 0, 2, 7, 80,                       // the section's own volume replaces the set-up 100
        0, 0, 0, 0, 60, 100,                     // note-on
        0xE0, 0x01, 0, 1, 60, 0,                 // note-off at 480
        'C', 'A', 'S', 'M', 1, 0, 1, 0 };
    EXPECT_EQ (toVector (bytes, 152, tableAndEvents.size()), tableAndEvents);
    EXPECT_EQ (toVector (bytes, 196), recordBytes (style.sectionPartConfig (style.sections[0])));
}

TEST (ZkvLayout, sectionTableOffsetsSizesAndKindByte)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, bar, 1)
                     .section (SectionKind::Fill, 2, bar, 2 * bar, 1)
                     .section (SectionKind::Ending, 3, 2 * bar, 3 * bar, 0)
                     .section (SectionKind::Ending, 1, 3 * bar, 4 * bar, 1)
                     .section (SectionKind::Main, 2, 4 * bar, 5 * bar, 1)
                     .note (1, 10, 60, 90, 20)
                     .note (2, 2 * bar, 62)                       // closed at the loop end
                     .controller (3, 4 * bar + 1, 1, 5)
                     .build();
    // Switches the set-up off so that the event counts below come only from the notes and the
    // controller added here.
    style.initEnabled = false;
    style.sections[2].canLoop = true;
    style.sections[4].canLoop = true;   // only an Ending carries the flag

    const auto bytes = zkvBytes (style);
    // Five entries of 12 bytes put the first event at 212. An empty section still gets an offset,
    // the place where the next section's events begin, with a size of 0.
    const uint32_t first = 152 + 12 * 5;

    EXPECT_EQ (tableEntry (bytes, 0), (TableEntry { 1, 1, 1, first, 12 }));
    EXPECT_EQ (tableEntry (bytes, 1), (TableEntry { 2, 2, 1, first + 12, 0 }));
    // The kind byte 84 is Ending, 4, plus the loop flag in the top bit. Main2 has canLoop set as
    // well but keeps the plain kind byte 1. The 4 measures come from a section that was given 0.
    EXPECT_EQ (tableEntry (bytes, 2), (TableEntry { 0x84, 3, 4, first + 12, 12 }));
    EXPECT_EQ (tableEntry (bytes, 3), (TableEntry { 4, 1, 1, first + 24, 0 }));
    EXPECT_EQ (tableEntry (bytes, 4), (TableEntry { 1, 2, 1, first + 24, 6 }));
    EXPECT_EQ (bytes.getSize(), 160u + 140u * 5 + 6u * 5);

    // The Ending written with 4 bars closes its note at the last tick of a 4-bar loop.
    EXPECT_EQ (u16At (bytes, first + 12 + 6), 4 * bar - 1);
    EXPECT_EQ (toVector (bytes, first + 30, 4), (std::vector<uint8_t> { 'C', 'A', 'S', 'M' }));
    // The five events take 30 bytes, so the CASM block starts at first + 30. After four letters
    // and a 16-bit version comes the section count, which must match the table.
    EXPECT_EQ (u16At (bytes, first + 36), 5);
}

TEST (ZkvLayout, emptyStyleIsHeaderRecordsAndCasmBlock)
{
    Style style;
    style.reset();
    const auto bytes = zkvBytes (style);

    // 24 bytes of header, 128 of global records and the 8-byte head of a CASM block that counts 0
    // sections. writeZkvStyle accepts such a style, although saveZkvFile refuses it.
    ASSERT_EQ (bytes.getSize(), 160u);
    EXPECT_EQ (toVector (bytes, 152), (std::vector<uint8_t> { 'C', 'A', 'S', 'M', 1, 0, 0, 0 }));
}

TEST (ZkvLayout, tempoIsRoundedAndClamped)
{
    // Halves round up, so 92.5 becomes 93 while 92.49 becomes 92. Finite values are then held
    // between 1 and 65535; NaN and both infinities become 120 instead of an end of that range.
    struct Case { double bpm; float written; };
    const Case cases[] {
        { 92.5, 93.0f }, { 92.49, 92.0f }, { 120.0, 120.0f }, { 0.4, 1.0f }, { -30.0, 1.0f }, { 0.0, 1.0f },
        { 65535.4, 65535.0f }, { 1.0e9, 65535.0f },
        { std::numeric_limits<double>::quiet_NaN(), 120.0f },
        { std::numeric_limits<double>::infinity(), 120.0f },
        { -std::numeric_limits<double>::infinity(), 120.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        Style style;
        style.reset();
        style.tempoBpm = c.bpm;
        EXPECT_EQ (floatAt (zkvBytes (style), 16), c.written);
    }
}

TEST (ZkvLayout, iconIsItsLowByte)
{
    Style style;
    style.reset();
    style.styleIcon = 0x105;
    const auto bytes = zkvBytes (style);
    // Both bytes of the field are read, so this also shows that the high byte is written as 0 and
    // not as the 1 of 0x105.
    EXPECT_EQ (u16At (bytes, 22), 5);
}

//==============================================================================
TEST (ZkvSectionEvents, notesAreCutToTheLoop)
{
    struct Case
    {
        const char* what;
        std::function<Style()> style;   // set-up switched off below
        std::vector<std::string> expected;
    };

    // The loop follows from the measures, not from the section's end: two bars give 3840 ticks,
    // with 3839 as the last. That is why a section that ends at tick 1000 still keeps a note-off
    // at 1300. Note-offs are matched by counting: after two note-ons and one note-off at 500, one
    // note is still open and is closed at 3839.
    const Case cases[] {
        { "a note-off past the loop moves to its last tick",
          [] { return twoBarMain().note (1, 3700, 60, 90, 300).build(); },
          { "3700 ch1 on60/90", "3839 ch1 off60/0" } },
        { "a note never closed is closed at the last tick with velocity 0",
          [] { return twoBarMain().note (1, 100, 64, 80).build(); },
          { "100 ch1 on64/80", "3839 ch1 off64/0" } },
        { "two note-ons and one note-off: one kept, one closing note-off",
          [] { return twoBarMain().note (1, 0, 60, 90, 500).note (1, 200, 60, 91).build(); },
          { "0 ch1 on60/90", "200 ch1 on60/91", "500 ch1 off60/0", "3839 ch1 off60/0" } },
        { "a note-off of a note from before the section is dropped",
          [] { return StyleBuilder().section (SectionKind::Main, 1, 100, 3940, 2)
                          .note (1, 50, 60, 90, 60).note (1, 300, 62, 90, 10).build(); },
          { "200 ch1 on62/90", "210 ch1 off62/0" } },
        { "events at or after the section end are dropped, the note-offs of open notes kept",
          [] { return StyleBuilder().section (SectionKind::Main, 1, 0, 1000, 2)
                          .note (1, 900, 60, 90, 400).controller (1, 1000, 7, 1).note (1, 1100, 61, 90, 10).build(); },
          { "900 ch1 on60/90", "1300 ch1 off60/0" } },
        { "past the loop, a note-off of no open note is dropped",
          [] { return twoBarMain().note (1, 3000, 60, 90, 1000).note (1, 3500, 61, 90, 100).note (1, 3950, 62, 90, 100).build(); },
          { "3000 ch1 on60/90", "3500 ch1 on61/90", "3600 ch1 off61/0", "3839 ch1 off60/0" } },
        { "velocities and values are clamped to 0..127",
          []
          {
              auto style = twoBarMain().note (1, 0, 60, 300).controller (1, 5, 11, -4).controller (1, 6, 11, 999).build();
              // Gives the open note a note-off of velocity 200 at tick 10. Without it the note
              // would be closed at the loop end with velocity 0, and the clamp would not be seen.
              addNoteOff (style, 1, 10, 60, 200);
              return style;
          },
          { "0 ch1 on60/127", "5 ch1 cc11=0", "6 ch1 cc11=127", "10 ch1 off60/127" } },
        { "program changes carry 0, pitch bends their two 7-bit halves",
          [] { return twoBarMain().program (1, 1, 17).pitchBend (1, 2, 8192).pitchBend (1, 3, 16383)
                          .pitchBend (1, 4, 129).build(); },
          { "1 ch1 prog17/0", "2 ch1 bend8192", "3 ch1 bend16383", "4 ch1 bend129" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto style = c.style();
        style.initEnabled = false;
        EXPECT_EQ (sectionEvents (style), c.expected);
    }
}

TEST (ZkvSectionEvents, noteOffsComeBeforeNoteOnsAtOneTick)
{
    // A repeated note whose old note-off and new note-on share a tick, in either list order.
    auto style = twoBarMain().note (1, 0, 60, 90, 480).note (1, 480, 60, 91, 480).build();
    // Channel 2 gets its list from a second builder, with the note-on at 480 already in it.
    // addNoteOff then puts the old note's end behind that note-on, the opposite of channel 1's
    // list order.
    style.channelEvents[1] = StyleBuilder().note (2, 0, 60, 90).note (2, 480, 60, 91, 480).build().channelEvents[1];
    addNoteOff (style, 2, 480, 60);

    EXPECT_EQ (sectionEvents (style),
               (std::vector<std::string> { "0 ch1 on60/90", "0 ch2 on60/90",
                                           "480 ch1 off60/0", "480 ch1 on60/91", "480 ch2 off60/0", "480 ch2 on60/91",
                                           "960 ch1 off60/0", "960 ch2 off60/0" }));
}

TEST (ZkvSectionEvents, noteOfNoLengthKeepsOneTick)
{
    // Written note-off first at their own tick, such notes would hang on the device; real
    // style files have them.
    auto style = twoBarMain().note (1, 480, 67, 90).build();
    // The note-on and its note-off share tick 480. As note-offs are written ahead of note-ons at a
    // tick, the end is moved to 481 so that it still follows its note.
    addNoteOff (style, 1, 480, 67);

    EXPECT_EQ (sectionEvents (style), (std::vector<std::string> { "480 ch1 on67/90", "481 ch1 off67/0" }));
}

TEST (ZkvSectionEvents, noteOnAtTheLastTickOfTheLoopIsNotWritten)
{
    // Its closing note-off would share its tick and come first.
    auto style = twoBarMain().note (1, 3839, 60).note (1, 3839, 62, 90, 1).note (2, 3838, 64, 90, 5).build();

    // Only the note at 3838 is left. Its end at 3843 is pulled back to 3839, one tick after its
    // start, so this is the latest note-on that still has room for a note-off.
    EXPECT_EQ (sectionEvents (style), (std::vector<std::string> { "3838 ch2 on64/90", "3839 ch2 off64/0" }));
}

TEST (ZkvSectionEvents, reStrikeOfANoteHeldFromBeforeTheSection)
{
    struct Case
    {
        const char* what;
        std::function<void (StyleBuilder&)> events;   // section Main1 at 1920..5760, 2 bars
        std::vector<std::string> expected;
    };

    // Note 60 sounds from 1000 to 2160, before and into the section.
    const Case cases[] {
        { "its note-off is kept ahead of the note-on, the new note keeps its own note-off",
          [] (StyleBuilder& b) { b.note (1, 2160, 60, 91, 100); },
          { "240 ch1 off60/0", "240 ch1 on60/91", "340 ch1 off60/0" } },
        { "the new note is closed at the loop end",
          [] (StyleBuilder& b) { b.note (1, 2160, 60, 91); },
          { "240 ch1 off60/0", "240 ch1 on60/91", "3839 ch1 off60/0" } },
        { "a stray note-off without a note-on at its tick is dropped",
          [] (StyleBuilder& b) { b.note (1, 2161, 60, 91, 10); },
          { "241 ch1 on60/91", "251 ch1 off60/0" } },
        { "a note-on of another note does not keep it",
          [] (StyleBuilder& b) { b.note (1, 2160, 61, 91, 10); },
          { "240 ch1 on61/91", "250 ch1 off61/0" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto builder = mainAfterSetup();
        // The held note starts at 1000 and lasts 1160 ticks, so it ends at 2160, which is tick 240
        // of the section. Its note-on is never part of the section, so normally its note-off would
        // be dropped.
        builder.note (1, 1000, 60, 90, 1160);
        c.events (builder);
        EXPECT_EQ (sectionEvents (builder.build()), c.expected);
    }
}

TEST (ZkvSectionEvents, bendRangeReachesTheDeviceWhole)
{
    // The bend range as the MIDI import inserts it (101, 100, 6, 38), in the set-up and in the
    // section; the other controllers of a tick keep their list order.
    auto style = mainAfterSetup()
                     .controller (1, 0, 101, 0).controller (1, 0, 100, 0).controller (1, 0, 6, 12).controller (1, 0, 38, 0)
                     .controller (2, bar + 480, 10, 30).controller (2, bar + 480, 101, 0).controller (2, bar + 480, 7, 90)
                     .controller (2, bar + 480, 100, 0).controller (2, bar + 480, 6, 2).controller (2, bar + 480, 38, 0)
                     .controller (3, bar + 10, 38, 0).controller (3, bar + 10, 6, 64).controller (3, bar + 10, 98, 3)
                     .controller (3, bar + 10, 99, 1)
                     .build();

    // Data entry, controllers 6 and 38, applies to the parameter selected last. The select
    // controllers therefore go first, 101 before 100 and 99 before 98, and 6 goes before 38, even
    // where the list has them the other way round, as on channel 3. On channel 2 the pan and
    // volume keep their order in between.
    EXPECT_EQ (sectionEvents (style),
               (std::vector<std::string> { "0 ch1 cc101=0", "0 ch1 cc100=0", "0 ch1 cc6=12", "0 ch1 cc38=0",
                                           "10 ch3 cc99=1", "10 ch3 cc98=3", "10 ch3 cc6=64", "10 ch3 cc38=0",
                                           "480 ch2 cc101=0", "480 ch2 cc100=0", "480 ch2 cc10=30", "480 ch2 cc7=90",
                                           "480 ch2 cc6=2", "480 ch2 cc38=0" }));
}

TEST (ZkvSectionEvents, setUpValuesAtTheFirstTick)
{
    struct Case
    {
        const char* what;
        std::function<void (StyleBuilder&)> events;   // set-up region 0..1919, section from 1920
        std::vector<std::string> expected;
        // A case that leaves this out runs with the set-up on; only the last one switches it off.
        bool setUpOn = true;
    };

    // The set-up region is boiled down to the last program and the last value of each controller,
    // which are added at the section's tick 0. Controller 11 is set to 1 at tick 0 and to 300 at
    // tick 500, so it appears once, at its first place, with 300 clamped to 127. A value of the
    // section at tick 1920 replaces the set-up's only for the program and for the controllers in
    // setupOverrideControllers.
    const Case cases[] {
        { "the section's own volume replaces the set-up value",
          [] (StyleBuilder& b) { b.controller (1, 0, 7, 100).controller (1, bar, 7, 80); },
          { "0 ch1 cc7=80" } },
        { "a controller outside the thirty is written twice, the set-up value second",
          [] (StyleBuilder& b) { b.controller (1, 0, 1, 100).controller (1, bar, 1, 80); },
          { "0 ch1 cc1=80", "0 ch1 cc1=100" } },
        { "a value the section sets later than its first tick does not replace it",
          [] (StyleBuilder& b) { b.controller (1, 0, 7, 100).controller (1, bar + 1, 7, 80); },
          { "0 ch1 cc7=100", "1 ch1 cc7=80" } },
        { "the section's own program replaces the set-up program",
          [] (StyleBuilder& b) { b.program (1, 0, 4).program (1, bar, 9); },
          { "0 ch1 prog9/0" } },
        { "the last value of the set-up region wins and keeps its first place",
          [] (StyleBuilder& b) { b.controller (1, 0, 11, 1).controller (1, 0, 1, 5).controller (1, 500, 11, 300)
                                  .controller (1, 1000, 1, -7).program (1, 10, 3).program (1, 20, 4); },
          { "0 ch1 prog4/0", "0 ch1 cc11=127", "0 ch1 cc1=0" } },
        { "events after the set-up tick are not set-up values",
          [] (StyleBuilder& b) { b.controller (1, bar, 91, 40).controller (1, bar + 1, 93, 50); },
          { "0 ch1 cc91=40", "1 ch1 cc93=50" } },
        { "the set-up tick itself belongs to the set-up region",
          [] (StyleBuilder& b) { b.controller (1, bar - 1, 93, 5); },
          { "0 ch1 cc93=5" } },
        { "at a set-up tick on the section start its first values are its own only",
          [] (StyleBuilder& b) { b.initTick (bar).controller (1, bar, 1, 5).controller (1, bar, 7, 9); },
          { "0 ch1 cc7=9", "0 ch1 cc1=5" } },
        { "pitch bend and notes of the set-up region are not repeated",
          [] (StyleBuilder& b) { b.pitchBend (1, 0, 100).note (1, 0, 60, 90, 10); },
          {} },
        { "with the set-up switched off nothing is repeated",
          [] (StyleBuilder& b) { b.controller (1, 0, 7, 100).program (2, 0, 1); },
          {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto builder = mainAfterSetup();
        c.events (builder);
        auto style = builder.build();
        style.initEnabled = c.setUpOn;
        EXPECT_EQ (sectionEvents (style), c.expected);
    }
}

TEST (ZkvSectionEvents, theFirstSectionsStartValuesAtTheSetUpTickStayItsOwn)
{
    // As the import makes a Yamaha style: "SInt" at 0, the set-up tick at Main1's start.
    const auto style = StyleBuilder()
                           .initTick (bar)
                           .section (SectionKind::Main, 1, bar, 2 * bar)
                           .section (SectionKind::Main, 2, 2 * bar, 3 * bar)
                           .section (SectionKind::Fill, 1, 3 * bar, 4 * bar)
                           .controller (1, 0, 7, 100).program (1, 0, 5).controller (2, 0, 10, 30)
                           .controller (1, bar, 7, 11).program (1, bar, 9).controller (2, bar, 91, 40)
                           .controller (1, 3 * bar, 7, 90)
                           .build();

    struct Case { size_t section; std::vector<std::string> expected; };

    // Tick 1920 is both the set-up tick and the start of Main1. Main2 must get volume 100 and
    // program 5 from tick 0 rather than Main1's 11 and 9, and Main1's controller 91 on channel 2
    // must not reach it either. Fill1 sets its own volume of 90 and takes the rest from the
    // set-up.
    const Case cases[] = {
        { 0, { "0 ch1 prog9/0", "0 ch1 cc7=11", "0 ch2 cc10=30", "0 ch2 cc91=40" } },
        { 1, { "0 ch1 prog5/0", "0 ch1 cc7=100", "0 ch2 cc10=30" } },   // none of Main1's start values
        { 2, { "0 ch1 prog5/0", "0 ch1 cc7=90", "0 ch2 cc10=30" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (style.sections[c.section].name);
        EXPECT_EQ (sectionEvents (style, c.section), c.expected);
    }

    // And so in the file read back: each section's mixer is its own.
    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (zkvBytes (style), loaded, error)) << error;
    // The reader takes mixer values from the controllers at a section's first tick. Leaked start
    // values would therefore show here too, for instance as a reverb of 40 in Main2.
    EXPECT_EQ (loaded.channelSettings (true, "Main1", 1).volume, 11);
    EXPECT_EQ (loaded.channelSettings (true, "Main2", 1).volume, 100);
    EXPECT_EQ (loaded.channelSettings (true, "Main2", 2).reverb, 0);
    EXPECT_EQ (loaded.channelSettings (true, "Fill1", 1).volume, 90);
}

TEST (ZkvFileSize, countsWhatTheWriterWrites)
{
    struct Case { const char* what; Style style; };

    auto withZeroMeasures = StyleBuilder().section (SectionKind::Main, 1, 0, 4 * bar, 0).note (1, 3 * bar, 60).build();

    // The cases cover what makes the number of written events differ from the number in the lists:
    // set-up values added to each section, closing note-offs added, stray note-offs and late
    // events dropped.
    const Case cases[] = {
        { "no section", StyleBuilder().build() },
        { "set-up values and closing note-offs",
          StyleBuilder().initTick (bar).controller (1, 0, 7, 90).program (2, 10, 3)
                        .section (SectionKind::Main, 1, bar, 2 * bar).section (SectionKind::Main, 2, 2 * bar, 3 * bar)
                        .note (1, bar + 10, 60).note (2, 2 * bar, 62, 100, 40).build() },
        { "stray note-offs and events past the loop",
          StyleBuilder().section (SectionKind::Main, 1, bar, 3 * bar, 1).note (1, bar - 10, 60, 100, 20)
                        .note (1, 2 * bar + 10, 64).controller (3, 2 * bar + 5, 1, 4).build() },
        { "a section of no measures is written with four", std::move (withZeroMeasures) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = zkvBytes (c.style);
        // The size is worked out separately from the file, so it is held against the real byte
        // count and, section by section, against the encoder. A change in which events are written
        // has to show in both.
        const auto size = measureZkvFile (c.style);

        EXPECT_EQ (size.bytes, (int64_t) bytes.getSize());
        ASSERT_EQ (size.sectionEvents.size(), c.style.sections.size());
        int64_t total = 0;

        for (size_t i = 0; i < c.style.sections.size(); ++i)
        {
            EXPECT_EQ (size.sectionEvents[i], (int64_t) sectionEvents (c.style, i).size()) << i;
            total += size.sectionEvents[i];
        }

        EXPECT_EQ (size.totalEvents, total);

        // This report gives the same totals as int values and must agree with the 64-bit ones.
        const auto report = zkvDeviceSizeReport (c.style);
        EXPECT_EQ (report.totalEvents, (int) total);
        EXPECT_EQ (report.estimatedBytes, (int) bytes.getSize());
    }
}

TEST (ZkvSectionEvents, programsAndControllersOfATickReachTheDeviceBeforeItsNotes)
{
    // At one tick of a channel: note-offs, then every other event in the style's order (bank,
    // program and mixer first at tick 0), then note-ons; in the list below a program change,
    // controllers and a bend stand before or among the note-ons of their tick.
    auto style = mainAfterSetup()
                     .program (1, 0, 2).controller (1, 0, 10, 30)
                     .note (1, bar, 60, 100, 480).controller (1, bar, 1, 9).program (1, bar, 5).pitchBend (1, bar, 8000)
                     .controller (1, bar, 7, 90)
                     .controller (1, bar + 480, 11, 40).program (1, bar + 480, 7).note (1, bar + 480, 62, 100, 240)
                     .pitchBend (1, bar + 480, 9000).controller (1, bar + 480, 1, 3)
                     .controller (2, bar + 480, 7, 50).note (2, bar + 480, 40, 90, 10).program (2, bar + 480, 1)
                     .build();

    // At tick 0 the section's program 5 replaces the set-up's 2, and the set-up's pan of 30 joins
    // the mixer values after the volume, ahead of controller 1. At tick 480 no such sorting takes
    // place: the middle events keep the list order, with the note-off moved to the front and the
    // note-on to the end.
    expectThroughTheFile (style, { "0 ch1 prog5/0", "0 ch1 cc7=90", "0 ch1 cc10=30", "0 ch1 cc1=9", "0 ch1 bend8000",
                                   "0 ch1 on60/100",
                                   "480 ch1 off60/0", "480 ch1 cc11=40", "480 ch1 prog7/0", "480 ch1 bend9000",
                                   "480 ch1 cc1=3", "480 ch1 on62/100",
                                   "480 ch2 cc7=50", "480 ch2 prog1/0", "480 ch2 on40/90", "490 ch2 off40/0",
                                   "720 ch1 off62/0" });
}

TEST (ZkvSectionEvents, setUpParameterSettingsReachTheDeviceWhole)
{
    struct Case
    {
        const char* what;
        std::function<void (StyleBuilder&)> events;   // set-up region 0..1919, section from 1920
        std::vector<std::string> expected;            // the section's tick 0, channel 1
    };

    // Selects a registered parameter through controllers 101 and 100. The pair 0, 0 is the pitch
    // bend range and 127, 127 the null parameter, which leaves nothing selected for later data
    // entry.
    auto rpn = [] (StyleBuilder& b, int tick, int msb, int lsb) { b.controller (1, tick, 101, msb).controller (1, tick, 100, lsb); };
    const std::vector<std::string> bendRange2 { "0 ch1 cc101=0", "0 ch1 cc100=0", "0 ch1 cc6=2", "0 ch1 cc38=0" };
    const std::vector<std::string> nullParameter { "0 ch1 cc101=127", "0 ch1 cc100=127" };
    // Takes the first list by value and appends the second to it, so the shared lists above stay
    // unchanged between cases.
    auto then = [] (std::vector<std::string> a, const std::vector<std::string>& b) { a.insert (a.end(), b.begin(), b.end()); return a; };

    // Parameter settings cannot be cut down to one last value per controller. Two parameters use
    // the same controllers 101, 100 and 6, so only the second, with 64, would be left and the bend
    // range of 12 would be lost. They are instead kept as whole groups, one for each parameter, in
    // the order they first appear.
    const Case cases[] {
        { "a bend range followed by the null parameter",
          [&] (StyleBuilder& b) { rpn (b, 0, 0, 0); b.controller (1, 0, 6, 2).controller (1, 0, 38, 0); rpn (b, 0, 127, 127); },
          then (bendRange2, nullParameter) },
        { "the same spread over the set-up region",
          [&] (StyleBuilder& b) { b.controller (1, 0, 101, 0).controller (1, 10, 100, 0).controller (1, 20, 6, 2)
                                   .controller (1, 20, 38, 0); rpn (b, 30, 127, 127); },
          then (bendRange2, nullParameter) },
        { "two parameters",
          [&] (StyleBuilder& b) { rpn (b, 0, 0, 0); b.controller (1, 0, 6, 12); rpn (b, 0, 0, 1); b.controller (1, 0, 6, 64); },
          { "0 ch1 cc101=0", "0 ch1 cc100=0", "0 ch1 cc6=12", "0 ch1 cc101=0", "0 ch1 cc100=1", "0 ch1 cc6=64" } },
        { "a parameter set again keeps its first place and takes its last value; the last select closes",
          [&] (StyleBuilder& b) { rpn (b, 0, 0, 0); b.controller (1, 0, 6, 2); rpn (b, 0, 0, 1); b.controller (1, 0, 6, 64);
                                  // The bend range appears once, in first place and with its last
                                  // value 12. Parameter 0, 1 was written after it, so the closing
                                  // select of 0, 0 is needed to leave selected what the set-up
                                  // left selected.
                                  rpn (b, 0, 0, 0); b.controller (1, 0, 6, 12); },
          { "0 ch1 cc101=0", "0 ch1 cc100=0", "0 ch1 cc6=12", "0 ch1 cc101=0", "0 ch1 cc100=1", "0 ch1 cc6=64",
            "0 ch1 cc101=0", "0 ch1 cc100=0" } },
        { "an NRPN and an RPN",
          [&] (StyleBuilder& b) { b.controller (1, 0, 99, 1).controller (1, 0, 98, 8).controller (1, 0, 6, 70); rpn (b, 0, 0, 0);
                                  b.controller (1, 0, 6, 2); },
          { "0 ch1 cc99=1", "0 ch1 cc98=8", "0 ch1 cc6=70", "0 ch1 cc101=0", "0 ch1 cc100=0", "0 ch1 cc6=2" } },
        { "Reset All Controllers before the values it would reset",
          [] (StyleBuilder& b) { b.controller (1, 0, 7, 90).controller (1, 0, 121, 0).controller (1, 0, 10, 30)
                                  .program (1, 0, 5).controller (1, 0, 0, 1).controller (1, 0, 1, 4); },
          { "0 ch1 cc121=0", "0 ch1 cc0=1", "0 ch1 prog5/0", "0 ch1 cc7=90", "0 ch1 cc10=30", "0 ch1 cc1=4" } },
        { "after the bank, program and mixer values, before the other controllers of the set-up",
          [&] (StyleBuilder& b) { b.controller (1, 0, 1, 4).controller (1, 0, 7, 90); rpn (b, 0, 0, 0); b.controller (1, 0, 6, 2)
                                  .controller (1, 0, 38, 0); rpn (b, 0, 127, 127); },
          then (then ({ "0 ch1 cc7=90" }, then (bendRange2, nullParameter)), { "0 ch1 cc1=4" }) },
        { "the section's own bend range replaces the set-up's, and its select the closing one",
          [&] (StyleBuilder& b) { rpn (b, 0, 0, 0); b.controller (1, 0, 6, 2).controller (1, 0, 38, 0); rpn (b, 0, 127, 127);
                                  // The set-up ends on the null parameter, but the section selects
                                  // the bend range again at its own first tick. The set-up's group
                                  // and its closing select are both left out; if the null select
                                  // came last, later data entry in the section would have no
                                  // effect.
                                  rpn (b, bar, 0, 0); b.controller (1, bar, 6, 12).controller (1, bar, 38, 0); },
          { "0 ch1 cc101=0", "0 ch1 cc100=0", "0 ch1 cc6=12", "0 ch1 cc38=0" } },
        { "a section setting another parameter comes after the set-up's",
          [&] (StyleBuilder& b) { rpn (b, 0, 0, 0); b.controller (1, 0, 6, 2).controller (1, 0, 38, 0);
                                  // The section sets parameter 0, 1 here, which does not touch the
                                  // bend range. The set-up's group stays and has to come first, so
                                  // that the section's own select is the one in force afterwards.
                                  rpn (b, bar, 0, 1); b.controller (1, bar, 6, 64); },
          then (bendRange2, { "0 ch1 cc101=0", "0 ch1 cc100=1", "0 ch1 cc6=64" }) },
        { "a data entry of the section that relies on the set-up's select keeps that select",
          [&] (StyleBuilder& b) { rpn (b, 0, 0, 0); b.controller (1, 0, 6, 2); b.controller (1, bar, 6, 12); },
          { "0 ch1 cc101=0", "0 ch1 cc100=0", "0 ch1 cc6=2", "0 ch1 cc6=12" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto builder = mainAfterSetup();
        c.events (builder);
        expectThroughTheFile (builder.build(), c.expected);
    }
}

TEST (ZkvSectionEvents, aSectionsOwnFirstTickValueReplacesTheSetUpValueOfTheThirtyControllers)
{
    // The set-up sets each controller to 100, the section to 80 at its first tick. A neighbour
    // of the thirty is written twice, the set-up value second.
    std::vector<int> numbers (setupOverrideControllers.begin(), setupOverrideControllers.end());
    // Numbers next to the replaced controllers, plus others outside the list such as 96, 97 and
    // 121. They show that the replacement does not spread to a neighbour.
    const std::vector<int> neighbours { 1, 4, 8, 31, 33, 39, 63, 66, 70, 80, 83, 86, 92, 95, 96, 97, 102, 121, 125 };
    numbers.insert (numbers.end(), neighbours.begin(), neighbours.end());

    for (const auto number : numbers)
    {
        SCOPED_TRACE (number);
        const auto style = mainAfterSetup().controller (1, 0, number, 100).controller (1, bar, number, 80).build();
        const auto cc = "0 ch1 cc" + std::to_string (number);
        // What is expected is worked out from setupOverrideControllers itself, so a change to that
        // list changes the expectation here as well.
        const bool replaces = std::find (setupOverrideControllers.begin(), setupOverrideControllers.end(), number)
                                  != setupOverrideControllers.end();

        const auto expected = replaces ? std::vector<std::string> { cc + "=80" }
                                       : std::vector<std::string> { cc + "=80", cc + "=100" };
        EXPECT_EQ (sectionEvents (style), expected);
    }
}

TEST (ZkvSectionEvents, firstTickOrderOfOneChannel)
{
    // The events of the first tick are added almost in reverse of the order they must come out in.
    // The note at bar - 100 ends exactly on the section start, where note 62 is struck again, so
    // its note-off is kept.
    auto style = mainAfterSetup()
                     .note (1, bar, 64).pitchBend (1, bar, 8192).controller (1, bar, 1, 5)
                     .controller (1, bar, 93, 1).controller (1, bar, 91, 2).controller (1, bar, 11, 3)
                     .controller (1, bar, 10, 4).controller (1, bar, 7, 5).program (1, bar, 6)
                     .controller (1, bar, 32, 7).controller (1, bar, 0, 8)
                     .note (1, bar - 100, 62, 90, 100).note (1, bar, 62).note (1, bar, 60)
                     .controller (2, 0, 7, 99)
                     .build();

    // Bank and program lead because a program change uses the bank selected before it. Volume, pan
    // and the other mixer values follow, then the remaining controller and the bend. Note-ons come
    // last, sorted by note number: 60, 62, 64 although they were added as 64, 62, 60. Channel 2
    // follows only after all of channel 1's events at that tick.
    EXPECT_EQ (sectionEvents (style),
               (std::vector<std::string> { "0 ch1 off62/0", "0 ch1 cc0=8", "0 ch1 cc32=7", "0 ch1 prog6/0", "0 ch1 cc7=5",
                                           "0 ch1 cc10=4", "0 ch1 cc11=3", "0 ch1 cc91=2", "0 ch1 cc93=1", "0 ch1 cc1=5",
                                           "0 ch1 bend8192", "0 ch1 on60/100", "0 ch1 on62/100", "0 ch1 on64/100",
                                           "0 ch2 cc7=99",
                                           "3839 ch1 off60/0", "3839 ch1 off62/0", "3839 ch1 off64/0" }));
}

//==============================================================================
TEST (ZkvWriter, refusesWhatTheDeviceCannotHold)
{
    struct Case
    {
        const char* what;
        int ppqn, numerator, denominator;
        std::vector<int> measures;   // one Main section each
        const char* error;            // nullptr: written
    };

    // A loop is measures times ticks per measure and may be 65535 at most. 34 bars of 1920 make
    // 65280 and fit, 35 make 67200 and do not. At 512 ticks per quarter a bar has 2048, so 31 bars
    // pass, 32 give 65536, and both Main3 and Main4 are named in the message. With 1 tick per
    // quarter, 1/8 would be half a tick per measure, which is refused as a header error.
    const Case cases[] {
        { "loop of 35 bars at 4/4", 480, 4, 4, { 34, 35 }, "Bölüm döngüsü cihaz sınırını aşıyor (en çok 65535 tick): Main2" },
        { "loop of exactly 65535 ticks", 4369, 15, 4, { 1 }, nullptr },
        { "one tick more", 512, 4, 4, { 31, 1, 32, 40 },
          "Bölüm döngüsü cihaz sınırını aşıyor (en çok 65535 tick): Main3, Main4" },
        { "0 bars stand for 4", 4096, 4, 4, { 0 }, "Bölüm döngüsü cihaz sınırını aşıyor (en çok 65535 tick): Main1" },
        { "a measure count beyond 16 bits", 1, 1, 4, { 65536 },
          "Bölüm döngüsü cihaz sınırını aşıyor (en çok 65535 tick): Main1" },
        { "denominator 0", 480, 4, 0, { 1 }, "Başlık değerleri geçersiz" },
        { "numerator 0", 480, 0, 4, { 1 }, "Başlık değerleri geçersiz" },
        { "below one tick per measure", 1, 1, 8, { 1 }, "Başlık değerleri geçersiz" },
        { "negative", 480, -4, 4, { 1 }, "Başlık değerleri geçersiz" },
        { "more sections than the table counts", 480, 4, 4, std::vector<int> (65536, 1),
          "Bölüm sayısı cihaz sınırını aşıyor (en çok 65535): 65536" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StyleBuilder builder;
        builder.ticksPerQuarter (c.ppqn).timeSignature (c.numerator, c.denominator);

        // Start and end are both 0 because only the measure count matters to these limits.
        for (size_t i = 0; i < c.measures.size(); ++i)
            builder.section (SectionKind::Main, (int) i + 1, 0, 0, c.measures[i]);

        const auto style = builder.build();
        juce::MemoryBlock bytes;
        juce::String error;

        if (c.error == nullptr)
        {
            EXPECT_TRUE (writeZkvStyle (style, bytes, error)) << error;
            continue;
        }

        EXPECT_FALSE (writeZkvStyle (style, bytes, error));
        EXPECT_EQ (error, utf8 (c.error));
        // A refused write leaves nothing in the block, so a caller cannot mistake part of a file
        // for a result.
        EXPECT_EQ (bytes.getSize(), 0u);

        test::TemporaryFolder folder;
        const auto file = folder.file ("Old.zkv");
        // The target already holds a file. Its text must survive the refused save, which means the
        // style has to be checked before the file is touched.
        ASSERT_TRUE (file.replaceWithText ("old"));
        EXPECT_FALSE (saveZkvFile (style, file, error));
        EXPECT_EQ (error, utf8 (c.error));
        EXPECT_EQ (file.loadFileAsString(), "old");
    }
}

TEST (ZkvWriter, theLongestLoopIsTheOneTheSizeReportAllows)
{
    // 15/4 at 4369 ticks per quarter: one measure of 65535 ticks.
    auto style = StyleBuilder().ticksPerQuarter (4369).timeSignature (15, 4)
                     .section (SectionKind::Main, 1, 0, 70000, 1).note (1, 65000, 60).build();
    // The loop covers ticks 0 to 65534, so the open note is closed at 65534, which still fits the
    // 16-bit tick of an event.
    EXPECT_EQ (sectionEvents (style), (std::vector<std::string> { "65000 ch1 on60/100", "65534 ch1 off60/0" }));
    EXPECT_EQ (style.deviceSizeReport().overflowList, juce::String());
    EXPECT_EQ (style.deviceSizeReport().maxMeasures, 1);

    // A measure of 65536 ticks: both refuse it.
    style.ppqn = 16384;
    style.timeSigNumerator = 4;
    juce::MemoryBlock bytes;
    juce::String error;
    EXPECT_FALSE (writeZkvStyle (style, bytes, error));
    EXPECT_EQ (style.deviceSizeReport().overflowList, "Main1 (1)");
    // Not even a single measure fits at 65536 ticks, so the report allows 0. It was 1 before the
    // change, when a measure was exactly 65535.
    EXPECT_EQ (style.deviceSizeReport().maxMeasures, 0);
}

TEST (ZkvWriter, sectionNumbersMustFitTheirByte)
{
    // 256 sections of one kind: Main256 would be written as Main0.
    StyleBuilder builder;

    for (int n = 1; n <= 256; ++n)
        builder.section (SectionKind::Main, n, (n - 1) * bar, n * bar, 1);

    auto style = builder.note (1, 255 * bar, 60, 90, 10).build();
    juce::MemoryBlock bytes;
    juce::String error;
    EXPECT_FALSE (writeZkvStyle (style, bytes, error));
    EXPECT_EQ (error, utf8 ("Bölüm numarası cihaz sınırını aşıyor (en çok 255): Main256"));
    EXPECT_EQ (bytes.getSize(), 0u);

    test::TemporaryFolder folder;
    const auto file = folder.file ("Many.zkv");
    EXPECT_FALSE (saveZkvFile (style, file, error));
    // No file existed before the refused save, and none may be left behind.
    EXPECT_FALSE (file.exists());

    // 255 of them fit, and every one reads back under its own name with its own table.
    style.sections.pop_back();
    // Drops the tables the builder made and creates one for Main255 only. Index 4 is channel 5,
    // whose high key of 3 must come back under that name, while Main1 reads back as 6.
    style.sectionChannels.clear();
    style.sectionChannels["Main255"][4].highKey = 3;
    ASSERT_TRUE (writeZkvStyle (style, bytes, error)) << error;
    EXPECT_EQ (tableEntry (bytes, 254).number, 255);

    Style loaded;
    ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
    ASSERT_EQ (loaded.sections.size(), 255u);
    EXPECT_EQ (loaded.sections.back().name, "Main255");
    EXPECT_EQ (loaded.sectionChannels.size(), 255u);
    EXPECT_EQ (loaded.channelSettings (true, "Main255", 5).highKey, 3);
    EXPECT_EQ (loaded.channelSettings (true, "Main1", 5).highKey, 6);
}

TEST (ZkvSave, writesReplacesAndRefuses)
{
    test::TemporaryFolder folder;
    const auto style = twoBarMain().note (1, 0, 60, 90, 10).build();
    juce::String error;

    const auto file = folder.file ("Groove.zkv");
    // The target exists beforehand, so the comparison below also shows that a save replaces old
    // content instead of adding to it.
    ASSERT_TRUE (file.replaceWithText ("old content"));
    ASSERT_TRUE (saveZkvFile (style, file, error)) << error;

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, zkvBytes (style));

    Style empty;
    empty.reset();
    const auto untouched = folder.file ("Empty.zkv");
    // The style has no section. The writer would produce a valid file of 160 bytes for it, but
    // saving is refused and no file appears.
    EXPECT_FALSE (saveZkvFile (empty, untouched, error));
    EXPECT_EQ (error, utf8 ("Önce bir ritim yükleyin (bölüm yok)"));
    EXPECT_FALSE (untouched.exists());

    // The first target lies in a folder that does not exist and is not created by the save; the
    // second is itself a folder. Both must give the same message with the full path.
    for (const auto& target : { folder.get().getChildFile ("missing").getChildFile ("Groove.zkv"), folder.get() })
    {
        SCOPED_TRACE (target.getFullPathName());
        // Clears the text of the call before, so the message checked below has to come from this
        // call.
        error.clear();
        EXPECT_FALSE (saveZkvFile (style, target, error));
        EXPECT_EQ (error, utf8 ("Dosya yazılamadı: ") + target.getFullPathName());
    }
}

//==============================================================================
TEST (ZkvReader, errorsInOrderLeaveTheStyleUntouched)
{
    const auto valid = zkvBytes (mainAfterSetup().note (1, bar, 60, 90, 10).build());

    struct Check
    {
        const char* message;
        std::function<void (juce::MemoryBlock&)> breakIt;
    };

    // Each case also breaks everything tested after it: the first failing test names the error.
    const std::vector<Check> checks {
        { "Dosya .zkv için çok küçük", [] (juce::MemoryBlock& b) { b.setSize (23); } },
        { "Geçersiz .zkv imzası", [] (juce::MemoryBlock& b) { b[1] = 'k'; } },
        { "Desteklenmeyen .zkv sürümü: 2", [] (juce::MemoryBlock& b) { putU16 (b, 8, 2); } },
        { "Başlık değerleri geçersiz", [] (juce::MemoryBlock& b) { putU16 (b, 14, 0); } },
        { "Dosya kesik (PartConfig/bölüm tablosu)", [] (juce::MemoryBlock& b) { putU16 (b, 20, 60); } },
    };

    // The target holds a section, a note and its own names. A reader that changed the style before
    // finishing its checks would alter the fingerprint.
    auto target = twoBarMain().note (3, 5, 40, 70, 5).build();
    target.name = "Kept";
    target.sourceFileName = "Kept.mid";
    const auto before = fingerprint (target);

    for (size_t i = 0; i < checks.size(); ++i)
    {
        SCOPED_TRACE (checks[i].message);
        auto bytes = valid;

        // Applies the changes from the last one down to number i. For i = 2 the version, the
        // header values and the section count are all wrong, and the message must be the one about
        // the version.
        for (auto j = checks.size(); j-- > i;)
            checks[j].breakIt (bytes);

        juce::String error;
        EXPECT_FALSE (readBytes (bytes, target, error));
        EXPECT_EQ (error, utf8 (checks[i].message));
        EXPECT_EQ (fingerprint (target), before);
    }
}

TEST (ZkvReader, refusedHeadersAndTables)
{
    const auto valid = zkvBytes (mainAfterSetup().section (SectionKind::Main, 2, 3 * bar, 4 * bar, 1)
                                     .note (1, bar, 60, 90, 10).build());

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> change;
        const char* message;
    };

    // The smallest accepted size is tested in steps: 24 bytes are enough for the header but not
    // for the records, and with no sections at all 151 bytes are one short of 152.
    const Case cases[] {
        { "empty file", [] (juce::MemoryBlock& b) { b.setSize (0); }, "Dosya .zkv için çok küçük" },
        { "24 bytes of header only", [] (juce::MemoryBlock& b) { b.setSize (24); }, "Dosya kesik (PartConfig/bölüm tablosu)" },
        { "no sections, records cut", [] (juce::MemoryBlock& b) { putU16 (b, 20, 0); b.setSize (151); }, "Dosya kesik (PartConfig/bölüm tablosu)" },
        { "ticks per quarter 0", [] (juce::MemoryBlock& b) { putU16 (b, 10, 0); }, "Başlık değerleri geçersiz" },
        { "numerator 0", [] (juce::MemoryBlock& b) { putU16 (b, 12, 0); }, "Başlık değerleri geçersiz" },
        { "below one tick per measure", [] (juce::MemoryBlock& b) { putU16 (b, 10, 1); putU16 (b, 12, 1); putU16 (b, 14, 8); },
          "Başlık değerleri geçersiz" },
        { "one section ending beyond the 32-bit tick range",
          [] (juce::MemoryBlock& b) { putU16 (b, 10, 65535); putU16 (b, 12, 65535); putU16 (b, 14, 1); },
          "Başlık değerleri geçersiz" },
        { "sections adding up beyond it",
          [] (juce::MemoryBlock& b) { putU16 (b, 10, 32768); putU16 (b, 12, 64); putU16 (b, 14, 1);
                                      // A measure has 32768 * 64 * 4 = 8388608 ticks here. 200 of
                                      // them make 1677721600, which one section can hold in a
                                      // signed 32-bit tick, but two such sections end at
                                      // 3355443200. Offsets 154 and 166 are the measure counts of
                                      // the two table entries.
                                      putU16 (b, 154, 200); putU16 (b, 166, 200); },
          "Başlık değerleri geçersiz" },
        { "the version in decimal", [] (juce::MemoryBlock& b) { putU16 (b, 8, 0x1234); }, "Desteklenmeyen .zkv sürümü: 4660" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = valid;
        c.change (bytes);

        Style target;
        target.reset();
        const auto before = fingerprint (target);
        juce::String error;
        EXPECT_FALSE (readBytes (bytes, target, error));
        EXPECT_EQ (error, utf8 (c.message));
        EXPECT_EQ (fingerprint (target), before);
    }

    // The eighth byte of the signature is not looked at.
    auto bytes = valid;
    // The writer puts 0 here; any other value must read just as well.
    bytes[7] = 'S';
    Style style;
    juce::String error;
    EXPECT_TRUE (readBytes (bytes, style, error)) << error;
}

TEST (ZkvReader, headerValues)
{
    struct Case { float stored; double read; };
    // The reader keeps fractions such as 93.5, although the writer only stores whole numbers.
    // Zero, negative, NaN and infinite tempos become 120.
    const Case cases[] {
        { 93.5f, 93.5 }, { 0.25f, 0.25 }, { 0.0f, 120.0 }, { -80.0f, 120.0 },
        { std::numeric_limits<float>::quiet_NaN(), 120.0 }, { std::numeric_limits<float>::infinity(), 120.0 },
        { -std::numeric_limits<float>::infinity(), 120.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        auto bytes = zkvBytes (twoBarMain().build());
        putFloat (bytes, 16, c.stored);
        bytes[22] = 7;
        bytes[23] = 1;   // only the low byte of the icon counts

        Style style;
        juce::String error;
        ASSERT_TRUE (readBytes (bytes, style, error)) << error;
        EXPECT_EQ (style.tempoBpm, c.read);
        EXPECT_EQ (style.styleIcon, 7);
    }
}

TEST (ZkvReader, eventsAreCheckedOneByOne)
{
    // One Main section whose six events are replaced by hand-made ones.
    auto style = twoBarMain().build();
    style.initEnabled = false;

    for (int i = 0; i < 6; ++i)
        style.channelEvents[0].push_back ({ i, 0, StyleEventType::controller, 1, i });

    const auto valid = zkvBytes (style);
    // With a single section the events start right behind its table entry, at 164.
    const size_t first = 152 + 12;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> event;             // 6 bytes
        std::vector<std::string> expected;      // the loaded events, as the device would have them
    };

    // The bytes are tick low, tick high, channel, type, and two data values. Only the low four
    // bits of the channel count, so 0x12 is index 2, channel 3. In the bend row the tick is 1 +
    // 256 = 257 and the value 64 * 128 + 1 = 8193. A data byte above 127 drops the event instead
    // of being clamped, except for the second byte of a program change, which is not used.
    const Case cases[] {
        { "note-on", { 10, 0, 0x12, 0, 60, 100 }, { "10 ch3 on60/100" } },
        { "note-on of velocity 0 is a note-off", { 10, 0, 0x02, 0, 60, 0 }, { "10 ch3 off60/0" } },
        { "note above 127", { 10, 0, 2, 0, 200, 100 }, {} },
        { "velocity above 127", { 10, 0, 2, 1, 60, 128 }, {} },
        { "controller above 127", { 10, 0, 2, 2, 128, 1 }, {} },
        { "controller value above 127", { 10, 0, 2, 2, 7, 255 }, {} },
        { "program above 127", { 10, 0, 2, 3, 130, 0 }, {} },
        { "program ignores its second byte", { 10, 0, 2, 3, 5, 200 }, { "10 ch3 prog5/0" } },
        { "pitch bend", { 1, 1, 2, 4, 64, 1 }, { "257 ch3 bend8193" } },
        { "pitch bend above 14 bits", { 1, 1, 2, 4, 128, 1 }, {} },
        { "unknown type", { 10, 0, 2, 5, 1, 1 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = valid;

        for (size_t i = 0; i < 6; ++i)
            bytes[first + i] = (char) c.event[i];

        Style loaded;
        juce::String error;
        ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
        EXPECT_EQ (loadedEvents (loaded, loaded.sections[0], 3), c.expected);
        // The five events left on channel 1 must survive each time: a bad event is skipped alone
        // and does not end the section.
        EXPECT_EQ (loaded.channelEvents[0].size(), 5u);
    }
}

TEST (ZkvReader, listsAreSortedByTickAfterReading)
{
    auto style = twoBarMain().build();
    style.initEnabled = false;

    for (int i = 0; i < 4; ++i)
        style.channelEvents[0].push_back ({ i, 0, StyleEventType::controller, (uint8_t) (20 + i), 0 });

    auto bytes = zkvBytes (style);
    // The controllers 20 to 23 stand in the file in that order, so each number shows where its
    // event came from. Controllers 21 and 22 now share tick 2, and only a sort that keeps equal
    // ticks in order leaves 21 first.
    putU16 (bytes, 164, 300);      // the first event, at 300, now lies after the others
    putU16 (bytes, 170, 2);        // the second shares tick 2 with the third: file order stays

    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
    EXPECT_EQ (loadedEvents (loaded, loaded.sections[0], 1),
               (std::vector<std::string> { "2 ch1 cc21=0", "2 ch1 cc22=0", "3 ch1 cc23=0", "300 ch1 cc20=0" }));
}

TEST (ZkvReader, sectionsLieEndToEnd)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 2, 0, bar, 2)
                     .section (SectionKind::Intro, 1, bar, 2 * bar, 1)
                     .section (SectionKind::Ending, 1, 2 * bar, 3 * bar, 1)
                     .section (SectionKind::Fill, 1, 3 * bar, 4 * bar, 1)
                     .build();
    style.sections[2].canLoop = true;
    auto bytes = zkvBytes (style);
    putU16 (bytes, 152 + 12 + 2, 0);   // Intro1 of 0 bars reads as the 4 the writer makes of them
    bytes[152 + 24] = (char) 0x86;     // an out-of-range kind reads as Ending, with its loop flag
    bytes[152 + 36] = (char) 0x82;     // the loop flag of a Fill is ignored

    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
    // Positions follow the order in the file while the list is sorted by kind and number. Main2
    // takes ticks 0 to 3840, Intro1 the next four bars up to 11520, then Ending1 and Fill1 one bar
    // each, so the first section in the list does not start at 0.
    EXPECT_EQ (test::describeSections (loaded), "Intro1[0/1]@3840-11520/4 Main2[1/2]@0-3840/2 "
                                                "Fill1[2/1]@13440-15360/1 Ending1[4/1]@11520-13440/1");
    EXPECT_EQ (loaded.sections[0].introOrFill, 1);
    EXPECT_EQ (loaded.sections[1].introOrFill, 0);
    EXPECT_EQ (loaded.sections[2].introOrFill, 1);
    EXPECT_FALSE (loaded.sections[2].canLoop);
    EXPECT_TRUE (loaded.sections[3].isEnding);
    EXPECT_TRUE (loaded.sections[3].canLoop);
}

TEST (ZkvReader, truncatedFileKeepsTheEventsThatFit)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, bar, 1)
                     .section (SectionKind::Main, 2, bar, 2 * bar, 1)
                     .note (1, 0, 60, 90, 10)
                     .note (1, bar, 62, 90, 10).note (1, bar + 20, 64, 90, 10)
                     .sectionTable ("Main2", [] (ChannelSettings& s, int) { s.mute = true; })
                     .build();
    style.initEnabled = false;
    auto bytes = zkvBytes (style);
    // The events start at 176 after two table entries. Five whole events fit, two of Main1 and
    // three of Main2, and the three bytes left over are not read as an event.
    bytes.setSize (152 + 24 + 6 * 5 + 3);   // inside the fourth event of Main2

    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
    EXPECT_FALSE (loaded.hasCasmExtension);
    EXPECT_EQ (loadedEvents (loaded, loaded.sections[0], 1), (std::vector<std::string> { "0 ch1 on60/90", "10 ch1 off60/0" }));
    // The note-off of note 64 was in the part cut away, so its note-on stands alone in the loaded
    // list; the reader does not add an end to it.
    EXPECT_EQ (loadedEvents (loaded, loaded.sections[1], 1),
               (std::vector<std::string> { "0 ch1 on62/90", "10 ch1 off62/0", "20 ch1 on64/90" }));
    // The CASM block went with the cut, so the mute that Main2 was given is not there and the
    // channel reads as not muted.
    EXPECT_FALSE (loaded.channelSettings (true, "Main2", 5).mute);
}

TEST (ZkvReader, casmBlockIsUsedOnlyWhenWhole)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, bar, 1)
                     .note (1, 0, 60, 90, 10)
                     .sectionTable ("Main1", [] (ChannelSettings& s, int channel) { s.mute = channel == 5; })
                     .build();
    const auto valid = zkvBytes (style);
    // The table ends at 164 and the two events of the note take 12 bytes, which puts the block at
    // 176.
    constexpr size_t casm = 152 + 12 + 6 * 2;

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> change;
        bool used;
    };

    // Any mismatch drops the whole block, but the file still loads. In the last row the table
    // admits only one event, so the block is looked for at 170, where the second event stands
    // instead of the letters.
    const Case cases[] {
        { "whole", [] (juce::MemoryBlock&) {}, true },
        { "other letters", [] (juce::MemoryBlock& b) { b[casm + 3] = 'X'; }, false },
        { "other version", [] (juce::MemoryBlock& b) { putU16 (b, casm + 4, 2); }, false },
        { "other count", [] (juce::MemoryBlock& b) { putU16 (b, casm + 6, 2); }, false },
        { "records cut", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); }, false },
        { "looked for after the furthest event data", [] (juce::MemoryBlock& b) { putU32 (b, 152 + 8, 6); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = valid;
        c.change (bytes);

        Style loaded;
        juce::String error;
        ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
        EXPECT_EQ (loaded.hasCasmExtension, c.used);
        // Channel 5 was muted only in the section's table, so its mute shows whether the block was
        // used. Channel 4 was not muted and must stay so in both cases.
        EXPECT_EQ (loaded.channelSettings (true, "Main1", 5).mute, c.used);
        EXPECT_FALSE (loaded.channelSettings (true, "Main1", 4).mute);
    }

    Style empty;
    empty.reset();
    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (zkvBytes (empty), loaded, error)) << error;
    // This file does have the letters and version of a CASM block, but with a count of 0 there are
    // no tables in it, and the flag stays off.
    EXPECT_FALSE (loaded.hasCasmExtension);
}

TEST (ZkvReader, craftedTablesCannotReadOutsideOrMultiplyEvents)
{
    // 2000 entries that all point at the whole file, then one far outside it.
    const size_t sections = 2001;
    // The block is filled with zeros, so whatever the loop below does not set is 0, including kind
    // and number of the entries.
    juce::MemoryBlock bytes (152 + 12 * sections + 6 * 1000, true);
    const auto header = zkvBytes (twoBarMain().build());
    bytes.copyFrom (header.getData(), 0, 152);
    // The header copied from a valid file counts one section, so the count has to be set after the
    // copy.
    putU16 (bytes, 20, (uint16_t) sections);

    for (size_t i = 0; i < sections; ++i)
    {
        putU16 (bytes, 152 + 12 * i + 2, 1);
        // The size claims the largest 32-bit value throughout. For the last entry, offset plus
        // size is also beyond 32 bits, so a sum kept in 32 bits would wrap to a small number and
        // seem to fit.
        putU32 (bytes, 152 + 12 * i + 4, i + 1 < sections ? 0 : 0xFFFFFFF0u);
        putU32 (bytes, 152 + 12 * i + 8, 0xFFFFFFFFu);
    }

    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
    EXPECT_EQ (loaded.sections.size(), sections);
    EXPECT_FALSE (loaded.hasCasmExtension);

    size_t events = 0;

    for (const auto& list : loaded.channelEvents)
        events += list.size();

    // The file has 30164 bytes, enough for 5027 events. If each of the 2000 entries read the whole
    // file again, about ten million would be loaded, so the total has to be limited over all
    // sections together.
    EXPECT_LE (events, bytes.getSize() / 6);
}

TEST (ZkvReader, aSectionOfNoMeasuresKeepsItsEvents)
{
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 2 * bar, 2)
                     .section (SectionKind::Main, 2, 2 * bar, 3 * bar, 1)
                     .note (1, 500, 60, 90, 10)
                     .note (1, 2 * bar + 10, 62, 90, 10)
                     .build();
    style.initEnabled = false;
    auto bytes = zkvBytes (style);
    putU16 (bytes, 152 + 2, 0);   // Main1 stored with 0 measures

    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
    // The 0 is read as 4 measures, so Main1 ends at 7680 and Main2 starts there. Its note, stored
    // at tick 10 of the section, has to move along with it. With a length of 0 both sections would
    // start at tick 0 and share their notes.
    EXPECT_EQ (test::describeSections (loaded), "Main1[1/1]@0-7680/4 Main2[1/2]@7680-9600/1");
    EXPECT_EQ (loadedEvents (loaded, loaded.sections[0], 1), (std::vector<std::string> { "500 ch1 on60/90", "510 ch1 off60/0" }));

    // Written again, each section keeps its own note.
    const auto rewritten = zkvBytes (loaded);
    // The second file states the 4 measures openly, so from here on reading and writing no longer
    // change anything.
    EXPECT_EQ (tableEntry (rewritten, 0).measures, 4);
    EXPECT_EQ (sectionEvents (loaded, 0), (std::vector<std::string> { "500 ch1 on60/90", "510 ch1 off60/0" }));
    EXPECT_EQ (sectionEvents (loaded, 1), (std::vector<std::string> { "10 ch1 on62/90", "20 ch1 off62/0" }));

    Style again;
    ASSERT_TRUE (readBytes (rewritten, again, error)) << error;
    EXPECT_TRUE (zkvBytes (again) == rewritten);
}

TEST (ZkvReader, eventsBeyondThe32BitTickRangeAreSkipped)
{
    // At 32767 ticks per measure, sections of 65535, 2 and 1 measures: the last one starts at
    // 2147450879 and ends at 2147483646, and its events at 32768 and 65535 lie at the largest
    // tick and beyond it.
    auto style = StyleBuilder()
                     .section (SectionKind::Main, 1, 0, bar, 1)
                     .section (SectionKind::Main, 2, bar, 2 * bar, 1)
                     .section (SectionKind::Main, 3, 2 * bar, 3 * bar, 1)
                     .note (1, 2 * bar + 10, 60, 90, 1000)
                     .build();
    style.initEnabled = false;
    auto bytes = zkvBytes (style);
    // 32767 * 1 * 4 / 4 gives 32767 ticks per measure. The next two changes set the measures of
    // entries 0 and 1; entry 2 keeps its single measure.
    putU16 (bytes, 10, 32767);
    putU16 (bytes, 12, 1);
    putU16 (bytes, 14, 4);
    putU16 (bytes, 152 + 2, 65535);
    putU16 (bytes, 152 + 14, 2);
    // Three table entries end at 188, where Main3's events start, because the other two sections
    // have none. These are the ticks of its note-on and, six bytes on, of its note-off.
    putU16 (bytes, 152 + 36, 32768);
    putU16 (bytes, 152 + 42, 65535);

    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (bytes, loaded, error)) << error;
    EXPECT_EQ (loaded.sections[2].endTick, 2147483646);
    ASSERT_EQ (loaded.channelEvents[0].size(), 1u);
    // The kept event lies one tick past the section's end, at the largest signed 32-bit value. The
    // limit for dropping an event is the range of the tick, not the end of its section.
    EXPECT_EQ (loaded.channelEvents[0][0].tick, 2147483647);
}

//==============================================================================
TEST (ZkvRoundTrip, styleComesBackSectionBySection)
{
    auto style = StyleBuilder()
                     .initTick (bar)
                     .program (1, 0, 5).controller (1, 0, 7, 100).controller (1, 0, 91, 30)
                     .section (SectionKind::Main, 2, 9 * bar, 10 * bar, 1)
                     .section (SectionKind::Intro, 1, bar, 3 * bar, 2)
                     .section (SectionKind::Main, 1, 3 * bar, 9 * bar, 0)
                     .section (SectionKind::Ending, 1, 10 * bar, 11 * bar, 1)
                     .note (1, bar, 36, 100, 240).note (1, 3 * bar + 480, 38, 90, 240)
                     .controller (1, 9 * bar, 7, 80).pitchBend (2, 9 * bar + 5, 9000)
                     .note (11, 10 * bar + 100, 40, 70)
                     .sectionTable ("Main1", [] (ChannelSettings& s, int channel) { s.loLimit = 30 + channel; })
                     .sectionTable ("Ending1", [] (ChannelSettings& s, int channel) { s.mute = channel == 2; })
                     .build();
    style.sections[3].canLoop = true;
    style.tempoBpm = 101.6;
    style.styleIcon = 6;

    test::TemporaryFolder folder;
    const auto file = folder.file ("Groove.zkv");
    juce::String error;
    ASSERT_TRUE (saveZkvFile (style, file, error)) << error;

    Style loaded;
    ASSERT_TRUE (loadZkvFile (file, loaded, error)) << error;

    EXPECT_EQ (loaded.name, "Groove");
    EXPECT_EQ (loaded.sourceFileName, "Groove.zkv");
    EXPECT_EQ (loaded.tempoBpm, 102.0);
    EXPECT_EQ (loaded.styleIcon, 6);
    EXPECT_EQ (loaded.ppqn, 480);
    // Each section in the file already carries the set-up values at its first tick. If a loaded
    // style still had a set-up region switched on, the next write would add values a second time.
    EXPECT_EQ (loaded.initTick, 0);
    EXPECT_FALSE (loaded.initEnabled);
    EXPECT_TRUE (loaded.hasCasmExtension);

    // Sorted by kind and number, laid end to end in the order they were written.
    EXPECT_EQ (test::describeSections (loaded), "Intro1[0/1]@1920-5760/2 Main1[1/1]@5760-13440/4 "
                                                "Main2[1/2]@0-1920/1 Ending1[4/1]@13440-15360/1");
    EXPECT_TRUE (loaded.sections[3].canLoop);
    EXPECT_EQ (test::describeSectionTables (loaded), "Ending1 Intro1 Main1 Main2");

    for (const auto& section : style.sections)
    {
        SCOPED_TRACE (section.name);
        const auto* back = loaded.findSection (section.name);
        ASSERT_NE (back, nullptr);

        // Compared with what the writer made of the section, not with the source lists, because
        // closing note-offs and set-up values are added on the way. The pointer difference gives
        // the index of the section in the vector.
        const auto written = sectionEvents (style, (size_t) (&section - style.sections.data()));

        for (int channel = 1; channel <= 16; ++channel)
            EXPECT_EQ (loadedEvents (loaded, *back, channel), onChannel (written, channel)) << "channel " << channel;

        // The loaded Main1 has its own lower key limits and Ending1 its own mute, so the tables
        // are compared by section name, as the two lists are in a different order.
        EXPECT_EQ (loaded.sectionPartConfig (*back), style.sectionPartConfig (section));
    }

    EXPECT_EQ (loaded.globalPartConfig(), style.globalPartConfig());

    // Mixer values come back from the controllers of each section's first tick.
    EXPECT_EQ (loaded.channelSettings (true, "Main2", 1).volume, 80);
    // Main1 sets no volume of its own, so the set-up's 100 comes through, while Main2 has its 80.
    // The global value agrees with Main1, although Main2 comes first in the file.
    EXPECT_EQ (loaded.channelSettings (true, "Main1", 1).volume, 100);
    EXPECT_EQ (loaded.channelSettings (true, "Intro1", 1).reverb, 30);
    EXPECT_EQ (loaded.channelSettings (false, {}, 1).volume, 100);
}

TEST (ZkvRoundTrip, loadedStyleWritesTheSameFile)
{
    auto style = StyleBuilder()
                     .initTick (bar)
                     .controller (1, 0, 101, 0).controller (1, 0, 100, 0).controller (1, 0, 6, 2).controller (1, 0, 38, 0)
                     .controller (10, 0, 0, 127).program (10, 0, 25)
                     .section (SectionKind::Intro, 1, bar, 2 * bar, 1)
                     .section (SectionKind::Main, 1, 2 * bar, 4 * bar, 2)
                     .section (SectionKind::Fill, 1, 4 * bar, 5 * bar, 1)
                     .notes (10, bar, { 36, 38, 42, 46 }, 240)
                     .note (3, 2 * bar, 40, 100, 2000).note (3, 3 * bar + 100, 40, 100)
                     .controllerRamp (4, 11, 2 * bar, 3 * bar, 60)
                     .sectionTable ("Main1", [] (ChannelSettings& s, int) { s.rtr = 4; s.highKey = 2; })
                     .build();

    // The style mixes what the writer has to treat specially: a bend range in the set-up, a bank
    // with a program, a note left open on channel 3, and a dense run of controllers.
    const auto first = zkvBytes (style);
    Style loaded;
    juce::String error;
    ASSERT_TRUE (readBytes (first, loaded, error)) << error;
    // The first file already has its events closed, ordered and filled up, so a second pass must
    // find nothing left to do. Comparing vectors lets a failure show the bytes.
    EXPECT_EQ (toVector (zkvBytes (loaded)), toVector (first));
}

TEST (ZkvLoad, unreadableFiles)
{
    test::TemporaryFolder folder;
    const auto missing = folder.file ("Missing.zkv");

    // A path that does not exist and a path that is a folder must fail alike, with the path in the
    // message.
    for (const auto& file : { missing, folder.get() })
    {
        SCOPED_TRACE (file.getFullPathName());
        Style style;
        style.reset();
        juce::String error;
        EXPECT_FALSE (loadZkvFile (file, style, error));
        EXPECT_EQ (error, utf8 ("Dosya okunamadı: ") + file.getFullPathName());
        // "New Style" is the name reset gave, so the failed load did not put the file's name into
        // the style.
        EXPECT_EQ (style.name, "New Style");
    }
}

TEST (ZkvLoad, nameComesFromTheFileName)
{
    const auto bytes = zkvBytes (twoBarMain().build());

    struct Case { const char* fileName; const char* name; };
    // Only the last extension is removed, so "Slow.Rock.zkv" keeps its first dot. When nothing is
    // left, as for ".zkv" or an empty name, a default name is used, while sourceFileName keeps the
    // text exactly as it was passed in.
    const Case cases[] { { "Groove.zkv", "Groove" }, { "Slow.Rock.zkv", "Slow.Rock" }, { "Plain", "Plain" },
                         { ".zkv", "Loaded ZKV Style" }, { "", "Loaded ZKV Style" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        Style style;
        juce::String error;
        ASSERT_TRUE (readZkvStyle (bytes, c.fileName, style, error)) << error;
        EXPECT_EQ (style.name, c.name);
        EXPECT_EQ (style.sourceFileName, c.fileName);
    }
}

} // namespace orvek

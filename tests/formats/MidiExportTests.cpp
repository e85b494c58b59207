/*
 * Checks the MIDI data that exportMidiStyle produces and saveMidiStyleFile writes. The sample from
 * exportStyle is read back in two ways, by juce::MidiFile and by mido in a Python process; each
 * reading becomes lines of tick and event that are compared with a fixed table. Both tables
 * describe the same file, so a change to exportStyle has to be made in both. The other tests vary
 * single parts of a style, such as tempo, section number or time signature, to cover rounding,
 * clamping and refusal, and check what a save leaves on disk.
 */
#include "formats/MidiExport.h"
#include "formats/MidiImport.h"

#include "support/Fixtures.h"
#include "support/StyleBuilder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

namespace orvek
{
namespace
{
    /** 3/4 at 96 ticks per quarter and 100 BPM: a set-up measure, four sections, and events
        of every type on channels 1, 2 and 10, some with values outside MIDI's range. */
    Style exportStyle()
    {
        // Three quarters of 96 ticks make a measure of 288, so the sections start at 288, 864,
        // 1440 and 2016, which are the marker ticks in the expected tables.
        constexpr int tpm = 288;
        auto style = test::StyleBuilder()
                         .ticksPerQuarter (96)
                         .timeSignature (3, 4)
                         .initTick (tpm)
                         .section (SectionKind::Intro, 1, tpm, 3 * tpm, 2)
                         .section (SectionKind::Main, 1, 3 * tpm, 5 * tpm, 2)
                         .section (SectionKind::Fill, 2, 5 * tpm, 7 * tpm, 2)
                         .section (SectionKind::Ending, 3, 7 * tpm, 9 * tpm, 2)
                         .build();
        style.tempoBpm = 100.0;

        using T = StyleEventType;
        // The fields are tick, zero-based channel, type and two data values. Values out of range
        // must be clamped, not cut to seven bits: velocity 200 becomes 127, where cutting would
        // give 72, and -1 becomes 0. At tick 900 note 62 ends and starts again, so the note-off
        // has to stay ahead of the note-on.
        style.channelEvents[0] = { { 0, 0, T::controller, 7, 200 }, { 0, 0, T::programChange, 5, 0 },
                                   { 288, 0, T::noteOn, 60, 100 }, { 400, 0, T::noteOff, 60, 64 },
                                   { 864, 0, T::noteOn, 62, 200 }, { 900, 0, T::noteOff, 62, 0 },
                                   { 900, 0, T::noteOn, 62, 90 }, { 1000, 0, T::noteOff, 62, -1 } };
        // The bend sits in the second data value and has 14 bits: -5 becomes 0, 20000 becomes
        // 16383, and 8192 is the centre.
        style.channelEvents[1] = { { 300, 1, T::pitchBend, 0, -5 }, { 310, 1, T::pitchBend, 0, 20000 },
                                   { 320, 1, T::pitchBend, 0, 8192 } };
        style.channelEvents[9] = { { 1440, 9, T::controller, 10, -3 }, { 1440, 9, T::noteOn, 36, 127 },
                                   { 1450, 9, T::noteOff, 36, 0 } };
        return style;
    }

    /** What each track of exportStyle's file must hold: "tick bytes" or "tick marker text". */
    const std::vector<juce::StringArray>& expectedTracks()
    {
        static const std::vector<juce::StringArray> tracks = []
        {
            // One track for time signature, tempo and markers, then one for each of the 16
            // channels, so channel index c is found at t[c + 1]. A channel without events still
            // gets a track that holds just its end event.
            std::vector<juce::StringArray> t (17, juce::StringArray { "0 ff 2f 00" });
            // The denominator is stored as a power of two, so 3/4 appears as 03 02. The tempo
            // bytes 09 27 c0 are 600000 microseconds per quarter, from 60000000 / 100. The end
            // event sits at 2016, the tick of the last marker, and not at 2592, where the last
            // section ends.
            t[0] = { "0 ff 58 04 03 02 01 60", "0 ff 51 03 09 27 c0", "288 marker SInt", "288 marker Intro A",
                     "864 marker Main A", "1440 marker Fill In B", "2016 marker Ending C", "2016 ff 2f 00" };
            t[1] = { "0 b0 07 7f", "0 c0 05", "288 90 3c 64", "400 80 3c 40", "864 90 3e 7f", "900 80 3e 00",
                     "900 90 3e 5a", "1000 80 3e 00", "1000 ff 2f 00" };
            // A bend is stored with its low seven bits first: 16383 is 7f 7f and 8192 is 00 40.
            // The 1 in e1 is the zero-based channel.
            t[2] = { "300 e1 00 00", "310 e1 7f 7f", "320 e1 00 40", "320 ff 2f 00" };
            t[10] = { "1440 b9 0a 00", "1440 99 24 7f", "1450 89 24 00", "1450 ff 2f 00" };
            return t;
        }();

        return tracks;
    }

    /** The same, as mido names it (see mido_dump.py). */
    const std::vector<juce::StringArray>& expectedMidoTracks()
    {
        static const std::vector<juce::StringArray> tracks = []
        {
            std::vector<juce::StringArray> t (17, juce::StringArray { "0 end_of_track" });
            t[0] = { "0 time_signature clocks_per_click=1 denominator=4 notated_32nd_notes_per_beat=96 numerator=3",
                     "0 set_tempo tempo=600000", "288 marker text=SInt", "288 marker text=Intro A", "864 marker text=Main A",
                     "1440 marker text=Fill In B", "2016 marker text=Ending C", "2016 end_of_track" };
            t[1] = { "0 control_change channel=0 control=7 value=127", "0 program_change channel=0 program=5",
                     "288 note_on channel=0 note=60 velocity=100", "400 note_off channel=0 note=60 velocity=64",
                     "864 note_on channel=0 note=62 velocity=127", "900 note_off channel=0 note=62 velocity=0",
                     "900 note_on channel=0 note=62 velocity=90", "1000 note_off channel=0 note=62 velocity=0",
                     "1000 end_of_track" };
            // mido counts bends from the centre, so the stored values 0, 16383 and 8192 read as
            // -8192, 8191 and 0.
            t[2] = { "300 pitchwheel channel=1 pitch=-8192", "310 pitchwheel channel=1 pitch=8191",
                     "320 pitchwheel channel=1 pitch=0", "320 end_of_track" };
            t[10] = { "1440 control_change channel=9 control=10 value=0", "1440 note_on channel=9 note=36 velocity=127",
                      "1450 note_off channel=9 note=36 velocity=0", "1450 end_of_track" };
            return t;
        }();

        return tracks;
    }

    /** The exported bytes of a style the export takes. */
    juce::MemoryBlock exported (const Style& style)
    {
        juce::MemoryBlock bytes;
        juce::String error;
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void. After a failure the caller goes on with whatever bytes holds.
        EXPECT_TRUE (exportMidiStyle (style, bytes, error)) << error;
        return bytes;
    }

    // Produces the line format of expectedTracks, for example "288 90 3c 64" for a note-on at tick
    // 288.
    juce::String describe (const juce::MidiMessage& m)
    {
        const auto tick = juce::String (juce::roundToInt (m.getTimeStamp())) + " ";

        // Meta event type 6 is a marker. Its text is written out so that a wrong name can be read
        // in the failure message; all other events stay as hex bytes.
        if (m.isTextMetaEvent() && m.getMetaEventType() == 6)
            return tick + "marker " + m.getTextFromTextMetaEvent();

        return tick + juce::String::toHexString (m.getRawData(), m.getRawDataSize());
    }

    struct ReadBack
    {
        // The defaults describe a read that did not work, so a test has to check ok or the number
        // of tracks before it uses the rest.
        bool ok = false;
        int fileType = -1;
        int timeFormat = 0;
        std::vector<juce::StringArray> tracks;
    };

    ReadBack readWithJuce (const juce::MemoryBlock& bytes)
    {
        ReadBack result;
        juce::MidiFile midi;
        // The false makes the stream read the block in place without a copy, so bytes has to
        // outlive it.
        juce::MemoryInputStream in (bytes, false);
        // The false keeps JUCE from adding note-offs of its own for notes it finds unfinished, so
        // the lines show only what the file holds.
        result.ok = midi.readFrom (in, false, &result.fileType);
        result.timeFormat = midi.getTimeFormat();

        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            juce::StringArray lines;

            for (const auto* holder : *midi.getTrack (t))
                lines.add (describe (holder->message));

            result.tracks.push_back (lines);
        }

        return result;
    }

    /** Runs mido_dump.py with the first python3 that has mido; false when there is none. */
    bool readWithMido (const juce::File& midiFile, juce::var& result, juce::String& problem)
    {
        const auto script = juce::File (ORVEK_SOURCE_DIR).getChildFile ("tests/formats/mido_dump.py");

        // Debian's python3-mido belongs to the system's interpreter, which a python3 found
        // first on PATH (a virtual environment, pyenv) may not see.
        for (auto python : { "python3", "/usr/bin/python3" })
        {
            juce::ChildProcess process;

            if (! process.start (juce::StringArray { python, script.getFullPathName(), midiFile.getFullPathName() },
                                 juce::ChildProcess::wantStdOut))
                continue;

            // Read to the end before waiting for the exit: a child that fills the pipe stalls
            // until somebody reads it and would not finish.
            const auto output = process.readAllProcessOutput();

            if (! process.waitForProcessToFinish (20000))
            {
                process.kill();
                problem = "mido_dump.py did not finish";
                return false;
            }

            const auto exitCode = process.getExitCode();

            if (exitCode == 0)
            {
                result = juce::JSON::parse (output);
                return true;
            }

            // After a non-zero exit code the loop goes on to the next interpreter, so the message
            // of the last failure is the one reported. The text may also be set when a later
            // interpreter succeeds; it means something only when the function returns false.
            problem = exitCode == 3 ? "python3 has no mido (install python3-mido)"
                                    : "mido_dump.py failed with exit code " + juce::String (exitCode);
        }

        // Still empty only if no interpreter could be started, provided that the caller passed in
        // an empty string.
        if (problem.isEmpty())
            problem = "python3 not found";

        return false;
    }

    // Gives the microseconds per quarter of the first tempo event in the first track, or -1 when
    // the file cannot be read or has no such event. No test expects a negative tempo, so -1 cannot
    // pass for a result.
    int tempoOf (const juce::MemoryBlock& bytes)
    {
        juce::MidiFile midi;
        juce::MemoryInputStream in (bytes, false);

        if (! midi.readFrom (in, false))
            return -1;

        for (const auto* holder : *midi.getTrack (0))
        {
            if (holder->message.isTempoMetaEvent())
            {
                const auto* d = holder->message.getMetaEventData();
                // Three bytes, highest first: 09 27 c0 gives 589824 + 9984 + 192 = 600000.
                return (d[0] << 16) | (d[1] << 8) | d[2];
            }
        }

        return -1;
    }
}

//==============================================================================
TEST (MidiExport, EveryEventReadBackWithJuce)
{
    const auto read = readWithJuce (exported (exportStyle()));
    ASSERT_TRUE (read.ok);
    EXPECT_EQ (read.fileType, 1);
    EXPECT_EQ (read.timeFormat, 96);
    // Has to stop the test on a mismatch, since the loop uses the number of tracks read as an
    // index into the 17 expected ones.
    ASSERT_EQ (read.tracks.size(), 17u);

    for (size_t t = 0; t < read.tracks.size(); ++t)
    {
        SCOPED_TRACE ("track " + juce::String ((int) t + 1));
        EXPECT_EQ (read.tracks[t], expectedTracks()[t]) << read.tracks[t].joinIntoString (" | ");
    }
}

TEST (MidiExport, EveryEventReadBackWithMido)
{
    test::TemporaryFolder folder;
    const auto file = folder.file ("export.mid");
    juce::String error;
    // The script takes a path, so this test goes through saveMidiStyleFile and covers the file on
    // disk, where the JUCE test reads the bytes from memory.
    ASSERT_TRUE (saveMidiStyleFile (exportStyle(), file, error)) << error;

    juce::var mido;
    juce::String problem;

    if (! readWithMido (file, mido, problem))
        GTEST_SKIP() << "no independent MIDI reader: " << problem;

    EXPECT_EQ ((int) mido["type"], 1);
    EXPECT_EQ ((int) mido["ticksPerBeat"], 96);

    // Is nullptr when the script's output did not parse as JSON with a list under "tracks".
    const auto* tracks = mido["tracks"].getArray();
    ASSERT_NE (tracks, nullptr);
    ASSERT_EQ (tracks->size(), 17);

    for (int t = 0; t < tracks->size(); ++t)
    {
        SCOPED_TRACE ("track " + juce::String (t + 1));
        juce::StringArray lines;

        for (const auto& line : *tracks->getReference (t).getArray())
            lines.add (line.toString());

        EXPECT_EQ (lines, expectedMidoTracks()[(size_t) t]) << lines.joinIntoString (" | ");
    }
}

TEST (MidiExport, TempoMicrosecondsPerQuarter)
{
    struct Case
    {
        double bpm;
        int microseconds;
    };

    // The value is 60000000 / bpm, rounded: 92.5 gives 648648.65 and so 648649. Zero, negative,
    // infinite and NaN tempos fall back to 500000, which is 120 BPM. 3 BPM would need 20000000 and
    // is held at 16777215, the largest three-byte number; for 1.0e-300 the quotient is about
    // 6e307, so it has to be limited before it becomes an integer. 2.4e7 gives 2.5 and so 3, and
    // 1.0e9 gives 0.06, which is raised to 1.
    const Case cases[] = {
        { 120.0, 500000 }, { 100.0, 600000 }, { 92.5, 648649 },
        { 0.0, 500000 }, { -3.0, 500000 },
        { std::numeric_limits<double>::quiet_NaN(), 500000 },
        { std::numeric_limits<double>::infinity(), 500000 },
        { -std::numeric_limits<double>::infinity(), 500000 },
        { 3.0, 16777215 }, { 1.0e-300, 16777215 },   // slower than the three bytes can hold
        { 2.4e7, 3 }, { 1.0e9, 1 },                 // halves away from zero, at least 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        auto style = exportStyle();
        style.tempoBpm = c.bpm;
        EXPECT_EQ (tempoOf (exported (style)), c.microseconds);
    }
}

TEST (MidiExport, SectionMarkerTexts)
{
    struct Case
    {
        // An int, so that the table can also hold 7, a kind for which the export has to write
        // "Unknown".
        int kind, number;
        const char* text;
    };

    // Number 1 is A and 26 is Z; numbers outside that range are held at its ends, so 27 gives Z
    // and 0 gives A. The smallest int is there because subtracting 1 from it before limiting it
    // would overflow.
    const Case cases[] = {
        { SectionKind::Main, 1, "Main A" }, { SectionKind::Fill, 2, "Fill In B" }, { SectionKind::Break, 4, "Break D" },
        { SectionKind::Ending, 3, "Ending C" }, { SectionKind::Intro, 26, "Intro Z" }, { SectionKind::Intro, 27, "Intro Z" },
        { SectionKind::Main, 0, "Main A" }, { SectionKind::Main, std::numeric_limits<int>::min(), "Main A" },
        { 7, 2, "Unknown B" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto style = test::StyleBuilder().initTick (10).section (c.kind, c.number, 1920, 3840).build();

        const auto read = readWithJuce (exported (style));
        ASSERT_EQ (read.tracks.size(), 17u);
        EXPECT_EQ (read.tracks[0][2], "10 marker SInt");
        EXPECT_EQ (read.tracks[0][3], "1920 marker " + juce::String (c.text));
    }
}

TEST (MidiExport, StyleWithoutSectionsOrEvents)
{
    Style style;
    // The values set here are the ones the expected bytes show: 480 ticks per quarter, 4/4 and 120
    // BPM, whose 500000 microseconds are the bytes 07 a1 20.
    style.reset();
    style.initTick = 0;
    style.initEnabled = false;   // the set-up marker is written all the same

    const auto read = readWithJuce (exported (style));
    ASSERT_TRUE (read.ok);
    EXPECT_EQ (read.timeFormat, 480);
    ASSERT_EQ (read.tracks.size(), 17u);
    EXPECT_EQ (read.tracks[0], juce::StringArray ({ "0 ff 58 04 04 02 01 60", "0 ff 51 03 07 a1 20", "0 marker SInt", "0 ff 2f 00" }));

    for (size_t t = 1; t < 17; ++t)
        EXPECT_EQ (read.tracks[t], juce::StringArray ({ "0 ff 2f 00" })) << "track " << t + 1;
}

TEST (MidiExport, RefusesWhatTheFileCannotHold)
{
    struct Case
    {
        const char* what;
        int ppqn, numerator, denominator;
        const char* error;   // nullptr: written, and read back as it was
    };

    // The limits follow from the fields of the file. The top bit of the 16-bit time division marks
    // SMPTE time, so 32767 is the largest tick count and 32768 the first to be refused. The
    // numerator has one byte, hence 255. The denominator is stored as an exponent, so 64 is
    // written as 6, while 3 has no exact form.
    const Case cases[] = {
        { "the largest ticks per quarter", 32767, 4, 4, nullptr },
        { "ticks per quarter that would read as SMPTE time", 40000, 4, 4, "MIDI dosyası yazılamaz: PPQN 40000 (1..32767 olmalı)" },
        { "32768 ticks per quarter", 32768, 4, 4, "MIDI dosyası yazılamaz: PPQN 32768 (1..32767 olmalı)" },
        { "no ticks per quarter", 0, 4, 4, "MIDI dosyası yazılamaz: PPQN 0 (1..32767 olmalı)" },
        { "the largest numerator", 480, 255, 4, nullptr },
        { "a numerator above a byte", 480, 300, 4, "MIDI dosyası yazılamaz: ölçü 300/4 (pay 1..255 olmalı)" },
        { "numerator 0", 480, 0, 4, "MIDI dosyası yazılamaz: ölçü 0/4 (pay 1..255 olmalı)" },
        { "a denominator of 64", 480, 3, 64, nullptr },
        { "a denominator no power of two", 480, 4, 3, "MIDI dosyası yazılamaz: ölçü 4/3 (payda 1, 2, 4, 8, 16, 32 veya 64 olmalı)" },
        { "a denominator beyond 64", 480, 4, 128, "MIDI dosyası yazılamaz: ölçü 4/128 (payda 1, 2, 4, 8, 16, 32 veya 64 olmalı)" },
    };

    test::TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto style = test::StyleBuilder().ticksPerQuarter (c.ppqn).timeSignature (c.numerator, c.denominator)
                         .section (SectionKind::Main, 1, 0, 1000, 1).note (1, 10, 60, 90, 10).build();
        const auto file = folder.file ("style.mid");
        // Written anew for every case, because the folder is shared and a case that succeeds
        // leaves a real MIDI file under this name.
        ASSERT_TRUE (file.replaceWithText ("old"));
        juce::MemoryBlock bytes;
        juce::String error;

        if (c.error != nullptr)
        {
            EXPECT_FALSE (exportMidiStyle (style, bytes, error));
            EXPECT_EQ (error, juce::String::fromUTF8 (c.error));
            // A refused export must not hand out part of a file.
            EXPECT_EQ (bytes.getSize(), 0u);
            EXPECT_FALSE (saveMidiStyleFile (style, file, error));
            EXPECT_EQ (error, juce::String::fromUTF8 (c.error));
            // The style has to be checked before the file is touched, so a refusal leaves the old
            // content in place.
            EXPECT_EQ (file.loadFileAsString(), "old");
            continue;
        }

        ASSERT_TRUE (saveMidiStyleFile (style, file, error)) << error;
        Style read;
        juce::String message;
        // Reading the file back shows that the largest accepted values survive exactly, for
        // instance that 32767 is not taken for SMPTE time.
        ASSERT_TRUE (loadMidiStyleFile (file, read, message, 0)) << message;
        EXPECT_EQ (read.ppqn, c.ppqn);
        EXPECT_EQ (read.timeSigNumerator, c.numerator);
        EXPECT_EQ (read.timeSigDenominator, c.denominator);
    }
}

TEST (MidiExport, SaveReplacesTheFileOrReportsTheFailure)
{
    test::TemporaryFolder folder;
    const auto file = folder.file ("style.mid");
    ASSERT_TRUE (file.replaceWithText ("an older and much longer content than nothing at all"));

    const auto style = exportStyle();
    juce::String error;
    ASSERT_TRUE (saveMidiStyleFile (style, file, error)) << error;

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // A save must write exactly the bytes that exportMidiStyle gives for the same style.
    EXPECT_EQ (written, exported (style));

    // This style can be exported, as shown above, so the failure comes from writing the file, and
    // the message names the path instead of a value in the style.
    const auto target = folder.file ("no-such-folder").getChildFile ("style.mid");
    EXPECT_FALSE (saveMidiStyleFile (style, target, error));
    EXPECT_EQ (error, juce::String::fromUTF8 ("Dosya yazılamadı: ") + target.getFullPathName());
}

} // namespace orvek

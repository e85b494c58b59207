// The player on the real 1 ms timer and the real clock: it plays, it ends an Ending by itself,
// many starts, stops and switches neither deadlock nor leave a note sounding, and every
// operation of the message thread can meet a running callback (the thread sanitizer build
// runs these too).

#include "BusyStyle.h"
#include "support/Waiting.h"

namespace orvek::test
{

namespace
{
    /** A player on the real timer and juce::Time, with the recording output. */
    struct RealTimeRig
    {
        MidiRecording recording;
        RecordingDevices devices { recording, systemPlaybackClock() };
        StylePlayer player { devices, systemPlaybackClock() };

        RealTimeRig() { player.openOutput ("rec"); }
    };

    /** Waits (up to five seconds, for a loaded machine) for what the timer thread brings about. */
    template <typename Condition>
    bool waitFor (Condition condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::yield();
        }

        return true;
    }

    /** Bars of 120 ticks played at 120 ticks per millisecond: a bar line in nearly every
        callback. Two four-bar sections with notes that cross bar lines and the loop end. */
    Style rapidStyle()
    {
        auto style = makeStyle();
        style.timeSigNumerator = 1;
        style.timeSigDenominator = 16;
        style.tempoBpm = 15000.0;

        for (int i = 0; i < 2; ++i)
        {
            const int start = i * 480;
            addSection (style, SectionKind::Main, i + 1, start, 4);
            addNote (style, 1 + i, start, 60, 60);
            addNote (style, 3, start + 100, 64 + i, 300);
            addNote (style, 10, start + 200, 36, 20);
            addEvent (style, 4, start + 450, StyleEventType::noteOn, 67, 90);   // closed at the loop end
        }

        return style;
    }
}

TEST (StylePlayerTimer, playsOnTheRealTimerNeverEarlyAndInOrder)
{
    auto style = makeStyle();
    style.timeSigNumerator = 1;   // 480 ticks = 480 ms a bar
    addSection (style, SectionKind::Main, 1, 0, 1);

    for (int t = 0; t < 400; t += 50)
        addNote (style, 1, t, 60, 20);

    RealTimeRig rig;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    rig.player.play (style, 0);
    EXPECT_TRUE (waitFor ([&] { return rig.player.getPositionTick() > 400; }));
    rig.player.stop();

    std::vector<double> noteOnTimes;

    for (const auto& m : rig.recording.snapshot())
        if (m.bytes.size() == 3 && m.bytes[0] == 0x90)
            noteOnTimes.push_back (m.timeMs - startMs);

    ASSERT_EQ (noteOnTimes.size(), 8u);

    for (size_t i = 0; i < noteOnTimes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_GE (noteOnTimes[i], 50.0 * (double) i) << "a note is never sent before its tick";

        if (i > 0)
        {
            EXPECT_GT (noteOnTimes[i], noteOnTimes[i - 1]);
        }
    }

    EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());
}

TEST (StylePlayerTimer, anEndingEndsByItselfAndStopThenStopsTheTimer)
{
    auto style = makeStyle();
    style.timeSigNumerator = 1;
    style.tempoBpm = 1250.0;   // 10 ticks a millisecond: the Ending lasts 48 ms
    addSection (style, SectionKind::Ending, 1, 0, 1);
    addNote (style, 1, 0, 60, 400);
    addEvent (style, 2, 300, StyleEventType::noteOn, 64, 100);   // never ended by the style

    RealTimeRig rig;
    rig.player.play (style, 0);
    EXPECT_TRUE (waitFor ([&] { return ! rig.player.isPlaying(); }));
    EXPECT_EQ (rig.player.getCurrentSection(), -1);
    EXPECT_TRUE (ledgerOf (rig.recording).sounding().empty());

    rig.player.stop();
    EXPECT_FALSE (rig.player.isTimerRunning());
}

TEST (StylePlayerTimer, aThousandStartsAndStopsNeitherDeadlockNorLeakNotes)
{
    const auto style = rapidStyle();
    RealTimeRig rig;

    for (int i = 0; i < 1000; ++i)
    {
        rig.player.play (style, i % 2);

        if (i % 100 == 0)
            juce::Thread::sleep (2);   // now and then long enough for notes to start

        if (i % 3 == 0)
            rig.player.setChord (i % 12, i % 16);

        rig.player.stop();
        ASSERT_FALSE (rig.player.isPlaying());
        ASSERT_FALSE (rig.player.isTimerRunning());
    }

    EXPECT_GT (rig.recording.notes().size(), 0u);
    EXPECT_EQ (ledgerOf (rig.recording).sounding(), Messages {});
}

TEST (StylePlayerTimer, aThousandSectionSwitchesNeitherDeadlockNorLeakNotes)
{
    const auto style = rapidStyle();
    RealTimeRig rig;
    rig.player.play (style, 0);

    for (int i = 1; i <= 1000; ++i)
    {
        const int next = i % 2;
        rig.player.play (style, next);
        ASSERT_TRUE (waitFor ([&] { return rig.player.getCurrentSection() == next; })) << "switch " << i;

        if (i % 10 == 0)
            rig.player.setChord (i % 12, ChordType::major);
    }

    rig.player.stop();
    EXPECT_GT (rig.recording.notes().size(), 1000u);
    EXPECT_EQ (ledgerOf (rig.recording).sounding(), Messages {});
}

TEST (StylePlayerTimer, everyOperationOfTheMessageThreadMeetsTheRunningTimer)
{
    std::mt19937 random (11);
    auto style = busyStyle (random);
    style.tempoBpm = 6000.0;   // 48 ticks a millisecond: a bar line every 40 ms

    MidiRecording recording;
    RecordingDevices devices { recording, systemPlaybackClock() };
    auto player = std::make_unique<StylePlayer> (devices, systemPlaybackClock());
    player->openOutput ("rec");

    std::uniform_int_distribution<int> operation (0, 99), section (0, 4), root (0, 11), type (0, 15),
                                       channel (0, 15), coin (0, 1), measures (1, 3);
    for (int i = 0; i < 1500; ++i)
    {
        const int op = operation (random);

        if (op < 25)
        {
            player->play (style, section (random));   // starts, or queues while playing
        }
        else if (op < 35)
        {
            style.sections[(size_t) section (random)].measures = measures (random);
            player->refreshRules (style);
        }
        else if (op < 40)
        {
            style.moveSectionTo (1, 2);
            player->refreshRules (style);
        }
        else if (op < 48)
        {
            editEvents (style, random);
            player->refreshRules (style);
        }
        else if (op < 60)
        {
            player->setChord (root (random), type (random));
        }
        else if (op < 70)
        {
            player->setChannelMute (channel (random), coin (random) == 1);
        }
        else if (op < 75)
        {
            player->setChannelSolo (channel (random), coin (random) == 1);
        }
        else if (op < 85)
        {
            player->sendNow (juce::MidiMessage::controllerEvent (channel (random) + 1, 7, root (random)));
        }
        else if (op < 90)
        {
            player->closeOutput();

            if (coin (random) == 1)
                player->openOutput ("rec");
        }
        else if (op < 93)
        {
            player->openOutput ("rec");
        }
        else if (op < 96)
        {
            player->stop();
        }
        else
        {
            // Destroyed while it plays, and a new one in its place.
            player = std::make_unique<StylePlayer> (devices, systemPlaybackClock());
            player->openOutput ("rec");
            player->play (style, section (random));
        }

        // What the interface polls, read while the timer writes it.
        EXPECT_GE (player->getPositionTick(), 0);
        EXPECT_LT (player->getCurrentSection(), 5);
        EXPECT_LT (player->getQueuedSection(), 5);
        juce::ignoreUnused (player->getTicksPerBar(), player->getLastNoteOnMs (channel (random)));

        // While it plays, the timer runs a callback or two before the next operation.
        const int position = player->getPositionTick();
        pollUntil (3ms, [&] { return ! player->isPlaying() || player->getPositionTick() != position; },
                   [] { juce::Thread::yield(); });
    }

    player->stop();
    EXPECT_FALSE (player->isTimerRunning());
    EXPECT_GT (recording.notes().size(), 100u);
}

} // namespace orvek::test

/*
 * Checks how the main component picks and opens a MIDI output, plays and stops sections, tracks
 * the selection and reports through its status line and alerts. Except in one test on the real
 * timer, a ComponentRig supplies the component, and its constructor already builds one on a
 * recording output; tests that need other devices store settings first and then build again. Time
 * moves by hand: pressSpace notes the clock, runTo sets the clock relative to that moment and runs
 * one player callback, and playTo repeats this in 10 ms steps and polls once at the end. The
 * player changes state in its callback, while the play button and position label catch up with it
 * at a poll, so the order of runTo, poll and expectation matters.
 */
#include "MainComponentRig.h"
#include "player/ChordType.h"
#include "support/RealStyles.h"
#include "support/Waiting.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using namespace test;

// This text and the next are expected word for word, both in the alert and in the status line.
const auto noSectionError = utf8 ("Önce bir ritim yükleyip bölüm seçin.");
const auto noOutputError = utf8 ("MIDI çıkışı seçilmedi. Araç çubuğundan bir çıkış seçin "
                                 "(ör. Velmora ya da Microsoft GS Wavetable Synth).");

/** Outputs of the given names; the one named as failing never opens. */
class NamedDevices final : public MidiDeviceProvider
{
public:
    // The recording and the clock are held by reference, so they must outlive this provider; the
    // names are copied in and can be changed later.
    NamedDevices (juce::StringArray namesToOffer, juce::String failingName, MidiRecording& recordingToUse,
                  PlaybackClock& clockToUse)
        : names (std::move (namesToOffer)), failing (std::move (failingName)), recording (recordingToUse),
          clock (clockToUse)
    {
    }

    juce::Array<juce::MidiDeviceInfo> availableOutputs() override
    {
        juce::Array<juce::MidiDeviceInfo> outputs;

        // The identifier differs from the name on purpose: "A" is offered as "id-A", so opening by
        // the displayed name instead of the identifier gives no output.
        for (const auto& name : names)
            outputs.add ({ name, "id-" + name });

        return outputs;
    }

    OpenedMidiOutput openOutput (const juce::String& identifier) override
    {
        // Noted before the check below, so that failed attempts are counted as well.
        opened.add (identifier);

        // Dropping the three characters of "id-" gives back the name, which is compared with the
        // failing one. An empty failing name blocks none of the named outputs.
        if (! identifier.startsWith ("id-") || identifier.substring (3) == failing)
            return {};

        // Each opening makes a new output object, but all of them write to the same recording.
        return { std::make_unique<RecordingOutput> (recording, clock), identifier.substring (3) };
    }

    // Public so that a test can change the offered list between two refreshes and read which
    // identifiers were asked for.
    juce::StringArray names, opened;

private:
    juce::String failing;
    MidiRecording& recording;
    PlaybackClock& clock;
};

/** Two Main sections of one bar and an Ending of one bar, 1 ms a tick: a note on channel 9
    in every bar, so that something always sounds. */
Style smallStyle()
{
    // The bars start at ticks 0, 1920 and 3840, so the sections lie end to end and have the
    // indexes 0 (Main1), 1 (Main2) and 2 (Ending1).
    auto style = makeStyle();
    addSection (style, SectionKind::Main, 1, 0, 1);
    addSection (style, SectionKind::Main, 2, 1920, 1);
    addSection (style, SectionKind::Ending, 1, 3840, 1);

    // The notes start at ticks 10, 1930 and 3850 and last 1800 ticks, so the first one sounds from
    // 10 to 1810 and is over before the bar line at 1920.
    for (int bar = 0; bar < 3; ++bar)
        addNote (style, 9, bar * 1920 + 10, 60 + bar, 1800);

    return style;
}

//==============================================================================
TEST (MainComponentOutput, choiceOfTheOutputToOpen)
{
    struct Case
    {
        const char* name;
        juce::StringArray outputs;
        const char* saved;   // nullptr: never stored
        const char* chosen;
    };

    // The rows show the order of preference: the exact saved name, then the first output
    // containing Velmora or zKV in any case, then one containing Wavetable, then the first in the
    // list. The saved name is compared with case: "my synth" does not find "My Synth", so that row
    // falls through to "GS Wavetable".
    const Case cases[] = {
        { "saved name",                  { "A", "My Synth", "Velmora One" },          "My Synth", "My Synth" },
        { "saved name differs in case",  { "A", "My Synth", "GS Wavetable" },         "my synth", "GS Wavetable" },
        { "saved name gone",             { "A", "B" },                                "Old",      "A" },
        { "Velmora, any case",           { "A", "Microsoft GS Wavetable", "VELMORA X" }, nullptr, "VELMORA X" },
        { "zKV, any case",               { "A", "Wavetable", "usb ZKV port" },        nullptr,    "usb ZKV port" },
        { "both words on one output first", { "zkv first", "Velmora second" },        nullptr,    "zkv first" },
        { "Wavetable, any case",         { "A", "microsoft gs wavetable synth" },     "",         "microsoft gs wavetable synth" },
        { "first",                       { "Alpha", "Beta" },                         nullptr,    "Alpha" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComponentRig rig;

        // The value is stored through the component the rig has already built; the build below
        // destroys that one, and the new component reads the setting as it starts.
        if (c.saved != nullptr)
            rig->settings().setValue ("midiOut", c.saved);

        NamedDevices devices (c.outputs, {}, rig.recording, rig.clock);
        rig.build (devices);

        auto& box = rig->midiOutputBox();
        // Fatal on a mismatch, because the loop below reads the items by index.
        ASSERT_EQ (box.getNumItems(), c.outputs.size());

        for (int i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ (box.getItemText (i), c.outputs[i]);

        EXPECT_EQ (box.getText(), c.chosen);
        // The list holds a single entry, so this also proves that no other output was tried on the
        // way to the chosen one.
        EXPECT_EQ (devices.opened, juce::StringArray (juce::String ("id-") + c.chosen));
        EXPECT_TRUE (rig->player().hasOutput());
        // An automatic choice is saved like one made by hand, replacing a saved name that was not
        // found.
        EXPECT_EQ (rig->settings().getValue ("midiOut"), c.chosen);
        EXPECT_TRUE (rig.alerts.alerts.empty());
        // The start-up text replaces the output's status line.
        EXPECT_TRUE (rig->status().startsWith (utf8 ("Hazır.")));

        // A second refresh has no start-up text after it, so the output's own status line can be
        // seen.
        rig->refreshMidiOutputs();
        EXPECT_EQ (rig->status(), utf8 ("MIDI çıkışı: ") + c.chosen);
        EXPECT_EQ (rig->statusColour(), theme::textDim);
    }
}

TEST (MainComponentOutput, anOutputThatFailsToOpenIsReportedAndNotSaved)
{
    ComponentRig rig;
    rig->settings().setValue ("midiOut", "Old Synth");
    // "Old Synth" is not offered, so the Velmora name wins over "A", and that is the output which
    // refuses to open.
    NamedDevices devices ({ "A", "Velmora Broken" }, "Velmora Broken", rig.recording, rig.clock);
    rig.build (devices);

    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts.alerts[0].title, "Velmora Style Ardeno");
    EXPECT_EQ (rig.alerts.alerts[0].message, utf8 ("MIDI çıkışı açılamadı: Velmora Broken"));
    EXPECT_EQ (rig.alerts.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
    // There is no fallback to "A": after the failure the player stays without an output until one
    // is chosen.
    EXPECT_FALSE (rig->player().hasOutput());
    // The saved name survives the failure, so the earlier output can still be found at a later
    // start.
    EXPECT_EQ (rig->settings().getValue ("midiOut"), "Old Synth");

    // With a style but no output, playing refuses.
    rig->moveStyleIn (smallStyle());
    // The style has sections, so the check for a section passes and the missing output is what
    // stops playback. The alert at index 0 is still the one from the failed opening.
    rig.pressSpace();
    ASSERT_EQ (rig.alerts.alerts.size(), 2u);
    EXPECT_EQ (rig.alerts.alerts[1].message, noOutputError);
    EXPECT_EQ (rig->status(), noOutputError);
    EXPECT_EQ (rig->statusColour(), theme::warning);
    EXPECT_FALSE (rig->player().isPlaying());

    // Choosing the other output by hand opens it and saves its name.
    rig->midiOutputBox().setSelectedId (1, juce::sendNotificationSync);
    // Item ids start at 1, so id 1 is "A". The synchronous notification has already run the change
    // handler, so the result can be checked at once.
    EXPECT_TRUE (rig->player().hasOutput());
    EXPECT_EQ (rig->settings().getValue ("midiOut"), "A");
    EXPECT_EQ (rig->status(), utf8 ("MIDI çıkışı: A"));
}

TEST (MainComponentOutput, withoutOutputsTheBoxSaysSoAndNothingIsReported)
{
    ComponentRig rig;
    NamedDevices none ({}, {}, rig.recording, rig.clock);
    rig.build (none);

    EXPECT_EQ (rig->midiOutputBox().getNumItems(), 0);
    // A combo box reports id 0 when nothing is selected.
    EXPECT_EQ (rig->midiOutputBox().getSelectedId(), 0);
    EXPECT_EQ (rig->midiOutputBox().getTextWhenNothingSelected(), utf8 ("MIDI çıkışı yok"));
    EXPECT_TRUE (rig.alerts.alerts.empty());
    EXPECT_TRUE (none.opened.isEmpty());

    // An output opened earlier stays open when the list comes back empty.
    none.names.add ("Late");
    // The refresh both lists the new output and opens it, without a choice by hand.
    rig->refreshMidiOutputs();
    ASSERT_TRUE (rig->player().hasOutput());
    none.names.clear();
    // Only the box is emptied here; the player keeps the output it holds, although the list no
    // longer names it.
    rig->refreshMidiOutputs();
    EXPECT_TRUE (rig->player().hasOutput());
    EXPECT_EQ (rig->midiOutputBox().getNumItems(), 0);
}

TEST (MainComponentOutput, theMachinesOwnOutputsHere)
{
    // With real outputs present the result would depend on the machine, so the test runs only
    // where the system lists none.
    if (! systemMidiDevices().availableOutputs().isEmpty())
        GTEST_SKIP() << "this machine has MIDI outputs";

    ComponentRig rig;
    rig.build (systemMidiDevices());
    EXPECT_EQ (rig->midiOutputBox().getTextWhenNothingSelected(), utf8 ("MIDI çıkışı yok"));
    EXPECT_EQ (rig->midiOutputBox().getNumItems(), 0);
    EXPECT_TRUE (rig.alerts.alerts.empty());
    EXPECT_TRUE (rig->status().startsWith (utf8 ("Hazır.")));
}

TEST (MainComponentOutput, refreshingWhilePlayingStopsPlayback)
{
    ComponentRig rig;
    rig->moveStyleIn (smallStyle());
    rig.pressSpace();
    // At 1 ms a tick the first note starts at 10 ms and lasts until 1810 ms, so it is sounding at
    // 100 ms.
    rig.playTo (100);
    ASSERT_TRUE (rig->player().isPlaying());
    ASSERT_FALSE (rig.sounding().empty());

    // Calling the handler directly runs it at once, with no message loop needed.
    rig->refreshOutputsButton().onClick();
    EXPECT_FALSE (rig->player().isPlaying());
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("▶ Çal"));
    EXPECT_TRUE (rig.sounding().empty());
    // Playback has stopped, but the player has an output again, so it can be started right away.
    EXPECT_TRUE (rig->player().hasOutput());
}

//==============================================================================
TEST (MainComponentPlayback, playRefusesWithoutASectionFirstThenWithoutAnOutput)
{
    struct Case { const char* name; bool sections, output; int index; juce::String error; };

    // The first row lacks both and must report the section, which fixes the order of the two
    // checks. The small style has the indexes 0 to 2, so 3 is the first one past the end.
    const Case cases[] = {
        { "no sections, no output", false, false, 0,  noSectionError },
        { "no sections",            false, true,  0,  noSectionError },
        { "index below 0",          true,  true,  -1, noSectionError },
        { "index past the end",     true,  true,  3,  noSectionError },
        { "no output",              true,  false, 0,  noOutputError },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComponentRig rig;

        if (c.sections)
            rig->moveStyleIn (smallStyle());

        // The rig's component opened its recording output when it was built, so the case without
        // an output has to close it.
        if (! c.output)
            rig->player().closeOutput();

        rig->playSection (c.index);

        // Exactly one alert: a refusal for the section must not be followed by a second one for
        // the output.
        ASSERT_EQ (rig.alerts.alerts.size(), 1u);
        EXPECT_EQ (rig.alerts.alerts[0].message, c.error);
        EXPECT_EQ (rig.alerts.alerts[0].title, "Velmora Style Ardeno");
        EXPECT_EQ (rig->status(), c.error);
        EXPECT_EQ (rig->statusColour(), theme::warning);
        EXPECT_FALSE (rig->player().isPlaying());
    }
}

TEST (MainComponentPlayback, spaceStartsAndStopsEscapeStopsAndTheButtonShowsIt)
{
    ComponentRig rig;
    rig->moveStyleIn (smallStyle());

    rig.pressSpace();
    EXPECT_TRUE (rig->player().isPlaying());
    EXPECT_EQ (rig->player().getCurrentSection(), 0);
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("⏸ Durdur"));
    EXPECT_TRUE (rig->playButton().getToggleState());

    // Tick 500 is past the first beat of 480 ticks, hence beat 2 of bar 1. The label is current
    // because playTo ends with a poll.
    rig.playTo (500);
    EXPECT_EQ (rig->positionLabel().getText(), "1.2");

    // Sent directly and not through pressSpace, so that the return value, which says the key was
    // handled, can be checked.
    EXPECT_TRUE (rig.component->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (rig->player().isPlaying());
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("▶ Çal"));
    EXPECT_FALSE (rig->playButton().getToggleState());
    // A stop clears the position at once, with no poll in between.
    EXPECT_EQ (rig->positionLabel().getText(), juce::String());
    EXPECT_TRUE (rig.sounding().empty());

    // The play button toggles the same way; the stop button and Escape only stop.
    rig->playButton().onClick();
    EXPECT_TRUE (rig->player().isPlaying());
    EXPECT_TRUE (rig.component->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig->player().isPlaying());

    rig->playButton().onClick();
    rig->stopButton().onClick();
    EXPECT_FALSE (rig->player().isPlaying());
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("▶ Çal"));
    EXPECT_TRUE (rig.alerts.alerts.empty());
}

TEST (MainComponentPlayback, positionInBarsAndBeats)
{
    ComponentRig rig;

    struct Case { double ms; const char* text; };

    // 1 ms a tick, 4/4 at 480 ticks a quarter: 1920 ticks a bar.
    const Case cases[] = { { 0, "1.1" }, { 479, "1.1" }, { 480, "1.2" }, { 1439, "1.3" }, { 1440, "1.4" },
                           { 1920, "2.1" }, { 2400, "2.2" } };

    auto style = smallStyle();
    // The first section is stretched to two bars, so that tick 1920 counts as bar 2 and does not
    // wrap round to the start.
    style.sections[0].measures = 2;
    style.sections[0].endTick = 3840;
    rig->moveStyleIn (std::move (style));
    rig.pressSpace();

    // The times must rise, since each case moves the same playback on. Bar and beat both count
    // from 1: at 2400, one full bar leaves 480 ticks, which is one full beat, so the text is
    // "2.2".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        rig.runTo (c.ms);
        rig->poll();
        EXPECT_EQ (rig->positionLabel().getText(), c.text);
    }
}

TEST (MainComponentPlayback, pollSurvivesAZeroBeatOrBar)
{
    struct Case { const char* name; int ppqn, numerator, denominator; };

    // A beat of 1 * 4 / 8 ticks is 0; a denominator of 0 makes the player's bar 0 ticks.
    const Case cases[] = { { "beat of zero ticks", 1, 4, 8 }, { "denominator zero", 480, 4, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComponentRig rig;
        auto style = makeStyle();
        style.ppqn = c.ppqn;
        style.timeSigNumerator = c.numerator;
        style.timeSigDenominator = c.denominator;
        addSection (style, SectionKind::Main, 1, 0, 4);
        // The end is set by hand, which gives the section 1000 ticks to play whatever its time
        // signature works out to.
        style.sections[0].endTick = 1000;
        rig->moveStyleIn (std::move (style));

        rig.pressSpace();
        ASSERT_TRUE (rig->player().isPlaying());

        // The polls run from 0 to 2750 ms, and each one would divide by the zero length if it were
        // not guarded. Only the shape of the text is checked, not its numbers.
        for (double ms = 0; ms < 3000; ms += 250)
        {
            rig.runTo (ms);
            rig->poll();
            EXPECT_TRUE (rig->positionLabel().getText().matchesWildcard ("*.*", true)) << rig->positionLabel().getText();
        }
    }
}

TEST (MainComponentPlayback, anEndingThatEndsByItselfIsResetAtTheNextPoll)
{
    ComponentRig rig;
    rig->moveStyleIn (smallStyle());
    // Index 2 is the Ending, which Space then plays because it is the selected section.
    rig->selectSection (2);
    rig.pressSpace();
    rig.playTo (1000);
    ASSERT_EQ (rig->playButton().getButtonText(), utf8 ("⏸ Durdur"));

    // The player's own thread ends the Ending at its end.
    for (double ms = 1000; ms <= 2000 && rig->player().isPlaying(); ms += 10)
        rig.runTo (ms);

    // The loop used runTo, which does not poll, so the player has ended while the button still
    // shows the playing state. The next lines depend on that gap.
    ASSERT_FALSE (rig->player().isPlaying());
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("⏸ Durdur"));

    rig->poll();
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("▶ Çal"));
    EXPECT_FALSE (rig->playButton().getToggleState());
    EXPECT_EQ (rig->positionLabel().getText(), juce::String());
    EXPECT_TRUE (rig.sounding().empty());

    // Space plays it again from the start.
    rig.pressSpace();
    EXPECT_TRUE (rig->player().isPlaying());
    EXPECT_EQ (rig->player().getCurrentSection(), 2);
}

TEST (MainComponentPlayback, anEndingOverBeforeAnyPollSawItPlayingIsStoppedAtTheNextPoll)
{
    // The real timer and clock: the Ending plays and ends on the player's own thread while no
    // poll runs (the test runs no message loop), as a short Ending does between two polls.
    ScopedHome home;
    // The recording, devices and alerts are declared before the component because it uses them
    // until it is destroyed; the peer comes last, so it goes first. The private home is declared
    // earlier still, since settings are written as the component goes.
    MidiRecording recording;
    RecordingDevices devices { recording, systemPlaybackClock() };
    RecordingAlerts alerts;
    MainComponent component (devices, systemPlaybackClock(), StylePlayer::TimerMode::realTimer, alerts);
    MainComponentTestPeer peer (component);

    auto style = smallStyle();
    // One beat lasts 60000 / 1250 = 48 ms, and the bar has four.
    style.tempoBpm = 1250.0;   // a bar in 192 ms
    peer.moveStyleIn (std::move (style));
    peer.selectSection (2);
    component.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (peer.player().isPlaying());
    EXPECT_EQ (peer.playButton().getButtonText(), utf8 ("⏸ Durdur"));

    // The limit of 10 s is generous against 192 ms of music, and the wait ends as soon as the
    // player stops.
    ASSERT_TRUE (waitUntil (10s, [&peer] { return ! peer.player().isPlaying(); }));
    EXPECT_TRUE (peer.player().isTimerRunning()) << "the player's thread cannot stop its own timer";

    // The poll has to notice the end although no earlier poll saw the player playing; relying on a
    // remembered playing state would leave the timer running and the button unchanged.
    peer.poll();
    EXPECT_FALSE (peer.player().isTimerRunning());
    EXPECT_EQ (peer.playButton().getButtonText(), utf8 ("▶ Çal"));
    EXPECT_FALSE (peer.playButton().getToggleState());
    EXPECT_TRUE (ledgerOf (recording).sounding().empty());
}

//==============================================================================
TEST (MainComponentSelection, selectingSectionsAndScopes)
{
    ComponentRig rig;

    // No sections: the section scope is refused, the global one kept.
    rig->setEditScope (true);
    EXPECT_FALSE (rig->editScope());
    rig->selectSection (0);
    // -1 stands for no selection.
    EXPECT_EQ (rig->selectedSection(), -1);

    // With false the style loads in the global scope: the first section is selected, but no
    // settings of its own are made for it.
    rig->moveStyleIn (smallStyle(), false);
    EXPECT_EQ (rig->selectedSection(), 0);
    EXPECT_EQ (rig->selectedSectionName(), "Main1");
    EXPECT_FALSE (rig->editScope());
    EXPECT_EQ (rig->style().sectionChannels.count ("Main1"), 0u);

    // Selecting a section always switches to its own settings, made from its kind's presets.
    rig->selectSection (2);
    EXPECT_EQ (rig->selectedSection(), 2);
    EXPECT_EQ (rig->selectedSectionName(), "Ending1");
    EXPECT_TRUE (rig->editScope());
    EXPECT_EQ (rig->style().sectionChannels.count ("Ending1"), 1u);
    // The record is the element inside the style itself, not a copy.
    EXPECT_EQ (rig->selectedSectionRecord(), &rig->style().sections[2]);

    // Valid indexes are 0 to 2; anything else is ignored and leaves the selection as it was.
    for (const int invalid : { -1, 3, 100 })
    {
        rig->selectSection (invalid);
        EXPECT_EQ (rig->selectedSection(), 2);
    }

    // Leaving the section scope keeps the section selected, so the scope can be switched back
    // without choosing again.
    rig->setEditScope (false);
    EXPECT_FALSE (rig->editScope());
    EXPECT_EQ (rig->selectedSection(), 2);
    rig->setEditScope (true);
    EXPECT_TRUE (rig->editScope());

    struct Case { int asked, selected; };

    // Channels are numbered 1 to 16, and a request outside that range is moved to the nearer end:
    // -5 gives 1 and 17 gives 16.
    for (const auto& c : { Case { 0, 1 }, Case { -5, 1 }, Case { 1, 1 }, Case { 12, 12 }, Case { 16, 16 }, Case { 17, 16 } })
    {
        SCOPED_TRACE (c.asked);
        rig->selectChannel (c.asked);
        EXPECT_EQ (rig->selectedChannel(), c.selected);
    }
}

TEST (MainComponentSelection, loadedStyleSelectsItsFirstSection)
{
    struct Case { const char* name; bool sections, preferSectionScope; int icon; int expectedIconId; bool scope; };

    // The box's id is the icon number plus one, held between 1 and 8: 3 gives 4, 12 gives 8 and -2
    // gives 1. Asking for the section scope has no effect when there is no section.
    const Case cases[] = {
        { "section scope asked",    true,  true,  3,  4, true },
        { "global scope asked",     true,  false, 0,  1, false },
        { "no sections",            false, true,  7,  8, false },
        { "icon past the list",     true,  true,  12, 8, true },
        { "negative icon",          true,  true,  -2, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComponentRig rig;
        // Chosen before loading, to show that a new style leaves the selected channel alone.
        rig->selectChannel (12);

        auto style = c.sections ? smallStyle() : makeStyle();
        style.styleIcon = c.icon;
        style.name = "Pop";
        style.tempoBpm = 97.6;
        style.timeSigNumerator = 3;
        style.ppqn = 1920;
        rig->moveStyleIn (std::move (style), c.preferSectionScope);

        EXPECT_EQ (rig->selectedSection(), c.sections ? 0 : -1);
        EXPECT_EQ (rig->selectedSectionName(), c.sections ? "Main1" : "");
        EXPECT_EQ (rig->editScope(), c.scope);
        EXPECT_EQ (rig->style().sectionChannels.count ("Main1"), c.scope ? 1u : 0u);
        EXPECT_EQ (rig->selectedChannel(), 12);
        EXPECT_EQ (rig->iconBox().getSelectedId(), c.expectedIconId);
        EXPECT_EQ (rig->style().styleIcon, c.icon);   // showing it changes nothing
        EXPECT_EQ (rig->styleNameLabel().getText(), "Pop");
        // The tempo is shown rounded, 97.6 as 98, while the meter and resolution come straight
        // from the style.
        EXPECT_EQ (rig->tempoLabel().getText(), "98 BPM   3/4   1920 ppqn");
    }
}

TEST (MainComponentSelection, playingAnotherSectionSelectsItAndQueuesItWhilePlaying)
{
    ComponentRig rig;
    rig->moveStyleIn (smallStyle());

    // Stopped: it is selected and starts at once.
    rig.playStartMs = rig.clock.get();
    // playSection does not go through pressSpace, so the start time was stored by hand just above;
    // runTo would otherwise count from the wrong moment.
    rig->playSection (1);
    EXPECT_EQ (rig->selectedSection(), 1);
    EXPECT_EQ (rig->player().getCurrentSection(), 1);

    // Playing: it is selected and waits for the bar line.
    rig.playTo (600);
    rig->playSection (0);
    EXPECT_EQ (rig->selectedSection(), 0);
    EXPECT_EQ (rig->player().getCurrentSection(), 1);
    EXPECT_EQ (rig->player().getQueuedSection(), 0);

    // One tick before the bar line at 1920 the old section must still be playing.
    rig.playTo (1919);
    EXPECT_EQ (rig->player().getCurrentSection(), 1);
    rig.playTo (1925);
    EXPECT_EQ (rig->player().getCurrentSection(), 0);
    EXPECT_EQ (rig->player().getQueuedSection(), -1);
    // The position counts from the start of the new section, about 5 ticks in, and not from the
    // start of playback.
    EXPECT_EQ (rig->positionLabel().getText(), "1.1");
}

TEST (MainComponentSelection, defaultSaveNameFromTheFileElseTheStyle)
{
    ComponentRig rig;
    EXPECT_EQ (rig->defaultSaveName(), "New Style");

    rig->style().sourceFileName = "Pop Ballad.S014.prs";
    // Only the last extension is removed, so "S014" stays part of the name.
    EXPECT_EQ (rig->defaultSaveName(), "Pop Ballad.S014");

    rig->style().sourceFileName = "plain";
    EXPECT_EQ (rig->defaultSaveName(), "plain");
}

//==============================================================================
TEST (MainComponentStatus, normalTextsAndErrors)
{
    ComponentRig rig;
    rig->setStatus ("uyari", true);
    EXPECT_EQ (rig->statusColour(), theme::warning);
    rig->setStatus ("normal", false);
    EXPECT_EQ (rig->status(), "normal");
    EXPECT_EQ (rig->statusColour(), theme::textDim);

    rig->showError (utf8 ("Bir hata oluştu"));
    EXPECT_EQ (rig->status(), utf8 ("Bir hata oluştu"));
    EXPECT_EQ (rig->statusColour(), theme::warning);
    // One alert in all: the two setStatus calls above raised none, even the one shown as a
    // warning.
    ASSERT_EQ (rig.alerts.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (rig.alerts.alerts[0].title, "Velmora Style Ardeno");
    EXPECT_EQ (rig.alerts.alerts[0].message, utf8 ("Bir hata oluştu"));
}

//==============================================================================
/** The real style in the component, as the MIDI open command will load it. */
class RealStyleInComponent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_FIXTURES();
        juce::String message;
        ASSERT_TRUE (rig->openMidiStyle (fixtureFile (styleFile), message)) << message;
        // The tests also use the section after the first Main, so a style with too few sections
        // must fail here.
        ASSERT_GE (rig->style().sections.size(), 5u);

        // Intros play without chord transposition: the tests play the Mains.
        mainIndex = 0;

        // The style file has to contain a Main, since the search ends only when it finds one.
        while (rig->style().sections[(size_t) mainIndex].kind != SectionKind::Main)
            ++mainIndex;

        rig->selectSection (mainIndex);
    }

    /** Plays in steps of 10 ms until some note sounds. */
    void playUntilSomethingSounds()
    {
        for (double t = 10; t < 4 * barMs() && rig.sounding().empty(); t += 10)
            rig.playTo (t);
    }

    /** Milliseconds of one bar of the loaded style. */
    double barMs()
    {
        const auto& style = rig->style();
        // Ticks times milliseconds per tick: at 120 BPM, 4/4 and 1920 ppqn this is 7680 * 60000 /
        // (120 * 1920) = 2000 ms.
        return ticksPerMeasure (style) * 60000.0 / (style.tempoBpm * style.ppqn);
    }

    static constexpr const char* styleFile = "BluesRock.S524.sst";
    ComponentRig rig;
    int mainIndex = -1;
};

TEST_F (RealStyleInComponent, loadingSelectsTheFirstSectionInItsOwnScope)
{
    juce::String message;
    // SetUp has moved the selection to the first Main, so the file is opened again to see what
    // loading itself selects.
    ASSERT_TRUE (rig->openMidiStyle (fixtureFile (styleFile), message)) << message;
    EXPECT_EQ (rig->selectedSection(), 0);
    EXPECT_EQ (rig->selectedSectionName(), rig->style().sections[0].name);
    EXPECT_TRUE (rig->editScope());
    EXPECT_EQ (rig->style().sectionChannels.count (rig->selectedSectionName()), 1u);
    EXPECT_EQ (rig->styleNameLabel().getText(), rig->style().name);
    EXPECT_EQ (rig->tempoLabel().getText(), "120 BPM   4/4   1920 ppqn");
}

TEST_F (RealStyleInComponent, queuedSectionStartsAtTheBarLine)
{
    rig.pressSpace();
    rig.playTo (barMs() * 0.5);
    // While playing, a plain selection also queues the section; the current one goes on until the
    // bar line.
    rig->selectSection (mainIndex + 1);
    EXPECT_EQ (rig->player().getCurrentSection(), mainIndex);
    EXPECT_EQ (rig->player().getQueuedSection(), mainIndex + 1);

    // 5 ms on either side of the bar line pin down the moment of the change.
    rig.playTo (barMs() - 5);
    EXPECT_EQ (rig->player().getCurrentSection(), mainIndex);
    rig.playTo (barMs() + 5);
    EXPECT_EQ (rig->player().getCurrentSection(), mainIndex + 1);
    EXPECT_EQ (rig->player().getQueuedSection(), -1);

    rig->stopButton().onClick();
    EXPECT_TRUE (rig.sounding().empty());
}

TEST_F (RealStyleInComponent, testChordDm7IsHeardAsTheChordsIdNotTheRowNumber)
{
    // Both boxes number their items from 1: id 3 is root 2, which is D, and id 5 is the row with
    // index 4.
    rig->chordRootBox().setSelectedId (3, juce::sendNotificationSync);
    rig->chordTypeBox().setSelectedId (5, juce::sendNotificationSync);
    ASSERT_EQ (rig->chordTypeBox().getText(), "m7");

    const auto sent = rig.recording.hex();
    EXPECT_NE (std::find (sent.begin(), sent.end(), cc (16, 103, 2)), sent.end());

    // Drops what the chord choice sent, so that the recording holds playback only.
    rig.recording.clear();
    rig.pressSpace();
    rig.playTo (barMs() * 2);
    const auto heard = rig.recording.notes();
    ASSERT_FALSE (heard.empty());

    // The same bars played by a player told D and the chord's id, and by one told the row number.
    const auto playedWith = [this] (int chordTypeId)
    {
        PlayerRig reference;
        reference.player.setChord (2, chordTypeId);
        // The same start time and the same 10 ms steps as the component's player, so that both
        // handle the events in matching callbacks and the recorded notes can be compared directly.
        reference.clock.set (rig.playStartMs);
        reference.start (rig->style(), mainIndex);

        for (double t = 10; t <= barMs() * 2; t += 10)
            reference.runTo (t);

        return reference.recording.notes();
    };

    EXPECT_EQ (heard, playedWith (ChordType::m7));
    // Shows that the comparison can tell the two apart: if row number 4 gave the same notes as the
    // id, the check above would prove nothing.
    EXPECT_NE (heard, playedWith (4));
}

TEST_F (RealStyleInComponent, reorderWhilePlayingStopsWithNothingSoundingAndNamesTheSection)
{
    rig.pressSpace();
    playUntilSomethingSounds();
    ASSERT_TRUE (rig->player().isPlaying());
    ASSERT_FALSE (rig.sounding().empty());

    // Main1 and Main2 change places: the sounding section's index now holds the other's rules.
    auto& style = rig->style();
    // The style is changed first and the component told afterwards, with the index where the moved
    // section now stands.
    ASSERT_TRUE (style.moveSectionTo (mainIndex, mainIndex + 1));
    rig->sectionOrderChanged (mainIndex + 1);

    EXPECT_FALSE (rig->player().isPlaying());
    EXPECT_EQ (rig.sounding(), std::vector<std::string>());
    EXPECT_EQ (rig->playButton().getButtonText(), utf8 ("▶ Çal"));
    // The status names the section that was moved, now one place further on, while the selection
    // below stays on the old position and takes the other section's name.
    EXPECT_EQ (rig->status(), utf8 ("Bölüm sırası değişti: ") + style.sections[(size_t) mainIndex + 1].name);
    EXPECT_EQ (rig->statusColour(), theme::textDim);

    // The selected position stays; its name is read again.
    EXPECT_EQ (rig->selectedSection(), mainIndex);
    EXPECT_EQ (rig->selectedSectionName(), style.sections[(size_t) mainIndex].name);
}

TEST_F (RealStyleInComponent, reorderWhileStoppedRereadsTheSelectedName)
{
    auto& style = rig->style();
    const auto other = mainIndex + 1;
    // Here the next section moves onto the selected position, so the status and the selected name
    // show the same section.
    ASSERT_TRUE (style.moveSectionTo (other, mainIndex));
    rig->sectionOrderChanged (mainIndex);

    EXPECT_EQ (rig->selectedSection(), mainIndex);
    EXPECT_EQ (rig->selectedSectionName(), style.sections[(size_t) mainIndex].name);
    EXPECT_EQ (rig->status(), utf8 ("Bölüm sırası değişti: ") + style.sections[(size_t) mainIndex].name);
    EXPECT_TRUE (rig.alerts.alerts.empty());
}

TEST_F (RealStyleInComponent, destroyingTheComponentWhilePlayingLeavesNothingSounding)
{
    rig.pressSpace();
    playUntilSomethingSounds();
    ASSERT_FALSE (rig.sounding().empty());

    // The peer refers to the component, so it has to go first.
    rig.peer.reset();
    rig.component.reset();
    // The recording belongs to the rig and not to the component, so it can still be read and must
    // include the note-offs sent during destruction.
    EXPECT_EQ (rig.sounding(), std::vector<std::string>());
}

} // namespace
} // namespace orvek

#pragma once

#include "MainComponentTestPeer.h"
#include "RecordingAlerts.h"
#include "player/RecordingMidi.h"
#include "support/ScopedHome.h"

#include <memory>

namespace orvek::test
{

/** A main component on a recording output, with the player's timer and clock in the test's
    hand, alerts recorded and its settings under a private HOME. */
struct ComponentRig
{
    ComponentRig() { build (devices); }
    explicit ComponentRig (MidiDeviceProvider& provider) { build (provider); }

    void build (MidiDeviceProvider& provider)
    {
        peer.reset();
        component.reset();
        component = std::make_unique<MainComponent> (provider, clock, StylePlayer::TimerMode::manual, alerts);
        peer = std::make_unique<MainComponentTestPeer> (*component);
    }

    /** Destroys the component (its settings are written) and builds a new one. */
    void rebuild() { build (devices); }

    MainComponentTestPeer& operator*()  { return *peer; }
    MainComponentTestPeer* operator->() { return peer.get(); }

    /** Starts playing with Space and remembers when, for runTo. */
    void pressSpace()
    {
        playStartMs = clock.get();
        component->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    }

    /** Sets the clock to this many milliseconds after the start and runs one player callback. */
    void runTo (double msAfterStart)
    {
        clock.set (playStartMs + msAfterStart);
        peer->player().hiResTimerCallback();
    }

    /** Runs the player in steps of 10 ms up to this time after the start, then polls once. */
    void playTo (double msAfterStart)
    {
        auto t = clock.get() - playStartMs;

        while (t < msAfterStart)
        {
            t = juce::jmin (msAfterStart, t + 10.0);
            runTo (t);
        }

        peer->poll();
    }

    std::vector<std::string> sounding() const { return ledgerOf (recording).sounding(); }

    ScopedHome home;
    ManualClock clock;
    MidiRecording recording;
    RecordingDevices devices { recording, clock };
    RecordingAlerts alerts;
    std::unique_ptr<MainComponent> component;
    std::unique_ptr<MainComponentTestPeer> peer;
    double playStartMs = 0.0;
};

} // namespace orvek::test

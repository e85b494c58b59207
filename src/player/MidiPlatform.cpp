/*
 * Implements the player's device and clock interfaces on top of JUCE. Opening an output moves the
 * JUCE device into a port that owns it, and messages then go straight through that port to the
 * device. The two accessor functions hand out references to shared objects that hold no state of
 * their own.
 */
#include "MidiPlatform.h"

namespace orvek
{

namespace
{
    class SystemMidiOutputPort final : public MidiOutputPort
    {
    public:
        explicit SystemMidiOutputPort (std::unique_ptr<juce::MidiOutput> deviceToUse)
            : device (std::move (deviceToUse))
        {
        }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            device->sendMessageNow (message);
        }

    private:
        std::unique_ptr<juce::MidiOutput> device;
    };

    class SystemMidiDevices final : public MidiDeviceProvider
    {
    public:
        juce::Array<juce::MidiDeviceInfo> availableOutputs() override
        {
            return juce::MidiOutput::getAvailableDevices();
        }

        OpenedMidiOutput openOutput (const juce::String& identifier) override
        {
            OpenedMidiOutput result;

            // On failure openDevice gives null, and the result keeps its null port and empty name,
            // which tells the caller.
            if (auto device = juce::MidiOutput::openDevice (identifier))
            {
                // The name has to be read before the next line moves the device away.
                result.name = device->getName();
                result.port = std::make_unique<SystemMidiOutputPort> (std::move (device));
            }

            return result;
        }
    };

    class SystemPlaybackClock final : public PlaybackClock
    {
    public:
        double millisecondCounterHiRes() override         { return juce::Time::getMillisecondCounterHiRes(); }
        juce::uint32 millisecondCounter() override        { return juce::Time::getMillisecondCounter(); }
    };
}

MidiDeviceProvider& systemMidiDevices()
{
    static SystemMidiDevices devices;
    return devices;
}

PlaybackClock& systemPlaybackClock()
{
    static SystemPlaybackClock clock;
    return clock;
}

} // namespace orvek

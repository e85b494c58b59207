#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace orvek::test
{

/** Records what JUCE logs, to see that no thread had to be killed. */
class RecordingLogger final : public juce::Logger
{
public:
    RecordingLogger()  { juce::Logger::setCurrentLogger (this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        messages.add (message);
    }

    bool logged (const juce::String& part)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return messages.joinIntoString ("\n").contains (part);
    }

private:
    std::mutex lock;
    juce::StringArray messages;
};

} // namespace orvek::test

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Without a display JUCE connects to ":0.0", which on a shared machine may be another
    // program's short-lived X server that takes this process down when it ends. A display
    // name that opens nothing keeps the off-screen tests off every server.
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        ::setenv ("DISPLAY", "none", 1);

    // JUCE's message manager and singletons exist for the whole run, as in the program.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

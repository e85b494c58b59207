#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE's message manager and singletons exist for the whole run, as in the program.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

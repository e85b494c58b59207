/*
 * Registers the application factory before entering JUCE's main, which calls it.
 */
#include "app/ArdenoApp.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &orvek::createArdenoApp;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}

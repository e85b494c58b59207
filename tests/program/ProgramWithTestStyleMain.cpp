// The program as it ships, with one start-up step for the window tests: the style file named by
// ORVEK_TEST_STYLE is opened as "MIDI aç..." opens it, once the main window stands, without the
// set-up alert (with it, and its status text, when ORVEK_TEST_STYLE_ALERTS is set). A Yamaha style file cannot be given on the command line, which opens MIDI, ZKV,
// CASM JSON and CFG files only. Only the tests build this program; the shipped one has no such
// variable.

#include "app/ArdenoApp.h"
#include "app/MainComponentTestPeer.h"

#include <cstdio>
#include <cstdlib>

namespace
{

orvek::MainComponent* findMainComponent()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (desktop.getComponent (i)))
            if (auto* main = dynamic_cast<orvek::MainComponent*> (window->getContentComponent()))
                return main;

    return nullptr;
}

void openTestStyle (const juce::File& file, bool withAlerts)
{
    auto* main = findMainComponent();

    if (main == nullptr)
    {
        std::fprintf (stderr, "ORVEK_TEST_STYLE: no main window\n");
        return;
    }

    if (withAlerts)
    {
        orvek::MainComponentTestPeer (*main).openMidiFile (file);
        return;
    }

    juce::String message;

    if (! orvek::MainComponentTestPeer (*main).openMidiStyle (file, message))
        std::fprintf (stderr, "ORVEK_TEST_STYLE: %s\n", message.toRawUTF8());
}

} // namespace

int main (int argc, char* argv[])
{
    if (const auto* path = std::getenv ("ORVEK_TEST_STYLE"))
    {
        // Queued before the application starts: it runs in the first turn of the message
        // loop, after the main window has been built.
        const auto file = juce::File (juce::String::fromUTF8 (path));
        const auto withAlerts = std::getenv ("ORVEK_TEST_STYLE_ALERTS") != nullptr;
        juce::MessageManager::getInstance();
        juce::MessageManager::callAsync ([file, withAlerts] { openTestStyle (file, withAlerts); });
    }

    juce::JUCEApplicationBase::createInstance = &orvek::createArdenoApp;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}

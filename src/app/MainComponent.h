#pragma once

#include "model/Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvek
{

/** The main window's content. It owns the one Style the editor works on. */
class MainComponent final : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;

private:
    Style style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace orvek

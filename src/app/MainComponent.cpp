/*
 * Resets the style, sets the starting size the window adopts and paints a plain background.
 */
#include "MainComponent.h"

#include "ui/Theme.h"

namespace orvek
{

MainComponent::MainComponent()
{
    style.reset();
    setSize (1440, 900);
}

MainComponent::~MainComponent() = default;

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (theme::background);
}

} // namespace orvek

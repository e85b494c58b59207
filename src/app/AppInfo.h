#pragma once

#include <juce_core/juce_core.h>

namespace orvek::appInfo
{

// The program's name and version: the window title, the alerts' title and the help menu.
inline const juce::String name { "Velmora Style Ardeno" };
inline const juce::String version { "1.1.27" };

} // namespace orvek::appInfo

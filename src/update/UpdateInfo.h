#pragma once

#include <juce_core/juce_core.h>

namespace orvek
{

/** One application's entry of the update manifest, copied by value from the check thread to
    the message thread and on into the installer download. */
struct UpdateInfo
{
    juce::String version;   // trimmed, digits and dots only when complete
    juce::String url;       // trimmed: where the installer is downloaded from
    juce::String sha256;    // trimmed and lower-cased hexadecimal digest of the installer
    juce::String notes;     // release notes as the manifest gives them
    bool ok = false;        // the entry was found and is complete
    juce::String error;     // the user's message when not ok
};

} // namespace orvek

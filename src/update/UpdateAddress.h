#pragma once

#include <juce_core/juce_core.h>

namespace orvek
{

/** Whether the update service may fetch from an address: https with a host, or http only to
    this machine (127.0.0.0/8, ::1, localhost); never with a user part, a blank or a control
    character. The scheme may be written in any letter case. */
bool isAllowedUpdateAddress (const juce::String& address);

/** The host of an address in lower case, without brackets and port; empty when it has none. */
juce::String hostOfAddress (const juce::String& address);

/** Whether the host lies in the reserved domain "invalid", which never resolves: such an
    address is given up without asking a name server. */
bool isNeverResolvedHost (const juce::String& host);

/** Where a redirect's Location header leads from the address that sent it: absolute,
    scheme-relative, root-relative or relative to the current path. */
juce::String resolveRedirectTarget (const juce::String& from, const juce::String& location);

/** The built-in manifest address: https, the build's update host and the manifest's path. */
juce::String builtInManifestUrl();

} // namespace orvek

#pragma once

#include "UpdateInfo.h"

namespace orvek
{

/** A manifest longer than this, nested deeper than maxManifestDepth or holding a number too
    long for the JSON parser is refused before the parser sees it (isSafeForJsonParser). */
constexpr int maxManifestBytes = 65536;
constexpr int maxManifestDepth = 32;

/** A longer version text makes the entry incomplete. */
constexpr int maxVersionLength = 32;

/** -1 when a is older than b, 0 when equal, 1 when newer. The texts are split at every ".";
    each field counts by its leading digits (after an optional sign), compared as digit strings,
    so that no field overflows; a missing or digit-less field counts as 0. */
int compareVersions (const juce::String& a, const juce::String& b);

/** Reads the entry of appId from a manifest text: "apps" → appId → "version", "url",
    "sha256", "notes". ok is false, with the user's message, when the text is too large or too
    deep, is no JSON, lacks the entry, or the entry is incomplete. */
UpdateInfo readUpdateManifest (const juce::String& text, const juce::String& appId);

} // namespace orvek

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvek::theme
{

// The dark palette every view paints with.
inline const juce::Colour background { 0xff0f172a };
inline const juce::Colour panel      { 0xff1e293b };
inline const juce::Colour buttonFill { 0xff273449 };
inline const juce::Colour outline    { 0xff334155 };
inline const juce::Colour accent     { 0xff00f2fe };
inline const juce::Colour text       { 0xffe2e8f0 };
inline const juce::Colour textDim    { 0xff94a3b8 };
inline const juce::Colour textMuted  { 0xff64748b };
inline const juce::Colour warning    { 0xfff59e0b };
inline const juce::Colour danger     { 0xffef4444 };
inline const juce::Colour success    { 0xff22c55e };
inline const juce::Colour violet     { 0xffce93d8 };
inline const juce::Colour blue       { 0xff60a5fa };

/** One colour per MIDI channel, for the mixer's activity lights and the note map's lanes.
    Channels 1 to 8 share the dim text colour; the device's accompaniment channels stand out. */
inline constexpr std::array<juce::uint32, 16> channelColourValues {
    0xff94a3b8, 0xff94a3b8, 0xff94a3b8, 0xff94a3b8, 0xff94a3b8, 0xff94a3b8, 0xff94a3b8, 0xff94a3b8,
    0xfff87171, 0xfffb923c, 0xfffacc15, 0xff4ade80, 0xff2dd4bf, 0xff60a5fa, 0xffa78bfa, 0xfff472b6
};

/** The colour of the zero-based channel index; any index wraps into the table. */
inline juce::Colour channelColours (int channelIndex) noexcept
{
    return juce::Colour (channelColourValues[(size_t) (channelIndex & 15)]);
}

} // namespace orvek::theme

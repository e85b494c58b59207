/*
 * Holds the interface's colours as header-only constants in JUCE's 0xAARRGGBB form, where the
 * leading ff makes a colour fully opaque. Being inline, a colour is one shared object however many
 * sources include the header, so a change here reaches them all.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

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

} // namespace orvek::theme

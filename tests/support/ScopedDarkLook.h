#pragma once

#include "ui/DarkLook.h"

namespace orvek::test
{

/** The program's look-and-feel installed as JUCE's default for the object's life, as the
    application installs it. Fonts resolved before (with JUCE's own look) are forgotten on both
    ends, because JUCE caches typefaces by name across looks. */
class ScopedDarkLook
{
public:
    ScopedDarkLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        juce::Typeface::clearTypefaceCache();
    }

    ~ScopedDarkLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    DarkLook& get() noexcept { return look; }

private:
    DarkLook look;

    JUCE_DECLARE_NON_COPYABLE (ScopedDarkLook)
};

} // namespace orvek::test

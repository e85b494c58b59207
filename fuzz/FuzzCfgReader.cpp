// libFuzzer target: any bytes as a CFG file applied to a style with a few sections, then
// written back. Neither may crash, leak, hang or read out of bounds.

#include "formats/CfgFile.h"

#include <cstddef>
#include <cstdint>

namespace
{
    /** Intro1, Main1, Main2, Fill1, Break1 and Ending1 of two measures each, end to end. */
    orvek::Style styleWithSections()
    {
        using K = orvek::SectionKind;
        orvek::Style style;
        style.reset();
        style.initTick = 1920;

        for (const auto& [kind, number] : { std::pair { K::Intro, 1 }, { K::Main, 1 }, { K::Main, 2 },
                                            { K::Fill, 1 }, { K::Break, 1 }, { K::Ending, 1 } })
        {
            orvek::Section s { kind, number, orvek::sectionKindName (kind) + juce::String (number) };
            s.startTick = 1920 + 3840 * (int) style.sections.size();
            s.endTick = s.startTick + 3840;
            style.sections.push_back (s);
        }

        return style;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto prototype = styleWithSections();

    // The same conversion juce::File::loadFileAsString makes of a file's bytes.
    const auto text = juce::String::createStringFromData (data, (int) size);

    auto style = prototype;
    juce::String summary, error;
    orvek::loadCfgText (text, "fuzz.cfg", style, summary, error);
    orvek::writeCfgText (style);
    return 0;
}

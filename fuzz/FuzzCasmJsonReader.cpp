// libFuzzer target: any bytes as a CASM JSON file applied to a style with a few sections,
// then written back. Neither may crash, leak, hang or read out of bounds.

#include "formats/CasmJsonFile.h"

#include <cstddef>
#include <cstdint>

namespace
{
    /** Intro1, Main1, Fill1 and Ending1, each with its own table and a note at its start. */
    orvek::Style styleWithSections()
    {
        orvek::Style style;
        style.reset();
        style.initTick = 1920;

        for (int kind : { orvek::SectionKind::Intro, orvek::SectionKind::Main, orvek::SectionKind::Fill, orvek::SectionKind::Ending })
        {
            const int start = 1920 * (1 + 2 * kind);
            style.sections.push_back ({ kind, 1, orvek::sectionKindName (kind) + "1", start, start + 3840, 2 });
            style.initSectionChannels (style.sections.back());
            style.channelEvents[0].push_back ({ start, 0, orvek::StyleEventType::noteOn, 60, 100 });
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
    juce::String error;
    orvek::loadCasmJsonText (text, style, error);
    orvek::writeCasmJson (style);
    return 0;
}

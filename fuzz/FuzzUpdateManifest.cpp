// libFuzzer target: any bytes as the update manifest. The reader may refuse them but never
// crash, hang, leak or recurse without bound (the JSON parser recurses once per level).

#include "update/UpdateManifest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The same conversion the check makes of the response's bytes.
    const auto text = juce::String::createStringFromData (data, (int) size);
    const auto info = orvek::readUpdateManifest (text, "style-ardeno");

    if (info.ok)
        orvek::compareVersions (info.version, "1.1.27");

    return 0;
}

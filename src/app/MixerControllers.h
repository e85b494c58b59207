#pragma once

#include "model/ChannelSettings.h"

#include <array>

namespace orvek
{

/** A mixer value of a channel, the edit key that changes it and the controller that carries it. */
struct MixerController
{
    const char* key;
    int32_t ChannelSettings::* field;
    int number;
};

/** In the order the device and the CFG file list them. */
inline constexpr std::array<MixerController, 4> mixerControllers { {
    { "volume", &ChannelSettings::volume, 7 },
    { "pan",    &ChannelSettings::pan,    10 },
    { "reverb", &ChannelSettings::reverb, 91 },
    { "chorus", &ChannelSettings::chorus, 93 },
} };

} // namespace orvek

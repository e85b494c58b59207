#include "CasmJsonFile.h"

#include "CfgFile.h"
#include "FileWriting.h"
#include "model/JsonGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvek
{

namespace
{
    constexpr int maxCasmJsonDepth = 64;   // a CASM file nests five deep

    struct FlagMember
    {
        const char* key;
        bool ChannelSettings::* field;
    };

    // The members of "flags", in the order they are written.
    constexpr std::array<FlagMember, 5> flagMembers { { { "mute", &ChannelSettings::mute },
                                                        { "bypassChord", &ChannelSettings::bypassChord },
                                                        { "minorLayer", &ChannelSettings::minorLayer },
                                                        { "majorLayer", &ChannelSettings::majorLayer },
                                                        { "c7Bypass", &ChannelSettings::c7Bypass } } };

    juce::var channelTableToJson (const ChannelSettingsTable& table)
    {
        juce::DynamicObject::Ptr object = new juce::DynamicObject();

        for (int channel = 1; channel <= 16; ++channel)
            object->setProperty (juce::String (channel), channelSettingsToJson (table[(size_t) (channel - 1)], channel));

        return juce::var (object.get());
    }

    /** Applies the members "1".."16" (by their leading integer) of a channels object. */
    void applyChannelTable (const juce::var& channels, ChannelSettingsTable& table)
    {
        if (auto* object = channels.getDynamicObject())
        {
            for (const auto& member : object->getProperties())
            {
                const auto channel = leadingInteger (member.name.toString());

                if (channel >= 1 && channel <= 16)
                    table[(size_t) (channel - 1)] = channelSettingsFromJson (member.value, table[(size_t) (channel - 1)]);
            }
        }
    }

    bool hasValue (const juce::DynamicObject& object, const juce::Identifier& name)
    {
        return object.hasProperty (name) && ! object.getProperty (name).isVoid();
    }

    /** Writes a table's mixer values as controllers 7, 10, 91 and 93 at the given tick, as the
        CFG reader does, so that what the mixer shows is what plays and what a ZKV save writes. */
    void writeMixerControllers (Style& style, const ChannelSettingsTable& table, int tick)
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto& s = table[(size_t) (channel - 1)];
            style.setControllerAt (channel, 7, juce::jlimit (0, 127, s.volume), tick);
            style.setControllerAt (channel, 10, juce::jlimit (0, 127, s.pan), tick);
            style.setControllerAt (channel, 91, juce::jlimit (0, 127, s.reverb), tick);
            style.setControllerAt (channel, 93, juce::jlimit (0, 127, s.chorus), tick);
        }
    }

    juce::String parseFailedMessage()
    {
        return juce::String::fromUTF8 ("JSON çözümlenemedi");
    }
}

//==============================================================================
juce::var channelSettingsToJson (const ChannelSettings& s, int channel)
{
    juce::DynamicObject::Ptr flags = new juce::DynamicObject();

    for (const auto& flag : flagMembers)
        flags->setProperty (flag.key, s.*flag.field);

    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty ("channel", channel);
    object->setProperty ("role", roleKey (s.role));
    object->setProperty ("ntr", ntrKey (s.ntr));
    object->setProperty ("ntt", nttKeyFor (s.ntr, s.ntt));
    object->setProperty ("loLimit", s.loLimit);
    object->setProperty ("hiLimit", s.hiLimit);
    object->setProperty ("rootNote", s.rootNote);
    object->setProperty ("highKey", s.highKey);
    object->setProperty ("rtr", s.rtr);
    object->setProperty ("volume", s.volume);
    object->setProperty ("pan", s.pan);
    object->setProperty ("reverb", s.reverb);
    object->setProperty ("chorus", s.chorus);
    object->setProperty ("flags", juce::var (flags.get()));
    return juce::var (object.get());
}

juce::String writeCasmJson (const Style& style)
{
    juce::DynamicObject::Ptr sections = new juce::DynamicObject();

    for (const auto& section : style.sections)
        if (const auto it = style.sectionChannels.find (section.name); it != style.sectionChannels.end())
            sections->setProperty (section.name, channelTableToJson (it->second));

    juce::DynamicObject::Ptr root = new juce::DynamicObject();
    root->setProperty ("styleName", style.name);
    root->setProperty ("channels", channelTableToJson (style.globalChannels));
    root->setProperty ("sectionChannels", juce::var (sections.get()));
    root->setProperty ("hasCasmExtension", style.hasCasmExtension);

    return juce::JSON::toString (juce::var (root.get()), false, 15);
}

bool saveCasmJsonFile (const Style& style, const juce::File& file, juce::String& error)
{
    return replaceFileContent (file, writeCasmJson (style), error);
}

//==============================================================================
int intProperty (const juce::var& object, const juce::Identifier& name, int defaultValue)
{
    const auto* o = object.getDynamicObject();

    if (o == nullptr || ! hasValue (*o, name))
        return defaultValue;

    const auto& value = o->getProperty (name);

    // juce::var's own conversions wrap or are undefined outside the int range.
    if (value.isDouble())
    {
        const auto d = (double) value;

        if (std::isnan (d))
            return defaultValue;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
    }

    if (value.isInt64())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(),
                                   (juce::int64) value);

    if (value.isString())
        return leadingInteger (value.toString());

    return (int) value;
}

ChannelSettings channelSettingsFromJson (const juce::var& object, const ChannelSettings& base)
{
    auto s = base;
    const auto* o = object.getDynamicObject();

    if (o == nullptr)
        return s;

    // A member present with null reads as an empty text, which gives each fallback.
    if (o->hasProperty ("role"))
        s.role = roleFromKey (o->getProperty ("role").toString());

    if (o->hasProperty ("ntr"))
        s.ntr = ntrFromKey (o->getProperty ("ntr").toString());

    if (o->hasProperty ("ntt"))
        s.ntt = nttFromKey (o->getProperty ("ntt").toString());

    s.loLimit = intProperty (object, "loLimit", s.loLimit);
    s.hiLimit = intProperty (object, "hiLimit", s.hiLimit);
    s.rootNote = intProperty (object, "rootNote", s.rootNote);
    s.highKey = intProperty (object, "highKey", s.highKey);
    s.rtr = juce::jlimit (0, 6, intProperty (object, "rtr", s.rtr));

    // Mixer values become controller values, so they are held within MIDI's range.
    s.volume = juce::jlimit (0, 127, intProperty (object, "volume", s.volume));
    s.pan = juce::jlimit (0, 127, intProperty (object, "pan", s.pan));
    s.reverb = juce::jlimit (0, 127, intProperty (object, "reverb", s.reverb));
    s.chorus = juce::jlimit (0, 127, intProperty (object, "chorus", s.chorus));

    if (const auto* flags = o->getProperty ("flags").getDynamicObject())
        for (const auto& flag : flagMembers)
            if (hasValue (*flags, flag.key))
                s.*flag.field = (bool) flags->getProperty (flag.key);

    return s;
}

//==============================================================================
bool loadCasmJsonFile (const juce::File& file, Style& style, juce::String& error)
{
    return loadCasmJsonText (file.loadFileAsString(), style, error);
}

bool loadCasmJsonText (const juce::String& text, Style& style, juce::String& error)
{
    juce::var root;

    if (! isSafeForJsonParser (text, maxCasmJsonDepth) || juce::JSON::parse (text, root).failed() || root.getDynamicObject() == nullptr)
    {
        error = parseFailedMessage();
        return false;
    }

    const auto& rootObject = *root.getDynamicObject();

    if (! rootObject.hasProperty ("styleName") || ! rootObject.hasProperty ("channels"))
    {
        error = juce::String::fromUTF8 ("Geçersiz CASM şeması (styleName/channels yok)");
        return false;
    }

    // An object or array would only give its address as text; the name is then kept.
    if (const auto& styleName = rootObject.getProperty ("styleName"); ! styleName.isObject())
        style.name = styleName.toString();

    applyChannelTable (rootObject.getProperty ("channels"), style.globalChannels);

    style.sectionChannels.clear();

    if (auto* sections = rootObject.getProperty ("sectionChannels").getDynamicObject())
    {
        for (const auto& member : sections->getProperties())
        {
            const auto name = member.name.toString();
            ChannelSettingsTable table = style.globalChannels;

            if (const auto* section = style.findSection (name))
                for (int channel = 1; channel <= 16; ++channel)
                    table[(size_t) (channel - 1)] = defaultChannelSettings (section->kind, channel);

            applyChannelTable (member.value, table);
            style.sectionChannels[name] = table;
        }
    }

    style.hasCasmExtension = hasValue (rootObject, "hasCasmExtension") ? (bool) rootObject.getProperty ("hasCasmExtension")
                                                                       : ! style.sectionChannels.empty();

    writeMixerControllers (style, style.globalChannels, 0);

    for (const auto& section : style.sections)
        if (const auto it = style.sectionChannels.find (section.name); it != style.sectionChannels.end())
            writeMixerControllers (style, it->second, section.startTick);

    return true;
}

} // namespace orvek

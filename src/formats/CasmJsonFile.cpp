/*
 * Turns the channel settings of a style into JSON text and applies such text back to a style.
 * Saving builds a tree of juce objects from the style's tables and writes it as text. Loading goes
 * the other way: the text is checked and parsed, the global table is filled, then the section
 * tables, and last the mixer values are compared with what the style plays. That last step works
 * on filled tables and on a record of which members the file held, because a filled table no
 * longer shows whether a value came from the file or from its defaults.
 */
#include "CasmJsonFile.h"

#include "CfgFile.h"
#include "FileReading.h"
#include "FileWriting.h"
#include "model/JsonGuard.h"
#include "model/SetupRegion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvek
{

namespace
{
    constexpr int maxCasmJsonDepth = 64;   // a CASM file nests five deep

    // "sectionChannels" holds one member per section with a table of its own: a style has a
    // few dozen sections, and a device file can name at most 5 kinds x 255. Beside the section
    // names a CASM file uses some thirty member names.
    constexpr int maxCasmJsonMembers = 2048;
    // Counts different names over the whole text, where the limit above holds for a single object.
    // 5 x 255 = 1275 section names and some thirty others stay below both.
    constexpr int maxCasmJsonNames = 4096;

    // Ties a JSON name to the field it stands for, so that writing and reading loop over the same
    // list and cannot drift apart.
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

    // Channels are numbered 1..16 in the file and 0..15 in the table: the member "10" comes from
    // table[9].
    juce::var channelTableToJson (const ChannelSettingsTable& table)
    {
        juce::DynamicObject::Ptr object = new juce::DynamicObject();

        for (int channel = 1; channel <= 16; ++channel)
            object->setProperty (juce::String (channel), channelSettingsToJson (table[(size_t) (channel - 1)], channel));

        // The var takes its own counted reference, so the object lives on after the local pointer
        // is gone.
        return juce::var (object.get());
    }

    /** Applies the members "1".."16" (by their leading integer) of a channels object. */
    void applyChannelTable (const juce::var& channels, ChannelSettingsTable& table)
    {
        // Anything but an object, such as null or an array, leaves the table as it was.
        if (auto* object = channels.getDynamicObject())
        {
            for (const auto& member : object->getProperties())
            {
                // A name without leading digits gives 0 and is skipped. "3" and "3 x" both mean
                // channel 3, and the later one is applied on top of the earlier.
                const auto channel = leadingInteger (member.name.toString());

                if (channel >= 1 && channel <= 16)
                    table[(size_t) (channel - 1)] = channelSettingsFromJson (member.value, table[(size_t) (channel - 1)]);
            }
        }
    }

    // JSON null is parsed to a void var, so a member written as null counts as missing here.
    bool hasValue (const juce::DynamicObject& object, const juce::Identifier& name)
    {
        return object.hasProperty (name) && ! object.getProperty (name).isVoid();
    }

    // One mixer value: its JSON name, the MIDI controller that carries it and the field that holds
    // it.
    struct MixerMember
    {
        const char* key;
        int controller;
        int ChannelSettings::* field;
    };

    constexpr std::array<MixerMember, 4> mixerMembers { { { "volume", 7, &ChannelSettings::volume },
                                                          { "pan", 10, &ChannelSettings::pan },
                                                          { "reverb", 91, &ChannelSettings::reverb },
                                                          { "chorus", 93, &ChannelSettings::chorus } } };

    /** Per channel, which of the mixer members a channels object carries. */
    using CarriedMixerValues = std::array<std::array<bool, mixerMembers.size()>, 16>;

    // Must accept the same channel names as applyChannelTable. A channel read there but missed
    // here would count as not carried, and a section's value from the file would be replaced by
    // the played one.
    CarriedMixerValues carriedMixerValues (const juce::var& channels)
    {
        CarriedMixerValues carried {};

        if (auto* object = channels.getDynamicObject())
        {
            for (const auto& member : object->getProperties())
            {
                const auto channel = leadingInteger (member.name.toString());
                const auto* settings = member.value.getDynamicObject();

                if (channel < 1 || channel > 16 || settings == nullptr)
                    continue;

                // Flags are only ever set, so two members that name the same channel add up, as
                // their values do in the table.
                for (size_t i = 0; i < mixerMembers.size(); ++i)
                    if (hasValue (*settings, mixerMembers[i].key))
                        carried[(size_t) (channel - 1)][i] = true;
            }
        }

        return carried;
    }

    /** Writes the mixer values that the file carries as controllers 7, 10, 91 and 93, where
        they differ from what the style already plays there (the set-up without a section,
        else the section's start), so that what the mixer shows is what plays and what a ZKV
        save writes. A section's other mixer values become those it plays: the file does not
        change them, and loading a file this program wrote changes no event. */
    void applyMixerValues (Style& style, const SetupRegion& setup, ChannelSettingsTable& table,
                           const CarriedMixerValues& carried, const Section* section)
    {
        // c counts from 0 for the table and playedMixerValues, while the controller setters take
        // the channel as 1..16.
        for (int c = 0; c < 16; ++c)
        {
            ChannelSettings played;
            style.playedMixerValues (section, c, played, setup);
            auto& settings = table[(size_t) c];

            for (size_t i = 0; i < mixerMembers.size(); ++i)
            {
                const auto field = mixerMembers[i].field;

                if (! carried[(size_t) c][i])
                {
                    // Without a section the global table keeps its value and no event is written.
                    if (section != nullptr)
                        settings.*field = played.*field;
                }
                else if (settings.*field != played.*field)
                {
                    // With 100 in the file for "pan" and 64 played, controller 10 gets 100 at the
                    // section's start; with 64 in both, this branch is not reached and the events
                    // stay untouched.
                    if (section != nullptr)
                        style.setControllerAt (c + 1, mixerMembers[i].controller, settings.*field, section->startTick);
                    else
                        style.setSetupController (c + 1, mixerMembers[i].controller, settings.*field);
                }
            }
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
    // The key depends on both fields, so ntt cannot be written from its own value alone.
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

    // Goes through the sections rather than the map: members follow the style's order, and a table
    // whose name belongs to no section is not written.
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
    // The text is built inside the guarded call, so that running out of memory while building it
    // is handled like a failure to write.
    return withoutExceptions (FileAccess::writing, file, error, [&]
    {
        return replaceFileContent (file, writeCasmJson (style), error);
    });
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

        // Comparisons with NaN are false, so the clamp below would let it through to a cast that
        // is undefined.
        if (std::isnan (d))
            return defaultValue;

        // Clamped as a double before the cast, which then cuts towards zero: 3.9 gives 3, -2.5
        // gives -2 and 1e12 gives 2147483647.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), d);
    }

    if (value.isInt64())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(),
                                   (juce::int64) value);

    // A text without leading digits gives 0, not defaultValue; "64 x" gives 64.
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
    // The clamp also covers the value taken from base when the member is missing; 9 becomes 6.
    s.rtr = juce::jlimit (0, 6, intProperty (object, "rtr", s.rtr));

    // Mixer values become controller values, so they are held within MIDI's range.
    s.volume = juce::jlimit (0, 127, intProperty (object, "volume", s.volume));
    s.pan = juce::jlimit (0, 127, intProperty (object, "pan", s.pan));
    s.reverb = juce::jlimit (0, 127, intProperty (object, "reverb", s.reverb));
    s.chorus = juce::jlimit (0, 127, intProperty (object, "chorus", s.chorus));

    // Without a "flags" object the flags of base stay, and inside one each missing or null flag
    // keeps its own.
    if (const auto* flags = o->getProperty ("flags").getDynamicObject())
        for (const auto& flag : flagMembers)
            if (hasValue (*flags, flag.key))
                s.*flag.field = (bool) flags->getProperty (flag.key);

    return s;
}

//==============================================================================
bool loadCasmJsonFile (const juce::File& file, Style& style, juce::String& error)
{
    return withoutExceptions (FileAccess::reading, file, error, [&]
    {
        juce::String text;

        if (! readWholeTextFile (file, maxCasmJsonFileBytes, text, error))
            return false;

        // Applied to a copy, so that the style stays whole also when memory runs out half-way.
        auto changed = style;

        if (! loadCasmJsonText (text, changed, error))
            return false;

        // Reached only after the whole text was applied, so a failure before this leaves the
        // caller's style unchanged.
        style = std::move (changed);
        return true;
    });
}

// Changes the style in place. Both refusals come before the first change, so a false result leaves
// it as it was.
bool loadCasmJsonText (const juce::String& text, Style& style, juce::String& error)
{
    juce::var root;

    // The guard must run first: the parser calls itself for nested values, so the depth has to be
    // limited before it sees the text.
    if (! isSafeForJsonParser (text, maxCasmJsonDepth, maxCasmJsonMembers, maxCasmJsonNames)
         || juce::JSON::parse (text, root).failed() || root.getDynamicObject() == nullptr)
    {
        error = parseFailedMessage();
        return false;
    }

    const auto& rootObject = *root.getDynamicObject();

    // Only presence is checked: "channels" given as null passes and changes no channel.
    if (! rootObject.hasProperty ("styleName") || ! rootObject.hasProperty ("channels"))
    {
        error = juce::String::fromUTF8 ("Geçersiz CASM şeması (styleName/channels yok)");
        return false;
    }

    // An object or array would only give its address as text; the name is then kept.
    if (const auto& styleName = rootObject.getProperty ("styleName"); ! styleName.isObject())
        style.name = styleName.toString();

    // Comes before the section tables, as some of them start as a copy of this one.
    applyChannelTable (rootObject.getProperty ("channels"), style.globalChannels);

    // Section tables are replaced, not merged: a file without "sectionChannels" leaves the style
    // with none.
    style.sectionChannels.clear();

    if (auto* sections = rootObject.getProperty ("sectionChannels").getDynamicObject())
    {
        for (const auto& member : sections->getProperties())
        {
            const auto name = member.name.toString();
            ChannelSettingsTable table = style.globalChannels;

            // A table for a known section starts from the defaults of its kind, so members the
            // file omits do not come from the global table. A name that matches no section keeps
            // the global copy.
            if (const auto* section = style.findSection (name))
                for (int channel = 1; channel <= 16; ++channel)
                    table[(size_t) (channel - 1)] = defaultChannelSettings (section->kind, channel);

            applyChannelTable (member.value, table);
            style.sectionChannels[name] = table;
        }
    }

    // A missing or null flag is derived: true as soon as the file brought at least one section
    // table.
    style.hasCasmExtension = hasValue (rootObject, "hasCasmExtension") ? (bool) rootObject.getProperty ("hasCasmExtension")
                                                                       : ! style.sectionChannels.empty();

    // Writing mixer values moves no section and no set-up tick: one region serves the whole file.
    const SetupRegion setup (style);
    // Runs before the sections, which are then compared on a style that already holds the global
    // controllers.
    applyMixerValues (style, setup, style.globalChannels, carriedMixerValues (rootObject.getProperty ("channels")), nullptr);

    // Loops over the style's sections because each pass needs a start tick; a table in the file
    // for an unknown section writes no events. Names are matched exactly, and the lookup finds the
    // table stored above. Empty names are skipped, as a juce::Identifier must not be empty.
    if (auto* sections = rootObject.getProperty ("sectionChannels").getDynamicObject())
        for (const auto& section : style.sections)
            if (section.name.isNotEmpty())
                if (const auto* member = sections->getProperties().getVarPointer (section.name))
                    applyMixerValues (style, setup, style.sectionChannels[section.name], carriedMixerValues (*member), &section);

    return true;
}

} // namespace orvek

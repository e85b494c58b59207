#include "CfgFile.h"

#include "FileReading.h"
#include "FileWriting.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace orvek
{

namespace
{
    // Channels 9..16, in the order the device lists them.
    constexpr std::array<const char*, 8> cfgChannelNames { "Perc", "Drum", "Bass", "Chord1", "Chord2", "Pad", "Phr1", "Phr2" };
    constexpr int firstCfgChannel = 9;

    // The device has no word for Break: a Break is written as a Fill, and the reader tells
    // the two apart by their order.
    juce::String cfgKindWord (int kind)
    {
        switch (kind)
        {
            case SectionKind::Intro:  return "Intro";
            case SectionKind::Fill:
            case SectionKind::Break:  return "Fill";
            case SectionKind::Ending: return "Ending";
            default:                  return "Main";
        }
    }

    // The match is exact, including case. The channel is 9 plus the position in the list, so
    // "Bass" at position 2 gives 11; an unknown name gives 0, which is free to mean "none" because
    // the channels start at 9.
    int cfgChannelOfName (const juce::String& name)
    {
        for (size_t i = 0; i < cfgChannelNames.size(); ++i)
            if (name == cfgChannelNames[i])
                return firstCfgChannel + (int) i;

        return 0;
    }

    juce::String noSectionsMessage()
    {
        return juce::String::fromUTF8 ("Önce bir ritim yükleyin (bölüm yok)");
    }

    int midiValue (int value)
    {
        return juce::jlimit (0, 127, value);
    }

    bool isCfgHeader (const juce::String& line)
    {
        return line == "CFG3" || line == "CFG2" || line == "CFG1";
    }

    // The length test comes first so that the three indexed characters exist. "Perc,..." also
    // starts with P but has no digit after it, so it is left for the channel branch.
    bool isPanelLine (const juce::String& line)
    {
        return line.length() >= 3 && line[0] == 'P' && line[1] >= '1' && line[1] <= '4' && line[2] == ',';
    }

    /** The device settings a CFG file holds beside the mixer: its panel lines and keys. */
    struct CfgDeviceLines
    {
        juce::StringArray panelLines;
        int panelLineCount = 0, introKey = 0, endingKey = 0;

        /** Takes a panel or key line; false for any other line. */
        bool take (const juce::String& line)
        {
            // The style takes exactly four panel lines or none: past the fourth they are only counted.
            if (isPanelLine (line))
            {
                if (++panelLineCount <= 4)
                    panelLines.add (line);
            }
            else if (line.startsWith ("INTRO,"))
                introKey = juce::jlimit (1, 3, leadingInteger (line.substring (6)));
            else if (line.startsWith ("ENDING,"))
                endingKey = juce::jlimit (1, 3, leadingInteger (line.substring (7)));
            else
                return false;

            return true;
        }

        /** Panel lines are kept only as a set of four. */
        void applyTo (Style& style) const
        {
            style.cfgPanelLines = panelLineCount == 4 ? panelLines : juce::StringArray();
            style.introKey = introKey;
            style.endingKey = endingKey;
        }
    };

    /** The first pieces of a line split at every comma, empty pieces kept; walks the text
        once, as a line may be long. */
    juce::StringArray firstPieces (const juce::String& line, int maxPieces)
    {
        juce::StringArray pieces;
        auto p = line.getCharPointer();
        auto start = p;

        // Stops as soon as maxPieces are collected: with 5, "Bass,100,64,40,0,9" gives the name
        // and four values, and the 9 is never looked at. An empty line gives one empty piece.
        while (pieces.size() < maxPieces)
        {
            const auto c = *p;

            if (c == 0 || c == ',')
            {
                pieces.add (juce::String (start, p));

                // The last piece ends at the terminator, so the loop has to stop before the step
                // below would pass it.
                if (c == 0)
                    break;

                start = ++p;
            }
            else
            {
                ++p;
            }
        }

        return pieces;
    }

    /** Calls visit with every line of the text, trimmed, the empty ones left out, where
        juce::StringArray::addLines would split it (CR LF, LF or CR), until visit returns
        false; only one line is held at a time, as a file may hold millions. */
    template <typename Visit>
    void forEachLine (const juce::String& text, Visit&& visit)
    {
        auto start = text.getCharPointer();

        for (auto p = start;;)
        {
            const auto end = p;
            const auto c = p.getAndAdvance();

            if (c != 0 && c != '\n' && c != '\r')
                continue;

            if (c == '\r' && *p == '\n')
                ++p;

            if (const auto line = juce::String (start, end).trim(); line.isNotEmpty() && ! visit (line))
                return;

            if (c == 0)
                return;

            start = p;
        }
    }

    /** Walks a CFG text: checks its header (its first line that is not empty), then gives
        visit every further line. False with the message when it has no line or no header. */
    template <typename Visit>
    bool walkCfgLines (const juce::String& text, const juce::String& fileName, juce::String& header,
                       juce::String& error, Visit&& visit)
    {
        header.clear();

        forEachLine (text, [&] (const juce::String& line)
        {
            if (header.isNotEmpty())
                return visit (line);

            header = line;
            return isCfgHeader (header);
        });

        if (header.isEmpty())
        {
            error = juce::String::fromUTF8 ("CFG dosyası boş: ") + fileName;
            return false;
        }

        if (! isCfgHeader (header))
        {
            error = juce::String::fromUTF8 ("CFG başlığı yok (CFG3/CFG2/CFG1 bekleniyor): ") + fileName;
            return false;
        }

        return true;
    }

    /** The headers that matched no section, as the messages name them: the first few, each
        cut to a readable length, then how many more there are. */
    class UnmatchedHeaders
    {
    public:
        void add (const juce::String& inner)
        {
            constexpr int maxNamed = 10;
            constexpr int maxNameLength = 40;

            if (names.size() < maxNamed)
                names.add (inner.length() <= maxNameLength ? inner
                                                           : inner.substring (0, maxNameLength) + juce::String::fromUTF8 ("…"));

            ++count;
        }

        bool isEmpty() const noexcept { return count == 0; }

        juce::String text() const
        {
            auto result = names.joinIntoString (", ");

            if (count > names.size())
                result << juce::String::fromUTF8 (" … ve ") << (count - names.size()) << " daha";

            return result;
        }

    private:
        juce::StringArray names;
        int count = 0;
    };
}

//==============================================================================
int leadingInteger (const juce::String& text)
{
    // One more than the largest int, which is the magnitude of the smallest int, so "-2147483648"
    // can still be read exactly.
    constexpr int64_t limit = (int64_t) std::numeric_limits<int>::max() + 1;

    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    // A minus sign is the only sign accepted; "+5" stops at the plus and gives 0.
    if (negative)
        ++p;

    int64_t value = 0;

    // Capping after each digit keeps value * 10 far inside 64 bits however long the digit run is.
    // "9999999999" stops at 2147483648, which the final limit turns into 2147483647.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (limit, value * 10 + (int64_t) (*p - '0'));

    return (int) juce::jlimit ((int64_t) std::numeric_limits<int>::min(),
                               (int64_t) std::numeric_limits<int>::max(),
                               negative ? -value : value);
}

//==============================================================================
juce::String writeCfgText (const Style& style)
{
    juce::StringArray lines;
    lines.add ("CFG3");

    for (const auto& section : style.sections)
    {
        lines.add ("[" + cfgKindWord (section.kind) + ":" + juce::String ((juce::int64) section.number - 1) + "]");

        for (int channel = firstCfgChannel; channel <= 16; ++channel)
        {
            const auto& s = style.channelSettings (true, section.name, channel);
            lines.add (juce::String (cfgChannelNames[(size_t) (channel - firstCfgChannel)])
                       + "," + juce::String (midiValue (s.volume))
                       + "," + juce::String (midiValue (s.pan))
                       + "," + juce::String (midiValue (s.reverb))
                       + "," + juce::String (midiValue (s.chorus)));
        }
    }

    if (style.cfgPanelLines.size() == 4)
        lines.addArray (style.cfgPanelLines);
    else
    {
        // One by one: juce's list form leaves a broken array behind when memory runs out half-way.
        for (const auto* line : { "P1,0", "P2,0", "P3,0", "P4,0" })
            lines.add (line);
    }

    if (style.introKey > 1)
        lines.add ("INTRO," + juce::String (style.introKey));

    if (style.endingKey > 1)
        lines.add ("ENDING," + juce::String (style.endingKey));

    return lines.joinIntoString ("\r\n") + "\r\n";
}

bool saveCfgFile (const Style& style, const juce::File& file, juce::String& error)
{
    if (style.sections.empty())
    {
        error = noSectionsMessage();
        return false;
    }

    return withoutExceptions (FileAccess::writing, file, error, [&]
    {
        return replaceFileContent (file, writeCfgText (style), error);
    });
}

//==============================================================================
void applyCfgChannelLine (Style& style, const Section& section, int channel,
                          int volume, int pan, int reverb, int chorus)
{
    // The values are stored as given; loadCfgText has already held them within 0..127, and a new
    // caller has to do the same.
    auto& s = style.channelSettingsForEdit (true, section.name, channel);
    s.volume = volume;
    s.pan = pan;
    s.reverb = reverb;
    s.chorus = chorus;

    // The same values at the section's start, so that playback and a ZKV save carry them.
    style.setControllerAt (channel, 7, volume, section.startTick);
    style.setControllerAt (channel, 10, pan, section.startTick);
    style.setControllerAt (channel, 91, reverb, section.startTick);
    style.setControllerAt (channel, 93, chorus, section.startTick);
}

bool readCfgText (const juce::File& file, juce::String& text, juce::String& error)
{
    return withoutExceptions (FileAccess::reading, file, error, [&]
    {
        return readWholeTextFile (file, maxCfgFileBytes, text, error);
    });
}

bool loadCfgFile (const juce::File& file, Style& style, juce::String& summary, juce::String& error)
{
    return withoutExceptions (FileAccess::reading, file, error, [&]
    {
        // For a style without sections the file is not even read: that message comes first.
        juce::String text;

        if (! style.sections.empty() && ! readCfgText (file, text, error))
            return false;

        // Applied to a copy, so that the style stays whole also when memory runs out half-way.
        auto changed = style;

        if (! loadCfgText (text, file.getFileName(), changed, summary, error))
            return false;

        style = std::move (changed);
        return true;
    });
}

bool loadCfgText (const juce::String& text, const juce::String& fileName, Style& style,
                  juce::String& summary, juce::String& error)
{
    if (style.sections.empty())
    {
        error = noSectionsMessage();
        return false;
    }

    // Panel lines and keys reach the style only when the load succeeds.
    CfgDeviceLines deviceLines;

    juce::String header;
    bool headerSeen = false;
    int current = -1;
    std::vector<bool> matched (style.sections.size(), false);
    std::vector<juce::String> kindWords;
    int matchedCount = 0, channelLineCount = 0;
    UnmatchedHeaders unmatched;

    for (const auto& section : style.sections)
        kindWords.push_back (cfgKindWord (section.kind));

    const auto walked = walkCfgLines (text, fileName, header, error, [&] (const juce::String& line)
    {
        if (deviceLines.take (line))
            return true;

        if (line.startsWith ("["))
        {
            const auto close = line.indexOfChar (']');
            const auto inner = line.substring (1, close >= 0 ? close : line.length());
            const auto colon = inner.indexOfChar (':');
            const auto kindText = (colon >= 0 ? inner.substring (0, colon) : inner).trim();
            const auto index = colon >= 0 ? (juce::int64) leadingInteger (inner.substring (colon + 1)) : 0;

            headerSeen = true;
            current = -1;

            for (size_t k = 0; k < style.sections.size(); ++k)
            {
                if (! matched[k] && kindWords[k] == kindText && (juce::int64) style.sections[k].number - 1 == index)
                {
                    matched[k] = true;
                    current = (int) k;
                    ++matchedCount;
                    break;
                }
            }

            if (current < 0)
                unmatched.add (inner);

            return true;
        }

        const auto pieces = firstPieces (line, 5);
        const auto channel = pieces.size() >= 5 ? cfgChannelOfName (pieces[0].trim()) : 0;

        if (channel == 0)
            return true;

        const int volume = midiValue (leadingInteger (pieces[1]));
        const int pan = midiValue (leadingInteger (pieces[2]));
        const int reverb = midiValue (leadingInteger (pieces[3]));
        const int chorus = midiValue (leadingInteger (pieces[4]));

        if (header != "CFG3")
        {
            // The older headers carry one set of channel lines for all sections.
            for (const auto& section : style.sections)
                applyCfgChannelLine (style, section, channel, volume, pan, reverb, chorus);

            ++channelLineCount;
        }
        else if (headerSeen && current >= 0)
        {
            applyCfgChannelLine (style, style.sections[(size_t) current], channel, volume, pan, reverb, chorus);
            ++channelLineCount;
        }

        return true;
    });

    if (! walked)
        return false;

    const bool perSection = header == "CFG3";

    summary = perSection ? juce::String (matchedCount) + juce::String::fromUTF8 (" bölüm, ")
                               + juce::String (channelLineCount) + juce::String::fromUTF8 (" kanal satırı")
                         : juce::String (channelLineCount) + juce::String::fromUTF8 (" kanal (tüm bölümlere, ")
                               + header + ")";

    if (! unmatched.isEmpty())
        summary << juce::String::fromUTF8 ("; eşleşmeyen bölüm: ") << unmatched.text();

    // No header matched, so no channel line was applied either: the style is as it was.
    if (perSection && matchedCount == 0)
    {
        error = juce::String::fromUTF8 ("CFG'deki bölümler bu ritmin bölümleriyle eşleşmedi: ")
              + unmatched.text();
        return false;
    }

    deviceLines.applyTo (style);
    return true;
}

bool loadCfgDeviceLines (const juce::File& file, Style& style, juce::String& error)
{
    return withoutExceptions (FileAccess::reading, file, error, [&]
    {
        juce::String text;
        return readCfgText (file, text, error) && loadCfgDeviceLinesText (text, file.getFileName(), style, error);
    });
}

bool loadCfgDeviceLinesText (const juce::String& text, const juce::String& fileName, Style& style, juce::String& error)
{
    CfgDeviceLines deviceLines;
    juce::String header;

    if (! walkCfgLines (text, fileName, header, error, [&deviceLines] (const juce::String& line)
                        {
                            deviceLines.take (line);
                            return true;
                        }))
        return false;

    deviceLines.applyTo (style);
    return true;
}

} // namespace orvek

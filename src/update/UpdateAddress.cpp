#include "UpdateAddress.h"

#ifndef ORVEK_UPDATE_HOST
 #error "ORVEK_UPDATE_HOST must name the update server's host (a CMake cache setting)"
#endif

namespace orvek
{
namespace
{

struct AddressParts
{
    juce::String scheme;      // lower case, without "://"
    juce::String host;        // lower case, without brackets
    juce::String rest;        // path, query and fragment, from the first "/", "?" or "#"
    bool valid = false;
};

bool hasBlankOrControl (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f)
            return true;

    return false;
}

bool isPortText (const juce::String& port)
{
    return port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789")
            && port.getIntValue() <= 65535;
}

AddressParts splitAddress (const juce::String& address)
{
    AddressParts parts;
    const auto schemeEnd = address.indexOf ("://");

    if (schemeEnd <= 0)
        return parts;

    parts.scheme = address.substring (0, schemeEnd).toLowerCase();
    const auto afterScheme = address.substring (schemeEnd + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);
    parts.rest = authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd);

    if (authority.containsChar ('@'))
        return parts;

    juce::String host, port;

    if (authority.startsWithChar ('['))
    {
        const auto close = authority.indexOfChar (']');

        if (close < 0)
            return parts;

        host = authority.substring (1, close);
        const auto afterHost = authority.substring (close + 1);

        if (afterHost.isNotEmpty())
        {
            if (! afterHost.startsWithChar (':'))
                return parts;

            port = afterHost.substring (1);

            if (! isPortText (port))
                return parts;
        }
    }
    else
    {
        const auto colon = authority.indexOfChar (':');
        host = colon < 0 ? authority : authority.substring (0, colon);

        if (colon >= 0)
        {
            port = authority.substring (colon + 1);

            if (! isPortText (port))
                return parts;
        }
    }

    parts.host = host.toLowerCase();
    parts.valid = parts.host.isNotEmpty();
    return parts;
}

bool isLoopbackIPv4 (const juce::String& host)
{
    juce::StringArray fields;
    fields.addTokens (host, ".", {});

    if (fields.size() != 4 || fields[0] != "127")
        return false;

    for (const auto& field : fields)
        if (field.isEmpty() || field.length() > 3 || ! field.containsOnly ("0123456789") || field.getIntValue() > 255)
            return false;

    return true;
}

bool isLoopbackHost (const juce::String& host)
{
    return host == "localhost" || host == "::1" || isLoopbackIPv4 (host);
}

} // namespace

bool isAllowedUpdateAddress (const juce::String& address)
{
    if (hasBlankOrControl (address))
        return false;

    const auto parts = splitAddress (address);

    if (! parts.valid)
        return false;

    if (parts.scheme == "https")
        return true;

    return parts.scheme == "http" && isLoopbackHost (parts.host);
}

juce::String hostOfAddress (const juce::String& address)
{
    return splitAddress (address).host;
}

bool isNeverResolvedHost (const juce::String& host)
{
    const auto name = host.trimCharactersAtEnd (".").toLowerCase();
    return name == "invalid" || name.endsWith (".invalid");
}

juce::String resolveRedirectTarget (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    const auto schemeEnd = target.indexOf ("://");

    if (schemeEnd > 0 && target.substring (0, schemeEnd).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
        return target;

    const auto fromSchemeEnd = from.indexOf ("://");

    if (fromSchemeEnd <= 0)
        return target;

    const auto scheme = from.substring (0, fromSchemeEnd);

    if (target.startsWith ("//"))
        return scheme + ":" + target;

    const auto afterScheme = from.substring (fromSchemeEnd + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    const auto origin = scheme + "://" + (authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd));

    if (target.startsWithChar ('/'))
        return origin + target;

    // Relative to the folder of the current path (query and fragment dropped).
    auto path = authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd);
    path = path.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);

    if (! path.startsWithChar ('/'))
        path = "/";

    return origin + path.upToLastOccurrenceOf ("/", true, false) + target;
}

juce::String builtInManifestUrl()
{
    return juce::String ("https://") + ORVEK_UPDATE_HOST + "/velmora/updates/manifest.txt";
}

} // namespace orvek

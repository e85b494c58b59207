#include "UpdateManifest.h"

#include "UpdateAddress.h"
#include "UpdateTexts.h"
#include "model/JsonGuard.h"

namespace orvek
{
namespace
{

/** A version field's number as a sign and its digits without leading zeros ("" for zero). */
struct FieldNumber
{
    bool negative = false;
    juce::String digits;
};

FieldNumber readField (const juce::String& field)
{
    const auto trimmed = field.trim();
    auto p = trimmed.getCharPointer();
    FieldNumber number;

    if (*p == '-' || *p == '+')
        number.negative = (p.getAndAdvance() == '-');

    while (*p == '0')
        ++p;

    const auto start = p;

    while (juce::CharacterFunctions::isDigit (*p))
        ++p;

    number.digits = juce::String (start, p);

    if (number.digits.isEmpty())
        number.negative = false;

    return number;
}

int compareMagnitudes (const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;

    const auto order = a.compare (b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compareFields (const FieldNumber& a, const FieldNumber& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;

    const auto magnitude = compareMagnitudes (a.digits, b.digits);
    return a.negative ? -magnitude : magnitude;
}

bool isCompleteVersion (const juce::String& version)
{
    return version.isNotEmpty() && version.length() <= maxVersionLength && version.containsOnly ("0123456789.");
}

} // namespace

int compareVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray fieldsA, fieldsB;
    fieldsA.addTokens (a, ".", {});
    fieldsB.addTokens (b, ".", {});

    for (int i = 0; i < juce::jmax (fieldsA.size(), fieldsB.size()); ++i)
    {
        const auto order = compareFields (readField (fieldsA[i]), readField (fieldsB[i]));

        if (order != 0)
            return order;
    }

    return 0;
}

UpdateInfo readUpdateManifest (const juce::String& text, const juce::String& appId)
{
    UpdateInfo info;

    if (text.getNumBytesAsUTF8() > (size_t) maxManifestBytes || ! isSafeForJsonParser (text, maxManifestDepth))
    {
        info.error = updateTexts::get (updateTexts::manifestUnreadable);
        return info;
    }

    const auto manifest = juce::JSON::parse (text);
    const auto apps = manifest.getProperty ("apps", juce::var());
    const auto entry = appId.isEmpty() ? juce::var() : apps.getProperty (juce::Identifier (appId), juce::var());

    if (! entry.isObject())
    {
        info.error = updateTexts::get (updateTexts::manifestUnreadable);
        return info;
    }

    info.version = entry.getProperty ("version", "").toString().trim();
    info.url     = entry.getProperty ("url", "").toString().trim();
    info.sha256  = entry.getProperty ("sha256", "").toString().trim().toLowerCase();
    info.notes   = entry.getProperty ("notes", "").toString();

    info.ok = isCompleteVersion (info.version) && isAllowedUpdateAddress (info.url) && info.sha256.isNotEmpty();

    if (! info.ok)
        info.error = updateTexts::get (updateTexts::manifestIncomplete);

    return info;
}

} // namespace orvek

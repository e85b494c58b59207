/*
 * Tests the two steps that turn a manifest into an update decision: comparing dotted versions, and
 * reading one application's entry from the JSON text. The reader's tests build their manifests
 * from small helpers and expect either a complete, normalised entry with no error, or a refusal
 * with one of two messages. Size, nesting and number limits are tested apart, with texts that
 * would strain a parser.
 */
#include "support/Fixtures.h"
#include "update/UpdateManifest.h"

namespace orvek
{
namespace
{

using test::utf8;

TEST (CompareVersions, ordersDottedVersionsFieldByField)
{
    struct Case { const char* a; const char* b; int expected; };

    // Missing and empty fields count as 0, so 1.2 equals 1.2.0 and 1..2 equals 1.0.2. Fields
    // compare as numbers, not as text: 010 is 10 and beats 9. The forty-digit pair differs in its
    // last digit alone, which neither a 64-bit integer nor a double could tell apart. A minus sign
    // counts, so -2 is below -1, while -0 equals 0.
    const Case cases[] = {
        { "1.2", "1.2.0", 0 },
        { "1.10", "1.9", 1 },
        { "2", "1.99.99", 1 },
        { "1..2", "1.0.2", 0 },
        { "", "0", 0 },
        { "", "0.0.1", -1 },
        { "1.1.27", "1.1.27", 0 },
        { "1.1.26", "1.1.27", -1 },
        { "1.2.0", "1.1.27", 1 },
        { " 1 . 2 ", "1.2", 0 },                     // fields are trimmed
        { "1.2a", "1.2", 0 },                        // only leading digits count
        { "1.x", "1.0", 0 },
        { "01.002", "1.2", 0 },                      // leading zeros
        { "1.007", "1.7", 0 },
        { "1.010", "1.9", 1 },
        // Fields past 32 bits: 4294967296 would wrap to 0 as an int.
        { "4294967296", "4294967295", 1 },
        { "1.2147483648", "1.2147483647", 1 },
        { "9999999999", "1", 1 },
        // Forty digits.
        { "1234567890123456789012345678901234567890", "1234567890123456789012345678901234567889", 1 },
        { "1.0000000000000000000000000000000000000001", "1.1", 0 },
        { "1234567890123456789012345678901234567890", "99999999999999999999999999999999999999999", -1 },
        { "-1", "0", -1 },
        { "-2", "-1", -1 },
        { "-0", "0", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.a) + " vs " + c.b);
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected);
        // The swapped call has to give the opposite sign, which also covers the longer version
        // standing on either side. Results are exactly -1, 0 or 1.
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected);
    }
}

juce::String manifestWith (const juce::String& entry)
{
    return "{\"apps\":{\"style-ardeno\":" + entry + "}}";
}

// The values are pasted in as raw JSON, so a caller brings the quotes along. That lets a case pass
// blank or wrongly typed values.
juce::String entryWith (const juce::String& version, const juce::String& url, const juce::String& sha256)
{
    return "{\"version\":" + version + ",\"url\":" + url + ",\"sha256\":" + sha256 + ",\"notes\":\"n\"}";
}

// Both constants include their JSON quotes, ready for entryWith and for entries written by hand.
const juce::String goodUrl = "\"https://updates.example/Setup.exe\"";
const juce::String goodDigest = "\"ab12\"";

TEST (ReadUpdateManifest, refusesWhatIsNoCompleteEntry)
{
    // The first message means that no entry could be reached: bad JSON, no apps object, or nothing
    // usable under the application's name. The second means that an entry was found but a required
    // field is absent, blank or not acceptable.
    const auto unreadable = utf8 ("Güncelleme bilgisi alınamadı.");
    const auto incomplete = utf8 ("Güncelleme bilgisi eksik.");

    struct Case { const char* name; juce::String text; juce::String error; };

    // The reader is stricter than compareVersions, which would take the leading digits of a field
    // with a suffix: here 1.2.3-beta is refused. The long version has 33 characters, one more than
    // the longest accepted in the next test.
    const Case cases[] = {
        { "no JSON", "this is no JSON", unreadable },
        { "empty text", "", unreadable },
        { "a JSON array", "[1,2]", unreadable },
        { "no apps", "{\"other\":{}}", unreadable },
        { "apps is text", "{\"apps\":\"style-ardeno\"}", unreadable },
        { "no entry for the application", "{\"apps\":{\"other-app\":{}}}", unreadable },
        { "entry is text", manifestWith ("\"1.2.0\""), unreadable },
        { "entry is an array (juce::var counts it as an object)", manifestWith ("[]"), incomplete },
        { "no version", manifestWith ("{\"url\":" + goodUrl + ",\"sha256\":" + goodDigest + "}"), incomplete },
        { "no url", manifestWith ("{\"version\":\"1.2.0\",\"sha256\":" + goodDigest + "}"), incomplete },
        { "no sha256", manifestWith ("{\"version\":\"1.2.0\",\"url\":" + goodUrl + "}"), incomplete },
        { "empty version", manifestWith (entryWith ("\"\"", goodUrl, goodDigest)), incomplete },
        { "blank version", manifestWith (entryWith ("\" \"", goodUrl, goodDigest)), incomplete },
        { "version with a suffix", manifestWith (entryWith ("\"1.2.3-beta\"", goodUrl, goodDigest)), incomplete },
        { "version of 33 characters", manifestWith (entryWith ("\"1.2345678901234567890123456789012\"", goodUrl, goodDigest)), incomplete },
        { "blank digest", manifestWith (entryWith ("\"1.2.0\"", goodUrl, "\"  \"")), incomplete },
        { "http url to another machine", manifestWith (entryWith ("\"1.2.0\"", "\"http://updates.example/Setup.exe\"", goodDigest)), incomplete },
        { "file url", manifestWith (entryWith ("\"1.2.0\"", "\"file:///etc/passwd\"", goodDigest)), incomplete },
        { "ftp url", manifestWith (entryWith ("\"1.2.0\"", "\"ftp://updates.example/Setup.exe\"", goodDigest)), incomplete },
        { "url with a user part", manifestWith (entryWith ("\"1.2.0\"", "\"https://user@updates.example/Setup.exe\"", goodDigest)), incomplete },
        { "url with a blank", manifestWith (entryWith ("\"1.2.0\"", "\"https://updates.example/Set up.exe\"", goodDigest)), incomplete },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto info = readUpdateManifest (c.text, "style-ardeno");
        EXPECT_FALSE (info.ok);
        EXPECT_EQ (info.error, c.error);
    }
}

TEST (ReadUpdateManifest, readsACompleteEntryAsText)
{
    struct Case { const char* name; juce::String entry; juce::String version, url, sha256, notes; };

    // Version, address and digest are trimmed and the digest is put in lower case, so it can be
    // compared as text with a computed one; notes keep their blanks and line breaks. Missing notes
    // give an empty string, not a refusal.
    const Case cases[] = {
        { "plain", "{\"version\":\"1.2.0\",\"url\":\"https://h/Setup.exe\",\"sha256\":\"abc\",\"notes\":\"Yeni\"}",
          "1.2.0", "https://h/Setup.exe", "abc", "Yeni" },
        { "trimmed values, notes as they are", "{\"version\":\" 1.2.0 \",\"url\":\"  https://h/S.exe \",\"sha256\":\" ABC \",\"notes\":\"  two\\nlines \"}",
          "1.2.0", "https://h/S.exe", "abc", "  two\nlines " },
        { "upper-case digest", "{\"version\":\"2.0\",\"url\":\"https://h/S.exe\",\"sha256\":\"DEADBEEF\"}",
          "2.0", "https://h/S.exe", "deadbeef", "" },
        { "a version given as the number 2", "{\"version\":2,\"url\":\"https://h/S.exe\",\"sha256\":\"ab\"}",
          "2", "https://h/S.exe", "ab", "" },
        { "version of 32 characters", "{\"version\":\"1.234567890123456789012345678901\",\"url\":\"https://h/S.exe\",\"sha256\":\"ab\"}",
          "1.234567890123456789012345678901", "https://h/S.exe", "ab", "" },
        { "loopback http url", "{\"version\":\"1.2\",\"url\":\"http://127.0.0.1:8080/S.exe\",\"sha256\":\"ab\"}",
          "1.2", "http://127.0.0.1:8080/S.exe", "ab", "" },
        { "other keys ignored", "{\"version\":\"1.2\",\"url\":\"https://h/S.exe\",\"sha256\":\"ab\",\"size\":12,\"x\":[1,{}]}",
          "1.2", "https://h/S.exe", "ab", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Another application's entry with a higher version comes first, so a reader that took the
        // first entry instead of the named one would fail.
        const auto info = readUpdateManifest ("{\"apps\":{\"other\":{\"version\":\"9\"},\"style-ardeno\":" + c.entry + "}}", "style-ardeno");
        EXPECT_TRUE (info.ok);
        EXPECT_TRUE (info.error.isEmpty());
        EXPECT_EQ (info.version, c.version);
        EXPECT_EQ (info.url, c.url);
        EXPECT_EQ (info.sha256, c.sha256);
        EXPECT_EQ (info.notes, c.notes);
    }
}

TEST (ReadUpdateManifest, refusesLargeAndDeepTextsBeforeParsing)
{
    const auto unreadable = utf8 ("Güncelleme bilgisi alınamadı.");
    const auto entry = manifestWith (entryWith ("\"1.2.0\"", goodUrl, goodDigest));

    // Trailing blanks leave the JSON valid, so the length alone decides. The entry is plain ASCII,
    // which makes characters and bytes the same count.
    auto paddedTo = [&entry] (int size) { return entry + juce::String::repeatedString (" ", size - entry.length()); };

    auto nested = [] (int levels, const juce::String& inner)
    {
        return juce::String::repeatedString ("[", levels) + inner + juce::String::repeatedString ("]", levels);
    };

    struct Case { const char* name; juce::String text; bool ok; };

    // The three enclosing objects count as levels too: 3 + 29 arrays make the accepted 32, 3 + 30
    // the refused 33. The hundred thousand levels also break the size limit, with 200000
    // characters. Brackets in strings are no nesting; the escaped quote before the last two checks
    // that the scan does not take it for the end of the string. The twenty-digit version does not
    // fit into 64 bits.
    const Case cases[] = {
        { "64 KiB exactly", paddedTo (65536), true },
        { "64 KiB and one byte", paddedTo (65537), false },
        { "nested 32 deep", "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2\",\"url\":" + goodUrl + ",\"sha256\":\"ab\",\"x\":"
                                + nested (29, "1") + "}}}", true },
        { "nested 33 deep", "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2\",\"url\":" + goodUrl + ",\"sha256\":\"ab\",\"x\":"
                                + nested (30, "1") + "}}}", false },
        { "a hundred thousand levels", nested (100000, ""), false },
        { "a minus sign before no digit", "{\"apps\":{\"style-ardeno\":{\"version\":-x99999999999999999}}}", false },
        { "a number too long for the parser", "{\"apps\":{\"style-ardeno\":{\"version\":66666666666666666666,\"url\":" + goodUrl
                                + ",\"sha256\":\"ab\"}}}", false },
        { "brackets inside strings do not count", manifestWith ("{\"version\":\"1.2\",\"url\":" + goodUrl
                                + ",\"sha256\":\"ab\",\"notes\":\"" + juce::String::repeatedString ("[{", 40) + "\\\"[[\"}"), true },
        { "brackets inside single-quoted strings do not count", manifestWith ("{\"version\":\"1.2\",\"url\":" + goodUrl
                                + ",\"sha256\":\"ab\",\"notes\":'" + juce::String::repeatedString ("[{", 40) + "'}"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto info = readUpdateManifest (c.text, "style-ardeno");
        EXPECT_EQ (info.ok, c.ok);

        // These refusals carry the unreadable message, even where the entry itself has all its
        // fields, as in the text one byte too long.
        EXPECT_EQ (info.error, c.ok ? juce::String() : unreadable);
    }
}

} // namespace
} // namespace orvek

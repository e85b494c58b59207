/*
 * Pins down the address rules of the updater with tables of examples: which addresses are allowed,
 * how a redirect's target is joined to the address that answered, what the built-in manifest
 * address looks like, and which host names are not looked up. The functions are called directly,
 * without a server or network.
 */
#include "support/Fixtures.h"
#include "update/UpdateAddress.h"

namespace orvek
{
namespace
{

TEST (UpdateAddress, allowsHttpsAnywhereAndHttpOnlyToThisMachine)
{
    struct Case { const char* address; bool allowed; };

    const Case cases[] = {
        { "https://updates.example/velmora/updates/manifest.txt", true },
        { "HTTPS://h/m", true },
        { "  HTTPS://h/m  ", false },                       // blanks: the override file is trimmed before
        { "https://h", true },
        { "https://h:8443/m?x=1#f", true },
        { "http://127.0.0.1:8080/m", true },
        { "http://127.255.1.2/m", true },
        { "HTTP://LOCALHOST/m", true },
        { "http://localhost:80/m", true },
        { "http://[::1]:8080/m", true },
        { "http://[::1]/m", true },
        { "http", false },
        { "https", false },
        { "http://", false },
        { "https:///m", false },                            // no host
        { "http://localhost.example.com/m", false },
        { "http://127.0.0.1.example.com/m", false },
        { "http://127.0.0.1@example.com/m", false },        // user part: the host is example.com
        { "https://user:secret@h/m", false },
        { "http://128.0.0.1/m", false },
        { "http://127.0.0.256/m", false },
        { "http://127.1/m", false },
        { "http://[::2]/m", false },
        { "http://[::1/m", false },
        { "http://updates.example/m", false },
        { "ftp://h/m", false },
        { "file:///etc/passwd", false },
        { "https://h:99999/m", false },
        { "https://h:/m", false },
        { "https://h:8a/m", false },
        { "https://h/a b", false },
        { "https://h/a\tb", false },
        { "https://h/a\nb", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        EXPECT_EQ (isAllowedUpdateAddress (c.address), c.allowed);
    }
}

TEST (UpdateAddress, resolvesRedirectTargetsAgainstTheAnsweringAddress)
{
    struct Case { const char* from; const char* location; const char* expected; };

    // A relative target replaces the last path segment and drops the old query: /a/b?q=1 with c
    // gives /a/c. Joining is not permission: the second case yields plain http to another host, a
    // kind of address the test above expects to be refused.
    const Case cases[] = {
        { "http://127.0.0.1:8/a/b?q=1", "https://other.example/x", "https://other.example/x" },
        { "http://127.0.0.1:8/a/b?q=1", "//other.example/x", "http://other.example/x" },
        { "http://127.0.0.1:8/a/b?q=1", "/c/d", "http://127.0.0.1:8/c/d" },
        { "http://127.0.0.1:8/a/b?q=1", "c", "http://127.0.0.1:8/a/c" },
        { "http://127.0.0.1:8", "c", "http://127.0.0.1:8/c" },
        { "http://127.0.0.1:8/a/", " c?x=2 ", "http://127.0.0.1:8/a/c?x=2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.from) + " + " + c.location);
        EXPECT_EQ (resolveRedirectTarget (c.from, c.location), juce::String (c.expected));
    }
}

TEST (UpdateAddress, builtInAddressIsHttpsToTheBuildsHost)
{
    const auto address = builtInManifestUrl();
    EXPECT_TRUE (address.startsWith ("https://"));
    EXPECT_TRUE (address.endsWith ("/velmora/updates/manifest.txt"));
    EXPECT_TRUE (isAllowedUpdateAddress (address));
    // The host depends on the build, so it is taken from the address itself and the whole address
    // is put together again around it.
    EXPECT_EQ (address, "https://" + hostOfAddress (address) + "/velmora/updates/manifest.txt");
}

TEST (UpdateAddress, reservedInvalidNamesAreNeverResolved)
{
    // The last label decides, in either case and with or without the closing dot; the name invalid
    // is reserved and has no real hosts.
    EXPECT_TRUE (isNeverResolvedHost ("updates.velmora.invalid"));
    EXPECT_TRUE (isNeverResolvedHost ("X.INVALID."));
    EXPECT_TRUE (isNeverResolvedHost ("invalid"));
    EXPECT_FALSE (isNeverResolvedHost ("invalid.example"));
    EXPECT_FALSE (isNeverResolvedHost ("127.0.0.1"));
}

} // namespace
} // namespace orvek

#pragma once

// The hanging name lookup of HangingLookup.c, for a test binary linked with it: names under
// "lookup-hangs.test" hang in getaddrinfo for the seconds set here, then fail.

extern "C"
{
void orvekHangingLookupSetSeconds (double seconds);
int orvekHangingLookupsStarted();
int orvekHangingLookupsEnded();
}

namespace orvek::test
{

/** A host whose name lookup hangs. */
inline constexpr const char* hangingHost = "updates.lookup-hangs.test";

} // namespace orvek::test

#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <unistd.h>

namespace orvek::test
{

/** The folder of real style files that nobody on this team wrote (read-only). */
inline juce::File fixturesFolder()
{
    return juce::File (ORVEK_FIXTURES_DIR);
}

inline bool fixturesAvailable()
{
    return fixturesFolder().isDirectory();
}

inline juce::File fixtureFile (const juce::String& name)
{
    return fixturesFolder().getChildFile (name);
}

/** A text written in the source as UTF-8 (the program's Turkish messages). */
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** Writes the bytes exactly as given; an empty text makes an empty file. */
inline bool writeBytes (const juce::File& file, const char* bytes)
{
    const auto size = std::strlen (bytes);
    return size == 0 ? file.create().wasOk() : file.replaceWithData (bytes, size);
}

/** A fresh temporary folder, deleted with the object. Test processes run side by side, so
    the name carries the process id and a random part: two processes never share a folder. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("orvek-test-" + juce::String ((juce::int64) ::getpid()) + "-"
                                                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                                "", false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

} // namespace orvek::test

/** Skips the test with a clear message when the real style files are not there. */
#define ORVEK_REQUIRE_FIXTURES()                                                          \
    if (! ::orvek::test::fixturesAvailable())                                             \
        GTEST_SKIP() << "real style files not found in " << ORVEK_FIXTURES_DIR

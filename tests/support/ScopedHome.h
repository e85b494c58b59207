#pragma once

#include "Fixtures.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace orvek::test
{

/** Points HOME at a fresh temporary folder and clears XDG_CONFIG_HOME for the object's life,
    so settings files land there; both are restored afterwards. */
class ScopedHome
{
public:
    ScopedHome()
        : oldHome (read ("HOME")), oldConfigHome (read ("XDG_CONFIG_HOME"))
    {
        ::setenv ("HOME", folder.get().getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedHome()
    {
        restore ("HOME", oldHome);
        restore ("XDG_CONFIG_HOME", oldConfigHome);
    }

    const juce::File& get() const noexcept { return folder.get(); }

    /** Where the program keeps its settings under this HOME. */
    juce::File settingsFile() const
    {
        return folder.get().getChildFile (".config/zKVTarnwick/zKVTarnwick.settings");
    }

private:
    static std::optional<std::string> read (const char* name)
    {
        if (const char* value = std::getenv (name))
            return std::string (value);

        return std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    TemporaryFolder folder;
    std::optional<std::string> oldHome, oldConfigHome;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};

} // namespace orvek::test

#include "MainComponent.h"

namespace orvek
{
#if JUCE_LINUX || JUCE_BSD
namespace
{

/** Where desktop programs keep their settings: $XDG_CONFIG_HOME when it names an absolute
    folder, else ~/.config. */
juce::File userConfigFolder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (configHome.isNotEmpty() && juce::File::isAbsolutePath (configHome))
        return juce::File (configHome);

    return juce::File ("~/.config");
}

} // namespace
#endif

juce::PropertiesFile::Options MainComponent::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "zKVTarnwick";
    options.filenameSuffix = "settings";
    options.folderName = "zKVTarnwick";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

   #if JUCE_LINUX || JUCE_BSD
    // JUCE would make a visible folder "zKVTarnwick" in the home folder; an absolute folder
    // name puts it beside the other desktop programs' settings instead.
    options.folderName = userConfigFolder().getChildFile ("zKVTarnwick").getFullPathName();
   #endif

    return options;
}

juce::PropertySet& MainComponent::settings()
{
    return *appProperties.getUserSettings();
}

juce::File MainComponent::getLastDirectory()
{
    const auto path = settings().getValue (lastDirKey);

    // Checked before it becomes a juce::File: the file may have been edited by hand.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return juce::File (path);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void MainComponent::setLastDirectory (const juce::File& chosenFile)
{
    settings().setValue (lastDirKey, chosenFile.getParentDirectory().getFullPathName());
}

} // namespace orvek

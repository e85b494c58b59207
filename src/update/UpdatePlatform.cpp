#include "UpdatePlatform.h"

#include "UpdateTexts.h"

#if ! JUCE_WINDOWS
 #include <spawn.h>
 #include <sys/stat.h>
#endif

#include <atomic>
#include <vector>

#if ! JUCE_WINDOWS
extern char** environ;
#endif

namespace orvek
{
namespace
{

std::atomic<UpdatePlatform*> replacementPlatform { nullptr };

#if ! JUCE_WINDOWS
/** Starts the program with exactly these arguments through posix_spawn: no shell sees them. */
bool spawnDirectly (const juce::File& program, const juce::StringArray& arguments)
{
    const auto path = program.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
         || ::chmod (path.toRawUTF8(), (info.st_mode & 07777) | S_IXUSR) != 0)
        return false;

    std::vector<juce::String> texts { path };
    texts.insert (texts.end(), arguments.begin(), arguments.end());

    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (const_cast<char*> (text.toRawUTF8()));

    argv.push_back (nullptr);

    pid_t child = 0;
    return ::posix_spawn (&child, path.toRawUTF8(), nullptr, nullptr, argv.data(), environ) == 0;
}
#endif

} // namespace

juce::File UpdatePlatform::userApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File UpdatePlatform::temporaryFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

juce::File UpdatePlatform::powerShellProgram()
{
   #if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::windowsSystemDirectory)
               .getChildFile ("WindowsPowerShell/v1.0/powershell.exe");
   #else
    return {};
   #endif
}

juce::String UpdatePlatform::processName()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension();
}

bool UpdatePlatform::launch (const juce::File& program, const juce::StringArray& arguments)
{
   #if JUCE_WINDOWS
    return program.startAsProcess (arguments.joinIntoString (" "));
   #else
    // juce::File::startAsProcess runs "/bin/sh -c" here, which would read the path as shell text.
    return spawnDirectly (program, arguments);
   #endif
}

void UpdatePlatform::requestQuit()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void UpdatePlatform::showBox (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
{
    if (callback == nullptr)
        juce::AlertWindow::showAsync (options, static_cast<juce::ModalComponentManager::Callback*> (nullptr));
    else
        juce::AlertWindow::showAsync (options, std::move (callback));
}

UpdatePlatform& UpdatePlatform::current()
{
    static UpdatePlatform juceDefaults;

    if (auto* replacement = replacementPlatform.load())
        return *replacement;

    return juceDefaults;
}

void UpdatePlatform::use (UpdatePlatform* replacement)
{
    replacementPlatform = replacement;
}

void showUpdateBox (UpdatePlatform& platform, juce::MessageBoxIconType icon, const juce::String& message)
{
    platform.showBox (juce::MessageBoxOptions()
                          .withIconType (icon)
                          .withTitle (updateTexts::get (updateTexts::boxTitle))
                          .withMessage (message)
                          .withButton (TRANS ("OK")),
                      nullptr);
}

} // namespace orvek

/*
 * Runs the program from start to quit: it sets up the texts and the look, builds the main window,
 * starts the update check and opens a file named on the command line. Shutdown takes these down in
 * an order that leaves nothing using an object already destroyed. The window passes keys and focus
 * to its content and turns its close button into a quit request.
 */
#include "ArdenoApp.h"

#include "AppInfo.h"
#include "JuceTexts.h"
#include "MainComponent.h"
#include "ui/Theme.h"
#include "update/UpdateService.h"

namespace orvek
{

ArdenoApp::ArdenoApp() = default;
ArdenoApp::~ArdenoApp() = default;

const juce::String ArdenoApp::getApplicationName()    { return appInfo::name; }
const juce::String ArdenoApp::getApplicationVersion() { return appInfo::version; }
bool ArdenoApp::moreThanOneInstanceAllowed()          { return true; }

void ArdenoApp::initialise (const juce::String&)
{
    xEventBacklog = std::make_unique<XEventBacklog>();
    installJuceTexts();
    lookAndFeel = std::make_unique<DarkLook>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    const auto title = getApplicationName() + " " + getApplicationVersion();

    mainWindow = std::make_unique<Window> (title, theme::background, juce::DocumentWindow::allButtons, true);
    mainWindow->setUsingNativeTitleBar (true);
    auto* content = new MainComponent();
    // The window now owns the content and takes its size, which the centring below reads back. The
    // raw pointer stays usable as long as the window lives.
    mainWindow->setContentOwned (content, true);
    mainWindow->setResizable (true, false);
    mainWindow->setResizeLimits (1100, 700, 10000, 10000);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->setVisible (true);

    configureUpdateCheck ("style-ardeno", getApplicationVersion());
    attachUpdateMenu (content->getStatusLabel());
    scheduleUpdateCheck (3000);

    if (const auto file = firstFileArgument (getCommandLineParameterArray()); file != juce::File())
        content->openFile (file);
}

void ArdenoApp::shutdown()
{
    // Its threads and windows must end before the main window and the look-and-feel go.
    shutdownUpdateService();
    mainWindow = nullptr;
    // JUCE keeps only a plain pointer to the default look, so it is cleared before the object is
    // deleted.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel = nullptr;
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    xEventBacklog = nullptr;
}

void ArdenoApp::systemRequestedQuit()
{
    quit();
}

void ArdenoApp::Window::closeButtonPressed()
{
    // Closing only asks for the quit; the window itself is destroyed later, in shutdown(), not
    // inside its own callback.
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void ArdenoApp::Window::focusGained (FocusChangeType cause)
{
    // At once, not later: a key pressed right after the window shows must reach Space's
    // handler in the main component.
    if (auto* content = getContentComponent(); content != nullptr && content->isShowing()
                                               && content->getWantsKeyboardFocus())
        content->grabKeyboardFocus();
    else
        juce::DocumentWindow::focusGained (cause);
}

bool ArdenoApp::Window::keyPressed (const juce::KeyPress& key)
{
    if (auto* content = getContentComponent(); content != nullptr && content->keyPressed (key))
        return true;

    return juce::DocumentWindow::keyPressed (key);
}

juce::File ArdenoApp::firstFileArgument (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
    {
        const auto path = argument.unquoted().trim();

        // The absolute-path test comes before a File is made, because juce::File expects a full
        // path. An option such as "--x" or a bare "b.sty" is skipped and the search goes on.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            return juce::File (path);
    }

    return {};
}

juce::JUCEApplicationBase* createArdenoApp()
{
    return new ArdenoApp();
}

} // namespace orvek

#include "UpdateService.h"

#include "InstallerDownload.h"
#include "InstallerHandOver.h"
#include "UpdateAddress.h"
#include "UpdateManifest.h"
#include "UpdatePlatform.h"
#include "UpdateTexts.h"
#include "WebRequest.h"

namespace orvek
{
namespace
{

constexpr int manifestTimeoutMs = 8000;
constexpr int threadJoinMs = 2000;

void updateCheckFinished (UpdateInfo info, bool manual, juce::uint32 checkSerial);
void updateDialogResult (int result, const UpdateInfo& info);

juce::String text (const char* utf8) { return updateTexts::get (utf8); }

//==============================================================================
class CheckThread final : public juce::Thread
{
public:
    CheckThread (juce::uint32 serialToUse, const juce::String& appIdToUse)
        : juce::Thread ("VelmoraUpdateCheck"), serial (serialToUse), appId (appIdToUse)
    {
    }

    ~CheckThread() override
    {
        request.cancel();
        stopThread (threadJoinMs);
    }

    void run() override;

    /** Cancels the fetch from the message thread. */
    void cancel() { request.cancel(); }

    juce::uint32 getSerial() const noexcept { return serial; }

    bool manual = false;

private:
    const juce::uint32 serial;
    const juce::String appId;   // a copy: the service's value is the message thread's
    WebRequest request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckThread)
};

//==============================================================================
class ManualCheckListener final : public juce::MouseListener
{
public:
    ~ManualCheckListener() override = default;

    void mouseDown (const juce::MouseEvent& e) override;
};

//==============================================================================
class Downloader final : public juce::ThreadWithProgressWindow,
                         private juce::Thread::Listener,
                         private DownloadProgress
{
public:
    explicit Downloader (const UpdateInfo& infoToUse);
    ~Downloader() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    /** Stops the thread within the join bound and deletes the partial file (shutdown). */
    void abandon();

private:
    void exitSignalSent() override          { request.cancel(); }
    void showStatus (const juce::String& status) override  { setStatusMessage (status); }
    void showProgress (double fraction) override           { setProgress (fraction); }
    bool stopRequested() override           { return threadShouldExit(); }

    UpdateInfo info;
    juce::File installerFile;
    juce::String errorMessage;
    bool succeeded = false;
    WebRequest request;   // cancelled by "İptal" too, so the thread never has to be killed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Downloader)
};

//==============================================================================
/** The one automatic check. Owned by the service rather than left to juce::Timer::callAfterDelay,
    whose pending call can be neither cancelled at quit nor freed. */
class ScheduledCheck final : private juce::Timer
{
public:
    explicit ScheduledCheck (int delayMs) { startTimer (juce::jmax (1, delayMs)); }
    ~ScheduledCheck() override { stopTimer(); }

private:
    void timerCallback() override
    {
        stopTimer();
        startUpdateCheck (false);
    }

    JUCE_DECLARE_NON_COPYABLE (ScheduledCheck)
};

//==============================================================================
struct ServiceState
{
    juce::String appId;
    juce::String currentVersion;
    juce::String declinedVersion;
    bool checkInProgress = false;
    bool downloadInProgress = false;    // apart from the check's flag: a check's result never clears it
    bool shutDown = false;
    ManualCheckListener updateMenuListener;

    std::unique_ptr<CheckThread> checkThread;   // the running check, or a finished one awaiting deletion
    juce::uint32 lastCheckSerial = 0;
    Downloader* downloader = nullptr;           // deletes itself when its window completes
    std::unique_ptr<ScheduledCheck> scheduledCheck;

    // Raised by shutdown: scheduled checks, menus and dialogs from before it do nothing.
    juce::uint32 generation = 0;
};

ServiceState& state()
{
    static ServiceState service;
    return service;
}

UpdatePlatform& platform() { return UpdatePlatform::current(); }

/** Wraps a message-thread callback so that it does nothing once the service has shut down. */
template <typename Function>
auto whileServiceLives (Function&& function)
{
    return [function = std::forward<Function> (function), generation = state().generation] (auto&&... args)
    {
        if (state().generation == generation && ! state().shutDown)
            function (std::forward<decltype (args)> (args)...);
    };
}

//==============================================================================
UpdateInfo fetchManifest (WebRequest& request, const juce::String& appId)
{
    UpdateInfo info;
    const auto address = getManifestUrl();

    // The time parameter only defeats caches on the way.
    const auto requestAddress = address + (address.containsChar ('?') ? "&" : "?")
                              + "t=" + juce::String (juce::Time::currentTimeMillis());

    if (! request.open (requestAddress, manifestTimeoutMs, "Cache-Control: no-cache\r\nPragma: no-cache"))
    {
        info.error = text (updateTexts::serverUnreachable);

        if (request.getStatusCode() != 0)
            info.error << " (HTTP " << request.getStatusCode() << ")";

        return info;
    }

    // Read one byte past the limit, so that a longer manifest is seen without reading it all.
    auto& body = *request.getBody();
    juce::MemoryOutputStream bytes;
    char buffer[8192];

    while (! body.isExhausted() && bytes.getDataSize() <= (size_t) maxManifestBytes)
    {
        const auto count = body.read (buffer, (int) juce::jmin ((size_t) sizeof (buffer), (size_t) maxManifestBytes + 1 - bytes.getDataSize()));

        if (count < 1)
            break;

        bytes.write (buffer, (size_t) count);
    }

    if (bytes.getDataSize() > (size_t) maxManifestBytes)
    {
        info.error = text (updateTexts::manifestUnreadable);
        return info;
    }

    return readUpdateManifest (bytes.toString(), appId);
}

void CheckThread::run()
{
    auto info = fetchManifest (request, appId);

    juce::MessageManager::callAsync ([info, isManual = manual, checkSerial = serial]
                                     {
                                         updateCheckFinished (info, isManual, checkSerial);
                                     });
}

void updateCheckFinished (UpdateInfo info, bool manual, juce::uint32 checkSerial)
{
    auto& service = state();

    // A result from before a shutdown, or of a check that is no longer the running one.
    if (service.checkThread == nullptr || service.checkThread->getSerial() != checkSerial || ! service.checkInProgress)
        return;

    service.checkInProgress = false;

    if (info.ok)
    {
        if (compareVersions (info.version, service.currentVersion) > 0)
        {
            if (manual || info.version != service.declinedVersion)
                showUpdateDialog (info);
        }
        else if (manual)
        {
            showUpdateBox (platform(), juce::MessageBoxIconType::InfoIcon, text (updateTexts::upToDate) + service.currentVersion);
        }
    }
    else if (manual)
    {
        showUpdateBox (platform(), juce::MessageBoxIconType::WarningIcon, info.error);
    }

    juce::MessageManager::callAsync ([checkSerial]
                                     {
                                         auto& current = state();

                                         if (current.checkThread != nullptr && current.checkThread->getSerial() == checkSerial)
                                             current.checkThread.reset();
                                     });
}

//==============================================================================
void ManualCheckListener::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown() || state().shutDown)
        return;

    createUpdateMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (e.eventComponent),
                                      whileServiceLives ([] (int chosen)
                                                         {
                                                             if (chosen == 1)
                                                                 startUpdateCheck (true);
                                                         }));
}

//==============================================================================
Downloader::Downloader (const UpdateInfo& infoToUse)
    : juce::ThreadWithProgressWindow (text (updateTexts::downloadTitle) + infoToUse.version, true, true,
                                      10000, text (updateTexts::cancelButton), nullptr),
      info (infoToUse),
      installerFile (installerFileFor (state().appId, infoToUse.version, platform().temporaryFolder()))
{
    addListener (this);
}

Downloader::~Downloader()
{
    request.cancel();
    stopThread (threadJoinMs);
    removeListener (this);
}

void Downloader::run()
{
    const auto result = downloadInstaller (info, installerFile, request, *this);
    errorMessage = result.errorMessage;
    succeeded = result.succeeded;
}

void Downloader::threadComplete (bool userPressedCancel)
{
    auto& service = state();
    auto& handOverPlatform = platform();
    service.downloadInProgress = false;
    service.downloader = nullptr;

    const auto quit = completeDownload ({ succeeded, errorMessage }, userPressedCancel, installerFile, info.sha256, handOverPlatform);

    delete this;

    if (quit)
        handOverPlatform.requestQuit();
}

void Downloader::abandon()
{
    // The listener cancels the open stream; a thread that still has not ended within the bound
    // is stopped here, once, so the file it writes is deleted only after it.
    stopThread (threadJoinMs);
    installerFile.deleteFile();
}

void updateDialogResult (int result, const UpdateInfo& info)
{
    auto& service = state();

    if (result != 1)
    {
        service.declinedVersion = info.version;
        return;
    }

    // One download at a time: a second offer's "Güncelle" does nothing meanwhile.
    if (service.downloadInProgress)
        return;

    service.downloadInProgress = true;
    service.downloader = new Downloader (info);
    service.downloader->launchThread (juce::Thread::Priority::normal);
}

} // namespace

//==============================================================================
void configureUpdateCheck (const juce::String& appId, const juce::String& currentVersion)
{
    auto& service = state();
    service.appId = appId;
    service.currentVersion = currentVersion;
    service.shutDown = false;
}

void scheduleUpdateCheck (int delayMs)
{
    state().scheduledCheck = std::make_unique<ScheduledCheck> (delayMs);
}

void startUpdateCheck (bool manual)
{
    auto& service = state();

    if (service.checkInProgress || service.downloadInProgress || service.shutDown)
        return;

    service.checkInProgress = true;
    service.checkThread = std::make_unique<CheckThread> (++service.lastCheckSerial, service.appId);
    service.checkThread->manual = manual;

    if (! service.checkThread->startThread())
    {
        // Only the posted result would clear the flag, and none will come.
        service.checkThread.reset();
        service.checkInProgress = false;

        if (manual)
            showUpdateBox (platform(), juce::MessageBoxIconType::WarningIcon, text (updateTexts::serverUnreachable));
    }
}

void attachUpdateMenu (juce::Component& component)
{
    component.addMouseListener (&state().updateMenuListener, false);

    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        if (client->getTooltip().isEmpty())
            client->setTooltip (text (updateTexts::tooltip));
}

juce::String getManifestUrl()
{
    const auto overrideFile = platform().userApplicationDataFolder().getChildFile ("Velmora").getChildFile ("update_url.txt");

    if (overrideFile.existsAsFile())
    {
        const auto address = overrideFile.loadFileAsString().trim();

        if (address.startsWithIgnoreCase ("http") && isAllowedUpdateAddress (address))
            return address;
    }

    return builtInManifestUrl();
}

UpdateInfo fetchUpdateInfo()
{
    WebRequest request;
    return fetchManifest (request, state().appId);
}

juce::String updateDialogText (const UpdateInfo& info, const juce::String& currentVersion)
{
    auto message = text (updateTexts::newVersion) + info.version + text (updateTexts::installed) + currentVersion + ")\n";

    if (info.notes.isNotEmpty())
        message << "\n" << info.notes << "\n";

    return message + text (updateTexts::dialogClosing);
}

void showUpdateDialog (const UpdateInfo& info)
{
    platform().showBox (juce::MessageBoxOptions()
                            .withIconType (juce::MessageBoxIconType::QuestionIcon)
                            .withTitle (text (updateTexts::dialogTitle))
                            .withMessage (updateDialogText (info, state().currentVersion))
                            .withButton (text (updateTexts::updateButton))
                            .withButton (text (updateTexts::laterButton)),
                        whileServiceLives ([info] (int result) { updateDialogResult (result, info); }));
}

juce::PopupMenu createUpdateMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, text (updateTexts::menuItem) + state().currentVersion + ")", true, false);
    return menu;
}

bool isUpdateCheckInProgress()
{
    const auto& service = state();
    return service.checkInProgress || service.downloadInProgress;
}

void shutdownUpdateService()
{
    auto& service = state();
    ++service.generation;
    service.shutDown = true;
    service.checkInProgress = false;
    service.declinedVersion.clear();
    service.scheduledCheck.reset();

    if (auto check = std::move (service.checkThread))
    {
        check->signalThreadShouldExit();
        check->cancel();
        check->waitForThreadToExit (threadJoinMs);
    }

    if (auto* downloader = std::exchange (service.downloader, nullptr))
    {
        downloader->abandon();
        delete downloader;
    }

    service.downloadInProgress = false;
}

} // namespace orvek

#include "UpdateService.h"

#include "InstallerDownload.h"
#include "InstallerHandOver.h"
#include "UpdateAddress.h"
#include "UpdateManifest.h"
#include "UpdatePlatform.h"
#include "UpdateTexts.h"
#include "WebRequest.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace orvek
{
namespace
{

constexpr int manifestTimeoutMs = 8000;

// How long quitting waits for the update threads to end once they are cancelled. A cancel ends
// a transfer at once; a thread still running after this is blocked where nothing reaches it
// (a host's name lookup) and is left to end by itself.
constexpr int quitWaitMs = 500;

void updateCheckFinished (UpdateInfo info, bool manual, juce::uint32 checkSerial);
void updateDialogResult (int result, const UpdateInfo& info);

juce::String text (const char* utf8) { return updateTexts::get (utf8); }

//==============================================================================
/** A thread of the update service. It may block where no cancel reaches it (a host's name
    lookup), so it can be left to end by itself. */
class UpdateThread : public juce::Thread
{
public:
    using juce::Thread::Thread;

    /** Cancels its request and drops what it would report, without waiting (message thread). */
    virtual void leave (WebRequest::WhileConnecting whileConnecting) = 0;
};

/** Update threads that were cancelled while blocked, each left to end by itself and deleted on
    the message thread once it has. The list is never destroyed: a thread still blocked when the
    process exits simply ends with it. */
std::vector<std::unique_ptr<UpdateThread>>& leftThreads()
{
    static auto* threads = new std::vector<std::unique_ptr<UpdateThread>>();
    return *threads;
}

void deleteEndedLeftThreads()
{
    auto& threads = leftThreads();
    threads.erase (std::remove_if (threads.begin(), threads.end(),
                                   [] (const auto& thread) { return ! thread->isThreadRunning(); }),
                   threads.end());
}

/** Deletes a thread that has ended, or leaves it to end by itself; never waits for it. */
void retire (std::unique_ptr<UpdateThread> thread)
{
    deleteEndedLeftThreads();

    if (thread != nullptr && thread->isThreadRunning())
        leftThreads().push_back (std::move (thread));
}

//==============================================================================
class CheckThread final : public UpdateThread
{
public:
    CheckThread (juce::uint32 serialToUse, const juce::String& appIdToUse)
        : UpdateThread ("VelmoraUpdateCheck"), serial (serialToUse), appId (appIdToUse)
    {
    }

    void run() override;

    void leave (WebRequest::WhileConnecting whileConnecting) override
    {
        {
            const std::lock_guard<std::mutex> guard (postLock);
            left = true;
        }

        signalThreadShouldExit();
        request.cancel (whileConnecting);
    }

    juce::uint32 getSerial() const noexcept { return serial; }

    bool manual = false;

private:
    const juce::uint32 serial;
    const juce::String appId;   // a copy: the service's value is the message thread's
    WebRequest request;
    std::mutex postLock;
    bool left = false;          // guarded by postLock: once set, nothing is posted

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
/** The download's own thread: fetches the installer into its place and verifies it. It knows
    nothing of the window; the window's timer reads what it publishes. */
class DownloadThread final : public UpdateThread,
                             private DownloadProgress
{
public:
    DownloadThread (const UpdateInfo& infoToUse, std::shared_ptr<InstallerPlace> placeToUse)
        : UpdateThread ("VelmoraUpdateDownload"), info (infoToUse), place (std::move (placeToUse))
    {
    }

    void run() override
    {
        const auto outcome = downloadInstaller (info, *place, request, *this);
        const std::lock_guard<std::mutex> guard (lock);
        result = outcome;
    }

    void leave (WebRequest::WhileConnecting whileConnecting) override
    {
        signalThreadShouldExit();
        request.cancel (whileConnecting);
    }

    DownloadResult getResult() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return result;
    }

    juce::String getStatus() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return status;
    }

    double getProgress() const noexcept { return progress.load(); }

private:
    void showStatus (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        status = message;
    }

    void showProgress (double fraction) override { progress = fraction; }
    bool stopRequested() override                 { return threadShouldExit(); }

    const UpdateInfo info;
    const std::shared_ptr<InstallerPlace> place;
    WebRequest request;
    mutable std::mutex lock;
    juce::String status { text (updateTexts::connecting) };   // guarded by lock
    DownloadResult result;      // guarded by lock
    std::atomic<double> progress { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadThread)
};

//==============================================================================
/** The download's modal window: the title, the status, a progress bar and "İptal". Only Escape
    and a click on "İptal" cancel: Return, with which the offer before it was accepted, must
    never throw the accepted download away, however often or long it is pressed. */
class ProgressWindow final : public juce::AlertWindow
{
public:
    ProgressWindow (const juce::String& title, double& progress)
        : juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon)
    {
        addButton (updateTexts::get (updateTexts::cancelButton), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        setEscapeKeyCancels (false);
        addProgressBarComponent (progress);

        // A button with the keyboard focus would take Return as a click.
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->setWantsKeyboardFocus (false);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.isKeyCode (juce::KeyPress::returnKey))
            return true;

        return juce::AlertWindow::keyPressed (key);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindow)
};

//==============================================================================
/** One download, on the message thread: owns the window and the thread, polls the thread from
    a timer as juce::ThreadWithProgressWindow would, and completes once: when the thread ends
    or the user cancels. It never waits for the thread: one that is still blocked after a
    cancel is left to end by itself, with its file already gone. */
class Downloader final : private juce::Timer
{
public:
    explicit Downloader (const UpdateInfo& infoToUse);
    ~Downloader() override;

    /** Starts the thread and shows the window modally; false when the thread cannot start. */
    bool launch();

    /** Ends the download at quit: the window closes, the file and its folder go, the thread is
        cancelled and, after at most waitMs, left to end by itself. Nothing is shown. */
    void abandon (int waitMs);

private:
    void timerCallback() override;
    void complete (bool userPressedCancel);
    void stopThread (WebRequest::WhileConnecting whileConnecting, int waitMs);

    const UpdateInfo info;
    const std::shared_ptr<InstallerPlace> place;
    std::unique_ptr<DownloadThread> thread;
    double progress = 0.0;      // the bar's value, copied from the thread by the timer
    std::unique_ptr<ProgressWindow> window;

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

    std::unique_ptr<CheckThread> checkThread;   // the running check, or a finished one awaiting retirement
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
    request.close();

    // Held while posting, so that once leave() has returned nothing is posted any more.
    const std::lock_guard<std::mutex> guard (postLock);

    if (! left)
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

    // The thread returns right after posting; it is deleted once it has.
    juce::MessageManager::callAsync ([checkSerial]
                                     {
                                         auto& current = state();

                                         if (current.checkThread != nullptr && current.checkThread->getSerial() == checkSerial)
                                             retire (std::move (current.checkThread));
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
    : info (infoToUse),
      place (std::make_shared<InstallerPlace> (platform().temporaryFolder(), installerFileName (state().appId, infoToUse.version))),
      thread (std::make_unique<DownloadThread> (infoToUse, place))
{
}

Downloader::~Downloader()
{
    stopTimer();
    window = nullptr;

    if (thread != nullptr)
        stopThread (WebRequest::WhileConnecting::interrupt, 0);
}

bool Downloader::launch()
{
    if (! thread->startThread (juce::Thread::Priority::normal))
        return false;

    window = std::make_unique<ProgressWindow> (text (updateTexts::downloadTitle) + info.version, progress);
    window->setMessage (thread->getStatus());
    window->enterModalState (true);
    startTimer (100);
    return true;
}

void Downloader::timerCallback()
{
    const auto running = thread->isThreadRunning();

    if (! running || ! window->isCurrentlyModal (false))
    {
        complete (running);   // deletes this
        return;
    }

    progress = thread->getProgress();
    window->setMessage (thread->getStatus());
}

void Downloader::stopThread (WebRequest::WhileConnecting whileConnecting, int waitMs)
{
    thread->leave (whileConnecting);

    if (waitMs > 0)
        thread->waitForThreadToExit (waitMs);

    retire (std::move (thread));
}

void Downloader::complete (bool userPressedCancel)
{
    stopTimer();
    window->exitModalState (0);
    window->setVisible (false);

    auto& service = state();
    auto& handOverPlatform = platform();
    service.downloadInProgress = false;
    service.downloader = nullptr;

    const auto result = thread->getResult();

    if (userPressedCancel)
        place->discard();   // first: a thread left running creates nothing after it

    // The program goes on: a connection still being made is left to its own time-outs rather
    // than cancelled, which would hold every later request until a hanging lookup ends.
    stopThread (WebRequest::WhileConnecting::finish, 0);

    const auto quit = completeDownload (result, userPressedCancel, *place, info.sha256, handOverPlatform);

    delete this;

    if (quit)
        handOverPlatform.requestQuit();
}

void Downloader::abandon (int waitMs)
{
    stopTimer();

    if (window != nullptr)
        window->exitModalState (0);

    window = nullptr;
    place->discard();
    stopThread (WebRequest::WhileConnecting::interrupt, waitMs);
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

    deleteEndedLeftThreads();
    auto downloader = std::make_unique<Downloader> (info);

    if (! downloader->launch())
    {
        showUpdateBox (platform(), juce::MessageBoxIconType::WarningIcon, text (updateTexts::unknownError));
        return;
    }

    service.downloadInProgress = true;
    service.downloader = downloader.release();   // deletes itself when it completes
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

    deleteEndedLeftThreads();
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

int countUpdateThreadsLeftRunning()
{
    deleteEndedLeftThreads();
    return (int) leftThreads().size();
}

void shutdownUpdateService()
{
    auto& service = state();
    ++service.generation;
    service.shutDown = true;
    service.checkInProgress = false;
    service.downloadInProgress = false;
    service.declinedVersion.clear();
    service.scheduledCheck.reset();

    auto check = std::move (service.checkThread);
    std::unique_ptr<Downloader> downloader (std::exchange (service.downloader, nullptr));

    // Every stream is cancelled, whatever it is doing, so that no thread left behind still works
    // while the process exits: one blocked in a lookup then waits there. The current two are
    // cancelled before either is waited for, and share one short wait.
    for (auto& left : leftThreads())
        left->leave (WebRequest::WhileConnecting::interrupt);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + quitWaitMs;
    const auto remainingMs = [deadline] { return juce::jmax (0, (int) (deadline - juce::Time::getMillisecondCounterHiRes())); };

    if (check != nullptr)
        check->leave (WebRequest::WhileConnecting::interrupt);

    if (downloader != nullptr)
        downloader->abandon (remainingMs());

    if (check != nullptr)
        check->waitForThreadToExit (remainingMs());

    retire (std::move (check));
}

} // namespace orvek

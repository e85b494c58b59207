#pragma once

// A platform for the update service that records what the service asks of it: boxes, launches
// and quit requests, in one shared order, with the thread each came on.

#include "support/Fixtures.h"
#include "update/UpdatePlatform.h"

#include <mutex>
#include <vector>

namespace orvek::test
{

struct RecordedBox
{
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    juce::String title, message;
    juce::StringArray buttons;
    bool onMessageThread = false;
    std::function<void (int)> callback;
};

struct RecordedLaunch
{
    juce::File program;
    juce::StringArray arguments;
};

class RecordingPlatform : public UpdatePlatform
{
public:
    RecordingPlatform()
    {
        dataFolder.createDirectory();
        tempFolder.createDirectory();
    }

    juce::File userApplicationDataFolder() override
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (auto* thread = juce::Thread::getCurrentThread())
            folderThreadNames.add (thread->getThreadName());
        else
            folderThreadNames.add (juce::MessageManager::existsAndIsCurrentThread() ? "message thread" : "other");

        return dataFolder;
    }

    juce::File temporaryFolder() override { return tempFolder; }
    juce::File powerShellProgram() override { return powerShell; }
    juce::String processName() override { return "VelmoraStyleArdeno"; }

    bool launch (const juce::File& program, const juce::StringArray& arguments) override
    {
        launches.push_back ({ program, arguments });
        events.add ("launch");
        return launchSucceeds;
    }

    void requestQuit() override
    {
        events.add ("quit");
    }

    void showBox (const juce::MessageBoxOptions& options, std::function<void (int)> callback) override
    {
        RecordedBox box;
        box.icon = options.getIconType();
        box.title = options.getTitle();
        box.message = options.getMessage();

        for (int i = 0; i < options.getNumButtons(); ++i)
            box.buttons.add (options.getButtonText (i));

        box.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        events.add ("box");

        if (showRealBoxes)
        {
            boxes.push_back (box);
            UpdatePlatform::showBox (options, std::move (callback));
            return;
        }

        box.callback = std::move (callback);
        boxes.push_back (box);
    }

    /** Presses a button of a recorded box: 1 for the first of two, 0 for the last. */
    void answer (size_t boxIndex, int result)
    {
        ASSERT_LT (boxIndex, boxes.size());

        if (boxes[boxIndex].callback != nullptr)
            boxes[boxIndex].callback (result);
    }

    /** The override file's address. */
    void setManifestAddress (const juce::String& address)
    {
        const auto file = dataFolder.getChildFile ("Velmora").getChildFile ("update_url.txt");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (address);
    }

    juce::StringArray threadNamesOfFolderRequests()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return folderThreadNames;
    }

    TemporaryFolder root;
    juce::File dataFolder { root.file ("config") };
    juce::File tempFolder { root.file ("tmp") };
    juce::File powerShell;                 // none unless a test sets one
    bool launchSucceeds = true;
    bool showRealBoxes = false;            // JUCE's own alert windows (window tests)

    std::vector<RecordedBox> boxes;
    std::vector<RecordedLaunch> launches;
    juce::StringArray events;              // "box", "launch", "quit" in their order

private:
    std::mutex lock;
    juce::StringArray folderThreadNames;
};

} // namespace orvek::test

#pragma once

#include "app/MainComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvek::test
{

/** Stands in for the file dialogs: keeps what each was asked to show and lets the test answer
    the open one with a file, or cancel it. */
class FakeFileDialogs
{
public:
    MainComponent::FileDialogLauncher launcher()
    {
        return [this] (const MainComponent::FileDialogRequest& request, std::function<void (const juce::File&)> done)
        {
            requests.push_back (request);
            pending = std::move (done);
        };
    }

    bool isOpen() const { return pending != nullptr; }

    /** The user picks this file (an empty one cancels). */
    void choose (const juce::File& file)
    {
        ASSERT_TRUE (isOpen()) << "no file dialog is open";
        auto done = std::move (pending);
        pending = nullptr;
        done (file);
    }

    void cancel() { choose (juce::File()); }

    const MainComponent::FileDialogRequest& last() const { return requests.back(); }

    std::vector<MainComponent::FileDialogRequest> requests;

private:
    std::function<void (const juce::File&)> pending;
};

} // namespace orvek::test

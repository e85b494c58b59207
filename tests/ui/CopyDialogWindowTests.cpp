/*
 * Runs the copy dialog in the real modal window that showCopyDialog opens, with the message loop
 * turning. The fixture opens the window before each test and holds it by a SafePointer, which
 * becomes null once the window is deleted; that is how the tests see that it closed. Clicks are
 * posted as messages, so each test pumps the loop before it checks a result. TearDown closes
 * whatever a test left open.
 */
#include "CopyDialogTestPeer.h"

#include "support/Fixtures.h"
#include "support/MessagePump.h"
#include "ui/DarkLook.h"
#include "ui/Theme.h"

#include <gmock/gmock.h>

namespace orvek
{
namespace
{

using namespace std::chrono_literals;
using Names = std::vector<juce::String>;

/** The dialog as the user meets it: in its own window, on the display the tests run on. */
class CopyDialogWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the window opens, so that the window and any later alert draw with this look
        // from the start.
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        window = showCopyDialog ("Kopya", "Hedef bölümleri seçin", { "Main1", "Main2", "Fill1" }, "Main1",
                                 [this] (Names names) { ++calls; copied = std::move (names); });
        ASSERT_NE (window.getComponent(), nullptr);
        dialog = CopyDialogTestPeer::find (*window);
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (test::pumpUntil (5s, [this] { return window->isShowing(); }));
    }

    void TearDown() override
    {
        // A test may have closed the window already, in which case the pointer is null here.
        if (window != nullptr)
            window->exitModalState (0);

        closeAlerts();
        // Leaving the modal state does not delete the window at once, so the loop must run until
        // it is gone, and only then is the default look taken away.
        test::pumpUntil (5s, [this] { return window == nullptr; });
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    static juce::AlertWindow* findAlert()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return alert;

        return nullptr;
    }

    static void closeAlerts()
    {
        while (auto* alert = findAlert())
        {
            alert->exitModalState (0);
            // The alert may be deleted while the loop runs, so its old pointer is only compared
            // and not followed.
            test::pumpUntil (5s, [alert] { return findAlert() != alert; });
        }
    }

    bool waitUntilClosed() { return test::pumpUntil (5s, [this] { return window == nullptr; }); }

    DarkLook look;
    juce::Component::SafePointer<juce::DialogWindow> window;
    // A plain pointer into the window's content: it dangles once the window closes and is valid
    // again only after another SetUp.
    CopyDialog* dialog = nullptr;
    int calls = 0;
    Names copied;
};

TEST_F (CopyDialogWindow, opensAsAFixedSizeModalWindowWithTheTitle)
{
    EXPECT_EQ (window->getName(), "Kopya");
    // Without a window manager the native frame is missing, and the window hands its whole
    // area to the content; with one, the content keeps exactly its 380 x 360.
    EXPECT_GE (dialog->getWidth(), 380);
    EXPECT_GE (dialog->getHeight(), 360);
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_EQ (window->getBackgroundColour(), theme::panel);
}

TEST_F (CopyDialogWindow, copiesTheTickedNamesThenCloses)
{
    CopyDialogTestPeer peer (*dialog);
    // Both clicks wait in the message queue and run in this order inside waitUntilClosed, so the
    // toggles are ticked before the copy happens.
    peer.all().triggerClick();
    peer.copy().triggerClick();

    ASSERT_TRUE (waitUntilClosed());
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (copied, (Names { "Main2", "Fill1" }));
}

TEST_F (CopyDialogWindow, refusesAnEmptyChoiceAndStaysOpen)
{
    CopyDialogTestPeer peer (*dialog);
    peer.copy().triggerClick();

    ASSERT_TRUE (test::pumpUntil (5s, [] { return findAlert() != nullptr; }));
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), test::utf8 ("Hedef seçilmedi"));
    EXPECT_EQ (alert->getDescription(), test::utf8 ("Hedef seçilmedi. En az bir hedef bölüm işaretleyin."));
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);

    closeAlerts();
    // Gives a late close or copy time to arrive before the two checks that neither happened.
    test::pumpFor (100ms);
    EXPECT_NE (window.getComponent(), nullptr);
    EXPECT_EQ (calls, 0);
}

TEST_F (CopyDialogWindow, closesWithoutCopyingByEveryOtherWayOut)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::DialogWindow&, CopyDialogTestPeer&)> close;
    };

    // The Escape case calls keyPressed through the Component base, where it is public; the call is
    // virtual and still reaches the window's own handler.
    const Case cases[] = {
        { "İptal", [] (juce::DialogWindow&, CopyDialogTestPeer& peer) { peer.cancel().triggerClick(); } },
        { "Escape", [] (juce::DialogWindow& w, CopyDialogTestPeer&) { static_cast<juce::Component&> (w).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "close button", [] (juce::DialogWindow& w, CopyDialogTestPeer&) { w.userTriedToCloseWindow(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The first case uses the window the fixture opened; that one is closed by the end of the
        // round, so each later case opens another.
        if (window == nullptr)
            SetUp();

        CopyDialogTestPeer peer (*dialog);
        // With targets ticked, a copy would go through and be counted; with none ticked it would
        // be refused, and the check on calls would prove nothing.
        peer.all().triggerClick();
        c.close (*window, peer);

        ASSERT_TRUE (waitUntilClosed());
        test::pumpFor (50ms);
        EXPECT_EQ (calls, 0);
    }
}

} // namespace
} // namespace orvek

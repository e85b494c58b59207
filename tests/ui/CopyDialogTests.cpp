/*
 * Checks the copy dialog as a bare component, with no window and no message loop: its layout,
 * which sections it offers, what it hands to the callback and how it scrolls and paints. Each test
 * builds a dialog, reaches its widgets through the peer and calls the onClick handlers directly,
 * so results are there as soon as the call returns. Recorder stands in for the receiver of the
 * copied names.
 */
#include "CopyDialogTestPeer.h"

#include "support/Fixtures.h"
#include "ui/DarkLook.h"
#include "ui/Theme.h"

#include <gmock/gmock.h>

namespace orvek
{
namespace
{

using ::testing::ElementsAre;
using Names = std::vector<juce::String>;

const Names sectionNames { "Intro1", "Main1", "Main2", "Fill1", "Ending1" };

struct Recorder
{
    int calls = 0;
    Names names;

    CopyDialog::CopyCallback callback()
    {
        // The lambda holds a pointer to this Recorder, so the tests declare the recorder before
        // the dialog and it is destroyed after it.
        return [this] (Names ticked) { ++calls; names = std::move (ticked); };
    }
};

TEST (CopyDialog, laysOutItsWidgetsAtTheWindowsContentSize)
{
    CopyDialog dialog ("Mesaj", sectionNames, "Main1", {});
    dialog.setSize (380, 360);
    CopyDialogTestPeer peer (dialog);

    // The rectangles follow from a margin of 12: the width is 380 - 2 * 12 = 356, and the message
    // ends at 12 + 40 = 52, where the viewport starts. The viewport ends at 288, 6 above the first
    // button row, which ends at 320 where the second begins. Cancel ends at 278 + 90 = 368, again
    // 12 from the edge.
    EXPECT_EQ (peer.message().getBounds(), juce::Rectangle<int> (12, 12, 356, 40));
    EXPECT_EQ (peer.viewport().getBounds(), juce::Rectangle<int> (12, 52, 356, 236));
    EXPECT_EQ (peer.all().getBounds(), juce::Rectangle<int> (12, 294, 80, 26));
    EXPECT_EQ (peer.none().getBounds(), juce::Rectangle<int> (98, 294, 80, 26));
    EXPECT_EQ (peer.copy().getBounds(), juce::Rectangle<int> (172, 320, 100, 28));
    EXPECT_EQ (peer.cancel().getBounds(), juce::Rectangle<int> (278, 320, 90, 28));
    EXPECT_EQ (peer.list().getWidth(), 344);
    // Four rows of 24, not five, because the source Main1 is left out of the list.
    EXPECT_EQ (peer.list().getHeight(), 24 * 4);

    for (size_t i = 0; i < peer.toggleCount(); ++i)
        EXPECT_EQ (peer.toggle (i).getBounds(), juce::Rectangle<int> (0, 24 * (int) i, 344, 24));

    EXPECT_EQ (peer.message().getText(), "Mesaj");
    EXPECT_EQ (peer.message().getJustificationType(), juce::Justification::topLeft);
    EXPECT_EQ (peer.message().findColour (juce::Label::textColourId), theme::text);
    EXPECT_EQ (peer.all().getButtonText(), test::utf8 ("Tümü"));
    EXPECT_EQ (peer.none().getButtonText(), test::utf8 ("Hiçbiri"));
    EXPECT_EQ (peer.copy().getButtonText(), "Kopyala");
    EXPECT_EQ (peer.cancel().getButtonText(), test::utf8 ("İptal"));
}

TEST (CopyDialog, squeezesToNothingWithoutNegativeSizes)
{
    CopyDialog dialog ("Mesaj", sectionNames, {}, {});
    // 20 is less than the two margins of 12 together, so a plain subtraction would give a width of
    // -4.
    dialog.setSize (20, 20);
    CopyDialogTestPeer peer (dialog);

    EXPECT_GE (peer.viewport().getWidth(), 0);
    EXPECT_GE (peer.viewport().getHeight(), 0);
    EXPECT_EQ (peer.list().getWidth(), 0);
}

TEST (CopyDialog, offersEverySectionButTheSourceInListOrder)
{
    struct Case
    {
        const char* name;
        Names names;
        juce::String source;
        Names offered;
    };

    const Case cases[] = {
        { "no source: all offered", sectionNames, {}, sectionNames },
        { "source left out", sectionNames, "Main1", { "Intro1", "Main2", "Fill1", "Ending1" } },
        { "exact case only", sectionNames, "main1", sectionNames },
        { "only the source", { "Main1" }, "Main1", {} },
        { "nothing at all", {}, "Main1", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CopyDialog dialog ("", c.names, c.source, {});
        CopyDialogTestPeer peer (dialog);

        EXPECT_EQ (peer.offeredNames(), c.offered);
        // Stops the test on a wrong count, since the loop below indexes the toggles by the
        // expected names.
        ASSERT_EQ (peer.toggleCount(), c.offered.size());

        for (size_t i = 0; i < c.offered.size(); ++i)
        {
            EXPECT_EQ (peer.toggle (i).getButtonText(), c.offered[i]);
            EXPECT_FALSE (peer.toggle (i).getToggleState());
        }
    }
}

TEST (CopyDialog, copiesWhatIsTickedInListOrder)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> steps;   // "all", "none", or a toggle's index
        Names copied;
    };

    // Indices count the offered rows, not sectionNames: without Main1 they are 0 Intro1, 1 Main2,
    // 2 Fill1, 3 Ending1. Ticking 3 and then 0 must still copy Intro1 before Ending1, so the order
    // of clicks has no effect.
    const Case cases[] = {
        { "two picked out of order", { "3", "0" }, { "Intro1", "Ending1" } },
        { "all", { "all" }, { "Intro1", "Main2", "Fill1", "Ending1" } },
        { "all, then one off", { "all", "1" }, { "Intro1", "Fill1", "Ending1" } },
        { "none, then one", { "none", "2" }, { "Fill1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Recorder recorder;
        CopyDialog dialog ("", sectionNames, "Main1", recorder.callback());
        CopyDialogTestPeer peer (dialog);

        // Turning each step into a juce::String makes the == below compare text; on the raw const
        // char* it would compare addresses.
        for (const juce::String step : c.steps)
        {
            if (step == "all")
                peer.all().onClick();
            else if (step == "none")
                peer.none().onClick();
            else
                peer.toggle ((size_t) step.getIntValue()).setToggleState (! peer.toggle ((size_t) step.getIntValue()).getToggleState(),
                                                                         juce::sendNotificationSync);
        }

        peer.copy().onClick();

        EXPECT_EQ (recorder.calls, 1);
        EXPECT_EQ (recorder.names, c.copied);
    }
}

TEST (CopyDialog, tickingAllOrNoneNeverCopies)
{
    Recorder recorder;
    // With an empty source all five sections get a toggle, so the loops below cover the whole
    // list.
    CopyDialog dialog ("", sectionNames, {}, recorder.callback());
    CopyDialogTestPeer peer (dialog);

    peer.all().onClick();

    for (size_t i = 0; i < peer.toggleCount(); ++i)
        EXPECT_TRUE (peer.toggle (i).getToggleState());

    peer.none().onClick();

    for (size_t i = 0; i < peer.toggleCount(); ++i)
        EXPECT_FALSE (peer.toggle (i).getToggleState());

    peer.cancel().onClick();   // outside a dialog window it has nothing to close
    EXPECT_EQ (recorder.calls, 0);
}

TEST (CopyDialog, showsAVerticalScrollBarOnlyWhenTheListIsLonger)
{
    // One count on each side of the limit: 9 rows take 216 of the viewport's 236 pixels and need
    // no bar, 30 rows take 720 and do.
    for (const int count : { 9, 30 })
    {
        SCOPED_TRACE (count);
        Names names;

        for (int i = 1; i <= count; ++i)
            names.push_back ("Main" + juce::String (i));

        CopyDialog dialog ("", names, {}, {});
        dialog.setSize (380, 360);
        CopyDialogTestPeer peer (dialog);

        EXPECT_EQ (peer.list().getHeight(), 24 * count);
        EXPECT_EQ (peer.viewport().getVerticalScrollBar().isVisible(), count * 24 > 236);
        EXPECT_FALSE (peer.viewport().getHorizontalScrollBar().isVisible());
    }
}

TEST (CopyDialog, paintsThePanelColour)
{
    DarkLook look;
    CopyDialog dialog ("", {}, {}, {});
    dialog.setLookAndFeel (&look);
    dialog.setSize (380, 360);

    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    // The pixel lies inside the viewport's area, and no names are given, so the panel colour has
    // to show where the list would be.
    EXPECT_EQ (image.getPixelAt (200, 150), theme::panel);

    dialog.setLookAndFeel (nullptr);
}

} // namespace
} // namespace orvek

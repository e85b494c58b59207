// The panels in a real window on the X display: what they paint when nothing changes, and
// pictures of each with a real style, saved to build/screenshots for a person to look at.

#include "ui/CasmPanel.h"
#include "ui/MixerPanel.h"
#include "ui/NoteView.h"
#include "ui/SectionPanel.h"
#include "ui/Theme.h"

#include "player/RecordingMidi.h"
#include "support/ComponentTesting.h"
#include "support/MessagePump.h"
#include "support/RealStyles.h"
#include "support/StyleBuilder.h"

namespace orvek
{
namespace
{

using namespace std::chrono_literals;

/** Counts the paints of a window: they come from repaint requests and from the X server's
    expose events, which other tests' windows on the same display cause too. */
class PaintCounter final : public juce::Component
{
public:
    void paintOverChildren (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

/** Counts the repaint requests of a component and its children: every repaint a child asks
    for passes through its parent's cached image, which here only counts and paints as usual. */
class RepaintRequestCounter final : public juce::CachedComponentImage
{
public:
    explicit RepaintRequestCounter (juce::Component& ownerToPaint) : owner (ownerToPaint) {}

    void paint (juce::Graphics& g) override       { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override                 { ++requests; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
    void releaseResources() override              {}

    int requests = 0;

private:
    juce::Component& owner;
};

/** A desktop window around a component, shown on the display. */
struct TestWindow
{
    explicit TestWindow (juce::Component& content, juce::Rectangle<int> bounds)
    {
        const auto area = bounds.withZeroOrigin();
        window.setBounds (area);
        host.setBounds (area);
        content.setBounds (area);

        host.setCachedComponentImage (repaints = new RepaintRequestCounter (host));
        host.addAndMakeVisible (content);
        window.addAndMakeVisible (host);
        window.setOpaque (true);
        window.addToDesktop (0);
        window.setTopLeftPosition (bounds.getPosition());
        window.setVisible (true);
    }

    ~TestWindow() { window.removeFromDesktop(); }

    /** Until the window has been painted once, then until what its showing asked for is done. */
    bool waitUntilShown()
    {
        if (! test::pumpUntil (10s, [this] { return window.paints > 0; }))
            return false;

        test::pumpFor (300ms);
        return true;
    }

    PaintCounter window;
    juce::Component host;
    RepaintRequestCounter* repaints = nullptr;   // owned by the host
};

//==============================================================================
TEST (PanelWindow, idleMixerAndNoteMapPaintNothing)
{
    test::ScopedDarkLook look;
    auto style = test::StyleBuilder().section (SectionKind::Main, 1, 0, 7680, 4).note (9, 0, 60, 100, 480).build();
    test::PlayerRig rig;

    juce::Component both;
    MixerPanel mixer (&style, &rig.player, rig.clock);
    NoteView notes (&style, &rig.player);
    both.addAndMakeVisible (mixer);
    both.addAndMakeVisible (notes);
    mixer.setBounds (0, 0, 818, 255);
    notes.setBounds (0, 263, 818, 535);
    mixer.setSelection (false, {}, 9, &style.sections[0]);
    notes.setSection (0);

    TestWindow window (both, { 40, 40, 818, 798 });
    ASSERT_TRUE (window.waitUntilShown()) << "the window was never painted";

    const auto before = window.repaints->requests;
    test::pumpFor (1000ms);

    EXPECT_EQ (window.repaints->requests, before) << "both timers ran for a second without a change";
}

TEST (PanelWindow, unchangedPlayingMarksRepaintNothing)
{
    test::ScopedDarkLook look;
    auto style = test::StyleBuilder().section (SectionKind::Main, 1, 0, 7680, 4).section (SectionKind::Main, 2, 7680, 15360, 4).build();
    SectionPanel panel (style);

    TestWindow window (panel, { 40, 40, 250, 798 });
    ASSERT_TRUE (window.waitUntilShown());

    auto requests = window.repaints->requests;
    panel.setPlayingSections (0, 1);
    EXPECT_GT (window.repaints->requests, requests) << "a change repaints";

    const auto painted = window.window.paints;
    ASSERT_TRUE (test::pumpUntil (5s, [&] { return window.window.paints > painted; })) << "and is painted";

    requests = window.repaints->requests;

    for (int i = 0; i < 20; ++i)
    {
        panel.setPlayingSections (0, 1);
        test::pumpFor (10ms);
    }

    EXPECT_EQ (window.repaints->requests, requests);
}

//==============================================================================
/** Saves a component's picture as build/screenshots/<name>.png. */
void saveScreenshot (juce::Component& component, const juce::String& name)
{
    EXPECT_TRUE (test::saveScreenshotImage (test::paintToImage (component), name));
}

TEST (PanelWindow, screenshotsOfEachPanelWithARealStyle)
{
    ORVEK_REQUIRE_FIXTURES();
    test::ScopedDarkLook look;
    auto style = test::importRealStyle ("16BeatBallad2.S014.prs");
    ASSERT_GT (style.sections.size(), 4u);
    test::PlayerRig rig;

    const auto& main1 = style.sections[4];
    const auto sectionIndex = 4;

    SectionPanel sections (style);
    sections.setSize (250, 798);
    sections.selectSection (sectionIndex);
    sections.setPlayingSections (sectionIndex, sectionIndex + 1);

    MixerPanel mixer (&style, &rig.player, rig.clock);
    mixer.setSize (818, 255);
    rig.player.setChannelMute (0, true);
    mixer.setSelection (true, main1.name, 9, &main1);

    CasmPanel casm;
    casm.setSize (340, 798);
    casm.showSettings (style.channelSettings (true, main1.name, 9), 9, true, main1.name, true);

    NoteView notes (&style, &rig.player);
    notes.setSize (818, 535);
    notes.setSection (sectionIndex);

    juce::Component all;
    all.setSize (1440, 900);

    for (auto* panel : std::initializer_list<juce::Component*> { &sections, &mixer, &casm, &notes })
        all.addAndMakeVisible (panel);

    TestWindow window (all, { 0, 0, 1440, 900 });
    sections.setTopLeftPosition (8, 8);
    mixer.setTopLeftPosition (266, 8);
    notes.setTopLeftPosition (266, 271);
    casm.setTopLeftPosition (1092, 8);
    ASSERT_TRUE (window.waitUntilShown());

    saveScreenshot (sections, "section-panel");
    saveScreenshot (mixer, "mixer-panel");
    saveScreenshot (casm, "casm-panel");
    saveScreenshot (notes, "note-view");
}

TEST (PanelWindow, aDraggedRowIsTheRowAsDrawnTranslucentOverTheRowsItPasses)
{
    test::ScopedDarkLook look;
    auto style = test::StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 1920, 1)
                     .section (SectionKind::Main, 2, 1920, 3840, 1)
                     .section (SectionKind::Main, 3, 3840, 5760, 1)
                     .build();

    SectionPanel panel (style);
    std::vector<std::pair<int, int>> reorders;
    panel.onReorder = [&reorders] (int from, int to) { reorders.push_back ({ from, to }); };

    TestWindow window (panel, { 60, 60, 250, 500 });
    ASSERT_TRUE (window.waitUntilShown());
    auto* peer = window.window.getPeer();
    ASSERT_NE (peer, nullptr);

    // The mouse, as the display hands it to the window: down on Main1, dragged onto Main3.
    const auto list = SectionPanel::layoutFor (panel.getLocalBounds()).list;
    const auto onRow = [&list] (int row) { return juce::Point<float> ((float) list.getX() + 120.0f, (float) list.getY() + 46.0f * (float) row + 23.0f); };
    const auto mouse = [peer] (juce::Point<float> at, bool down)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        test::drainMessages();
    };

    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    mouse (onRow (0), true);

    for (int step = 1; step <= 23; ++step)
        mouse (onRow (0) + juce::Point<float> (0.0f, 4.0f * (float) step), true);

    ASSERT_TRUE (panel.isDragAndDropActive());
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows) << "the drag stays inside the panel";

    // Over Main3 the dragged row lies exactly on it: each pixel of the picture is Main1's pixel
    // at the drag's opacity over Main3's (the selected body over the unselected one, away from
    // the texts and the frames).
    const auto during = test::paintToImage (panel);
    const auto probe = onRow (2).toInt() + juce::Point<int> (90, 8);
    const auto selectedBody = theme::panel.overlaidWith (theme::accent.withAlpha (0.12f));
    const auto unselectedBody = theme::panel.overlaidWith (theme::background.withAlpha (0.5f));
    const auto expected = unselectedBody.overlaidWith (selectedBody.withAlpha (SectionPanel::dragImageAlpha));
    EXPECT_TRUE (test::closeTo (during.getPixelAt (probe.x, probe.y), expected, 3))
        << test::argbAt (during, probe.x, probe.y) << ", expected " << test::argbOf (expected);
    EXPECT_FALSE (test::closeTo (during.getPixelAt (probe.x, probe.y), unselectedBody, 3)) << "the drag shows";

    EXPECT_TRUE (test::saveScreenshotImage (during, "section-panel-dragging-a-row"));

    mouse (onRow (2), false);
    EXPECT_EQ (reorders, (std::vector<std::pair<int, int>> { { 0, 2 } }));
    EXPECT_TRUE (test::pumpUntil (10s, [&panel] { return ! panel.isDragAndDropActive(); }));
}

} // namespace
} // namespace orvek

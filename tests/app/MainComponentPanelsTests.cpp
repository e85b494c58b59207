/*
 * Drives the main component through peers of its panels and checks that a load, click, drop or
 * edit made in one place shows up in the style, the player and the other panels. Most behaviour
 * tests build a PanelsRig, act on one widget, then read the results back through the rig and the
 * peers, so the component's own wiring is what carries the change. Playback runs only as far as
 * playTo takes it, which lets tests stop just before or after a bar line. Two recursive or
 * per-line helpers cover layout instead: they walk strips or child components and fail for text or
 * widgets that are cut off or overlap.
 */
#include "MainComponentRig.h"
#include "support/RealStyles.h"
#include "support/StyleBuilder.h"
#include "ui/CasmPanelPeer.h"
#include "ui/MixerPanelPeer.h"
#include "ui/NoteViewPeer.h"
#include "ui/SectionPanelPeer.h"

#include <gtest/gtest.h>

namespace orvek
{
namespace
{

using namespace test;

/** Intro1, Main1 of two bars and Main2 of one, at one tick a millisecond, with notes on
    channels 9 and 10; the main component and a peer for each of its panels. */
struct PanelsRig
{
    // The members are initialised before this body runs, so the peers are already attached to the
    // panels when the style is moved in. A test therefore sees the panels after a live load, not
    // panels built around a finished style.
    PanelsRig()
    {
        // With 1920 ticks to a bar the sections span 0-1920, 1920-5760 and 5760-7680. Both notes
        // of channel 9 fall in Main1 and the one of channel 10 in Main2, which leaves Intro1
        // without notes. Tests rely on this split to tell which section a panel is showing.
        auto s = makeStyle();
        addSection (s, SectionKind::Intro, 1, 0, 1);
        addSection (s, SectionKind::Main, 1, 1920, 2);
        addSection (s, SectionKind::Main, 2, 5760, 1);
        addNote (s, 9, 1920, 60, 100);
        addNote (s, 9, 2400, 64, 100);
        addNote (s, 10, 5760, 36, 100);
        // The second argument is left at its default here; after this load Intro1 is selected in
        // the section scope, which is where the tests below start from.
        rig->moveStyleIn (std::move (s));
    }

    juce::String scopeText()    { return casm.scopeInfo().getText(); }
    // The bar between rows lets a test match a row whole: "|boş|" can't be satisfied by part of a
    // longer row.
    juce::String mixerRows (int channel) { return mixer.strip (channel).rowTexts().joinIntoString ("|"); }

    // The order of these members matters. The look comes first, so it is in place before any
    // component is built and is destroyed after them; the peers and the note view reference take
    // their panels from the rig, so they must follow it.
    ScopedDarkLook look;
    ComponentRig rig;
    SectionPanelPeer sections { rig->sectionPanel() };
    MixerPanelPeer mixer { rig->mixerPanel() };
    CasmPanelPeer casm { rig->casmPanel() };
    NoteView& notes { rig->noteView() };
};

TEST (MainComponentPanels, eachPanelStandsInItsSlot)
{
    ComponentRig rig;

    for (const auto size : { juce::Point<int> (1440, 900), { 1100, 700 }, { 1920, 1080 } })
    {
        SCOPED_TRACE (size.toString());
        // JUCE calls resized() within setSize when the size changes, so the bounds can be read
        // straight after it.
        rig.component->setSize (size.x, size.y);
        const auto layout = MainComponent::computeLayout (rig.component->getLocalBounds());

        EXPECT_EQ (rig->sectionPanel().getBounds(), layout.sectionPanel);
        EXPECT_EQ (rig->mixerPanel().getBounds(), layout.mixerPanel);
        EXPECT_EQ (rig->casmPanel().getBounds(), layout.casmPanel);
        EXPECT_EQ (rig->noteView().getBounds(), layout.noteView);
    }

    // The loop above compares the component with its own layout function, so a mistake in that
    // function would pass there. These literal bounds pin it down: the columns follow each other
    // with gaps of 8 (8 + 250 + 8 = 266, 266 + 818 + 8 = 1092), and the mixer and note view
    // stacked in the middle end at 337 + 535 = 872, level with the side panels at 74 + 798.
    rig.component->setSize (1440, 900);
    EXPECT_EQ (rig->sectionPanel().getBounds(), juce::Rectangle<int> (8, 74, 250, 798));
    EXPECT_EQ (rig->mixerPanel().getBounds(), juce::Rectangle<int> (266, 74, 818, 255));
    EXPECT_EQ (rig->noteView().getBounds(), juce::Rectangle<int> (266, 337, 818, 535));
    EXPECT_EQ (rig->casmPanel().getBounds(), juce::Rectangle<int> (1092, 74, 340, 798));
}

/** Fails for every line of a strip that would not read whole: a font below the smallest
    readable height, a text wider than its line, a line outside the strip or over another,
    or a title that runs into the light. */
void expectStripReadsWhole (const MixerPanel::Strip& strip, const juce::String& what)
{
    const auto lines = strip.textLines();
    const auto light = strip.lightBounds();
    const auto texts = strip.rowTexts().joinIntoString (" ");
    // The title is taken with front() further down, which needs at least one line. A failed ASSERT
    // leaves only this helper, so the caller still goes on to its next strip.
    ASSERT_FALSE (lines.empty());

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        SCOPED_TRACE (what + ", channel " + juce::String (strip.index + 1) + ": \"" + line.text + "\" of " + texts);

        EXPECT_GE (line.font.getHeight(), 8.0f);
        EXPECT_LE (line.font.getStringWidthFloat (line.text), (float) line.area.getWidth());
        EXPECT_TRUE (strip.getLocalBounds().contains (line.area)) << line.area.toString();

        // Comparing neighbours is enough: when each line starts at or below the bottom of the one
        // before it, no two lines of the strip can overlap. It also requires textLines() to list
        // them from top to bottom.
        if (i > 0)
        {
            EXPECT_GE (line.area.getY(), lines[i - 1].area.getBottom());
        }
    }

    // The title is drawn from the left of its row; the light stands right of its last pixel.
    const auto& title = lines.front();
    EXPECT_LE ((float) title.area.getX() + title.font.getStringWidthFloat (title.text) + 2.0f, light.getX());
    EXPECT_TRUE (strip.getLocalBounds().toFloat().contains (light));
}

TEST (MainComponentPanels, atTheFirstSizeEveryStripOfTheRealStylesReadsWhole)
{
    ORVEK_REQUIRE_FIXTURES();
    ScopedDarkLook look;
    ComponentRig rig;
    rig.component->setSize (1440, 900);
    MixerPanelPeer mixer { rig->mixerPanel() };
    // The width checks below are only as strict as the strip is narrow. If a layout change made
    // strips wider at this size, the test would stop here rather than pass on an easier case.
    ASSERT_EQ (mixer.strip (1).getWidth(), 50) << "the narrowest strip the panel makes";

    for (const auto* file : realStyleFiles)
    {
        rig->moveStyleIn (importRealStyle (file), false);

        // The whole style in the global scope, then each section in its own.
        for (int section = -1; section < (int) rig->style().sections.size(); ++section)
        {
            if (section >= 0)
                rig->selectSection (section);

            for (int channel = 1; channel <= 16; ++channel)
                expectStripReadsWhole (mixer.strip (channel),
                                       juce::String (file) + (section >= 0 ? " " + rig->style().sections[(size_t) section].name : ""));
        }
    }

    // The widest texts a strip can show, CASM mute mark included.
    auto& strip = mixer.strip (16);
    strip.settings.role = ChannelRole::phrase;
    strip.settings.ntr = TranspositionRule::guitar;
    strip.settings.ntt = TranspositionTable::gtrStroke;
    strip.settings.c7Bypass = true;
    strip.settings.mute = true;
    // The note count is followed by the lowest and highest note. With 60 as C4, 104 is 8 * 12 + 8,
    // so G#7, and 111 is 9 * 12 + 3, so D#8.
    strip.stats = { 12345, 104, 111 };
    // The texts are compared before they are measured, so the fit is known to be tested on these
    // very strings.
    EXPECT_EQ (strip.rowTexts().joinIntoString ("|"), utf8 ("CH 16|PHRASE|gtr-strk sfx|12345 nota|G#7-D#8|CASM MUTE"));
    expectStripReadsWhole (strip, "widest");

    EXPECT_TRUE (saveScreenshotImage (paintToImage (rig->mixerPanel()), "mixer-strips-with-the-widest-texts"));

    for (const auto width : { 60, 80, 120 })
    {
        strip.setSize (width, strip.getHeight());
        expectStripReadsWhole (strip, "widest at " + juce::String (width));
    }
}

/** Checks a component's shown children and, within the program's own components, theirs:
    each child non-empty, inside its parent and clear of its siblings. JUCE's own widgets are
    checked as wholes; a viewport's content may be larger than the viewport, as it scrolls. */
void expectWholeInsideAndApart (juce::Component& parent, const juce::String& path, bool insideParent = true)
{
    // The casts also match classes derived from these widgets. A match stops the descent, so the
    // inner parts JUCE gives a widget, such as a slider's text box, are not held to the rules.
    const auto isWidget = [] (juce::Component* c)
    {
        return dynamic_cast<juce::Label*> (c) != nullptr || dynamic_cast<juce::Button*> (c) != nullptr
            || dynamic_cast<juce::ComboBox*> (c) != nullptr || dynamic_cast<juce::Slider*> (c) != nullptr
            || dynamic_cast<juce::ListBox*> (c) != nullptr || dynamic_cast<juce::MenuBarComponent*> (c) != nullptr;
    };

    // Hidden children are left out, as they may rightly have empty bounds or share a place with a
    // visible sibling.
    std::vector<juce::Component*> shown;

    for (auto* child : parent.getChildren())
        if (child->isVisible())
            shown.push_back (child);

    for (size_t i = 0; i < shown.size(); ++i)
    {
        auto* child = shown[i];
        // The number is the child's place among the shown ones; it tells apart siblings that have
        // the same name or, when unnamed, the same type.
        const auto name = path + "/" + (child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name()))
                        + "#" + juce::String ((int) i);
        SCOPED_TRACE (name + " at " + child->getBounds().toString());

        EXPECT_FALSE (child->getBounds().isEmpty());

        if (insideParent)
        {
            EXPECT_TRUE (parent.getLocalBounds().contains (child->getBounds())) << "in " << parent.getLocalBounds().toString();
        }

        // Looking back only at earlier siblings tests each pair once. Rectangles that merely share
        // an edge do not intersect in JUCE, so panels may touch.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE (child->getBounds().intersects (shown[j]->getBounds())) << "over " << shown[j]->getBounds().toString();

        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
        {
            // The content's children are measured against the content itself and not against the
            // viewport, so a row scrolled out of view is no failure. The viewport's scroll bars
            // are not visited.
            if (auto* viewed = viewport->getViewedComponent())
                expectWholeInsideAndApart (*viewed, name, true);
        }
        else if (! isWidget (child))
        {
            expectWholeInsideAndApart (*child, name);
        }
    }
}

TEST (MainComponentPanels, atEverySizeTheWindowAllowsEveryWidgetIsWholeInsideItsPanelAndApart)
{
    ORVEK_REQUIRE_FIXTURES();
    ScopedDarkLook look;
    ComponentRig rig;

    // A real style whose Main1 loop is raised past the device's 65535 ticks: the longest
    // device-size text, with its tick warning.
    rig->moveStyleIn (importRealStyle ("16BeatBallad2.S014.prs"));
    rig->selectSection (3);
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // label can be read on the next line.
    SectionPanelPeer { rig->sectionPanel() }.loopSlider().setValue (12.0, juce::sendNotificationSync);
    // Without the warning the label would hold a shorter text, and the width check in the loop
    // would prove less than it is meant to.
    ASSERT_TRUE (rig->deviceSizeLabel().getText().contains (utf8 ("⚠ TICK TAŞMASI"))) << rig->deviceSizeLabel().getText();

    // 1098 x 675 is the smallest content under openbox's frame; 1080 x 640 leaves room for
    // frames larger than any seen.
    for (const auto size : { juce::Point<int> (1440, 900), { 1100, 700 }, { 1600, 900 }, { 1920, 1080 },
                             { 1098, 675 }, { 1080, 640 } })
    {
        SCOPED_TRACE (size.toString());
        rig.component->setSize (size.x, size.y);
        expectWholeInsideAndApart (*rig.component, "main");

        // The device size reads whole in its label: its text within the label's border.
        auto& label = rig->deviceSizeLabel();
        const auto textArea = look.get().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        EXPECT_LE (look.get().getLabelFont (label).getStringWidthFloat (label.getText()), (float) textArea.getWidth())
            << label.getText() << " in " << label.getBounds().toString();

        const auto& tempo = rig->tempoLabel();
        EXPECT_LE (look.get().getLabelFont (rig->tempoLabel()).getStringWidthFloat (tempo.getText()),
                   (float) look.get().getLabelBorderSize (rig->tempoLabel()).subtractedFrom (tempo.getLocalBounds()).getWidth());
    }
}

TEST (MainComponentPanels, atStartEveryPanelShowsTheEmptyStyle)
{
    ScopedDarkLook look;
    ComponentRig rig;
    SectionPanelPeer sections { rig->sectionPanel() };
    CasmPanelPeer casm { rig->casmPanel() };

    EXPECT_EQ (sections.count().getText(), utf8 ("0 bölüm"));
    EXPECT_EQ (sections.info().getText(), utf8 ("Bir MIDI veya ZKV dosyası açın"));
    EXPECT_EQ (rig->noteView().titleText(), utf8 ("NOTA HARİTASI"));
    EXPECT_EQ (casm.channel().getText(), "CH 9");
    EXPECT_EQ (casm.scopeInfo().getText(), utf8 ("Genel varsayılanlar (CASM uzantısı yoksa kullanılır)"));
    // With no section loaded there is nothing for the section scope to edit, so its button can't
    // be chosen.
    EXPECT_FALSE (casm.section().isEnabled());
    EXPECT_TRUE (MixerPanelPeer { rig->mixerPanel() }.strip (9).selected);
}

TEST (MainComponentPanels, aLoadedStyleReachesEveryPanel)
{
    PanelsRig p;

    EXPECT_EQ (p.sections.count().getText(), utf8 ("3 bölüm"));
    EXPECT_EQ (p.sections.list().getSelectedRow(), 0);
    EXPECT_EQ (p.notes.titleText(), utf8 ("NOTA HARİTASI  -  Intro1"));
    EXPECT_EQ (p.notes.selectedChannel, 9);
    EXPECT_EQ (p.casm.channel().getText(), "CH 9");
    EXPECT_EQ (p.scopeText(), utf8 ("Düzenlenen bölüm: Intro1"));
    EXPECT_TRUE (p.casm.section().isEnabled());
    EXPECT_TRUE (p.mixer.strip (9).selected);
    EXPECT_TRUE (p.mixerRows (9).contains (utf8 ("|boş|"))) << "Intro1 has no notes of channel 9";
}

TEST (MainComponentPanels, aSectionPickedInTheListIsShownEverywhere)
{
    PanelsRig p;
    p.sections.list().selectRow (1);

    EXPECT_EQ (p.rig->selectedSection(), 1);
    EXPECT_EQ (p.rig->selectedSectionName(), "Main1");
    EXPECT_TRUE (p.rig->editScope());
    EXPECT_EQ (p.notes.titleText(), utf8 ("NOTA HARİTASI  -  Main1"));
    EXPECT_EQ (p.scopeText(), utf8 ("Düzenlenen bölüm: Main1"));
    // The notes 60 and 64 at ticks 1920 and 2400 both lie in Main1, hence a count of two and the
    // range C4-E4.
    EXPECT_TRUE (p.mixerRows (9).contains ("|2 nota|C4-E4")) << p.mixerRows (9);
    EXPECT_TRUE (p.sections.info().getText().startsWith ("Main (Ana Ritim)"));
}

TEST (MainComponentPanels, channelClicksInTheMixerAndTheNoteMapSelectTheChannel)
{
    PanelsRig p;

    struct Case { const char* name; std::function<void()> click; int channel; };
    const Case cases[] = {
        { "mixer strip 4", [&p] { p.mixer.strip (4).mouseDown (mouseEventAt (p.mixer.strip (4), { 25, 60 })); }, 4 },
        { "note-map lane 12", [&p]
          {
              const auto area = p.notes.noteArea();
              // The note area is divided into 16 equal lanes. Channel 12 is the lane with index
              // 11, so 11.5 / 16 of the height hits its middle.
              p.notes.mouseDown (mouseEventAt (p.notes, { area.getX() + 50, area.getY() + area.getHeight() * 11.5f / 16.0f }));
          }, 12 },
    };

    // Both cases run on one rig, so the second click also has to undo the first: strip 4 must lose
    // its mark when channel 12 is chosen.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.click();
        EXPECT_EQ (p.rig->selectedChannel(), c.channel);
        EXPECT_EQ (p.notes.selectedChannel, c.channel);
        EXPECT_EQ (p.casm.channel().getText(), "CH " + juce::String (c.channel));

        for (int ch = 1; ch <= 16; ++ch)
            EXPECT_EQ (p.mixer.strip (ch).selected, ch == c.channel) << ch;
    }
}

TEST (MainComponentPanels, scopeButtonsSwitchTheScope)
{
    PanelsRig p;

    click (p.casm.global());
    EXPECT_FALSE (p.rig->editScope());
    EXPECT_TRUE (p.casm.global().getToggleState());
    EXPECT_EQ (p.scopeText(), utf8 ("Genel varsayılanlar (CASM uzantısı yoksa kullanılır)"));

    // No section is picked again in between, so going back to Intro1 shows that the global scope
    // kept the section selection.
    click (p.casm.section());
    EXPECT_TRUE (p.rig->editScope());
    EXPECT_TRUE (p.casm.section().getToggleState());
    EXPECT_EQ (p.scopeText(), utf8 ("Düzenlenen bölüm: Intro1"));
}

TEST (MainComponentPanels, orderMenuAndDropsReorderTheStyle)
{
    PanelsRig p;
    p.sections.list().selectRow (2);

    // Main2 to the first place among the Mains: the two swap names, and the renumbered row
    // (the selected one) now holds the former Main1, named Main2.
    p.sections.orderMenuCallback (2) (1);
    // Each entry ends in start tick, end tick and bars. Reordering changes names and list places
    // but moves no music: the one-bar section stays at 5760-7680 and is now Main1, while the
    // two-bar one stays at 1920-5760 as Main2.
    EXPECT_EQ (describeSections (p.rig->style()), "Intro1[0/1]@0-1920/1 Main1[1/1]@5760-7680/1 Main2[1/2]@1920-5760/2");
    EXPECT_EQ (p.rig->status(), utf8 ("Bölüm sırası değişti: Main2"));
    EXPECT_EQ (p.rig->selectedSectionName(), "Main2");
    EXPECT_EQ (p.scopeText(), utf8 ("Düzenlenen bölüm: Main2"));

    // Dropped back on the other Main; a drop on the Intro is refused and changes nothing.
    const auto rowCentre = [&p] (int row)
    {
        // Row positions are relative to the list, while a drop is reported in the coordinates of
        // the panel that receives it, so the list's own position is added.
        return p.sections.list().getRowPosition (row, true).getCentre() + p.sections.list().getPosition();
    };

    p.rig->sectionPanel().itemDropped ({ juce::var (2), &p.sections.list(), rowCentre (1) });
    EXPECT_EQ (describeSections (p.rig->style()), "Intro1[0/1]@0-1920/1 Main1[1/1]@1920-5760/2 Main2[1/2]@5760-7680/1");
    EXPECT_EQ (p.rig->status(), utf8 ("Bölüm sırası değişti: Main1"));

    // A marker text is put in the status first, so that any message written by the refused drop
    // would show.
    p.rig->setStatus ("-", false);
    p.rig->sectionPanel().itemDropped ({ juce::var (1), &p.sections.list(), rowCentre (0) });
    EXPECT_EQ (describeSections (p.rig->style()), "Intro1[0/1]@0-1920/1 Main1[1/1]@1920-5760/2 Main2[1/2]@5760-7680/1");
    EXPECT_EQ (p.rig->status(), "-");
}

TEST (MainComponentPanels, aShorterLoopReachesThePlayingSection)
{
    PanelsRig p;
    p.sections.list().selectRow (1);
    p.rig.pressSpace();
    p.rig.playTo (100);
    ASSERT_TRUE (p.rig->player().isPlaying());

    p.sections.loopSlider().setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (p.rig->style().sections[1].measures, 1);

    // One bar now: at 2500 ms the section has looped back to its start.
    p.rig.playTo (2500);
    // The position counts from the section's start. Had the loop stayed at two bars, 3840 ticks,
    // it would be near 2500 here; with one bar it wraps to about 2500 - 1920 = 580.
    EXPECT_LT (p.rig->player().getPositionTick(), 1920);
}

TEST (MainComponentPanels, aLongerLoopUpdatesTheDeviceSizeLabel)
{
    PanelsRig p;
    p.sections.list().selectRow (1);
    // Checked before the edit as well, so the warning below can only come from the longer loop.
    EXPECT_FALSE (p.rig->deviceSizeLabel().getText().contains (utf8 ("TAŞMASI")));

    // 35 bars of 1920 ticks pass the device's 65535-tick loop.
    p.sections.loopSlider().setValue (35.0, juce::sendNotificationSync);
    EXPECT_TRUE (p.rig->deviceSizeLabel().getText().contains (utf8 ("⚠ TICK TAŞMASI"))) << p.rig->deviceSizeLabel().getText();
}

TEST (MainComponentPanels, playingAndQueuedMarksFollowThePoll)
{
    PanelsRig p;
    p.sections.list().selectRow (1);
    p.rig.pressSpace();
    p.rig.playTo (100);
    EXPECT_EQ (p.sections.playingRow(), 1);
    EXPECT_EQ (p.sections.queuedRow(), -1);

    // A double-click on Main2 while Main1 plays selects and queues it for the bar line.
    auto& list = p.sections.list();
    // The lookup yields the component that draws the row, since that is where a real double-click
    // would arrive; it may be null, so it is checked before use.
    auto* row = list.getComponentAt (list.getRowPosition (2, true).getCentre());
    ASSERT_NE (row, nullptr);
    row->mouseDoubleClick (mouseEventAt (*row, { 30, 20 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));

    // Playback has to advance a little for the poll to pick up the queued section, but must stay
    // short of the bar line at 1920 ms, where the queue is taken up.
    p.rig.playTo (200);
    EXPECT_EQ (p.rig->selectedSection(), 2);
    EXPECT_EQ (list.getSelectedRow(), 2);
    EXPECT_EQ (p.sections.playingRow(), 1);
    EXPECT_EQ (p.sections.queuedRow(), 2);

    // 2000 ms is past the first bar line but well before the end of Main1's two bars at 3840, so
    // the change is shown to come at the bar and not at the end of the loop.
    p.rig.playTo (2000);
    EXPECT_EQ (p.sections.playingRow(), 2);
    EXPECT_EQ (p.sections.queuedRow(), -1);

    // Playback is not advanced after the key, so the mark has to be cleared while the key is
    // handled. A row of -1 means none.
    EXPECT_TRUE (p.rig.component->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (p.sections.playingRow(), -1);
}

TEST (MainComponentPanels, aDoubleClickWhileStoppedSelectsAndPlays)
{
    PanelsRig p;
    auto& list = p.sections.list();
    auto* row = list.getComponentAt (list.getRowPosition (2, true).getCentre());
    ASSERT_NE (row, nullptr);
    row->mouseDoubleClick (mouseEventAt (*row, { 30, 20 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));

    // With nothing playing there is no bar line to wait for: the section has to start within the
    // double-click itself.
    EXPECT_TRUE (p.rig->player().isPlaying());
    EXPECT_EQ (p.rig->player().getCurrentSection(), 2);
    EXPECT_EQ (p.rig->selectedSection(), 2);
    EXPECT_EQ (p.notes.titleText(), utf8 ("NOTA HARİTASI  -  Main2"));
}

TEST (MainComponentPanels, mixerButtonsMuteInThePlayerAndShowAfterRefreshes)
{
    PanelsRig p;
    click (p.mixer.strip (1).muteButton);
    // Strips count channels from 1 and the player from 0. This mute lives in the player, unlike
    // the CASM mute, which is a setting stored in the style.
    EXPECT_TRUE (p.rig->player().isChannelMuted (0));

    // Picking another section refreshes the strips. The button must keep its state through that,
    // as the mute belongs to the channel and not to a section.
    p.sections.list().selectRow (2);
    EXPECT_TRUE (p.mixer.strip (1).muteButton.getToggleState()) << "the selection shows the player's mute";
}

TEST (MainComponentPanels, casmEditsReachTheStyleTheMixerAndThePanel)
{
    PanelsRig p;
    ASSERT_EQ (p.rig->selectedSectionName(), "Intro1");
    ASSERT_EQ (p.rig->selectedChannel(), 9);

    // A new role brings its preset, an Intro's bypass table included, and the panel shows it.
    p.casm.role().setSelectedId (ChannelRole::bass + 1, juce::sendNotificationSync);
    const auto& record = p.rig->style().channelSettings (true, "Intro1", 9);
    EXPECT_EQ (record.role, ChannelRole::bass);
    EXPECT_EQ (record.ntt, TranspositionTable::bypass);
    EXPECT_EQ (record.loLimit, 28);
    EXPECT_EQ (p.casm.lo().getValue(), 28.0);
    EXPECT_EQ (p.casm.hi().getValue(), 96.0);
    EXPECT_EQ (p.mixer.strip (9).settings.role, ChannelRole::bass);

    click (p.casm.mute());
    EXPECT_TRUE (p.rig->style().channelSettings (true, "Intro1", 9).mute);
    EXPECT_TRUE (p.mixer.strip (9).settings.mute);

    // A mixer slider is heard at once and written where the section starts.
    const auto from = p.rig.recording.size();
    p.casm.volume().setValue (10.0, juce::sendNotificationSync);
    ASSERT_GT (p.rig.recording.size(), from);
    // B8 is a control change on channel 9, which MIDI counts as 8; 07 is the volume controller and
    // 0A the value 10.
    EXPECT_EQ (p.rig.recording.hex().back(), "B8 07 0A");
    EXPECT_EQ (p.rig->style().channelSettings (true, "Intro1", 9).volume, 10);
    // Intro1 starts at tick 0, so its volume event reads "0:10", tick then value.
    EXPECT_EQ (controllerEvents (p.rig->style(), 9, 7).front(), "0:10");
    EXPECT_EQ (p.mixer.strip (9).settings.volume, 10);

    // The global defaults are untouched.
    EXPECT_EQ (p.rig->style().channelSettings (false, {}, 9), globalPresetChannelSettings (9));
}

} // namespace
} // namespace orvek

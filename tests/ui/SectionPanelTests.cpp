/*
 * Drives one SectionPanel at a time through its children, its list and drag calls and its static
 * helpers, and checks texts, pixels, style edits and reported callbacks. Most tests build a style
 * with styleWith(), move it into a PanelRig and read what the rig's callbacks recorded. The panel
 * works on the rig's own style, so edits made through a control are read back from rig.style. Rows
 * are indexes into the style's sections, from 0, and -1 stands for no row.
 */
#include "SectionPanelPeer.h"
#include "ui/Theme.h"

#include "support/ComponentTesting.h"
#include "support/Fixtures.h"
#include "support/StyleBuilder.h"

namespace orvek
{
namespace
{

using test::utf8;

/** A style with the sections given as (kind, number), 4 measures each, one after the other. */
Style styleWith (const std::vector<std::pair<int, int>>& sections)
{
    test::StyleBuilder builder;
    // The first section starts at tick 1920, not 0, and each lasts 4 * 1920 = 7680 ticks, so the
    // second runs from 9600 to 17280. The information texts expected below rely on these numbers.
    int tick = 1920;

    for (const auto& [kind, number] : sections)
    {
        builder.section (kind, number, tick, tick + 4 * 1920, 4);
        tick += 4 * 1920;
    }

    return builder.build();
}

/** A panel of the main window's size on a style, with every callback counted. */
struct PanelRig
{
    explicit PanelRig (Style s) : style (std::move (s))
    {
        panel.setSize (250, 798);
        // These callbacks only record. None changes the style, so row numbers stay valid through a
        // test; one that needs the style's answer to a move installs its own onReorder.
        panel.onSelect = [this] (int row) { selects.push_back (row); };
        panel.onChanged = [this] { ++changes; };
        panel.onPlay = [this] (int row) { plays.push_back (row); };
        panel.onRenumber = [this] (int row, int number) { renumbers.push_back ({ row, number }); };
        panel.onReorder = [this] (int from, int to) { reorders.push_back ({ from, to }); };
    }

    /** Where a row of the list lies in the panel. */
    juce::Rectangle<int> rowBounds (int row)
    {
        // With true, the row's position is relative to the list's corner, so adding the list's
        // position gives panel coordinates: with the list at y = 32 and rows of 46, row 2 starts
        // at 32 + 2 * 46 = 124.
        return peer.list().getRowPosition (row, true).translated (peer.list().getX(), peer.list().getY());
    }

    // A drag as the panel receives it: the row as an int description, the list as source, and a
    // position in the panel's coordinates. The row is not checked, so a test can drag one that
    // does not exist.
    juce::DragAndDropTarget::SourceDetails dragOf (int fromRow, juce::Point<int> panelPosition)
    {
        return { juce::var (fromRow), &peer.list(), panelPosition };
    }

    juce::DragAndDropTarget::SourceDetails dragOver (int fromRow, int overRow)
    {
        return dragOf (fromRow, rowBounds (overRow).getCentre());
    }

    // The order of these members matters: the look is built first and destroyed last, and the
    // style exists before the panel that works on it.
    test::ScopedDarkLook look;
    Style style;
    SectionPanel panel { style };
    SectionPanelPeer peer { panel };

    std::vector<int> selects, plays;
    int changes = 0;
    std::vector<std::pair<int, int>> renumbers, reorders;
};

//==============================================================================
TEST (SectionPanel, childBoundsAtTheMainWindowsSize)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 } }));

    test::expectPlacements (rig.peer.placements(), {
        { "title",          { 8, 8, 164, 20 } },   { "count",          { 172, 8, 70, 20 } },
        { "list",           { 8, 32, 234, 596 } }, { "loopLabel",      { 8, 636, 100, 24 } },
        { "loopSlider",     { 108, 636, 110, 24 } }, { "canLoop",      { 8, 662, 234, 22 } },
        { "introKeyLabel",  { 8, 686, 100, 22 } }, { "introKeyCombo",  { 108, 686, 110, 22 } },
        { "endingKeyLabel", { 8, 710, 100, 22 } }, { "endingKeyCombo", { 108, 710, 110, 22 } },
        { "info",           { 8, 734, 234, 56 } },
    });

    // The fixed pixel offsets in later tests count on this height. The list's 596 pixels hold 12
    // whole rows, so none of the styles here makes it scroll.
    EXPECT_EQ (rig.peer.list().getRowHeight(), 46);
}

TEST (SectionPanel, tinyPanelsLayOutWithoutNegativeSizes)
{
    // At a width of 10, two margins of 8 would leave 10 - 16 = -6, and a height of 100 is less
    // than the controls under the list take, so plain subtraction would go negative.
    for (const auto size : { juce::Rectangle<int> (0, 0, 0, 0), { 0, 0, 10, 10 }, { 0, 0, 250, 100 } })
    {
        SCOPED_TRACE (size.toString());
        const auto l = SectionPanel::layoutFor (size);

        for (const auto& r : { l.title, l.count, l.list, l.loopSlider, l.canLoop, l.introKeyCombo, l.endingKeyCombo, l.info })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
        }
    }
}

TEST (SectionPanel, emptyStyleDisablesEverythingAndAsksForAFile)
{
    PanelRig rig (styleWith ({}));

    EXPECT_EQ (rig.peer.count().getText(), utf8 ("0 bölüm"));
    EXPECT_FALSE (rig.peer.loopSlider().isEnabled());
    EXPECT_FALSE (rig.peer.canLoop().isEnabled());
    EXPECT_FALSE (rig.peer.introKey().isEnabled());
    EXPECT_FALSE (rig.peer.endingKey().isEnabled());
    EXPECT_EQ (rig.peer.introKey().getNumItems(), 0);
    EXPECT_EQ (rig.peer.endingKey().getNumItems(), 0);
    EXPECT_EQ (rig.peer.info().getText(), utf8 ("Bir MIDI veya ZKV dosyası açın"));

    // Painting an empty list and asking for rows that are not there does nothing.
    test::paintToImage (rig.panel);
    rig.panel.selectSection (0);
    EXPECT_EQ (rig.peer.list().getSelectedRow(), -1);
}

TEST (SectionPanel, selectionDecidesTheControlsAndTheInformation)
{
    auto style = styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Ending, 1 } });
    // Both flags are true, so the Main's toggle, off and disabled in the table, can only come from
    // its kind.
    style.sections[0].canLoop = true;   // never shown for a Main
    style.sections[1].canLoop = true;
    PanelRig rig (std::move (style));

    struct Case { const char* name; int row; bool sliderOn, toggleOn, toggleState; const char* info; };
    // One panel goes through the rows in turn, so the last case also shows that a bad row clears
    // what the Ending had switched on. The measures are ticks over bar length: (9600 - 1920) /
    // 1920 = 4.00.
    const Case cases[] = {
        { "none selected", -1, false, false, false, "" },
        { "a Main",         0, true,  false, false, "Main (Ana Ritim)\nTick 1920 - 9600  (4.00 ölçü)" },
        { "an Ending",      1, true,  true,  true,  "Ending (Bitiş)\nTick 9600 - 17280  (4.00 ölçü)" },
        { "out of range",   7, false, false, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.panel.selectSection (c.row);
        EXPECT_EQ (rig.peer.count().getText(), utf8 ("2 bölüm"));
        EXPECT_EQ (rig.peer.loopSlider().isEnabled(), c.sliderOn);
        EXPECT_EQ (rig.peer.canLoop().isEnabled(), c.toggleOn);
        EXPECT_EQ (rig.peer.canLoop().getToggleState(), c.toggleState);
        EXPECT_EQ (rig.peer.info().getText(), utf8 (c.info));
    }

    EXPECT_TRUE (rig.selects.empty()) << "selectSection never reports";
    EXPECT_EQ (rig.changes, 0);
}

TEST (SectionPanel, informationTextOfOddSections)
{
    struct Case { const char* name; int num, den, start, end; const char* expected; };
    // A bar is 1920 * num / den ticks: 6/8 gives 1440, so 2880 ticks make 2.00, and 4/4 gives
    // 1920, so 960 make 0.50. A denominator of 0 cannot be divided by; the bar then counts as 1
    // tick and 960 ticks read as 960.00.
    const Case cases[] = {
        { "6/8 bar of 1440",        6, 8, 0, 2880, "Main (Ana Ritim)\nTick 0 - 2880  (2.00 ölçü)" },
        { "half a bar",             4, 4, 0, 960,  "Main (Ana Ritim)\nTick 0 - 960  (0.50 ölçü)" },
        { "denominator 0 counts 1", 4, 0, 0, 960,  "Main (Ana Ritim)\nTick 0 - 960  (960.00 ölçü)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = test::StyleBuilder().timeSignature (c.num, c.den).section (SectionKind::Main, 1, c.start, c.end).build();
        EXPECT_EQ (SectionPanel::infoText (style, 0), utf8 (c.expected));
    }
}

TEST (SectionPanel, userSelectionRefreshesThenReports)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 } }));

    juce::String infoWhenReported;
    rig.panel.onSelect = [&] (int row)
    {
        rig.selects.push_back (row);
        // Read inside the callback, not after it: only this shows that the label already described
        // the new row when the report came.
        infoWhenReported = rig.peer.info().getText();
    };

    rig.peer.list().selectRow (1);
    EXPECT_EQ (rig.selects, std::vector<int> ({ 1 }));
    EXPECT_TRUE (infoWhenReported.startsWith ("Main (Ana Ritim)\nTick 9600")) << infoWhenReported;

    rig.peer.list().deselectAllRows();
    EXPECT_EQ (rig.selects, std::vector<int> ({ 1, -1 }));

    rig.panel.refresh();
    // Row 0 is a real change from no selection, so a report from selectSection would show up as a
    // third entry.
    rig.panel.selectSection (0);
    EXPECT_EQ (rig.selects.size(), 2u) << "refresh and selectSection never report";
}

TEST (SectionPanel, keyCombosListTheNumbersThatExistAndShowTheStoredKey)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> sections;
        int key;
        const char* items;
        int id;             // 0: no item picked
        const char* shown;
        int picked;         // the item the user then picks
    };

    // Item ids are the section numbers. A stored 0 shows as number 1, and a key without a matching
    // item still shows its text with no item selected: with only Intro2 and key 0 the box reads
    // Intro 1 and its id is 0.
    const Case cases[] = {
        { "Intro1 and Intro2, key 3", { { SectionKind::Intro, 1 }, { SectionKind::Intro, 2 } }, 3, "Intro 1|Intro 2", 0, "Intro 3", 1 },
        { "Intro1 and Intro2, key 0", { { SectionKind::Intro, 1 }, { SectionKind::Intro, 2 } }, 0, "Intro 1|Intro 2", 1, "Intro 1", 2 },
        { "Intro1 and Intro2, key 2", { { SectionKind::Intro, 1 }, { SectionKind::Intro, 2 } }, 2, "Intro 1|Intro 2", 2, "Intro 2", 1 },
        { "only Intro2, key 0",       { { SectionKind::Intro, 2 } },                            0, "Intro 2",         0, "Intro 1", 2 },
        { "Intro4 is no key",         { { SectionKind::Intro, 1 }, { SectionKind::Intro, 4 } }, 4, "Intro 1",         0, "Intro 4", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto style = styleWith (c.sections);
        style.introKey = c.key;
        PanelRig rig (std::move (style));

        EXPECT_EQ (test::joined (test::itemTexts (rig.peer.introKey())), c.items);
        EXPECT_EQ (rig.peer.introKey().getSelectedId(), c.id);
        EXPECT_EQ (rig.peer.introKey().getText(), c.shown);
        EXPECT_TRUE (rig.peer.introKey().isEnabled());
        EXPECT_FALSE (rig.peer.endingKey().isEnabled());
        EXPECT_EQ (rig.changes, 0) << "building the combos reports nothing";

        // Picking any item other than the one shown sets the key.
        rig.peer.introKey().setSelectedId (c.picked, juce::sendNotificationSync);
        // The synchronous notification runs the panel's handler before setSelectedId returns, so
        // the style can be read at once. A combo box sends nothing when its current item is set
        // again, hence each case picks an id other than the selected one.
        EXPECT_EQ (rig.style.introKey, c.picked);
        EXPECT_EQ (rig.changes, 1);
        EXPECT_EQ (rig.peer.introKey().getText(), "Intro " + juce::String (c.picked));
    }
}

TEST (SectionPanel, choosingAKeyChangesTheStyleOnce)
{
    auto style = styleWith ({ { SectionKind::Intro, 2 }, { SectionKind::Ending, 1 }, { SectionKind::Ending, 3 } });
    PanelRig rig (std::move (style));

    rig.peer.introKey().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.style.introKey, 2);
    EXPECT_EQ (rig.changes, 1);

    rig.peer.endingKey().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.style.endingKey, 3);
    EXPECT_EQ (rig.changes, 2);

    // If refresh() filled the combos by the same path as a user's pick, the count would rise above
    // 2.
    rig.panel.refresh();
    EXPECT_EQ (rig.changes, 2);
    EXPECT_EQ (rig.peer.endingKey().getText(), "Ending 3");
}

TEST (SectionPanel, loopSliderAndCanLoopEditTheSelectedSection)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 }, { SectionKind::Ending, 1 } }));

    // The middle of three sections is edited, so a change that landed on the first row instead
    // would show.
    rig.panel.selectSection (1);
    EXPECT_EQ (rig.peer.loopSlider().getValue(), 4.0);
    rig.peer.loopSlider().setValue (8.0, juce::sendNotificationSync);

    EXPECT_EQ (rig.style.sections[1].measures, 8);
    EXPECT_EQ (rig.style.sections[0].measures, 4);
    EXPECT_EQ (rig.changes, 1);
    EXPECT_EQ (SectionPanel::rowSecondLine (rig.style.sections[1], false, false), utf8 ("8 ölçü"));

    rig.panel.selectSection (2);
    test::click (rig.peer.canLoop());
    EXPECT_TRUE (rig.style.sections[2].canLoop);
    EXPECT_EQ (rig.changes, 2);

    // Values the panel sets itself never count as edits.
    rig.panel.selectSection (0);
    rig.panel.refresh();
    // Going from the Ending to a Main turned the toggle from on to off. Taken for a user's click,
    // that would have added a change.
    EXPECT_EQ (rig.changes, 2);
    EXPECT_EQ (rig.style.sections[0].measures, 4);
}

TEST (SectionPanel, rowSecondLines)
{
    Section main;
    main.measures = 4;
    Section ending;
    ending.kind = SectionKind::Ending;
    ending.measures = 4;
    ending.canLoop = true;

    struct Case { const char* name; const Section& section; bool playing, queued; const char* expected; };
    // The loop mark stands before the play state, and there is at most one state mark: a section
    // both playing and queued shows only that it plays.
    const Case cases[] = {
        { "plain",                 main,   false, false, "4 ölçü" },
        { "playing",               main,   true,  false, "4 ölçü   ▶ çalıyor" },
        { "queued",                main,   false, true,  "4 ölçü   ⏳ sırada" },
        { "playing wins",          main,   true,  true,  "4 ölçü   ▶ çalıyor" },
        { "looping Ending queued", ending, false, true,  "4 ölçü  ∞ döngü   ⏳ sırada" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SectionPanel::rowSecondLine (c.section, c.playing, c.queued), utf8 (c.expected));
    }
}

/** The pixel of an area that stands out most from the background: a glyph's core. */
juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    juce::Colour best = background;
    // Starting at -1 makes the first pixel count even at distance 0. An empty area returns the
    // background passed in.
    int bestDistance = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The sum of the three channel differences, without alpha. Glyph edges are mixed with
            // the background and score lower: on (20, 20, 20) a full stroke of (200, 200, 200)
            // gives 540, a half-covered edge of (110, 110, 110) only 270.
            const auto d = std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                         + std::abs (c.getBlue() - background.getBlue());

            if (d > bestDistance)
            {
                bestDistance = d;
                best = c;
            }
        }

    return best;
}

TEST (SectionPanel, rowPixelsShowKindSelectionAndMarks)
{
    // The last section's kind, 9, is one the panel does not know; its bar must fall back to the
    // dim colour.
    PanelRig rig (styleWith ({ { SectionKind::Intro, 1 }, { SectionKind::Main, 1 }, { SectionKind::Fill, 1 },
                               { SectionKind::Break, 1 }, { SectionKind::Ending, 1 }, { 9, 1 } }));
    rig.panel.selectSection (1);
    rig.panel.setPlayingSections (2, 3);
    const auto image = test::paintToImage (rig.panel);

    // The row bodies are translucent, so the expected colours are blended over the panel's colour
    // first.
    const auto unselectedBody = test::blended (theme::panel, theme::background.withAlpha (0.5f));
    const auto selectedBody = test::blended (theme::panel, theme::accent.withAlpha (0.12f));

    struct Case { const char* name; int row; juce::Colour bar, outline, body, secondLine; };
    const Case cases[] = {
        { "Intro",         0, theme::blue,    theme::outline, unselectedBody, theme::textMuted },
        { "Main selected", 1, theme::success, theme::accent,  selectedBody,   theme::textMuted },
        { "Fill playing",  2, theme::warning, theme::outline, unselectedBody, theme::success },
        { "Break queued",  3, theme::violet,  theme::outline, unselectedBody, theme::warning },
        { "Ending",        4, theme::danger,  theme::outline, unselectedBody, theme::textMuted },
        { "unknown kind",  5, theme::textDim, theme::outline, unselectedBody, theme::textMuted },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto row = rig.rowBounds (c.row);
        const auto at = [&] (int x, int y) { return image.getPixelAt (row.getX() + x, row.getY() + y); };

        // Offsets inside the 46 pixel row: (3, 23) is on the bar at the left, halfway down, (100,
        // 2) on the top outline, and (200, 40) on the bare body just under the second line, which
        // covers y 24 to 39.
        EXPECT_TRUE (test::closeTo (at (3, 23), c.bar)) << test::argbAt (image, row.getX() + 3, row.getY() + 23);
        EXPECT_TRUE (test::closeTo (at (100, 2), c.outline)) << test::argbOf (at (100, 2));
        EXPECT_TRUE (test::closeTo (at (200, 40), c.body)) << test::argbOf (at (200, 40));

        const juce::Rectangle<int> secondLine (row.getX() + 14, row.getY() + 24, row.getWidth() - 24, 16);
        const auto ink = strongestPixel (image, secondLine, c.body);
        // The tolerance is wide because small antialiased text may have no pixel of the pure text
        // colour.
        EXPECT_TRUE (test::closeTo (ink, c.secondLine, 24)) << test::argbOf (ink);

        const juce::Rectangle<int> firstLine (row.getX() + 14, row.getY() + 6, row.getWidth() - 24, 18);
        const auto name = strongestPixel (image, firstLine, c.body);
        EXPECT_TRUE (test::closeTo (name, theme::text, 24)) << test::argbOf (name);
    }

    // The panel's own frame.
    EXPECT_EQ (test::argbAt (image, 125, 0), test::argbOf (theme::outline));
    // This point is right of the combos, which end at x = 108 + 110 = 218, so the panel's own
    // colour shows.
    EXPECT_EQ (test::argbAt (image, 240, 700), test::argbOf (theme::panel));
}

//==============================================================================
TEST (SectionPanel, orderMenuListsThePlacesOfTheKind)
{
    struct Case { const char* name; std::vector<std::pair<int, int>> sections; int row; const char* header; const char* items; };
    // Items read id:text:state, where "ticked off" means ticked and disabled: the place the
    // section already holds. Main1 and Main3 make two places, and number 3 matches neither, so
    // nothing is ticked and both can be chosen.
    const Case cases[] = {
        { "Main3 of four", { { SectionKind::Intro, 1 }, { SectionKind::Main, 1 }, { SectionKind::Main, 2 }, { SectionKind::Main, 3 },
                             { SectionKind::Main, 4 } },
          3, "Main3 → sıra", "1:1. sıra:on|2:2. sıra:on|3:3. sıra:ticked off|4:4. sıra:on" },
        { "a gap in the numbers", { { SectionKind::Main, 1 }, { SectionKind::Main, 3 } },
          1, "Main3 → sıra", "1:1. sıra:on|2:2. sıra:on" },
        { "one of its kind", { { SectionKind::Main, 1 }, { SectionKind::Ending, 1 } },
          1, "Ending1 → sıra", "1:1. sıra:ticked off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelRig rig (styleWith (c.sections));

        juce::String header;
        juce::StringArray items;

        const auto menu = rig.peer.orderMenu (c.row);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                header = item.text;
            else
                items.add (juce::String (item.itemID) + ":" + item.text + ":" + (item.isTicked ? "ticked " : "")
                           + (item.isEnabled ? "on" : "off"));
        }

        EXPECT_EQ (header, utf8 (c.header));
        EXPECT_EQ (items.joinIntoString ("|"), utf8 (c.items));
    }
}

TEST (SectionPanel, orderMenuChoiceRenumbersAndDismissalDoesNothing)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 }, { SectionKind::Main, 3 } }));

    auto callback = rig.peer.orderMenuCallback (2);
    // 0 is what a JUCE popup menu reports when it is dismissed, so it must not be taken for a
    // place.
    callback (0);
    EXPECT_TRUE (rig.renumbers.empty());
    callback (1);
    EXPECT_EQ (rig.renumbers, (std::vector<std::pair<int, int>> { { 2, 1 } }));

    // A menu of a row that went away meanwhile, or of no row, picks nothing.
    rig.peer.orderMenuCallback (7) (1);
    EXPECT_EQ (rig.renumbers.size(), 1u);
    EXPECT_EQ (rig.peer.orderMenu (-1).getNumItems(), 0);

    // A left click does not open it; the list handles the selection.
    rig.panel.listBoxItemClicked (2, test::mouseEventAt (rig.panel, { 20, 20 }));
    EXPECT_TRUE (rig.renumbers.size() == 1u);
}

TEST (SectionPanel, orderMenuClosingAfterThePanelIsGoneIsHarmless)
{
    test::ScopedDarkLook look;
    auto style = styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 } });
    int renumbered = 0;

    std::function<void (int)> callback;
    {
        SectionPanel panel (style);
        panel.onRenumber = [&] (int, int) { ++renumbered; };
        callback = SectionPanelPeer { panel }.orderMenuCallback (1);
    }

    // The SafePointer became null when the panel was deleted, so the call ends before onRenumber.
    // The style and the counter outlive the panel and can still be read.
    callback (1);
    EXPECT_EQ (renumbered, 0);
}

TEST (SectionPanel, doubleClickOnARowPlaysIt)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 } }));

    auto& list = rig.peer.list();
    // getComponentAt finds the innermost child at that point of the list. Sending the event there
    // tests the list's own routing to the panel, not just the panel's handler.
    auto* row = list.getComponentAt (list.getRowPosition (1, true).getCentre());
    ASSERT_NE (row, nullptr);
    row->mouseDoubleClick (test::mouseEventAt (*row, { 30, 20 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));

    EXPECT_EQ (rig.plays, std::vector<int> ({ 1 }));
}

//==============================================================================
TEST (SectionPanel, dragMarkOnlyOnAnotherRowOfTheSameKind)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Fill, 2 }, { SectionKind::Fill, 3 },
                               { SectionKind::Fill, 4 } }));
    const int main1 = 0, fill2 = 1, fill4 = 3;

    EXPECT_TRUE (rig.panel.isInterestedInDragSource (rig.dragOver (fill2, fill4)));
    // A description that is not an int names no row and is refused, even from the same list.
    EXPECT_FALSE (rig.panel.isInterestedInDragSource ({ juce::var ("Fill2"), &rig.peer.list(), {} }));

    rig.panel.itemDragMove (rig.dragOver (fill2, fill4));
    EXPECT_EQ (rig.peer.dropTargetRow(), fill4);

    const auto framed = test::paintToImage (rig.panel);
    const auto row = rig.rowBounds (fill4);
    // The drop frame is sampled at y = 3 of the row; after the exit, y = 2 has the plain outline
    // colour.
    EXPECT_EQ (test::argbAt (framed, row.getX() + 100, row.getY() + 3), test::argbOf (theme::success));

    struct Case { const char* name; juce::DragAndDropTarget::SourceDetails details; };
    // 46 below the last row's centre is inside the list but on no row, as four rows take 184 of
    // its 596 pixels. x = 2 misses the list, which starts at 8, and row 9 has no section.
    const Case cases[] = {
        { "another kind",       rig.dragOver (fill2, main1) },
        { "the dragged row",    rig.dragOver (fill2, fill2) },
        { "below the last row", rig.dragOf (fill2, rig.rowBounds (fill4).getCentre() + juce::Point<int> (0, 46)) },
        { "left of the list",   rig.dragOf (fill2, { 2, rig.rowBounds (fill4).getCentreY() }) },
        { "a row out of range", rig.dragOver (9, fill4) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The mark is set anew for each case; otherwise the -1 could be left over from the case
        // before.
        rig.panel.itemDragMove (rig.dragOver (fill2, fill4));
        rig.panel.itemDragMove (c.details);
        EXPECT_EQ (rig.peer.dropTargetRow(), -1);
    }

    rig.panel.itemDragMove (rig.dragOver (fill2, fill4));
    rig.panel.itemDragExit (rig.dragOver (fill2, fill4));
    EXPECT_EQ (rig.peer.dropTargetRow(), -1);

    const auto unframed = test::paintToImage (rig.panel);
    EXPECT_EQ (test::argbAt (unframed, row.getX() + 100, row.getY() + 2), test::argbOf (theme::outline));
}

TEST (SectionPanel, dropReportsOnlyARealMove)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Fill, 2 }, { SectionKind::Fill, 3 } }));
    const auto before = test::describeSections (rig.style);
    rig.panel.onReorder = [&] (int from, int to)
    {
        rig.reorders.push_back ({ from, to });
        // The style, not the panel, refuses a Fill on a Main's place. The panel checks the kind
        // when it marks a row but not when it reports a drop, so a listener must expect such
        // pairs.
        EXPECT_FALSE (rig.style.moveSectionTo (from, to));
    };

    // This leaves a mark on row 2, which the drop on another row has to clear.
    rig.panel.itemDragMove (rig.dragOver (1, 2));
    rig.panel.itemDropped (rig.dragOver (1, 0));   // Fill2 on Main1: reported, refused by the style
    EXPECT_EQ (rig.reorders, (std::vector<std::pair<int, int>> { { 1, 0 } }));
    EXPECT_EQ (test::describeSections (rig.style), before);
    EXPECT_EQ (rig.peer.dropTargetRow(), -1);

    // None of these is a move: a row onto itself, the empty space under the last row, and a drag
    // from row 5, which does not exist.
    rig.panel.itemDropped (rig.dragOver (1, 1));
    rig.panel.itemDropped (rig.dragOf (1, rig.rowBounds (2).getCentre() + juce::Point<int> (0, 46)));
    rig.panel.itemDropped (rig.dragOver (5, 1));
    EXPECT_EQ (rig.reorders.size(), 1u);

    // The handler above expects a refusal, but Fill3 onto Fill2 stays within one kind.
    rig.panel.onReorder = [&] (int from, int to) { rig.reorders.push_back ({ from, to }); };
    rig.panel.itemDropped (rig.dragOver (2, 1));
    EXPECT_EQ (rig.reorders.back(), std::make_pair (2, 1));
}

TEST (SectionPanel, dragDescriptionIsTheFirstRow)
{
    PanelRig rig (styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 } }));

    juce::SparseSet<int> rows;
    EXPECT_TRUE (rig.panel.getDragSourceDescription (rows).isVoid());

    // A juce::Range leaves out its end, so { 1, 2 } holds row 1 only.
    rows.addRange ({ 1, 2 });
    const auto description = rig.panel.getDragSourceDescription (rows);
    EXPECT_TRUE (description.isInt());
    EXPECT_EQ ((int) description, 1);
}

// The panel's std::function members are left empty here. Calling an empty one throws
// std::bad_function_call, so the steps pass only if the panel checks a callback before it calls
// it.
TEST (SectionPanel, withoutCallbacksNothingIsCalled)
{
    test::ScopedDarkLook look;
    auto style = styleWith ({ { SectionKind::Main, 1 }, { SectionKind::Main, 2 } });
    SectionPanel panel (style);
    panel.setSize (250, 798);
    SectionPanelPeer peer { panel };

    peer.list().selectRow (1);
    peer.loopSlider().setValue (9.0, juce::sendNotificationSync);
    peer.orderMenuCallback (0) (2);
    panel.itemDropped ({ juce::var (0), &peer.list(), peer.list().getRowPosition (1, true).getCentre() + peer.list().getPosition() });
    panel.listBoxItemDoubleClicked (0, test::mouseEventAt (panel, { 10, 10 }));

    // The slider's edit reaches the style even when nobody listens for changes.
    EXPECT_EQ (style.sections[1].measures, 9);
}

} // namespace
} // namespace orvek

/*
 * Checks CasmPanel from outside: its layout at several heights, what showSettings displays, and
 * what each kind of user edit reports. PanelRig owns a panel whose callbacks append to lists and
 * counters; a test shows a ChannelSettings record, acts on widgets through CasmPanelPeer, then
 * compares the drained reports with the expected key and value pairs. Notifications are sent
 * synchronously, so a report is in the list by the time the edit returns. Many tests are tables of
 * cases, and some run all their cases on one rig, where the order of the rows matters.
 */
#include "CasmPanelPeer.h"
#include "ui/Theme.h"

#include "support/ComponentTesting.h"
#include "support/Fixtures.h"

namespace orvek
{
namespace
{

using test::utf8;

using Report = std::pair<std::string, int>;
using Reports = std::vector<Report>;

/** A panel of the main window's width with its reports recorded. */
struct PanelRig
{
    // The callbacks capture this, so a rig has to stay at the address where it was constructed.
    PanelRig()
    {
        // 642 is the panel's full height, so a rig starts with its largest rows and no scroll bar.
        panel.setSize (340, 642);
        panel.onValueChanged = [this] (const juce::String& key, int value) { reports.push_back ({ key.toStdString(), value }); };
        panel.onScopeChanged = [this] (bool sectionScope) { scopes.push_back (sectionScope); };
        panel.onCopyCasm = [this] { ++casmCopies; };
        panel.onCopyMixer = [this] { ++mixerCopies; };
    }

    // Channel 9 and section "Main1" are fixed here; tests that check the channel or section text
    // call showSettings themselves.
    void show (const ChannelSettings& settings, bool sectionScope = false, bool hasSections = true)
    {
        panel.showSettings (settings, 9, sectionScope, "Main1", hasSections);
    }

    // Returns the reports since the last call and empties the list, so an expectation covers just
    // the edits made in between. The scopes and the copy counters are not drained and add up over
    // the whole test.
    Reports take()
    {
        auto r = reports;
        reports.clear();
        return r;
    }

    // Declared before the panel on purpose: members are constructed in this order and destroyed in
    // reverse, so the look is there before the widgets are made and is still there when they go.
    test::ScopedDarkLook look;
    CasmPanel panel;
    CasmPanelPeer peer { panel };
    Reports reports;
    std::vector<bool> scopes;
    int casmCopies = 0, mixerCopies = 0;
};

// A record with the three transposition fields set and the others left at their defaults.
ChannelSettings withRules (int role, int ntr, int ntt)
{
    ChannelSettings s;
    s.role = role;
    s.ntr = ntr;
    s.ntt = ntt;
    return s;
}

//==============================================================================
TEST (CasmPanel, layoutAtFullHeight)
{
    PanelRig rig;

    // Listed in the same order as the peer's placements(). Setting rows are 24 high with a gap of
    // 4, so one at 88 is followed by one at 116. The toggles touch each other (330 + 22 = 352),
    // and the mixer rows are 22 high with a gap of 4 (466, 492, 518, 544).
    test::expectPlacements (rig.peer.placements(), {
        { "title", { 10, 10, 250, 24 } },            { "channel", { 260, 10, 70, 24 } },
        { "scopeLabel", { 10, 40, 56, 24 } },        { "globalButton", { 66, 40, 80, 24 } },
        { "sectionButton", { 150, 40, 80, 24 } },    { "scopeInfo", { 10, 66, 320, 16 } },
        { "roleLabel", { 10, 88, 78, 24 } },         { "roleBox", { 88, 88, 242, 24 } },
        { "ntrLabel", { 10, 116, 78, 24 } },         { "ntrBox", { 88, 116, 242, 24 } },
        { "nttLabel", { 10, 144, 78, 24 } },         { "nttBox", { 88, 144, 242, 24 } },
        { "loLabel", { 10, 172, 78, 24 } },          { "loSlider", { 88, 172, 242, 24 } },
        { "hiLabel", { 10, 200, 78, 24 } },          { "hiSlider", { 88, 200, 242, 24 } },
        { "highKeyLabel", { 10, 228, 78, 24 } },     { "highKeyBox", { 88, 228, 242, 24 } },
        { "rtrLabel", { 10, 256, 78, 24 } },         { "rtrBox", { 88, 256, 242, 24 } },
        { "rootLabel", { 10, 284, 78, 20 } },        { "rootValue", { 88, 284, 242, 20 } },
        { "flagsLabel", { 10, 312, 320, 18 } },      { "mute", { 10, 330, 320, 22 } },
        { "bypass", { 10, 352, 320, 22 } },          { "minor", { 10, 374, 320, 22 } },
        { "major", { 10, 396, 320, 22 } },           { "c7", { 10, 418, 320, 22 } },
        { "mixerLabel", { 10, 448, 320, 18 } },      { "volumeLabel", { 10, 466, 78, 22 } },
        { "volumeSlider", { 88, 466, 242, 22 } },    { "panLabel", { 10, 492, 78, 22 } },
        { "panSlider", { 88, 492, 242, 22 } },       { "reverbLabel", { 10, 518, 78, 22 } },
        { "reverbSlider", { 88, 518, 242, 22 } },    { "chorusLabel", { 10, 544, 78, 22 } },
        { "chorusSlider", { 88, 544, 242, 22 } },    { "copyCasm", { 10, 576, 320, 26 } },
        { "copyMixer", { 10, 606, 320, 26 } },
    });

    // The last row ends 10 pixels above the bottom: the whole layout needs 642.
    EXPECT_EQ (rig.peer.placements().back().second.getBottom(), 632);
}

/** Every widget whole inside the rows and clear of the others. */
void expectEveryWidgetWholeAndApart (CasmPanelPeer& peer)
{
    // Asked for after the resize, since the rectangles follow the present size of the rows.
    const auto placements = peer.placements();

    for (size_t i = 0; i < placements.size(); ++i)
    {
        const auto& [component, bounds] = placements[i];
        SCOPED_TRACE (i);
        // The rectangle is computed anew and the bounds are what the panel applied, so a resize
        // that did not lay out its children fails here.
        EXPECT_EQ (component->getBounds(), bounds);
        EXPECT_FALSE (bounds.isEmpty());
        // Shrinking by 10 on all sides makes the margin part of the check: at full size a widget
        // has to lie within x 10 to 330 and y 10 to 632.
        EXPECT_TRUE (peer.rows().getLocalBounds().reduced (10).contains (bounds)) << bounds.toString();

        // Starting j below i compares each pair once. Rectangles that merely share an edge do not
        // intersect, so the toggles, stacked without a gap, pass.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE (bounds.intersects (placements[j].second)) << j;
    }
}

TEST (CasmPanel, aLowerPanelTightensItsRowsEvenlyAndScrollsBelowTheirSmallestHeight)
{
    // The two limits that the cases below are built around: at 642 nothing is tightened, and below
    // 497 the rows stop shrinking and scroll instead.
    EXPECT_EQ (CasmPanel::fullHeight(), 642);
    EXPECT_EQ (CasmPanel::smallestHeight(), 497);

    PanelRig rig;

    // The last three numbers are the expected heights of a setting row, a toggle and a copy
    // button. They shrink together by 2 pixels a step: 24/22/26, then 22/20/24, then 20/18/22. The
    // pair 497 and 496 marks the exact height where scrolling starts.
    struct Case { int height; bool scrolls; int settingRow, toggle, copyButton; };
    const Case cases[] = {
        { 642, false, 24, 22, 26 },
        { 598, false, 22, 20, 24 },   // the main window at 1100 x 700
        { 573, false, 22, 20, 24 },   // its smallest content under a window manager's frame
        { 520, false, 20, 18, 22 },
        { 497, false, 20, 18, 22 },
        { 496, true,  20, 18, 22 },
        { 400, true,  20, 18, 22 },
        { 120, true,  20, 18, 22 },
    };

    // One rig goes through all heights, so each case also tests a resize from the previous height.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        rig.panel.setSize (340, c.height);
        const auto placements = rig.peer.placements();

        expectEveryWidgetWholeAndApart (rig.peer);
        EXPECT_EQ (rig.peer.role().getHeight(), c.settingRow);
        EXPECT_EQ (rig.peer.mute().getHeight(), c.toggle);
        EXPECT_EQ (rig.peer.copyMixer().getHeight(), c.copyButton);

        EXPECT_EQ (rig.peer.viewport().getBounds(), rig.panel.getLocalBounds());
        EXPECT_EQ (rig.peer.viewport().getVerticalScrollBar().isVisible(), c.scrolls);
        // The rows fill the panel while it is high enough and keep 497 below that: 598 gives 598,
        // and 400 gives 497.
        EXPECT_EQ (rig.peer.rows().getHeight(), juce::jmax (c.height, 497));
        // The visible scroll bar takes 10 pixels from the width, and the rows are laid out in the
        // 330 that remain, so no widget lies under the bar.
        EXPECT_EQ (rig.peer.rows().getWidth(), c.scrolls ? 330 : 340);
        EXPECT_LE (rig.peer.copyMixer().getBottom(), rig.peer.rows().getHeight() - 10);

        // Scrolled to the end, the last button stands whole in view.
        rig.peer.viewport().setViewPosition (0, rig.peer.rows().getHeight());
        // The position asked for lies past the end and the viewport limits it. At a panel height
        // of 120 the view then covers y 377 to 497 of the rows, and the last button ends at 487 at
        // the latest.
        const auto shown = rig.peer.viewport().getViewArea();
        EXPECT_TRUE (shown.contains (rig.peer.copyMixer().getBounds())) << shown.toString();
        // Back to the top, so that the next height does not start from a scrolled view.
        rig.peer.viewport().setViewPosition (0, 0);
    }
}

TEST (CasmPanel, itemListsAndTexts)
{
    // No record is shown in this test, so the lists and texts have to be in place as soon as the
    // panel is constructed.
    PanelRig rig;

    // The order matters as much as the wording, because an item's place in the list stands for the
    // stored value: "Pad" is fifth, and picking it reports role 4.
    EXPECT_EQ (test::joined (test::itemTexts (rig.peer.role())), "Drum (Ritim)|Bass (Bas)|Chord (Akor)|Phrase|Pad|Bypass");
    EXPECT_EQ (test::joined (test::itemTexts (rig.peer.ntr())), "Root Fixed|Root Trans|Guitar");
    EXPECT_EQ (test::joined (test::itemTexts (rig.peer.ntt())),
               "Bypass|Melody|Chord|Fixed|Y-Melody|Y-Chord|Y-Melodic Minor|Y-Harmonic Minor|Y-Natural Minor");
    EXPECT_EQ (test::joined (test::itemTexts (rig.peer.highKey())), "C|C#|D|D#|E|F|F#|G|G#|A|A#|B");
    EXPECT_EQ (test::itemTexts (rig.peer.rtr()).joinIntoString ("|"),
               utf8 ("Varsayılan (uzunluk kuralı)|Stop|Pitch Shift|Pitch Shift to Root|Retrigger|Retrigger to Root|"
                     "Note Generator (= Retrigger)"));

    EXPECT_EQ (rig.peer.highKeyLabel().getTooltip(),
               utf8 ("High Key: transpoze yönü bu notadan sonra aşağı döner (Yamaha CASM)"));
    EXPECT_EQ (rig.peer.rtrLabel().getTooltip(),
               utf8 ("Retrigger Rule: akor değişince çalan notalara ne olur (Yamaha CASM)"));
    EXPECT_EQ (rig.peer.copyCasm().getButtonText(), utf8 ("CASM'ı bölümlere kopyala..."));
    EXPECT_EQ (rig.peer.global().getButtonText(), "Genel");
    EXPECT_EQ (rig.peer.section().getButtonText(), utf8 ("Bölüm"));
}

TEST (CasmPanel, beforeTheFirstRecordNothingIsShown)
{
    PanelRig rig;

    EXPECT_EQ (rig.peer.channel().getText(), "");
    EXPECT_EQ (rig.peer.scopeInfo().getText(), "");
    EXPECT_EQ (rig.peer.rootValue().getText(), "");

    // Id 0 is what a juce::ComboBox returns while nothing is selected, which is why the item ids
    // start at 1.
    for (auto* box : { &rig.peer.role(), &rig.peer.ntr(), &rig.peer.ntt(), &rig.peer.highKey(), &rig.peer.rtr() })
        EXPECT_EQ (box->getSelectedId(), 0);

    for (auto* slider : { &rig.peer.lo(), &rig.peer.hi(), &rig.peer.volume(), &rig.peer.pan(), &rig.peer.reverb(), &rig.peer.chorus() })
        EXPECT_EQ (slider->getValue(), 0.0);

    for (auto* toggle : { &rig.peer.mute(), &rig.peer.bypass(), &rig.peer.minor(), &rig.peer.major(), &rig.peer.c7() })
        EXPECT_FALSE (toggle->getToggleState());
}

TEST (CasmPanel, showSettingsShowsTheRecordAndReportsNothing)
{
    PanelRig rig;

    ChannelSettings s;
    s.role = ChannelRole::phrase;
    s.ntr = TranspositionRule::rootFixed;
    s.ntt = TranspositionTable::yChord;
    s.loLimit = 40;
    s.hiLimit = 100;
    // Counted in semitones from C as 0, so 3 is expected to show as "D#" below.
    s.highKey = 3;
    s.rtr = RetriggerRule::retrigger;
    s.mute = s.bypassChord = s.minorLayer = s.majorLayer = s.c7Bypass = true;
    s.volume = 90;
    s.pan = 20;
    s.reverb = 30;
    s.chorus = 40;

    rig.panel.showSettings (s, 12, true, "Fill3", true);
    // Showing a record must stay silent. If it notified, loading a channel would look to the owner
    // like a row of user edits.
    EXPECT_TRUE (rig.take().empty());

    EXPECT_EQ (rig.peer.channel().getText(), "CH 12");
    EXPECT_EQ (rig.peer.scopeInfo().getText(), utf8 ("Düzenlenen bölüm: Fill3"));
    // The colour tells the two scopes apart as well: the success colour while a section is edited,
    // the muted one for the global defaults.
    EXPECT_EQ (rig.peer.scopeInfo().findColour (juce::Label::textColourId), theme::success);
    EXPECT_FALSE (rig.peer.global().getToggleState());
    EXPECT_TRUE (rig.peer.section().getToggleState());
    EXPECT_EQ (rig.peer.role().getText(), "Phrase");
    EXPECT_EQ (rig.peer.ntr().getText(), "Root Fixed");
    EXPECT_EQ (rig.peer.ntt().getText(), "Y-Chord");
    EXPECT_EQ (rig.peer.highKey().getText(), "D#");
    EXPECT_EQ (rig.peer.rtr().getText(), "Retrigger");
    EXPECT_EQ (rig.peer.lo().getValue(), 40.0);
    // 100 is 8 * 12 + 4, so the note is E, and its octave is 8 - 1 = 7 because note 0 is C-1.
    EXPECT_EQ (rig.peer.hi().getTextFromValue (rig.peer.hi().getValue()), "E7 (100)");
    EXPECT_EQ (rig.peer.rootValue().getText(), "C4 (60)");

    for (auto* toggle : { &rig.peer.mute(), &rig.peer.bypass(), &rig.peer.minor(), &rig.peer.major(), &rig.peer.c7() })
        EXPECT_TRUE (toggle->getToggleState());

    EXPECT_EQ (rig.peer.volume().getValue(), 90.0);
    EXPECT_EQ (rig.peer.pan().getValue(), 20.0);
    EXPECT_EQ (rig.peer.reverb().getValue(), 30.0);
    EXPECT_EQ (rig.peer.chorus().getValue(), 40.0);

    // Back to the defaults in the global scope: every value changes, still no report.
    rig.panel.showSettings (ChannelSettings(), 1, false, "Fill3", false);
    EXPECT_TRUE (rig.take().empty());
    EXPECT_EQ (rig.peer.scopeInfo().getText(), utf8 ("Genel varsayılanlar (CASM uzantısı yoksa kullanılır)"));
    EXPECT_EQ (rig.peer.scopeInfo().findColour (juce::Label::textColourId), theme::textMuted);
    EXPECT_TRUE (rig.peer.global().getToggleState());
    // The last argument was false, for a style without sections: the section scope cannot be
    // chosen then, while the global one stays available.
    EXPECT_FALSE (rig.peer.section().isEnabled());
    EXPECT_TRUE (rig.peer.global().isEnabled());
}

TEST (CasmPanel, valuesOutsideTheListsAreLimitedOrLeftBlank)
{
    PanelRig rig;

    struct Case { const char* name; ChannelSettings settings; const char* role; const char* ntt; const char* highKey; const char* rtr; };
    // Returns a default record with one change applied, so each case differs from the defaults
    // just in what its name says.
    auto with = [] (auto change) { ChannelSettings s; change (s); return s; };
    // Two ways of treating a bad value meet here. High key and retrigger rule are limited to the
    // ends of their lists (15 becomes 11, "B"; -3 becomes 0, "C"; rule 9 becomes the last item),
    // while an unknown role or table leaves its box blank. The largest int is a case of its own,
    // since the item id, one above the value, does not fit in an int.
    const Case cases[] = {
        { "high key 15",  with ([] (auto& s) { s.highKey = 15; }),  "Chord (Akor)", "Chord", "B", "Varsayılan (uzunluk kuralı)" },
        { "high key -3",  with ([] (auto& s) { s.highKey = -3; }),  "Chord (Akor)", "Chord", "C", "Varsayılan (uzunluk kuralı)" },
        { "rtr 9",        with ([] (auto& s) { s.rtr = 9; }),       "Chord (Akor)", "Chord", "F#", "Note Generator (= Retrigger)" },
        { "role 9",       with ([] (auto& s) { s.role = 9; }),      "",             "Chord", "F#", "Varsayılan (uzunluk kuralı)" },
        { "ntt 12",       with ([] (auto& s) { s.ntt = 12; }),      "Chord (Akor)", "",      "F#", "Varsayılan (uzunluk kuralı)" },
        { "huge values",  with ([] (auto& s) { s.role = std::numeric_limits<int>::max(); s.ntt = std::numeric_limits<int>::min(); }),
                          "", "", "F#", "Varsayılan (uzunluk kuralı)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.show (c.settings);
        EXPECT_EQ (rig.peer.role().getText(), utf8 (c.role));
        EXPECT_EQ (rig.peer.ntt().getText(), utf8 (c.ntt));
        EXPECT_EQ (rig.peer.highKey().getText(), c.highKey);
        EXPECT_EQ (rig.peer.rtr().getText(), utf8 (c.rtr));
        // A limited value is for display and is not reported back, so looking at a record does not
        // alter it.
        EXPECT_TRUE (rig.take().empty());
    }

    ChannelSettings outOfRange;
    outOfRange.loLimit = -20;
    outOfRange.hiLimit = 400;
    rig.show (outOfRange);
    // The note sliders span 0 to 127, so -20 and 400 land on the two ends.
    EXPECT_EQ (rig.peer.lo().getValue(), 0.0);
    EXPECT_EQ (rig.peer.hi().getValue(), 127.0);
    EXPECT_TRUE (rig.take().empty());
}

TEST (CasmPanel, sourceRootTextByRole)
{
    // The root is the one stored in the record; the bass, chord, phrase and pad cases give one
    // that does not appear in the expected text, which shows that the role decides there.
    struct Case { const char* name; int role, root; const char* expected; };
    // With the bypass role, or a role number outside the known ones, the record's own root is
    // shown: 61 is 5 * 12 + 1, hence "C#4 (61)".
    const Case cases[] = {
        { "bass",   ChannelRole::bass,   72, "C2 (48) - bas" },
        { "chord",  ChannelRole::chord,  36, "C4 (60)" },
        { "phrase", ChannelRole::phrase, 36, "C4 (60)" },
        { "pad",    ChannelRole::pad,    36, "C4 (60)" },
        { "drum",   ChannelRole::drum,   60, "C4 (60) - transpoze yok" },
        { "bypass", ChannelRole::bypass, 36, "C2 (36) - bypass" },
        { "other",  8,                   61, "C#4 (61) - bypass" },
    };

    PanelRig rig;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChannelSettings s;
        s.role = c.role;
        s.rootNote = c.root;
        rig.show (s);
        EXPECT_EQ (rig.peer.rootValue().getText(), utf8 (c.expected));
    }
}

//==============================================================================
TEST (CasmPanel, everyWidgetReportsItsKeyAndValue)
{
    PanelRig rig;
    rig.show (ChannelSettings());

    // The cases run in order on one panel and build on each other: "mute off" needs the click of
    // "mute on" before it, and the last case needs the chorus slider already at 5.
    struct Case { const char* name; std::function<void (CasmPanelPeer&)> act; Reports expected; };
    // Combo boxes are driven by item id, one above the reported value: id 5 reports role 4, and id
    // 12 reports high key 11. The ntr box has a test of its own because one pick there can cause
    // two reports.
    const Case cases[] = {
        { "role",     [] (auto& p) { p.role().setSelectedId (5, juce::sendNotificationSync); },     { { "role", 4 } } },
        { "ntt",      [] (auto& p) { p.ntt().setSelectedId (9, juce::sendNotificationSync); },      { { "ntt", 8 } } },
        { "high key", [] (auto& p) { p.highKey().setSelectedId (12, juce::sendNotificationSync); }, { { "highKey", 11 } } },
        { "rtr",      [] (auto& p) { p.rtr().setSelectedId (7, juce::sendNotificationSync); },      { { "rtr", 6 } } },
        { "lo",       [] (auto& p) { p.lo().setValue (40.0, juce::sendNotificationSync); },         { { "lo", 40 } } },
        { "hi",       [] (auto& p) { p.hi().setValue (90.0, juce::sendNotificationSync); },         { { "hi", 90 } } },
        { "volume",   [] (auto& p) { p.volume().setValue (77.0, juce::sendNotificationSync); },     { { "volume", 77 } } },
        { "pan",      [] (auto& p) { p.pan().setValue (0.0, juce::sendNotificationSync); },         { { "pan", 0 } } },
        { "reverb",   [] (auto& p) { p.reverb().setValue (127.0, juce::sendNotificationSync); },    { { "reverb", 127 } } },
        { "chorus",   [] (auto& p) { p.chorus().setValue (5.0, juce::sendNotificationSync); },      { { "chorus", 5 } } },
        { "mute on",  [] (auto& p) { test::click (p.mute()); },   { { "mute", 1 } } },
        { "mute off", [] (auto& p) { test::click (p.mute()); },   { { "mute", 0 } } },
        { "bypass",   [] (auto& p) { test::click (p.bypass()); }, { { "bypass", 1 } } },
        { "minor",    [] (auto& p) { test::click (p.minor()); },  { { "minor", 1 } } },
        { "major",    [] (auto& p) { test::click (p.major()); },  { { "major", 1 } } },
        { "c7",       [] (auto& p) { test::click (p.c7()); },     { { "c7", 1 } } },
        { "a slider set to its own value", [] (auto& p) { p.chorus().setValue (5.0, juce::sendNotificationSync); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.act (rig.peer);
        // Comparing the whole list also catches a second or stray report, and the empty list in
        // the last case means that an unchanged value is not reported.
        EXPECT_EQ (rig.take(), c.expected);
    }
}

TEST (CasmPanel, ntrEditsSwitchTheTableListWhenNeeded)
{
    // A record to show, the ntr item to pick, and the state expected afterwards.
    struct Case
    {
        const char* name;
        ChannelSettings shown;
        // An item id, not a rule value: 3 picks Guitar, which is reported as 2.
        int pickedRuleId;
        Reports expected;
        const char* list;
        const char* selected;
        bool highKeyEnabled;
    };

    const char* const normalList = "Bypass|Melody|Chord|Fixed|Y-Melody|Y-Chord|Y-Melodic Minor|Y-Harmonic Minor|Y-Natural Minor";
    // Guitar has its own table list, so crossing its border resets the table: to 1 (Stroke) on the
    // way in and to 2 (Chord) on the way out. That reset is reported after the rule, even if the
    // number stays the same, as from Guitar with table 2. Between Root Fixed and Root Trans the
    // list is shared, so table 5 stays "Y-Chord" and one report is enough.
    const Case cases[] = {
        { "to Guitar from the normal list", withRules (ChannelRole::chord, 1, 5), 3, { { "ntr", 2 }, { "ntt", 1 } },
          "All-Purpose|Stroke|Arpeggio", "Stroke", false },
        { "to Root Fixed from Guitar", withRules (ChannelRole::chord, 2, 0), 1, { { "ntr", 0 }, { "ntt", 2 } },
          normalList, "Chord", true },
        { "to Root Trans from Guitar", withRules (ChannelRole::chord, 2, 2), 2, { { "ntr", 1 }, { "ntt", 2 } },
          normalList, "Chord", true },
        { "to Root Trans from Guitar on a drum channel", withRules (ChannelRole::drum, 2, 2), 2, { { "ntr", 1 }, { "ntt", 2 } },
          normalList, "Chord", false },
        { "Root Fixed to Root Trans keeps the table", withRules (ChannelRole::chord, 0, 5), 2, { { "ntr", 1 } },
          normalList, "Y-Chord", true },
        { "Root Trans to Root Fixed keeps a fixed table", withRules (ChannelRole::chord, 1, 3), 1, { { "ntr", 0 } },
          normalList, "Fixed", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case, so that the list left by one switch cannot influence the next.
        PanelRig rig;
        rig.show (c.shown);
        rig.peer.ntr().setSelectedId (c.pickedRuleId, juce::sendNotificationSync);

        EXPECT_EQ (rig.take(), c.expected);
        EXPECT_EQ (test::joined (test::itemTexts (rig.peer.ntt())), c.list);
        EXPECT_EQ (rig.peer.ntt().getText(), c.selected);
        // The high key box is off for a drum channel, for the Guitar rule and for the Fixed table,
        // whichever of them applies.
        EXPECT_EQ (rig.peer.highKey().isEnabled(), c.highKeyEnabled);
    }
}

TEST (CasmPanel, highKeyFollowsEveryTableEdit)
{
    PanelRig rig;
    rig.show (withRules (ChannelRole::chord, 1, 2));
    EXPECT_TRUE (rig.peer.highKey().isEnabled());

    rig.peer.ntt().setSelectedId (4, juce::sendNotificationSync);   // Fixed
    EXPECT_FALSE (rig.peer.highKey().isEnabled());

    rig.peer.ntt().setSelectedId (2, juce::sendNotificationSync);   // Melody
    EXPECT_TRUE (rig.peer.highKey().isEnabled());

    rig.peer.ntr().setSelectedId (3, juce::sendNotificationSync);   // Guitar
    // Id 3 now means table 2 of the guitar list. The same number is "Chord" in the normal list,
    // where the high key is enabled, so the decision has to look at the rule as well as the table.
    rig.peer.ntt().setSelectedId (3, juce::sendNotificationSync);   // Arpeggio
    EXPECT_FALSE (rig.peer.highKey().isEnabled());

    // Four picks give five reports, because choosing Guitar also resets the table to 1 before
    // Arpeggio is picked.
    EXPECT_EQ (rig.take(), (Reports { { "ntt", 3 }, { "ntt", 1 }, { "ntr", 2 }, { "ntt", 1 }, { "ntt", 2 } }));

    // What showSettings decides for the same values.
    struct Case { const char* name; ChannelSettings shown; bool enabled; };
    const Case cases[] = {
        { "chord",       withRules (ChannelRole::chord, 1, 2), true },
        { "fixed table", withRules (ChannelRole::chord, 0, 3), false },
        { "guitar",      withRules (ChannelRole::chord, 2, 1), false },
        { "drum",        withRules (ChannelRole::drum, 1, 2),  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.show (c.shown);
        EXPECT_EQ (rig.peer.highKey().isEnabled(), c.enabled);
    }
}

TEST (CasmPanel, typedNoteLimits)
{
    struct Case { const char* typed; int expected; };
    // A number in parentheses wins over the name, so "C4 (64)" is 64. A plain name is (octave + 1)
    // * 12 + semitone: "C#3" is 4 * 12 + 1 = 49. Results are limited to 0 to 127: "G#9" would be
    // 128 and "Cb-1" would be -1. Text without a note or a number gives 0, and a number too long
    // for an int still ends at 127.
    const Case cases[] = {
        { "C4 (64)", 64 }, { "C#3 (49)", 49 }, { "C4", 60 }, { "60", 60 }, { "abc", 0 }, { "200", 127 },
        { "C-1", 0 },      { "G9", 127 },      { "G#9", 127 }, { "c4", 60 }, { " 72 ", 72 }, { "", 0 },
        { "(30)", 30 },    { "C4 (x)", 4 },    { "99999999999999", 127 },
        // Flats read as the sharp below: the same note as its enharmonic sharp.
        { "Db3", 49 },     { "db3", 49 },      { "DB3", 49 }, { "Eb4", 63 }, { "Gb-1", 6 }, { "Bb8", 118 },
        { "Cb4", 59 },     { "Cb-1", 0 },      { "B#3", 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (CasmPanel::noteLimitFromText (c.typed), c.expected);
    }
}

TEST (CasmPanel, typingIntoTheLimitBoxesReportsTheValue)
{
    PanelRig rig;
    ChannelSettings s;
    s.loLimit = 36;
    rig.show (s);
    // The box shows name and number together, and the same form has to be readable again when the
    // user edits part of it.
    EXPECT_EQ (test::sliderTextBox (rig.peer.lo())->getText(), "C2 (36)");

    struct Case { const char* typed; Reports expected; const char* shown; };
    // Run in order on one slider. The text is rewritten from the parsed value, so "C4 (64)" comes
    // back as "E4 (64)". After "200" the value is already 127, so "G9" reports nothing but is
    // still replaced by the full form.
    const Case cases[] = {
        { "C4 (64)", { { "lo", 64 } }, "E4 (64)" },
        { "60",      { { "lo", 60 } }, "C4 (60)" },
        { "abc",     { { "lo", 0 } },  "C-1 (0)" },
        { "C#3",     { { "lo", 49 } }, "C#3 (49)" },
        { "200",     { { "lo", 127 } }, "G9 (127)" },
        { "G9",      {},                "G9 (127)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        test::typeIntoSlider (rig.peer.lo(), c.typed);
        EXPECT_EQ (rig.take(), c.expected);
        EXPECT_EQ (test::sliderTextBox (rig.peer.lo())->getText(), c.shown);
    }

    // The upper limit has to parse typed notes in the same way as the lower one.
    test::typeIntoSlider (rig.peer.hi(), "E4 (64)");
    EXPECT_EQ (rig.take(), (Reports { { "hi", 64 } }));
}

TEST (CasmPanel, doubleClickAndAltClickResetTheMixerSliders)
{
    PanelRig rig;
    // The mixer values all start away from their reset values, since a reset that changes nothing
    // would give no report.
    ChannelSettings s;
    s.volume = 10;
    s.pan = 100;
    s.reverb = 50;
    s.chorus = 60;
    s.loLimit = 20;
    rig.show (s);

    auto doubleClick = [] (juce::Slider& slider)
    {
        // Called through juce::Component, where the mouse handlers are public and virtual, so the
        // slider's own handling runs. The final 2 is the number of clicks.
        static_cast<juce::Component&> (slider).mouseDoubleClick (
            test::mouseEventAt (slider, { 20, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    };

    auto altClick = [] (juce::Slider& slider)
    {
        // Just the press is sent: an alt-click has to reset at once, without waiting for the
        // release.
        static_cast<juce::Component&> (slider).mouseDown (
            test::mouseEventAt (slider, { 20, 10 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                                         | juce::ModifierKeys::altModifier)));
    };

    doubleClick (rig.peer.pan());
    // Pan goes from 100 back to its centre, 64.
    EXPECT_EQ (rig.take(), (Reports { { "pan", 64 } }));
    doubleClick (rig.peer.pan());
    EXPECT_TRUE (rig.take().empty()) << "already at its reset value";

    altClick (rig.peer.volume());
    doubleClick (rig.peer.reverb());
    altClick (rig.peer.chorus());
    // Three resets drained at once, in the order of the clicks: volume returns to 100, reverb and
    // chorus to 0.
    EXPECT_EQ (rig.take(), (Reports { { "volume", 100 }, { "reverb", 0 }, { "chorus", 0 } }));

    // The note limits have no reset value, so a double click leaves the 20 in place and reports
    // nothing.
    doubleClick (rig.peer.lo());
    EXPECT_TRUE (rig.take().empty());
    EXPECT_EQ (rig.peer.lo().getValue(), 20.0);
}

TEST (CasmPanel, scopeButtonsReportEveryClickAndNeverToggleThemselves)
{
    PanelRig rig;
    rig.show (ChannelSettings(), false, true);

    test::click (rig.peer.global());
    test::click (rig.peer.section());
    // False stands for the global scope. The first click is reported although that scope is
    // already shown.
    EXPECT_EQ (rig.scopes, (std::vector<bool> { false, true }));
    // After the click on the section button the global one is still lit: the panel just asks for
    // the change, and the buttons move when its owner calls showSettings with the new scope.
    EXPECT_TRUE (rig.peer.global().getToggleState());
    EXPECT_FALSE (rig.peer.section().getToggleState());

    rig.show (ChannelSettings(), false, false);
    test::click (rig.peer.section());
    test::click (rig.peer.global());
    // The list goes on from the first two clicks. The disabled section button adds nothing, so the
    // one new entry is the global click.
    EXPECT_EQ (rig.scopes, (std::vector<bool> { false, true, false }));
}

TEST (CasmPanel, copyButtonsAndMissingCallbacks)
{
    PanelRig rig;
    test::click (rig.peer.copyCasm());
    test::click (rig.peer.copyMixer());
    test::click (rig.peer.copyMixer());
    EXPECT_EQ (rig.casmCopies, 1);
    EXPECT_EQ (rig.mixerCopies, 2);

    test::ScopedDarkLook look;
    // A panel with no callback set: its edits must work without anyone listening, and a missing
    // callback must not be called.
    CasmPanel bare;
    CasmPanelPeer peer { bare };
    bare.showSettings (ChannelSettings(), 3, false, {}, true);

    test::click (peer.mute());
    test::click (peer.global());
    test::click (peer.copyCasm());
    // The edit that does most inside the panel: with no owner to answer, it still has to switch to
    // the guitar list and select its table.
    peer.ntr().setSelectedId (3, juce::sendNotificationSync);

    EXPECT_TRUE (peer.mute().getToggleState());
    EXPECT_EQ (peer.ntt().getText(), "Stroke") << "the panel keeps its own widgets consistent";
}

TEST (CasmPanel, paintsItsFrame)
{
    PanelRig rig;
    rig.show (ChannelSettings());
    const auto image = test::paintToImage (rig.panel);

    // The image is 340 x 642, so these are the middle of the top edge and, at y 641, of the bottom
    // edge.
    EXPECT_EQ (test::argbAt (image, 170, 0), test::argbOf (theme::outline));
    EXPECT_EQ (test::argbAt (image, 170, 641), test::argbOf (theme::outline));
    // x 335 lies in the right margin, past the widgets' end at 330, so the plain panel colour
    // shows there.
    EXPECT_EQ (test::argbAt (image, 335, 300), test::argbOf (theme::panel));
    EXPECT_FALSE (image.getPixelAt (0, 0).isOpaque()) << "rounded corner";
}

} // namespace
} // namespace orvek

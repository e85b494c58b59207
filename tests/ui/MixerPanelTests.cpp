/*
 * Drives a MixerPanel against a real player and checks its layout, texts, colours, channel lights
 * and buttons. For the lights a test starts the player, runs it until a note-on stamp exists, sets
 * the shared clock relative to that stamp and calls the panel's timer itself, so no real time has
 * to pass. Strips count channels from 1 while the player and the channel arrays count from 0, so
 * strip 3 shows player channel 2. A click on a strip only reports its channel; what is shown
 * changes when setSelection is called.
 */
#include "MixerPanelPeer.h"
#include "ui/Theme.h"

#include "player/RecordingMidi.h"
#include "support/ComponentTesting.h"
#include "support/Fixtures.h"
#include "support/StyleBuilder.h"

namespace orvek
{
namespace
{

using test::utf8;

/** A mixer of the main window's size on a style, a real player in manual mode on a recording
    output, and one clock for the player's stamps and the lights. */
struct MixerRig
{
    // The style is moved into the member before the panel takes its address, so later changes to
    // rig.style are seen by the panel too.
    explicit MixerRig (Style s = test::StyleBuilder().build()) : style (std::move (s))
    {
        mixer.setSize (818, 255);
        mixer.onChannelSelected = [this] (int channel) { selected.push_back (channel); };
    }

    MixerPanel::Strip& strip (int channel) { return peer.strip (channel); }

    /** One timer tick at the given clock time. */
    void tickAt (double ms)
    {
        // The clock has to be set first, because the callback compares it with the player's
        // note-on stamp.
        rig.clock.set (ms);
        mixer.timerCallback();
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The look is in place before the panel exists, and the panel goes before the style,
    // player and clock it points to.
    test::ScopedDarkLook look;
    Style style;
    test::PlayerRig rig;
    MixerPanel mixer { &style, &rig.player, rig.clock };
    MixerPanelPeer peer { mixer };
    std::vector<int> selected;
};

/** Channel 3 plays a note at the first tick of Main1, channel 2 one that lasts the whole bar. */
Style styleWithNotes()
{
    // The two lengths serve different tests: channel 3 gives a single early note-on for the light,
    // and channel 2 is still sounding when a test looks for a note that must not be cut off.
    return test::StyleBuilder()
        .section (SectionKind::Main, 1, 0, 1920, 1)
        .note (3, 0, 60, 100, 100)
        .note (2, 0, 48, 100, 1900)
        .build();
}

//==============================================================================
TEST (MixerPanel, stripWidthFollowsThePanelWidth)
{
    // The row area is the panel width less 8 pixels on either side, and a strip gets a sixteenth
    // of it, rounded down, but at least 50. For 1616 that is 1600 / 16 = 100; for 815 it is 799 /
    // 16 = 49, raised to 50, so the row of 800 no longer fits and has to scroll.
    struct Case { int panelWidth, stripWidth, contentWidth, contentHeight; };
    const Case cases[] = {
        { 815,  50,  800,  205 },   // area 799: the row scrolls, 10 px are left for the bar
        { 818,  50,  800,  215 },   // the main window's size: 2 px stay empty at the right
        { 826,  50,  800,  215 },   // area 810: 10 px stay empty
        { 1616, 100, 1600, 215 },
    };

    MixerRig rig;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panelWidth);
        rig.mixer.setSize (c.panelWidth, 255);

        const auto layout = MixerPanel::layoutFor (rig.mixer.getLocalBounds());
        EXPECT_EQ (layout.stripWidth, c.stripWidth);
        EXPECT_EQ (layout.title, juce::Rectangle<int> (8, 8, c.panelWidth - 16, 20));
        // The row starts 4 pixels below the title, at 8 + 20 + 4 = 32, and keeps 8 free at the
        // bottom: 255 - 32 - 8 = 215.
        EXPECT_EQ (rig.peer.viewport().getBounds(), juce::Rectangle<int> (8, 32, c.panelWidth - 16, 215));
        EXPECT_EQ (rig.peer.content().getWidth(), c.contentWidth);
        EXPECT_EQ (rig.peer.content().getHeight(), c.contentHeight);
        // The last strip ends exactly at the content's right edge, which also shows that the
        // strips before it leave no gaps in total.
        EXPECT_EQ (rig.strip (16).getBounds(), juce::Rectangle<int> (15 * c.stripWidth, 0, c.stripWidth, c.contentHeight));
        EXPECT_EQ (rig.peer.viewport().canScrollHorizontally(), c.contentWidth > c.panelWidth - 16);
    }

    // Panels smaller than their own margins must still give the minimum strip width and no
    // negative heights.
    for (const auto size : { juce::Rectangle<int> (0, 0, 0, 0), { 0, 0, 20, 10 } })
    {
        const auto layout = MixerPanel::layoutFor (size);
        EXPECT_EQ (layout.stripWidth, 50);
        EXPECT_GE (layout.content.getHeight(), 0);
        EXPECT_GE (layout.viewport.getHeight(), 0);
    }
}

TEST (MixerPanel, stripButtonsShareTheBottomRow)
{
    MixerRig rig;
    auto& strip = rig.strip (1);

    // In a strip 215 high the buttons end at 212, 3 pixels above the bottom. The two are 20 wide
    // with a gap of 2 and 4 pixels at either side: 4 + 20 + 2 + 20 + 4 = 50.
    EXPECT_EQ (strip.muteButton.getBounds(), juce::Rectangle<int> (4, 192, 20, 20));
    EXPECT_EQ (strip.soloButton.getBounds(), juce::Rectangle<int> (26, 192, 20, 20));
    EXPECT_EQ (strip.muteButton.getButtonText(), "M");
    EXPECT_EQ (strip.soloButton.getButtonText(), "S");
    EXPECT_EQ (strip.muteButton.findColour (juce::TextButton::buttonOnColourId), theme::danger.withAlpha (0.6f));
    EXPECT_EQ (strip.soloButton.findColour (juce::TextButton::buttonOnColourId), theme::warning.withAlpha (0.6f));
    EXPECT_EQ (strip.muteButton.findColour (juce::TextButton::textColourOnId), theme::text);

    // With only 12 pixels of height the buttons shrink to 12 - 3 - 3 = 6 and keep their 3 pixel
    // distance from both edges.
    strip.setSize (50, 12);
    EXPECT_EQ (strip.muteButton.getBounds(), juce::Rectangle<int> (4, 3, 20, 6));
}

TEST (MixerPanel, stripTexts)
{
    // The rows are joined with a bar in the order channel, role, transposition, note count and
    // note range, with a sixth row only for the CASM mute. The table also pins which setting wins:
    // ntr 2 gives the guitar text whatever the plain ntt 2 would give, and c7Bypass adds its
    // suffix. Note names put 60 at C4, so 36 is C2.
    struct Case { const char* name; std::function<void (ChannelSettings&, NoteStats&)> change; const char* rows; };
    const Case cases[] = {
        { "defaults",                 [] (auto&, auto&) {},                                                  "CH 4|CHORD|chord|boş|-" },
        { "root fixed, chord table",  [] (auto& s, auto&) { s.ntr = 0; s.ntt = 2; },                        "CH 4|CHORD|fixed|boş|-" },
        { "root fixed, Y-table",      [] (auto& s, auto&) { s.ntr = 0; s.ntt = 5; },                        "CH 4|CHORD|Y-chd|boş|-" },
        { "root trans, fixed table",  [] (auto& s, auto&) { s.ntr = 1; s.ntt = 3; },                        "CH 4|CHORD|fixed|boş|-" },
        { "guitar",                   [] (auto& s, auto&) { s.ntr = 2; s.ntt = 2; },                        "CH 4|CHORD|gtr-arp|boş|-" },
        { "C7 flag",                  [] (auto& s, auto&) { s.c7Bypass = true; },                            "CH 4|CHORD|chord sfx|boş|-" },
        { "drum",                     [] (auto& s, auto&) { s.role = 0; },                                   "CH 4|DRUM|chord|boş|-" },
        { "role 7",                   [] (auto& s, auto&) { s.role = 7; },                                   "CH 4|BYPASS|chord|boş|-" },
        { "notes 36 to 60",           [] (auto&, auto& n) { n = { 12, 36, 60 }; },                          "CH 4|CHORD|chord|12 nota|C2-C4" },
        { "CASM mute",                [] (auto& s, auto&) { s.mute = true; s.role = 1; },                    "CH 4|BASS|chord|boş|-|CASM MUTE" },
    };

    MixerRig rig;
    auto& strip = rig.strip (4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Settings and statistics are reset for each case, since the strip is shared and a change
        // would otherwise leak into the next row of the table.
        strip.settings = {};
        strip.stats = {};
        c.change (strip.settings, strip.stats);
        EXPECT_EQ (strip.rowTexts().joinIntoString ("|"), utf8 (c.rows));
        // Painting is part of the check only in that it has to get through with these settings;
        // the picture itself is not looked at.
        test::paintToImage (rig.mixer);
    }
}

TEST (MixerPanel, selectionShowsTheScopesSettingsAndTheSectionsNotes)
{
    auto style = test::StyleBuilder()
                     .section (SectionKind::Main, 1, 0, 1920, 1)
                     .section (SectionKind::Main, 2, 1920, 3840, 1)
                     .notes (5, 0, { 36, 60 }, 100)
                     .notes (5, 1920, { 70, 71, 72 }, 100)
                     .sectionTable ("Main2", [] (ChannelSettings& s, int c) { if (c == 5) s.role = ChannelRole::pad; })
                     .build();
    // Index 4 is channel 5. The global role differs from the one in Main2's table, so the role
    // text tells which of the two tables was read.
    style.globalChannels[4].role = ChannelRole::bass;
    MixerRig rig (std::move (style));

    // Scope and section are independent inputs: the scope and name choose the settings, the
    // section pointer chooses the notes counted. Without a section the notes of the whole style
    // count, 2 + 3 = 5, from 36 (C2) to 72 (C5). Main1 has no table, so its settings fall back to
    // the global ones.
    struct Case { const char* name; bool sectionScope; const char* sectionName; int section; const char* rows; };
    const Case cases[] = {
        { "global, whole style",       false, "Main2", -1, "CH 5|BASS|chord|5 nota|C2-C5" },
        { "section Main2",             true,  "Main2",  1, "CH 5|PAD|chord|3 nota|A#4-C5" },
        { "Main1 has no table of its", true,  "Main1",  0, "CH 5|BASS|chord|2 nota|C2-C4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto* section = c.section >= 0 ? &rig.style.sections[(size_t) c.section] : nullptr;
        rig.mixer.setSelection (c.sectionScope, c.sectionName, 5, section);
        EXPECT_EQ (rig.strip (5).rowTexts().joinIntoString ("|"), utf8 (c.rows));
    }

    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ (rig.strip (c).selected, c == 5) << c;

    // A lookup with the map's operator[] would insert an empty table for Main1, and merely looking
    // at a section would change the style.
    EXPECT_EQ (rig.style.sectionChannels.count ("Main1"), 0u) << "showing creates no table";
}

TEST (MixerPanel, beforeTheFirstSelectionEveryStripShowsTheDefaults)
{
    MixerRig rig;

    EXPECT_EQ (rig.peer.title().getText(), "MIXER / KANALLAR");
    EXPECT_EQ (rig.peer.title().findColour (juce::Label::textColourId), theme::textDim);

    for (int c = 1; c <= 16; ++c)
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (rig.strip (c).rowTexts().joinIntoString ("|"), "CH " + juce::String (c) + utf8 ("|CHORD|chord|boş|-"));
        EXPECT_FALSE (rig.strip (c).selected);
        EXPECT_EQ (rig.strip (c).level, 0.0f);
    }
}

TEST (MixerPanel, selectedStripAndLightPixels)
{
    MixerRig rig (styleWithNotes());
    rig.mixer.setSelection (false, {}, 3, nullptr);

    const auto unselectedBody = test::blended (theme::panel, theme::background.withAlpha (0.6f));
    const auto selectedBody = test::blended (theme::panel, theme::accent.withAlpha (0.12f));
    // Strip positions are relative to the scrolled content, so the viewport's position is added.
    // This holds because the row is not scrolled here.
    const auto stripOrigin = [&] (int channel) { return rig.peer.viewport().getPosition() + rig.strip (channel).getPosition(); };

    auto image = test::paintToImage (rig.mixer);
    // The point (25, 150) is in the middle of a 50 pixel strip and above its buttons, which start
    // at 192.
    const auto body3 = stripOrigin (3) + juce::Point<int> (25, 150);
    const auto body4 = stripOrigin (4) + juce::Point<int> (25, 150);
    EXPECT_TRUE (test::closeTo (image.getPixelAt (body3.x, body3.y), selectedBody)) << test::argbAt (image, body3.x, body3.y);
    EXPECT_TRUE (test::closeTo (image.getPixelAt (body4.x, body4.y), unselectedBody)) << test::argbAt (image, body4.x, body4.y);

    // The light of channel 9 at rest: its colour at alpha 0.15 over the strip; lit: opaque.
    const auto light = stripOrigin (9) + juce::Point<int> (40, 13);
    const auto channel9 = theme::channelColours (8);
    EXPECT_TRUE (test::closeTo (image.getPixelAt (light.x, light.y), unselectedBody.overlaidWith (channel9.withAlpha (0.15f)), 3))
        << test::argbAt (image, light.x, light.y);

    // The level is set directly, without a timer tick, which would work out a level of its own.
    rig.strip (9).level = 1.0f;
    image = test::paintToImage (rig.mixer);
    EXPECT_TRUE (test::closeTo (image.getPixelAt (light.x, light.y), channel9, 3)) << test::argbAt (image, light.x, light.y);
}

//==============================================================================
TEST (MixerPanel, lightHoldsBelow150Milliseconds)
{
    struct Case { double afterStampMs; float level; };
    const Case cases[] = { { 0.0, 1.0f }, { 149.0, 1.0f }, { 150.0, 0.0f }, { 5000.0, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.afterStampMs);
        // Each case needs a new rig. The level carries over from tick to tick, so after a lit case
        // the one at 150 ms would show a fading light instead of 0.
        MixerRig rig (styleWithNotes());
        rig.rig.start (rig.style, 0);
        rig.rig.runTo (5.0);

        const auto stamp = rig.rig.player.getLastNoteOnMs (2);
        // The offsets are counted from the stamp, so there has to be one; a stamp of 0 would mean
        // that the note had not been played.
        ASSERT_NE (stamp, 0u);
        rig.tickAt ((double) stamp + c.afterStampMs);

        EXPECT_EQ (rig.strip (3).level, c.level);
        EXPECT_EQ (rig.strip (1).level, 0.0f) << "a channel without note-ons never lights";
    }
}

TEST (MixerPanel, lightAlternatesWhileNotesKeepComingThenFades)
{
    MixerRig rig (styleWithNotes());
    rig.rig.start (rig.style, 0);
    rig.rig.runTo (5.0);
    const auto stamp = (double) rig.rig.player.getLastNoteOnMs (2);

    std::vector<float> levels;

    // The player is not run on in this loop, so all five ticks, at 0, 33, 66, 99 and 132 ms, see
    // the same stamp within the hold. A level of 1 falls to 0.8 on one tick and is set back to 1
    // on the next.
    for (double t = 0.0; t < 140.0; t += 33.0)
    {
        rig.tickAt (stamp + t);
        levels.push_back (rig.strip (3).level);
    }

    EXPECT_EQ (levels, (std::vector<float> { 1.0f, 0.8f, 1.0f, 0.8f, 1.0f }));

    // Past the hold the level falls by 0.8 a tick, 14 times, and then stays.
    int changes = 0;

    // The loop begins at level 1, the last value above. After 13 falls the level is about 0.055,
    // the fourteenth brings it to 0.044, and the remaining 16 ticks must leave it there.
    for (int tick = 0; tick < 30; ++tick)
    {
        const auto before = rig.strip (3).level;
        rig.tickAt (stamp + 150.0 + 33.0 * tick);
        changes += rig.strip (3).level != before ? 1 : 0;
    }

    EXPECT_EQ (changes, 14);
    EXPECT_NEAR (rig.strip (3).level, std::pow (0.8f, 14.0f), 1.0e-4);
    EXPECT_NEAR (rig.strip (3).level, 0.044, 0.001);
}

TEST (MixerPanel, lightAcrossTheCounterWrap)
{
    MixerRig rig (styleWithNotes());
    // Starts the clock 20 ms below the largest 32-bit value, so that the note is stamped just
    // before the wrap.
    rig.rig.clock.set (4294967295.0 - 20.0);
    rig.rig.start (rig.style, 0);
    rig.rig.runTo (5.0);

    const auto stamp = rig.rig.player.getLastNoteOnMs (2);
    ASSERT_GT (stamp, 4000000000u);

    // 100 ms later the counter has wrapped past zero; the light still holds.
    rig.rig.clock.set ((double) (juce::uint32) (stamp + 100u));
    // A stamp of 4294967275, for example, puts the clock at 79. Only an unsigned 32-bit difference
    // gives 100 ms there; compared as plain numbers the clock would lie far before the stamp.
    rig.mixer.timerCallback();
    EXPECT_EQ (rig.strip (3).level, 1.0f);
}

//==============================================================================
TEST (MixerPanel, muteAndSoloButtonsSetThePlayer)
{
    MixerRig rig;

    test::click (rig.strip (1).muteButton);
    EXPECT_TRUE (rig.rig.player.isChannelMuted (0));
    EXPECT_TRUE (rig.strip (1).muteButton.getToggleState());

    test::click (rig.strip (4).soloButton);
    EXPECT_TRUE (rig.rig.player.isChannelSoloed (3));

    // The second click on the same button has to take the mute back, so the button toggles and
    // does not just set.
    test::click (rig.strip (1).muteButton);
    EXPECT_FALSE (rig.rig.player.isChannelMuted (0));
    EXPECT_TRUE (rig.selected.empty()) << "the buttons do not select the channel";
}

TEST (MixerPanel, showingThePlayersStateNeverSetsIt)
{
    MixerRig rig (styleWithNotes());
    // Player channels 1 and 5 are strips 2 and 6. The solo leaves only channel 2's long note
    // sounding, 10 ms into the bar.
    rig.rig.player.setChannelSolo (1, true);
    rig.rig.player.setChannelMute (5, true);
    rig.rig.start (rig.style, 0);
    rig.rig.runTo (10.0);
    ASSERT_EQ (test::ledgerOf (rig.rig.recording).sounding().size(), 1u) << "the soloed channel's note sounds";
    rig.rig.recording.clear();

    // Setting the player again would end the sounding note; showing it must not.
    rig.mixer.setSelection (false, {}, 9, nullptr);
    EXPECT_TRUE (rig.strip (2).soloButton.getToggleState());
    EXPECT_TRUE (rig.strip (6).muteButton.getToggleState());
    EXPECT_FALSE (rig.strip (2).muteButton.getToggleState());
    EXPECT_EQ (rig.rig.recording.size(), 0u);

    rig.rig.player.setChannelSolo (1, false);
    // Cleared again, because the change to the player just above may itself send messages; only
    // those caused by setSelection are to count.
    rig.rig.recording.clear();
    rig.mixer.setSelection (false, {}, 9, nullptr);
    EXPECT_FALSE (rig.strip (2).soloButton.getToggleState());
    EXPECT_EQ (rig.rig.recording.size(), 0u);
}

TEST (MixerPanel, clickOnAStripSelectsItsChannel)
{
    MixerRig rig;
    auto& strip = rig.strip (10);
    // The point is above the button row, so the strip itself is hit and not one of its buttons.
    strip.mouseDown (test::mouseEventAt (strip, { 25, 60 }));
    EXPECT_EQ (rig.selected, std::vector<int> ({ 10 }));
    EXPECT_FALSE (strip.selected) << "the highlight waits for the owner's setSelection";

    rig.mixer.onChannelSelected = nullptr;
    strip.mouseDown (test::mouseEventAt (strip, { 25, 60 }));
    EXPECT_EQ (rig.selected.size(), 1u);
}

TEST (MixerPanel, withoutStyleOrPlayerItStillPaints)
{
    test::ScopedDarkLook look;
    MixerPanel mixer (nullptr, nullptr);
    mixer.setSize (818, 255);
    // Section scope with a name but neither style nor section is the hardest case for the lookup:
    // no table and no notes can be read.
    mixer.setSelection (true, "Main1", 3, nullptr);
    mixer.timerCallback();
    test::click (MixerPanelPeer { mixer }.strip (1).muteButton);

    const auto image = test::paintToImage (mixer);
    // A pixel of the top edge shows that painting reached the panel's border.
    EXPECT_EQ (test::argbAt (image, 400, 0), test::argbOf (theme::outline));
}

} // namespace
} // namespace orvek

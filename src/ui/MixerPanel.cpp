/*
 * Shows sixteen channel strips side by side in a sideways-scrolling viewport, each with text rows,
 * mute and solo buttons and an activity light. setSelection is where style data, the highlight and
 * the button states enter the strips, so it has to be called again after any of these change
 * elsewhere. In the other direction, a button click goes straight to the player, and a click on a
 * strip goes to the owner through onChannelSelected. A 30 Hz timer polls the player's last note-on
 * times and drives the lights. Strip indexes run from 0 to 15, while the selection, the callback
 * and channelSettings count channels from 1.
 */
#include "MixerPanel.h"

#include "PanelStyle.h"

#include <cmath>

namespace orvek
{
namespace
{

// The panel's own texts, as the user reads them.
namespace texts
{
    const char* const title    = "MIXER / KANALLAR";
    const char* const channel  = "CH ";
    // The position in this array is the role number, so the order must not change.
    const char* const roles[]  = { "DRUM", "BASS", "CHORD", "PHRASE", "PAD" };
    const char* const bypass   = "BYPASS";
    const char* const fixed    = "fixed";
    const char* const c7       = " sfx";
    const char* const notes    = " nota";
    const char* const empty    = "boş";
    const char* const noRange  = "-";
    const char* const casmMute = "CASM MUTE";
}

constexpr int channelCount = 16;
// Sixteen strips of this width need 800 pixels; with less room the strips stop shrinking and the
// viewport scrolls.
constexpr int minimumStripWidth = 50;
constexpr int scrollBarAllowance = 10;

// A light stays lit this long after a note-on, then fades by lightDecay per timer tick.
constexpr juce::uint32 lightHoldMs = 150;
// The factor applies per tick, so the fade's speed depends on the timer rate. At 30 Hz, ten ticks
// bring a full light to about 0.11 in a third of a second.
constexpr float lightDecay = 0.8f;
constexpr float lightRepaintStep = 0.01f;

// Roles 0 to 4 have names; any other number, negative ones included, reads as bypass. Role 1 gives
// "BASS", role 5 "BYPASS".
juce::String roleName (int role)
{
    return juce::isPositiveAndBelow (role, (int) std::size (texts::roles)) ? uiText (texts::roles[role]) : uiText (texts::bypass);
}

} // namespace

//==============================================================================
MixerPanel::Strip::Strip (MixerPanel* owner, int channelIndex)
    : panel (owner), index (channelIndex)
{
    // The button flips its own state before onClick runs, so the handlers below read the new state
    // and pass it on as it is.
    muteButton.setClickingTogglesState (true);
    soloButton.setClickingTogglesState (true);
    muteButton.setColour (juce::TextButton::buttonOnColourId, theme::danger.withAlpha (0.6f));
    soloButton.setColour (juce::TextButton::buttonOnColourId, theme::warning.withAlpha (0.6f));

    // Without this, a lit button would take the look-and-feel's accent text, which is chosen for
    // an accent fill and not for these red and yellow-toned ones.
    for (auto* button : { &muteButton, &soloButton })
        button->setColour (juce::TextButton::textColourOnId, theme::text);

    muteButton.onClick = [this]
    {
        if (panel->player != nullptr)
            panel->player->setChannelMute (index, muteButton.getToggleState());
    };

    soloButton.onClick = [this]
    {
        if (panel->player != nullptr)
            panel->player->setChannelSolo (index, soloButton.getToggleState());
    };

    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);
}

MixerPanel::Strip::~Strip() = default;

// Reports the channel counted from 1, the same way setSelection expects it, and changes nothing in
// the strip itself.
void MixerPanel::Strip::mouseDown (const juce::MouseEvent&)
{
    // The highlight follows when the owner answers with setSelection.
    if (panel->onChannelSelected)
        panel->onChannelSelected (index + 1);
}

void MixerPanel::Strip::resized()
{
    // The buttons take the bottom 20 pixels, or whatever height there is. A 50-pixel strip leaves
    // 44 across, so each button gets 22 less a pixel on either side, 20 in all. An odd pixel goes
    // to the solo button, which takes the remainder.
    auto area = getLocalBounds().reduced (3);
    auto buttons = area.removeFromBottom (juce::jmin (20, area.getHeight()));
    muteButton.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2).reduced (1, 0));
    soloButton.setBounds (buttons.reduced (1, 0));
}

// Returns five rows, and a sixth only for a muted channel. textLines picks height, colour and font
// by position, so optional rows can only come last.
juce::StringArray MixerPanel::Strip::rowTexts() const
{
    juce::StringArray rows;
    rows.add (uiText (texts::channel) + juce::String (index + 1));
    rows.add (roleName (settings.role));

    // The comparison relies on the order of TranspositionTable: with a fixed root, every table
    // declared before yMelody is shown as plain "fixed", and all other pairs get the short label.
    auto rules = (settings.ntr == TranspositionRule::rootFixed && settings.ntt < TranspositionTable::yMelody)
                     ? uiText (texts::fixed)
                     : nttShortLabel (settings.ntr, settings.ntt);

    if (settings.c7Bypass)
        rules += uiText (texts::c7);

    rows.add (rules);

    // The lowest and highest notes are read only when at least one note was counted; otherwise the
    // rows show the empty text and a dash.
    const auto hasNotes = stats.count > 0;
    rows.add (hasNotes ? juce::String (stats.count) + uiText (texts::notes) : uiText (texts::empty));
    rows.add (hasNotes ? noteName (stats.lowest) + "-" + noteName (stats.highest) : uiText (texts::noRange));

    // This is the mute stored in the style's settings and is independent of the mute button, which
    // shows the player's state.
    if (settings.mute)
        rows.add (uiText (texts::casmMute));

    return rows;
}

namespace
{

constexpr float lightSize = 8.0f;
constexpr float lightSlot = 10.0f;          // the right end of the title row that holds the light
constexpr float lightGap = 3.0f;            // between the title and the light
constexpr float smallestTextHeight = 8.0f;  // smaller than this reads badly on a screen

/** The row's font, or a smaller one down to the smallest readable height, in which the text
    fits the width; the smallest when none does. */
juce::Font fontThatFits (juce::Font font, const juce::String& text, float width)
{
    // Shrinks in half-pixel steps. The jmax makes the last step land on exactly 8, which ends the
    // loop even when the text still does not fit: an 11-pixel font gets there in six steps.
    while (font.getStringWidthFloat (text) > width && font.getHeight() > smallestTextHeight)
        font.setHeight (juce::jmax (smallestTextHeight, font.getHeight() - 0.5f));

    return font;
}

} // namespace

juce::Rectangle<float> MixerPanel::Strip::lightBounds() const
{
    // These insets and the 16-pixel row repeat the title row of textLines and must change together
    // with it, or the light drifts off the title. In a strip 50 wide the inner area ends at 45,
    // the slot starts at 35 and the light covers 36 to 44.
    const auto inner = getLocalBounds().toFloat().reduced (1.0f).reduced (4.0f);
    const auto row = inner.withHeight (juce::jmin (16.0f, inner.getHeight()));
    const auto c = juce::jmin (row.getWidth(), lightSlot);

    return { row.getRight() - c + (c - lightSize) / 2.0f, row.getY() + (row.getHeight() - lightSize) / 2.0f,
             lightSize, lightSize };
}

// Works out the rows afresh from the current size, settings and statistics. paint calls it each
// time, so nothing has to be invalidated beyond a repaint.
std::vector<MixerPanel::Strip::TextLine> MixerPanel::Strip::textLines() const
{
    struct Row
    {
        float height;
        juce::Colour colour;
        juce::Font font;
        juce::Justification justification;
    };

    // One entry per row that rowTexts can return, in the same order. A row added there needs an
    // entry here, as the index into this array is not checked.
    const Row rows[] = {
        { 16.0f, theme::textDim,   juce::Font (11.0f, juce::Font::bold), juce::Justification::centredLeft },
        { 18.0f, theme::channelColours (index), juce::Font (10.0f, juce::Font::bold), juce::Justification::centred },
        { 13.0f, theme::textMuted, juce::Font (9.5f),                    juce::Justification::centred },
        { 13.0f, stats.count > 0 ? theme::text : theme::textMuted, juce::Font (10.0f), juce::Justification::centred },
        { 13.0f, theme::textMuted, juce::Font (10.0f),                   juce::Justification::centred },
        { 12.0f, theme::danger.withAlpha (0.8f), juce::Font (9.0f, juce::Font::bold), juce::Justification::centred },
    };

    const auto texts = rowTexts();
    auto inner = getLocalBounds().toFloat().reduced (1.0f).reduced (4.0f);
    std::vector<TextLine> lines;

    for (int i = 0; i < texts.size(); ++i)
    {
        const auto& row = rows[i];
        const auto& text = texts[i];

        // The title shares its row with the light.
        const auto width = juce::jmax (0.0f, inner.getWidth() - (i == 0 ? juce::jmin (inner.getWidth(), lightSlot) + lightGap : 0.0f));
        // In a 50-pixel strip the title has 40 - 10 - 3 = 27 pixels and the other rows have 40.
        auto font = fontThatFits (row.font, text, width);
        juce::StringArray parts { text };

        // Text too wide even at the smallest height is broken at its first space, so "120 nota"
        // becomes "120" above "nota". Both halves share one font, fitted afresh from the row's
        // full size to the half with more characters.
        if (font.getStringWidthFloat (text) > width && text.containsChar (' '))
        {
            parts = { text.upToFirstOccurrenceOf (" ", false, false), text.fromFirstOccurrenceOf (" ", false, false) };
            font = fontThatFits (row.font, parts[0].length() >= parts[1].length() ? parts[0] : parts[1], width);
        }

        for (const auto& part : parts)
        {
            // Each half takes a full row height, so a split moves the rows below it down. When the
            // strip runs out of height the remaining lines get empty areas instead of running
            // over.
            const auto area = inner.removeFromTop (juce::jmin (row.height, inner.getHeight()));
            lines.push_back ({ part, font, area.withWidth (width).toNearestInt(), row.colour, row.justification });
        }
    }

    return lines;
}

void MixerPanel::Strip::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().reduced (1.0f);

    g.setColour (selected ? theme::accent.withAlpha (0.12f) : theme::background.withAlpha (0.6f));
    g.fillRoundedRectangle (body, 5.0f);
    g.setColour (selected ? theme::accent : theme::outline);
    g.drawRoundedRectangle (body.reduced (0.5f), 5.0f, 1.0f);

    for (const auto& line : textLines())
    {
        g.setColour (line.colour);
        g.setFont (line.font);
        g.drawText (line.text, line.area, line.justification, true);
    }

    // The light never goes fully dark: level 0 gives an alpha of 0.15 and level 1 gives 1.0, so
    // the channel's colour can always be recognised.
    g.setColour (theme::channelColours (index).withAlpha (level * 0.85f + 0.15f));
    g.fillEllipse (lightBounds());
}

//==============================================================================
MixerPanel::MixerPanel (Style* styleToShow, StylePlayer* playerToUse, PlaybackClock& clockToUse)
    : style (styleToShow), player (playerToUse), clock (clockToUse)
{
    titleLabel.setText (uiText (texts::title), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, theme::textDim);
    addAndMakeVisible (titleLabel);

    for (int i = 0; i < channelCount; ++i)
    {
        // The strip keeps its index for good, and the other methods use that index instead of the
        // position in the vector.
        strips.push_back (std::make_unique<Strip> (this, i));
        content.addAndMakeVisible (*strips.back());
    }

    // The false means the viewport does not own the content and must not delete it; the destructor
    // detaches it for the same reason.
    viewport.setViewedComponent (&content, false);
    // Only the horizontal bar may appear. The last argument also allows sideways scrolling while
    // that bar is not shown.
    viewport.setScrollBarsShown (false, true, false, true);
    addAndMakeVisible (viewport);

    startTimerHz (30);
}

MixerPanel::~MixerPanel()
{
    // The timer is stopped first so that no tick can reach the strips while the panel is being
    // taken apart.
    stopTimer();
    viewport.setViewedComponent (nullptr, false);
}

// A selectedChannel outside 1 to 16 highlights no strip.
void MixerPanel::setSelection (bool sectionScope, const juce::String& sectionName, int selectedChannel, const Section* section)
{
    for (auto& strip : strips)
    {
        // Without a style the strips keep the settings and statistics they had, but the highlight
        // and buttons below are still updated.
        if (style != nullptr)
        {
            // channelSettings takes the channel counted from 1, whereas noteStats on the next line
            // and the player's calls take the index from 0.
            strip->settings = style->channelSettings (sectionScope, sectionName, strip->index + 1);
            strip->stats = style->noteStats (strip->index, section);
        }

        strip->selected = strip->index + 1 == selectedChannel;

        // Shown without notification: showing the player's state must not set it again.
        strip->muteButton.setToggleState (player != nullptr && player->isChannelMuted (strip->index), juce::dontSendNotification);
        strip->soloButton.setToggleState (player != nullptr && player->isChannelSoloed (strip->index), juce::dontSendNotification);
        strip->repaint();
    }
}

void MixerPanel::timerCallback()
{
    if (player == nullptr)
        return;

    // Read once so that all strips are judged at the same moment. The player's stamps must come
    // from the same clock for the difference to mean anything.
    const auto now = clock.millisecondCounter();

    for (auto& strip : strips)
    {
        // A stamp of 0 counts as no note at all. Across a wrap, a stamp 50 ms before it and a
        // counter now at 20 still differ by 70, so the light is on.
        const auto stamp = player->getLastNoteOnMs (strip->index);

        // Unsigned difference: the counter wraps after 49.7 days.
        const auto lit = stamp != 0 && (juce::uint32) (now - stamp) < lightHoldMs ? 1.0f : 0.0f;
        const auto newLevel = lit > strip->level ? lit : strip->level * lightDecay;

        // Smaller changes are neither stored nor painted, so an idle panel stops repainting: the
        // fade ends once the level is 0.05 or less, where a fifth of it no longer exceeds the
        // step.
        if (std::abs (newLevel - strip->level) > lightRepaintStep)
        {
            strip->level = newLevel;
            strip->repaint();
        }
    }
}

//==============================================================================
MixerPanel::Layout MixerPanel::layoutFor (juce::Rectangle<int> localBounds)
{
    // Depends on nothing but the bounds passed in. The jmin calls stop the title and gap from
    // taking more height than a very low panel has.
    Layout layout;
    auto area = localBounds.reduced (8);
    const auto areaWidth = area.getWidth();

    layout.title = area.removeFromTop (juce::jmin (20, area.getHeight()));
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    layout.viewport = area;

    // A panel 700 wide leaves 684, or 42 per strip, so the minimum of 50 applies and the 800-pixel
    // content scrolls. At 1000 wide each strip gets 984 / 16 = 61, and the 8 pixels left over stay
    // empty on the right.
    layout.stripWidth = juce::jmax (areaWidth / channelCount, minimumStripWidth);
    const auto contentWidth = channelCount * layout.stripWidth;
    const auto scrolls = contentWidth > areaWidth;
    // When the content scrolls, 10 pixels of height are given up for the bar, so it does not cover
    // the mute and solo buttons at the bottom of the strips.
    layout.content = { 0, 0, contentWidth, juce::jmax (0, area.getHeight() - (scrolls ? scrollBarAllowance : 0)) };

    return layout;
}

void MixerPanel::resized()
{
    const auto layout = layoutFor (getLocalBounds());

    titleLabel.setBounds (layout.title);
    viewport.setBounds (layout.viewport);
    content.setSize (layout.content.getWidth(), layout.content.getHeight());

    // Strips are placed in the content's coordinates, not the panel's, so strip 3 at a width of 50
    // starts at 150 wherever the viewport is scrolled.
    for (auto& strip : strips)
        strip->setBounds (strip->index * layout.stripWidth, 0, layout.stripWidth, layout.content.getHeight());
}

void MixerPanel::paint (juce::Graphics& g)
{
    paintPanelBackground (g, getLocalBounds());
}

} // namespace orvek

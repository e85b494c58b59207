/*
 * Shows one channel's transposition and mixer settings and reports the user's edits to its owner
 * through callbacks. showSettings writes a settings object into the controls without
 * notifications, while a user's edit travels the other way: the control's handler calls report,
 * which passes a key and an integer to onValueChanged. Combo boxes hold ids one above the stored
 * values, so values are shifted by one in each direction. All controls sit in a rows component
 * inside a viewport. The layout functions shrink the rows between a full and a tight spacing, and
 * below the tight one the rows scroll.
 */
#include "CasmPanel.h"

#include "PanelStyle.h"

#include <cmath>
#include <limits>
#include <optional>

namespace orvek
{
namespace
{

// The panel's own texts, as the user reads them.
namespace texts
{
    const char* const title          = "CASM AYARLARI";
    const char* const channel        = "CH ";
    const char* const scope          = "Kapsam";
    const char* const global         = "Genel";
    const char* const section        = "Bölüm";
    const char* const editedSection  = "Düzenlenen bölüm: ";
    const char* const globalDefaults = "Genel varsayılanlar (CASM uzantısı yoksa kullanılır)";
    const char* const role           = "Rol";
    const char* const ntr            = "NTR";
    const char* const ntt            = "NTT";
    const char* const lo             = "Alt sınır";
    const char* const hi             = "Üst sınır";
    const char* const highKey        = "Root limit";
    const char* const highKeyTip     = "High Key: transpoze yönü bu notadan sonra aşağı döner (Yamaha CASM)";
    const char* const rtr            = "RTR";
    const char* const rtrTip         = "Retrigger Rule: akor değişince çalan notalara ne olur (Yamaha CASM)";
    const char* const root           = "Kaynak root";
    const char* const mixer          = "MIXER (CC7 / CC10 / CC91 / CC93)";
    const char* const flags          = "Bayraklar";
    const char* const volume         = "Vol";
    const char* const pan            = "Pan";
    const char* const reverb         = "Rev";
    const char* const chorus         = "Cho";
    const char* const mute           = "Mute";
    const char* const bypass         = "Akor bypass";
    const char* const minor          = "Minör katman (Intro/Ending)";
    const char* const major          = "Majör katman (Intro/Ending)";
    const char* const c7             = "SFX / C7 bypass";
    const char* const copyCasm       = "CASM'ı bölümlere kopyala...";
    const char* const copyMixer      = "Mixer'ı bölümlere kopyala...";
    const char* const bassRoot       = "C2 (48) - bas";
    const char* const chordRoot      = "C4 (60)";
    // This ending and the next start with the ")" that closes the parenthesis rootText opens
    // before the note number.
    const char* const drumRoot       = ") - transpoze yok";
    const char* const bypassRoot     = ") - bypass";

    // An entry's index is the value that is stored and reported, in this list and the four below
    // it. Reordering or inserting entries would change the meaning of existing settings.
    const char* const roles[]   = { "Drum (Ritim)", "Bass (Bas)", "Chord (Akor)", "Phrase", "Pad", "Bypass" };
    const char* const rules[]   = { "Root Fixed", "Root Trans", "Guitar" };
    // The Fixed entry is also known by position, as fixedTableId, and the Chord entry is the
    // choice ntrEdited makes when the guitar rule is left.
    const char* const tables[]  = { "Bypass", "Melody", "Chord", "Fixed", "Y-Melody", "Y-Chord",
                                    "Y-Melodic Minor", "Y-Harmonic Minor", "Y-Natural Minor" };
    // These entries replace the tables above in the same combo box while the guitar rule is
    // chosen, so one ntt value reads differently under the two lists: 1 is Melody there and Stroke
    // here.
    const char* const guitar[]  = { "All-Purpose", "Stroke", "Arpeggio" };
    // The seven entries match the range 0 to 6 to which showSettings limits the retrigger value. A
    // longer list needs a wider limit there.
    const char* const retrigger[] = { "Varsayılan (uzunluk kuralı)", "Stop", "Pitch Shift", "Pitch Shift to Root",
                                      "Retrigger", "Retrigger to Root", "Note Generator (= Retrigger)" };
}

template <size_t n>
void addItems (juce::ComboBox& box, const char* const (&items)[n])
{
    // Ids start at 1 because a ComboBox uses id 0 for "nothing selected".
    for (size_t i = 0; i < n; ++i)
        box.addItem (uiText (items[i]), (int) i + 1);
}

/** The combo-box id of a stored value; a value outside every list stays outside. */
int itemIdFor (int value)
{
    // The limit is applied before adding 1, so even the largest int cannot overflow. 2 gives id 3;
    // -5 becomes -1 and gives id 0, no selection; 5000 gives id 1001, which no list contains, so
    // the box shows no entry.
    return juce::jlimit (-1, 1000, value) + 1;
}

// These three are combo-box ids, one above the index in the lists: Drum is roles[0], Guitar is
// rules[2] and Fixed is tables[3]. They must move together with those lists.
constexpr int drumRoleId = 1;
constexpr int guitarRuleId = 3;
constexpr int fixedTableId = 4;
// Used both to set the viewport's bar and to narrow the rows in rowsBoundsFor, so that the bar
// does not cover the controls.
constexpr int scrollBarThickness = 10;

/** The value of a run of digits, saturating far above the note range. */
int digitsValue (const juce::String& digits)
{
    // Precondition: the text holds only the digits 0 to 9, which the callers check or cut out
    // first. An empty text gives 0.
    int value = 0;

    // Capping at every step keeps the next product near one million at most, so a digit run of any
    // length cannot overflow an int.
    for (auto c : digits)
        value = juce::jmin (100000, value * 10 + (int) (c - '0'));

    return value;
}

/** "C4", "C#3", "Db3", "C-1": the note number, or nothing when the text is not a note name.
    A flat reads as the sharp below it, so "Db3" and "C#3" are both 49. */
std::optional<int> noteFromName (const juce::String& name)
{
    static const juce::String letters ("CDEFGAB");
    // Semitones above C, in the same order as the letters string, because the position found there
    // is the index used here.
    static const int pitchOfLetter[] = { 0, 2, 4, 5, 7, 9, 11 };

    if (name.isEmpty())
        return std::nullopt;

    // Only the first character is made upper case, so "c4" is accepted as well as "C4".
    const auto letter = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (name[0]));

    if (letter < 0)
        return std::nullopt;

    // Reading one place past the last character yields the null terminator, so a lone "C" passes
    // through the sign tests and is rejected at the octave.
    int pos = 1;
    int pitch = pitchOfLetter[letter];

    if (name[pos] == '#')
    {
        ++pitch;
        ++pos;
    }
    else if (name[pos] == 'b' || name[pos] == 'B')
    {
        // The first character is always the letter, so a "b" is a flat only in second place: "b3"
        // is 59 and "bb3" is 58. The pitch may drop to -1, which is right for "Cb4": -1 + 60 = 59,
        // the same as B3.
        --pitch;
        ++pos;
    }

    const bool negative = name[pos] == '-';

    if (negative)
        ++pos;

    const auto octaveText = name.substring (pos);

    // The octave must be present and must end the text. "C" and "C4x" are therefore no note names,
    // and noteLimitFromText goes on to look for plain digits.
    if (octaveText.isEmpty() || ! octaveText.containsOnly ("0123456789"))
        return std::nullopt;

    // Octave -1 starts at note 0, hence the + 1: "C4" gives 0 + 5 * 12 = 60. The result is not
    // limited to 0..127, so "C10" gives 132 and "Cb-1" gives -1; the caller limits it.
    const auto octave = juce::jmin (digitsValue (octaveText), 100) * (negative ? -1 : 1);
    return pitch + (octave + 1) * 12;
}

} // namespace

//==============================================================================
CasmPanel::CasmPanel()
    : globalButton (uiText (texts::global)),
      sectionButton (uiText (texts::section)),
      copyCasmButton (uiText (texts::copyCasm)),
      copyMixerButton (uiText (texts::copyMixer))
{
    // The channel, scope and root labels start empty because their texts depend on the settings
    // and are written by showSettings.
    setUpLabel (channelLabel, {}, theme::accent);
    channelLabel.setJustificationType (juce::Justification::centredRight);
    setUpLabel (scopeInfoLabel, {}, theme::success);
    setUpLabel (rootValueLabel, {}, theme::text);

    const std::pair<juce::Label*, const char*> captions[] = {
        { &titleLabel, texts::title }, { &scopeLabel, texts::scope }, { &roleLabel, texts::role }, { &ntrLabel, texts::ntr },
        { &nttLabel, texts::ntt }, { &loLabel, texts::lo }, { &hiLabel, texts::hi }, { &highKeyLabel, texts::highKey },
        { &rtrLabel, texts::rtr }, { &rootLabel, texts::root }, { &mixerLabel, texts::mixer }, { &flagsLabel, texts::flags },
        { &volumeLabel, texts::volume }, { &panLabel, texts::pan }, { &reverbLabel, texts::reverb }, { &chorusLabel, texts::chorus },
    };

    for (const auto& [label, caption] : captions)
        setUpLabel (*label, uiText (caption), theme::textDim);

    highKeyLabel.setTooltip (uiText (texts::highKeyTip));
    rtrLabel.setTooltip (uiText (texts::rtrTip));

    addItems (roleBox, texts::roles);
    addItems (ntrBox, texts::rules);

    for (int key = 0; key < 12; ++key)
        highKeyBox.addItem (noteNames[(size_t) key], key + 1);

    addItems (rtrBox, texts::retrigger);
    // The normal tables are loaded first; showSettings and ntrEdited swap the list when the rule
    // calls for it.
    fillNttList (false);

    // The buttons show the scope that showSettings is given, never a state of their own.
    globalButton.setClickingTogglesState (false);
    sectionButton.setClickingTogglesState (false);
    // The callback is tested at the click and not here, so the owner can assign it after
    // construction or leave it unset.
    globalButton.onClick = [this] { if (onScopeChanged) onScopeChanged (false); };
    sectionButton.onClick = [this] { if (onScopeChanged) onScopeChanged (true); };

    muteToggle.setButtonText (uiText (texts::mute));
    bypassToggle.setButtonText (uiText (texts::bypass));
    minorToggle.setButtonText (uiText (texts::minor));
    majorToggle.setButtonText (uiText (texts::major));
    c7Toggle.setButtonText (uiText (texts::c7));

    copyCasmButton.onClick = [this] { if (onCopyCasm) onCopyCasm(); };
    copyMixerButton.onClick = [this] { if (onCopyMixer) onCopyMixer(); };

    for (auto* slider : { &loSlider, &hiSlider, &volumeSlider, &panSlider, &reverbSlider, &chorusSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setRange (0.0, 127.0, 1.0);
    }

    for (auto* slider : { &loSlider, &hiSlider })
    {
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 72, 20);
        // The limits read as note name and number, 60 as "C4 (60)". noteLimitFromText accepts that
        // same form, so confirming the text box unchanged keeps the value.
        slider->textFromValueFunction = [] (double value)
        {
            const auto n = (int) value;
            return noteName (n) + " (" + juce::String (n) + ")";
        };
        slider->valueFromTextFunction = [] (const juce::String& typed) { return (double) noteLimitFromText (typed); };
        // The text box was filled before the functions above were set, so it has to be written
        // again to show the note form.
        slider->updateText();
    }

    struct MixerSlider { juce::Slider& slider; double reset; };

    for (auto& m : { MixerSlider { volumeSlider, 100.0 }, MixerSlider { panSlider, 64.0 },
                     MixerSlider { reverbSlider, 0.0 }, MixerSlider { chorusSlider, 0.0 } })
    {
        m.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
        // A double click, or a single click with Alt held, returns the slider to its reset value:
        // 100 for volume, 64 (the centre) for pan and 0 for both effects.
        m.slider.setDoubleClickReturnValue (true, m.reset, juce::ModifierKeys::altModifier);
    }

    // Turns the id back into the stored value, the reverse of itemIdFor. The handlers below each
    // keep their own copy, since this local ends with the constructor.
    auto reportSelectedId = [this] (juce::ComboBox& box, const char* key) { report (key, box.getSelectedId() - 1); };

    roleBox.onChange = [this, reportSelectedId] { reportSelectedId (roleBox, "role"); };
    ntrBox.onChange = [this] { ntrEdited(); };
    // The high key depends on the chosen table, so its enabled state is worked out again after the
    // report.
    nttBox.onChange = [this, reportSelectedId]
    {
        reportSelectedId (nttBox, "ntt");
        updateHighKeyEnabled();
    };
    highKeyBox.onChange = [this, reportSelectedId] { reportSelectedId (highKeyBox, "highKey"); };
    rtrBox.onChange = [this, reportSelectedId] { reportSelectedId (rtrBox, "rtr"); };

    struct SliderKey { juce::Slider& slider; const char* key; };

    for (auto& s : { SliderKey { loSlider, "lo" }, SliderKey { hiSlider, "hi" }, SliderKey { volumeSlider, "volume" },
                     SliderKey { panSlider, "pan" }, SliderKey { reverbSlider, "reverb" }, SliderKey { chorusSlider, "chorus" } })
    {
        // The handler must copy the slider's address and the key. The SliderKey entries are
        // temporaries that are gone after the loop, while the slider is a member and the key a
        // string literal. The toggles below follow the same pattern.
        auto* slider = &s.slider;
        auto* key = s.key;
        slider->onValueChange = [this, slider, key] { report (key, (int) slider->getValue()); };
    }

    struct ToggleKey { juce::ToggleButton& toggle; const char* key; };

    for (auto& t : { ToggleKey { muteToggle, "mute" }, ToggleKey { bypassToggle, "bypass" }, ToggleKey { minorToggle, "minor" },
                     ToggleKey { majorToggle, "major" }, ToggleKey { c7Toggle, "c7" } })
    {
        auto* toggle = &t.toggle;
        auto* key = t.key;
        toggle->onClick = [this, toggle, key] { report (key, toggle->getToggleState() ? 1 : 0); };
    }

    // The controls are children of rows and not of the panel, so they scroll together. A new
    // control has to be added here and also to the placements in resized, or it stays without
    // bounds.
    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &channelLabel, &scopeLabel, &scopeInfoLabel, &globalButton, &sectionButton,
             &roleLabel, &ntrLabel, &nttLabel, &loLabel, &hiLabel, &highKeyLabel, &rtrLabel, &rootLabel,
             &rootValueLabel, &mixerLabel, &flagsLabel, &roleBox, &ntrBox, &nttBox, &highKeyBox, &rtrBox,
             &loSlider, &hiSlider, &volumeSlider, &panSlider, &reverbSlider, &chorusSlider,
             &volumeLabel, &panLabel, &reverbLabel, &chorusLabel,
             &muteToggle, &bypassToggle, &minorToggle, &majorToggle, &c7Toggle, &copyCasmButton, &copyMixerButton })
        rows.addAndMakeVisible (child);

    // The rows scroll only when the panel is lower than their smallest height.
    viewport.setViewedComponent (&rows, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);
}

CasmPanel::~CasmPanel()
{
    // Detaches the rows while both components still exist, so the order in which the members are
    // destroyed does not matter. The false here and in the constructor means the viewport does not
    // own them.
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void CasmPanel::report (const char* key, int value)
{
    // Every edit of a setting leaves the panel here. While showSettings runs, updating is true and
    // nothing is reported, so displaying a channel cannot be mistaken for an edit.
    if (! updating && onValueChanged)
        onValueChanged (juce::String (key), value);
}

// Reports the new rule and, when the change enters or leaves the guitar rule, a new table as well,
// because the old choice has no counterpart in the other list. The owner then gets two calls,
// "ntr" first and "ntt" second.
void CasmPanel::ntrEdited()
{
    const auto rule = ntrBox.getSelectedId() - 1;
    report ("ntr", rule);

    // Between Root Fixed and Root Trans the table list and its choice stay as they are.
    const auto guitar = rule == TranspositionRule::guitar;

    if (guitar != (nttListKind == 1))
    {
        fillNttList (guitar);
        // Id 2 is Stroke in the guitar list and id 3 is Chord in the normal one. They must name
        // the same entries as the constants reported next. The box is set silently, so its own
        // handler does not report the table a second time.
        nttBox.setSelectedId (guitar ? 2 : 3, juce::dontSendNotification);
        report ("ntt", guitar ? TranspositionTable::gtrStroke : TranspositionTable::chord);
    }

    updateHighKeyEnabled();
}

// Reads the boxes and not a settings object, so it has to run after they hold their new values;
// showSettings therefore calls it last.
void CasmPanel::updateHighKeyEnabled()
{
    // The high key has no meaning for drums, the guitar rule or a fixed table.
    const auto fixedTable = nttListKind == 0 && nttBox.getSelectedId() == fixedTableId;
    highKeyBox.setEnabled (roleBox.getSelectedId() != drumRoleId && ntrBox.getSelectedId() != guitarRuleId && ! fixedTable);
}

// Swaps the entries only when the kind of list changes, and so leaves the selection alone
// otherwise. A swap clears the selection, and the caller must choose an entry afterwards.
// nttListKind has to start at a value other than 0, or the constructor's first call would leave
// the box empty.
void CasmPanel::fillNttList (bool guitar)
{
    const auto kind = guitar ? 1 : 0;

    if (kind == nttListKind)
        return;

    nttListKind = kind;
    nttBox.clear (juce::dontSendNotification);

    if (guitar)
        addItems (nttBox, texts::guitar);
    else
        addItems (nttBox, texts::tables);
}

// Writes the given settings into every control without notifying anyone. The section name is used
// only in section scope; without sections the section button is disabled.
void CasmPanel::showSettings (const ChannelSettings& settings, int channel, bool sectionScope,
                              const juce::String& sectionName, bool hasSections)
{
    // Restores the flag on every way out of the method.
    const juce::ScopedValueSetter<bool> showing (updating, true);

    channelLabel.setText (uiText (texts::channel) + juce::String (channel), juce::dontSendNotification);

    globalButton.setToggleState (! sectionScope, juce::dontSendNotification);
    sectionButton.setToggleState (sectionScope, juce::dontSendNotification);
    sectionButton.setEnabled (hasSections);

    scopeInfoLabel.setText (sectionScope ? uiText (texts::editedSection) + sectionName : uiText (texts::globalDefaults),
                            juce::dontSendNotification);
    scopeInfoLabel.setColour (juce::Label::textColourId, sectionScope ? theme::success : theme::textMuted);

    roleBox.setSelectedId (itemIdFor (settings.role), juce::dontSendNotification);
    ntrBox.setSelectedId (itemIdFor (settings.ntr), juce::dontSendNotification);
    // The list must be right before the table is selected, since a swap clears the box and the
    // same id names different entries in the two lists.
    fillNttList (settings.ntr == TranspositionRule::guitar);
    nttBox.setSelectedId (itemIdFor (settings.ntt), juce::dontSendNotification);

    // Unlike the three boxes above, which show no entry for an unknown value, these two show the
    // nearest one: a retrigger value of 9 appears as the last entry. Only the display is limited;
    // the settings object is not changed.
    highKeyBox.setSelectedId (juce::jlimit (0, 11, settings.highKey) + 1, juce::dontSendNotification);
    rtrBox.setSelectedId (juce::jlimit (0, 6, settings.rtr) + 1, juce::dontSendNotification);

    loSlider.setValue (settings.loLimit, juce::dontSendNotification);
    hiSlider.setValue (settings.hiLimit, juce::dontSendNotification);

    rootValueLabel.setText (rootText (settings), juce::dontSendNotification);

    muteToggle.setToggleState (settings.mute, juce::dontSendNotification);
    bypassToggle.setToggleState (settings.bypassChord, juce::dontSendNotification);
    minorToggle.setToggleState (settings.minorLayer, juce::dontSendNotification);
    majorToggle.setToggleState (settings.majorLayer, juce::dontSendNotification);
    c7Toggle.setToggleState (settings.c7Bypass, juce::dontSendNotification);

    volumeSlider.setValue (settings.volume, juce::dontSendNotification);
    panSlider.setValue (settings.pan, juce::dontSendNotification);
    reverbSlider.setValue (settings.reverb, juce::dontSendNotification);
    chorusSlider.setValue (settings.chorus, juce::dontSendNotification);

    updateHighKeyEnabled();
}

//==============================================================================
juce::String CasmPanel::rootText (const ChannelSettings& settings)
{
    // Bass, chord, phrase and pad show a fixed text and ignore rootNote. Drums and all remaining
    // roles show the stored note, for example "C4 (60) - bypass".
    switch (settings.role)
    {
        case ChannelRole::bass:
            return uiText (texts::bassRoot);   // the device's bass root, not noteName (48), which is C3

        case ChannelRole::chord:
        case ChannelRole::phrase:
        case ChannelRole::pad:
            return uiText (texts::chordRoot);

        default:
            break;
    }

    const auto named = noteName (settings.rootNote) + " (" + juce::String (settings.rootNote);
    return named + uiText (settings.role == ChannelRole::drum ? texts::drumRoot : texts::bypassRoot);
}

// Tries three readings in turn: a number in parentheses, a note name, then the first run of
// digits. Each result is limited to 0..127, so "200" gives 127, and text without digits gives 0.
int CasmPanel::noteLimitFromText (const juce::String& typed)
{
    const auto t = typed.trim();

    // The shown form "C4 (60)": the number in parentheses is the value.
    const auto open = t.indexOfChar ('(');

    if (open >= 0)
    {
        // A missing closing parenthesis is tolerated: "C4 (60" still reads as 60. If the inside is
        // not purely digits, the next readings are tried.
        const auto close = t.indexOfChar (open + 1, ')');
        const auto inside = t.substring (open + 1, close >= 0 ? close : t.length()).trim();

        if (inside.isNotEmpty() && inside.containsOnly ("0123456789"))
            return juce::jlimit (0, 127, digitsValue (inside));
    }

    if (const auto named = noteFromName (t))
        return juce::jlimit (0, 127, *named);

    const auto firstDigit = t.indexOfAnyOf ("0123456789");

    if (firstDigit < 0)
        return 0;

    // Reached by plain numbers, "60", and by digits after other text: "note 72" gives 72.
    return juce::jlimit (0, 127, digitsValue (t.substring (firstDigit).initialSectionContainingOnly ("0123456789")));
}

//==============================================================================
namespace
{

/** The layout's heights: as they are drawn when the panel has room, and the least each may
    shrink to, at which every control still reads and works. */
struct Spacing
{
    // The tables below and spacingFor fill these fields by position. All are ints, so a swapped
    // pair compiles without complaint; keep the order the same in all of them.
    int header, scopeRow, scopeInfo, settingRow, rootRow, flagsLabel, toggle, mixerLabel, mixerRow, copyButton;
    int afterHeader, afterScope, afterScopeInfo, afterRow, beforeFlags, beforeMixer, beforeCopy, betweenCopies;
};

constexpr Spacing fullSpacing    { 24, 24, 16, 24, 20, 18, 22, 18, 22, 26,   6, 2, 6, 4, 4, 8, 6, 4 };
constexpr Spacing tightSpacing   { 20, 20, 16, 20, 18, 16, 18, 16, 18, 22,   2, 1, 2, 1, 1, 3, 2, 2 };
constexpr int panelMargin = 10;

// Must add up exactly the rows and gaps that layoutFor cuts off, including the gap after the root
// row and after each mixer row. The full spacing totals 622 and the tight one 477.
int heightOf (const Spacing& s)
{
    return s.header + s.afterHeader + s.scopeRow + s.afterScope + s.scopeInfo + s.afterScopeInfo
         + 7 * (s.settingRow + s.afterRow) + s.rootRow + s.afterRow
         + s.beforeFlags + s.flagsLabel + 5 * s.toggle
         + s.beforeMixer + s.mixerLabel + 4 * (s.mixerRow + s.afterRow)
         + s.beforeCopy + s.copyButton + s.betweenCopies + s.copyButton;
}

/** The spacing for an inner height: full when it has room, else every height as far between
    its tight and its full value as the room allows, rounded down so that the whole fits. */
Spacing spacingFor (int innerHeight)
{
    const auto full = heightOf (fullSpacing), tight = heightOf (tightSpacing);

    if (innerHeight >= full)
        return fullSpacing;

    // For an inner height of 550 the share is (550 - 477) / (622 - 477), about 0.503. A setting
    // row then gets 20 + floor(4 * 0.503) = 22. Below the tight height the share stays 0.
    const auto share = juce::jlimit (0.0, 1.0, (double) (innerHeight - tight) / (double) (full - tight));
    const auto between = [share] (int tightValue, int fullValue)
    {
        return tightValue + (int) std::floor ((fullValue - tightValue) * share);
    };

    const auto& f = fullSpacing;
    const auto& t = tightSpacing;
    return { between (t.header, f.header), between (t.scopeRow, f.scopeRow), between (t.scopeInfo, f.scopeInfo),
             between (t.settingRow, f.settingRow), between (t.rootRow, f.rootRow), between (t.flagsLabel, f.flagsLabel),
             between (t.toggle, f.toggle), between (t.mixerLabel, f.mixerLabel), between (t.mixerRow, f.mixerRow),
             between (t.copyButton, f.copyButton), between (t.afterHeader, f.afterHeader),
             between (t.afterScope, f.afterScope), between (t.afterScopeInfo, f.afterScopeInfo),
             between (t.afterRow, f.afterRow), between (t.beforeFlags, f.beforeFlags),
             between (t.beforeMixer, f.beforeMixer), between (t.beforeCopy, f.beforeCopy),
             between (t.betweenCopies, f.betweenCopies) };
}

} // namespace

int CasmPanel::fullHeight()
{
    // 622 plus a margin of 10 above and below: 642. Any height beyond this stays empty under the
    // last button.
    return heightOf (fullSpacing) + 2 * panelMargin;
}

int CasmPanel::smallestHeight()
{
    // 477 plus both margins: 497, the height at which scrolling takes over from shrinking.
    return heightOf (tightSpacing) + 2 * panelMargin;
}

// Cuts the rows off the top of the area one after another, so the order of the statements is the
// order on screen. It only computes rectangles and touches no component.
CasmPanel::Layout CasmPanel::layoutFor (juce::Rectangle<int> localBounds)
{
    Layout l;
    auto area = localBounds.reduced (panelMargin);
    const auto s = spacingFor (area.getHeight());

    auto header = area.removeFromTop (s.header);
    l.channel = header.removeFromRight (70);
    l.title = header;

    area.removeFromTop (s.afterHeader);
    auto scopeRow = area.removeFromTop (s.scopeRow);
    l.scopeLabel = scopeRow.removeFromLeft (56);
    l.globalButton = scopeRow.removeFromLeft (80);
    scopeRow.removeFromLeft (4);
    l.sectionButton = scopeRow.removeFromLeft (80);

    area.removeFromTop (s.afterScope);
    l.scopeInfo = area.removeFromTop (s.scopeInfo);
    area.removeFromTop (s.afterScopeInfo);

    // Takes the whole row as the control first and then cuts the 78 pixel caption from its left,
    // which leaves the control the remaining width.
    auto settingRow = [&area, &s] (int height, juce::Rectangle<int>& caption, juce::Rectangle<int>& control)
    {
        control = area.removeFromTop (height);
        caption = control.removeFromLeft (78);
        area.removeFromTop (s.afterRow);
    };

    settingRow (s.settingRow, l.roleLabel, l.roleBox);
    settingRow (s.settingRow, l.ntrLabel, l.ntrBox);
    settingRow (s.settingRow, l.nttLabel, l.nttBox);
    settingRow (s.settingRow, l.loLabel, l.loSlider);
    settingRow (s.settingRow, l.hiLabel, l.hiSlider);
    settingRow (s.settingRow, l.highKeyLabel, l.highKeyBox);
    settingRow (s.settingRow, l.rtrLabel, l.rtrBox);
    settingRow (s.rootRow, l.rootLabel, l.rootValue);

    area.removeFromTop (s.beforeFlags);
    l.flagsLabel = area.removeFromTop (s.flagsLabel);

    for (auto* toggle : { &l.mute, &l.bypass, &l.minor, &l.major, &l.c7 })
        *toggle = area.removeFromTop (s.toggle);

    area.removeFromTop (s.beforeMixer);
    l.mixerLabel = area.removeFromTop (s.mixerLabel);
    settingRow (s.mixerRow, l.volumeLabel, l.volumeSlider);
    settingRow (s.mixerRow, l.panLabel, l.panSlider);
    settingRow (s.mixerRow, l.reverbLabel, l.reverbSlider);
    settingRow (s.mixerRow, l.chorusLabel, l.chorusSlider);

    area.removeFromTop (s.beforeCopy);
    l.copyCasm = area.removeFromTop (s.copyButton);
    area.removeFromTop (s.betweenCopies);
    l.copyMixer = area.removeFromTop (s.copyButton);

    return l;
}

juce::Rectangle<int> CasmPanel::rowsBoundsFor (juce::Rectangle<int> localBounds)
{
    // Below its smallest height the panel scrolls its rows, which keep that height.
    const auto scrolls = localBounds.getHeight() < smallestHeight();
    // For a panel 300 wide and 400 high this gives 290 by 497. Inside the margins 477 remain,
    // exactly the tight spacing, so the last row is not cut off. From 497 upwards the rows fill
    // the panel.
    return { juce::jmax (0, localBounds.getWidth() - (scrolls ? scrollBarThickness : 0)),
             juce::jmax (localBounds.getHeight(), smallestHeight()) };
}

void CasmPanel::resized()
{
    viewport.setBounds (getLocalBounds());
    // Keeps the current position, because the viewport scrolls by moving its content; placing the
    // rows at 0, 0 would jump to the top on each resize.
    rows.setBounds (rowsBoundsFor (getLocalBounds()).withPosition (rows.getPosition()));

    // Uses the bounds of the rows, not of the panel, as they may be taller and narrower than the
    // panel when it scrolls.
    const auto l = layoutFor (rows.getLocalBounds());

    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] = {
        { &titleLabel, l.title }, { &channelLabel, l.channel }, { &scopeLabel, l.scopeLabel },
        { &globalButton, l.globalButton }, { &sectionButton, l.sectionButton }, { &scopeInfoLabel, l.scopeInfo },
        { &roleLabel, l.roleLabel }, { &roleBox, l.roleBox }, { &ntrLabel, l.ntrLabel }, { &ntrBox, l.ntrBox },
        { &nttLabel, l.nttLabel }, { &nttBox, l.nttBox }, { &loLabel, l.loLabel }, { &loSlider, l.loSlider },
        { &hiLabel, l.hiLabel }, { &hiSlider, l.hiSlider }, { &highKeyLabel, l.highKeyLabel },
        { &highKeyBox, l.highKeyBox }, { &rtrLabel, l.rtrLabel }, { &rtrBox, l.rtrBox },
        { &rootLabel, l.rootLabel }, { &rootValueLabel, l.rootValue }, { &flagsLabel, l.flagsLabel },
        { &muteToggle, l.mute }, { &bypassToggle, l.bypass }, { &minorToggle, l.minor }, { &majorToggle, l.major },
        { &c7Toggle, l.c7 }, { &mixerLabel, l.mixerLabel }, { &volumeLabel, l.volumeLabel },
        { &volumeSlider, l.volumeSlider }, { &panLabel, l.panLabel }, { &panSlider, l.panSlider },
        { &reverbLabel, l.reverbLabel }, { &reverbSlider, l.reverbSlider }, { &chorusLabel, l.chorusLabel },
        { &chorusSlider, l.chorusSlider }, { &copyCasmButton, l.copyCasm }, { &copyMixerButton, l.copyMixer },
    };

    for (const auto& [component, bounds] : placements)
        component->setBounds (bounds);
}

void CasmPanel::paint (juce::Graphics& g)
{
    // Drawn on the panel behind the viewport, so the background stays still while the rows scroll.
    paintPanelBackground (g, getLocalBounds());
}

} // namespace orvek

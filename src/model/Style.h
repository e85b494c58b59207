#pragma once

#include "ChannelSettings.h"
#include "PartConfig.h"
#include "Section.h"
#include "StyleEvent.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <vector>

namespace orvek
{

class SetupRegion;

using EventList = std::vector<StyleEvent>;

/** Note-on count and range of one channel. */
struct NoteStats
{
    int32_t count = 0;
    int32_t lowest = 127;
    int32_t highest = 0;
};

/** How a style fits the device's limits (16-bit section-relative ticks). */
struct DeviceSizeReport
{
    int32_t totalEvents = 0;
    int32_t maxSectionEvents = 0;
    juce::String maxSectionName;
    int32_t estimatedBytes = 0;
    juce::String overflowList;
    int32_t maxMeasures = 0;
};

/** The one in-memory accompaniment style: sections as windows on one shared timeline of
    sixteen per-channel event lists, with global and per-section channel settings.
    Touched on the message thread only; it owns everything by value and moves as a whole. */
class Style
{
public:
    Style() = default;

    juce::String name { "New Style" };
    juce::String sourceFileName;
    juce::StringArray cfgPanelLines;
    int32_t introKey = 0;
    int32_t endingKey = 0;
    int32_t ppqn = 480;
    int32_t styleIcon = 0;
    double tempoBpm = 120.0;
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    std::array<EventList, 16> channelEvents;
    std::vector<Section> sections;
    int32_t initTick = 0;
    bool initEnabled = true;
    ChannelSettingsTable globalChannels {};
    std::map<juce::String, ChannelSettingsTable> sectionChannels;
    bool hasCasmExtension = true;
    juce::String importSummary;
    juce::StringArray importWarnings;

    //==============================================================================
    /** Empties the style in place; keeps the CFG panel lines, the Intro and Ending keys and
        the import warnings, and sets the global presets. */
    void reset();

    /** Tick where the set-up region ends: initTick when above 0, else the start of the first
        listed section, else 0. Which events are set-up events is SetupRegion's to say. */
    int setupEndTick() const;

    //==============================================================================
    // Presets and packed rules
    void resetGlobalChannels();
    void initSectionChannels (const Section& section);
    void deriveChannelRoles();
    bool hasDrumBank (int channelIndex) const;
    void makeDrumChannel (int channelIndex);
    PartConfigSet sectionPartConfig (const Section& section) const;
    PartConfigSet globalPartConfig() const;

    //==============================================================================
    // Editing
    Section* findSection (const juce::String& sectionName);
    const Section* findSection (const juce::String& sectionName) const;

    /** The record to change. A section without a table of its own first gets one that holds
        what it plays at that moment (playedChannelTable), so creating it changes nothing the
        device or the preview does. */
    ChannelSettings& channelSettingsForEdit (bool sectionScope, const juce::String& sectionName, int channel);
    const ChannelSettings& channelSettings (bool sectionScope, const juce::String& sectionName, int channel) const;

    /** What a section without a table of its own plays: the global table with the tables its
        kind sets on channels 11..16 (as sectionPartConfig packs them) and the mixer values it
        plays (playedMixerValues). */
    ChannelSettingsTable playedChannelTable (const Section& section) const;

    /** A controller value at a section's start tick (that section's own value) or, for tick 0
        where no section starts, in the set-up (setSetupController). A section's own value
        replaces every event of the controller in its first five ticks, else is appended. */
    void setControllerAt (int channel, int controller, int value, int tick);

    /** The set-up value of a controller: the last set-up event of it takes the value, else one
        is appended at tick 0. False, with nothing written, when the style has no set-up tick
        free of a section start there (a ZKV file's style, or one whose first section starts
        at a set-up tick of 0). */
    bool setSetupController (int channel, int controller, int value);

    void deriveMixerFromControllers();

    /** Gives every section a table (as channelSettingsForEdit would) and sets its mixer values
        to those it plays, so that the panels and the CFG file show what the device gets after
        the controller events changed. */
    void syncSectionMixers();

    /** The volume, pan, reverb and chorus that a channel (index 0..15) plays as
        deriveMixerFromControllers reads them: the set-up values, and with a section its own
        values of its first five ticks over them. Written into `into`; its other fields stay. */
    void playedMixerValues (const Section* section, int channelIndex, ChannelSettings& into) const;

    /** The same with the style's SetupRegion built once by the caller, for a walk over many
        sections: the region is valid while the sections and the set-up tick stay. */
    void playedMixerValues (const Section* section, int channelIndex, ChannelSettings& into,
                            const SetupRegion& setup) const;

    NoteStats noteStats (int channelIndex, const Section* section) const;
    DeviceSizeReport deviceSizeReport() const;
    int thinControllers (int minGap);

    void sortSections();
    bool moveSectionTo (int from, int to);
    bool moveSectionToPosition (int index, int position);
    void reorderSectionsOfKind (int kind, const std::vector<int>& order);

private:
    void appendController (size_t slot, int controller, int value, int tick);
    ChannelSettingsTable playedChannelTable (const Section& section, const SetupRegion& setup) const;
};

/** numerator * ppqn * 4 / denominator, integer arithmetic, no lower bound; computed without
    overflow and clamped to the int32 range, 0 when the denominator is 0. */
int ticksPerMeasure (const Style& style);

/** Stable sort of an event list by tick only. */
void sortEventList (EventList& events);

} // namespace orvek

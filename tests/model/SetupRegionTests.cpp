/*
 * Tests which ticks count as set-up, and how that border decides between a value for the whole
 * style and a section's own. The first test makes a SetupRegion straight from a style's section
 * starts and set-up tick. The others share one small style with volume and program at tick 0 and
 * again at Main1's start, and follow those events through mixer derivation, edits and the sync
 * into the section tables.
 */
#include "model/SetupRegion.h"

#include "support/StyleBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvek
{
namespace
{

using test::StyleBuilder;
using Strings = std::vector<std::string>;

TEST (SetupRegion, eventsAtOrBeforeTheSetupTickButNotAtASectionStart)
{
    struct Case
    {
        const char* what;
        int initTick;
        bool enabled;
        // The first row lists them out of order, so the region cannot count on the earliest start
        // coming first.
        std::vector<int> sectionStarts;
        std::vector<int> inside, outside;
    };

    const Case cases[] = {
        { "a Yamaha style: SInt at 0, the first section at the set-up tick", 7680, true, { 130560, 7680, 23040 },
          { 0, 1, 7679 }, { 7680, 7681, 23040 } },
        { "no section at the set-up tick: the tick itself is set-up", 1920, true, { 3840 },
          { 0, 1920 }, { 1921, 3840 } },
        { "a set-up tick of 0 where the first section starts", 0, true, { 0, 1920 },
          {}, { 0, 1, 1920 } },
        { "a set-up tick of 0 with no section there", 0, true, { 1920 },
          { 0 }, { 1, 1920 } },
        { "a section inside the set-up region keeps only its start", 3840, true, { 960, 3840 },
          { 0, 959, 961, 3839 }, { 960, 3840 } },
        { "switched off, as after a device file", 1920, false, { 0, 3840 },
          {}, { 0, 1, 1920 } },
        { "a set-up tick below 0", -5, true, { 0 },
          {}, { 0, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StyleBuilder builder;
        builder.initTick (c.initTick).mainSectionsAt (c.sectionStarts);

        auto style = builder.build();
        // Set before the region is made, because the region is constructed from the finished
        // style.
        style.initEnabled = c.enabled;
        const SetupRegion region (style);

        for (const auto tick : c.inside)
            EXPECT_TRUE (region.contains (tick)) << tick;

        for (const auto tick : c.outside)
            EXPECT_FALSE (region.contains (tick)) << tick;

        // This is the plain set-up tick even when the region is switched off or the tick is below
        // 0, so it does not tell by itself whether any tick is inside.
        EXPECT_EQ (region.lastTick(), c.initTick);
    }
}

//==============================================================================
// The Yamaha case: "SInt" at 0, the import's set-up tick at Main1's start, Main1 setting its
// own volume and program there and Main2 setting nothing.
Style yamahaLikeStyle()
{
    return StyleBuilder()
               .initTick (1920)
               .section (SectionKind::Main, 1, 1920, 3840)
               .section (SectionKind::Main, 2, 3840, 5760)
               .controller (1, 0, 7, 100)
               .program (1, 0, 5)
               .controller (1, 1920, 7, 11)     // Main1's own
               .program (1, 1920, 9)
               .note (1, 1930, 60, 100, 10)
               .note (1, 3850, 60, 100, 10)
               .build();
}

TEST (SetupRegion, mixerDerivationGivesTheFirstSectionsStartValueToItAlone)
{
    auto style = yamahaLikeStyle();
    style.initSectionChannels (style.sections[0]);
    style.initSectionChannels (style.sections[1]);
    style.deriveMixerFromControllers();

    // The 100 at tick 0 is the last volume inside the set-up. The 11 at 1920 sits on Main1's
    // start, so Main2, which sets no volume, falls back to 100 and not to 11.
    EXPECT_EQ (style.globalChannels[0].volume, 100);
    EXPECT_EQ (style.channelSettings (true, "Main1", 1).volume, 11);
    EXPECT_EQ (style.channelSettings (true, "Main2", 1).volume, 100);
}

TEST (SetupRegion, mixerEditsOfEitherScopeReachOnlyWhatTheyMean)
{
    struct Case { const char* what; bool sectionScope; Strings events; int main1, main2; };

    const Case cases[] = {
        { "Main1's own value stays Main1's", true, { "0:100", "1920:40" }, 40, 100 },
        { "the set-up value reaches Main2, which sets none", false, { "0:40", "1920:11" }, 11, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto style = yamahaLikeStyle();
        style.deriveMixerFromControllers();

        // The section edit overwrites the 11 at tick 1920 and leaves the 100 at 0. The set-up edit
        // does the reverse, and Main1 stays at 11 because its own event comes later.
        if (c.sectionScope)
            style.setControllerAt (1, 7, 40, 1920);
        else
            ASSERT_TRUE (style.setSetupController (1, 7, 40));

        // Needed before the comparison: the edits go to the events, and this brings the tables in
        // line with them.
        style.syncSectionMixers();

        EXPECT_EQ (test::controllerEvents (style, 1, 7), c.events);
        EXPECT_EQ (style.channelSettings (true, "Main1", 1).volume, c.main1);
        EXPECT_EQ (style.channelSettings (true, "Main2", 1).volume, c.main2);
    }
}

TEST (SetupRegion, syncingTheMixerGivesEverySectionATableOfWhatItPlays)
{
    auto style = yamahaLikeStyle();
    style.globalChannels[0].volume = 77;   // what a table-less section would show, not what it plays
    // Taken before the sync, while Main2 has no table, so the last check shows that its new table
    // keeps the rules it played by.
    const auto rules = style.sectionPartConfig (style.sections[1]);

    style.syncSectionMixers();

    EXPECT_EQ (test::describeSectionTables (style), "Main1 Main2");
    EXPECT_EQ (style.channelSettings (true, "Main1", 1).volume, 11);
    EXPECT_EQ (style.channelSettings (true, "Main2", 1).volume, 100);
    EXPECT_EQ (style.sectionPartConfig (style.sections[1]), rules);
}

} // namespace
} // namespace orvek

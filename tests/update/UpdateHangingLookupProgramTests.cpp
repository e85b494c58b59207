// The real program while its update host's name lookup hangs (the hanging lookup preloaded into
// it, 30 s a lookup): quitting during the scheduled check or the download, and Escape on the
// progress window, return at once, leave no file, and the program ends cleanly, also in the
// sanitizer build.

#include "HangingLookup.h"
#include "UpdateProgramRig.h"

#include <cstdlib>

namespace orvek
{
namespace
{

using namespace test;

class HangingLookupProgram : public UpdateProgramRig
{
protected:
    ProgramOptions hangingOptions()
    {
        auto o = options();
        const auto* preloaded = std::getenv ("LD_PRELOAD");
        o.environment["LD_PRELOAD"] = juce::String (ORVEK_HANGING_LOOKUP)
                                    + (preloaded != nullptr && *preloaded != '\0' ? ":" + juce::String (preloaded) : juce::String());
        o.environment["ORVEK_LOOKUP_HANG_SECONDS"] = "30";
        o.environment["ORVEK_LOOKUP_HANG_LOG"] = lookupLog.getFullPathName();

       #if ORVEK_SANITIZED_PROGRAM
        // JUCE opens the X libraries itself and closes them at quit, before the leak check, which
        // then cannot tell where their allocations came from. Loaded from the start they stay,
        // and what they keep to the end is theirs, not ours.
        o.environment["LD_PRELOAD"] << ":libX11.so.6:libXext.so.6:libXcursor.so.1:libXinerama.so.1:libXrender.so.1:libXrandr.so.2";
        const auto suppressions = server.workFolder().file ("lsan.supp");
        suppressions.replaceWithText ("leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\n");
        const auto* lsan = std::getenv ("LSAN_OPTIONS");
        o.environment["LSAN_OPTIONS"] = (lsan != nullptr && *lsan != '\0' ? juce::String (lsan) + ":" : juce::String())
                                      + "suppressions=" + suppressions.getFullPathName();
       #endif

        return o;
    }

    bool lookupLogged (const char* what) const
    {
        return lookupLog.loadFileAsString().contains (juce::String (what) + " " + hangingHost);
    }

    static juce::String hangingAddress (const char* path)
    {
        return juce::String ("https://") + hangingHost + path;
    }

    /** Quits through the window's close button while the lookup still hangs: the program ends
        with 0, long before the lookup would, and leaves nothing in its temporary folder. */
    void expectPromptCleanQuit (ProgramUnderX& program)
    {
        ASSERT_FALSE (lookupLogged ("end"));
        const auto started = juce::Time::getMillisecondCounterHiRes();

        int exitCode = -1;
        ASSERT_TRUE (program.closeAndWaitForExit (30s, &exitCode));
        const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (exitCode, 0) << program.output();
        EXPECT_LT (tookMs, 5000.0) << "quitting waited for the name lookup";
        EXPECT_FALSE (lookupLogged ("end")) << "the program outlived the lookup";
        EXPECT_TRUE (programTempEntries().isEmpty()) << programTempEntries().joinIntoString (", ");
        EXPECT_TRUE (program.output().indexOf ("killing thread by force") < 0) << program.output();
    }

    /** Starts the program offering an installer whose host's lookup hangs, accepts the offer
        and waits until the download hangs in that lookup. */
    void startDownloadThatHangs (ProgramUnderX& program, XWindowId& progress)
    {
        offer (juce::String::repeatedString ("ab", 32), hangingAddress ("/Setup.exe"));
        startThenAcceptOffer (program);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (program.waitForWindow (utf8 ("Güncelleme indiriliyor: 1.2.0"), 30s, &progress));
        ASSERT_TRUE (waitUntil (30s, [this] { return lookupLogged ("start"); })) << "the download never looked up its host";
    }

    juce::File lookupLog { server.workFolder().file ("lookups.txt") };
};

TEST_F (HangingLookupProgram, quitDuringTheScheduledCheckEndsAtOnce)
{
    ProgramUnderX program (hangingOptions());
    pointProgramAtServer (program, hangingAddress ("/manifest.txt"));
    ASSERT_TRUE (program.start());
    ASSERT_TRUE (waitUntil (30s, [this] { return lookupLogged ("start"); })) << "the check never looked up its host";

    expectPromptCleanQuit (program);
}

TEST_F (HangingLookupProgram, quitDuringTheDownloadEndsAtOnce)
{
    ProgramUnderX program (hangingOptions());
    XWindowId progress = 0;
    startDownloadThatHangs (program, progress);
    ASSERT_FALSE (HasFatalFailure());

    expectPromptCleanQuit (program);
}

TEST_F (HangingLookupProgram, escapeDuringTheDownloadClosesItAtOnceAndTheProgramGoesOn)
{
    ProgramUnderX program (hangingOptions());
    XWindowId progress = 0;
    startDownloadThatHangs (program, progress);
    ASSERT_FALSE (HasFatalFailure());

    ASSERT_TRUE (program.focus (progress));
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (program.key ("Escape"));
    ASSERT_TRUE (waitUntil (10s, [&] { return ! program.findWindow (utf8 ("Güncelleme indiriliyor: 1.2.0")).has_value(); }))
        << "Escape did not close the progress window";
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - pressed;

    EXPECT_LT (tookMs, 2000.0) << "the cancel waited for the name lookup";
    EXPECT_TRUE (programTempEntries().isEmpty()) << programTempEntries().joinIntoString (", ");

    // The window answers at once, and no box comes of the cancel.
    EXPECT_TRUE (program.focus (program.mainWindow(), 2s));
    EXPECT_FALSE (program.findWindow (utf8 ("Güncelleme")).has_value());

    expectPromptCleanQuit (program);
}

} // namespace
} // namespace orvek

#pragma once

// The real program on an X display of its own, its update manifest served by the test on
// 127.0.0.1 through the override file in its private HOME, and a script standing in for the
// installer that records the arguments it was started with.

#include "LoopbackServer.h"
#include "formats/MidiImport.h"
#include "formats/ZkvFile.h"
#include "support/AlertWindows.h"
#include "update/InstallerDownload.h"

namespace orvek::test
{

class UpdateProgramRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORVEK_REQUIRE_SERVER (server);
        ASSERT_TRUE (programTemp.createDirectory().wasOk());

        // The stand-in installer records the arguments it was started with.
        installerScript = server.workFolder().file ("installer.sh");
        ASSERT_TRUE (installerScript.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName()
                                                          + ".part' && mv '" + record.getFullPathName() + ".part' '"
                                                          + record.getFullPathName() + "'\n",
                                                      false, false, "\n"));
        ServedRoute route;
        route.file = installerScript;
        server.setRoute ("/Setup.exe", route);
    }

    /** The stand-in installer padded after its last command, served slowly enough (about
        three seconds) that keys reach the progress window while it downloads. */
    void serveInstallerSlowly()
    {
        const auto slowScript = server.workFolder().file ("slow-installer.sh");
        ASSERT_TRUE (slowScript.replaceWithText (installerScript.loadFileAsString() + "exit 0\n"
                                                     + juce::String::repeatedString ("# padding\n", 50000),
                                                 false, false, "\n"));
        auto slow = ServedRoute::text (slowScript.loadFileAsString());
        slow.dripBytes = 16384;
        slow.dripMilliseconds = 100;
        server.setRoute ("/Setup.exe", slow);
        offer (sha256OfFile (slowScript));
    }

    /** What the program's temporary folder holds: the installer's own folder while it downloads. */
    juce::StringArray programTempEntries() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (programTemp, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (programTemp));

        return names;
    }

    juce::File downloadingInstaller() const
    {
        const auto found = programTemp.findChildFiles (juce::File::findFiles, true, "Velmora-style-ardeno-Setup-1.2.0.exe");
        return found.isEmpty() ? juce::File() : found.getFirst();
    }

    /** The manifest offering version 1.2.0, from the test's server unless another address is named. */
    void offer (const juce::String& digest, const juce::String& installerAddress = {})
    {
        const auto address = installerAddress.isNotEmpty() ? installerAddress : server.url ("/Setup.exe");
        server.setRoute ("/manifest.txt", ServedRoute::text (
            "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2.0\",\"url\":\"" + address
            + "\",\"sha256\":\"" + digest + "\",\"notes\":\"Daha hızlı indirme.\"}}}"));
    }

    /** The program opens a real style at start, as a device file made from it: the command line
        takes ZKV files, not Yamaha ones. */
    ProgramOptions options()
    {
        ProgramOptions o;
        o.environment["TMPDIR"] = programTemp.getFullPathName();

        if (fixturesAvailable())
        {
            const auto zkv = server.workFolder().file ("BluesRock.zkv");
            Style style;
            juce::String message;

            if (! zkv.existsAsFile())
            {
                EXPECT_TRUE (loadMidiStyleFile (fixtureFile ("BluesRock.S524.sst"), style, message, 2)) << message;
                EXPECT_TRUE (saveZkvFile (style, zkv, message)) << message;
            }

            o.arguments = { zkv.getFullPathName() };
        }

        return o;
    }

    /** The override file in the program's private HOME, written before it starts: the test's
        server unless another manifest address is named. */
    void pointProgramAtServer (ProgramUnderX& program, const juce::String& manifestAddress = {})
    {
        const auto file = program.home().getChildFile (".config/Velmora/update_url.txt");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (manifestAddress.isNotEmpty() ? manifestAddress : server.url ("/manifest.txt")));
    }

    /** Starts the program and waits for its automatic offer; returns when the offer is there. */
    void startAndWaitForOffer (ProgramUnderX& program, XWindowId& dialog)
    {
        pointProgramAtServer (program);
        const auto startedAt = juce::Time::currentTimeMillis();
        ASSERT_TRUE (program.start());
        ASSERT_TRUE (program.waitForWindow (utf8 ("Velmora güncellemesi"), 30s, &dialog));

        const auto requests = server.requests();
        ASSERT_FALSE (requests.empty());
        EXPECT_EQ (requests[0].path, "/manifest.txt");
        EXPECT_GE (requests[0].unixSeconds * 1000.0, (double) startedAt + 2900.0) << "the check waits 3 s after start";
        EXPECT_LT (requests[0].unixSeconds * 1000.0, (double) startedAt + 20000.0);
    }

    /** Starts the program, waits for the offer (saved as a screenshot when named) and takes it with Return. */
    void startThenAcceptOffer (ProgramUnderX& program, const juce::String& screenshot = {})
    {
        XWindowId dialog = 0;
        startAndWaitForOffer (program, dialog);
        ASSERT_FALSE (HasFatalFailure());

        if (screenshot.isNotEmpty())
        {
            EXPECT_TRUE (waitUntilAlertDrawn (program, dialog));
            EXPECT_TRUE (program.saveScreenshot (screenshot));
        }

        // Return is pressed again only while the offer is still open after a while: on a loaded
        // machine the first press can come before the window takes keys.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            ASSERT_TRUE (program.focus (dialog));
            ASSERT_TRUE (program.key ("Return"));

            const auto taken = [&]
            {
                return ! program.findWindow (utf8 ("Velmora güncellemesi")).has_value()
                    || program.findWindow (utf8 ("Güncelleme indiriliyor: 1.2.0")).has_value()
                    || program.findWindow (utf8 ("Güncelleme")).has_value();
            };

            if (waitUntil (10s, taken))
                return;
        }

        FAIL() << "the offer never took the Return key";
    }

    LoopbackServer server;
    juce::File programTemp { server.workFolder().file ("program tmp") };
    juce::File installerScript;
    juce::File record { server.workFolder().file ("installer-arguments.txt") };
};

} // namespace orvek::test

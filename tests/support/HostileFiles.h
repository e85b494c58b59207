#pragma once

#include "support/Fixtures.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvek::test
{

/** What a tester of a trusted editor feeds it, in a folder of the test's own, each named with
    an extension the program opens: a named pipe, /dev/zero through a link, a sparse file of
    4 GB, a folder, a regular file whose every read fails, and 100 MB of CFG section headers
    that match nothing. */
struct HostileFiles
{
    HostileFiles()
    {
        ok = ::mkfifo (file ("pipe.mid").getFullPathName().toRawUTF8(), 0600) == 0
          && ::symlink ("/dev/zero", file ("zero.zkv").getFullPathName().toRawUTF8()) == 0
          && file ("huge.mid").create().wasOk()
          && ::truncate (file ("huge.mid").getFullPathName().toRawUTF8(), 4LL * 1024 * 1024 * 1024) == 0
          && file ("folder.cfg").createDirectory()
          // The reading process's own memory at address 0, which is never mapped.
          && ::symlink ("/proc/self/mem", file ("unreadable.json").getFullPathName().toRawUTF8()) == 0;

        std::string block;

        for (int i = 0; block.size() < 1024 * 1024; ++i)
            block += "[Nope:" + std::to_string (i) + "]\r\n";

        juce::FileOutputStream out (file ("headers.cfg"));
        out.write ("CFG3\r\n", 6);

        for (int i = 0; i < 100; ++i)
            out.write (block.data(), block.size());

        out.flush();
        ok = ok && out.getStatus().wasOk();
    }

    juce::File file (const juce::String& name) const { return folder.file (name); }

    TemporaryFolder folder;
    bool ok = false;
};

} // namespace orvek::test

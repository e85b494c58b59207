// A binary of its own: it replaces the global operator new so that the n-th allocation after a
// point fails, as it does when memory runs out, and runs every load and save of a style file
// once for each n until one runs through. None may let the exception out, and a failed one
// must leave the style and the file as they were.

#include "formats/CasmJsonFile.h"
#include "formats/CfgFile.h"
#include "formats/MidiExport.h"
#include "formats/MidiImport.h"
#include "formats/ZkvFile.h"
#include "support/Fixtures.h"
#include "support/MidiFixtures.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <new>

// The replacements below hand malloc's memory to free; g++ takes that, once inlined into the
// standard allocators, for a new/free mismatch.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
    std::atomic<long> allocationsBeforeFailure { -1 };   // -1: none fails
    std::atomic<bool> allocationFailed { false };

    void* allocate (std::size_t size) noexcept
    {
        if (allocationsBeforeFailure.load (std::memory_order_relaxed) >= 0
             && allocationsBeforeFailure.fetch_sub (1, std::memory_order_relaxed) == 0)
        {
            allocationFailed = true;
            return nullptr;
        }

        return std::malloc (size == 0 ? 1 : size);
    }
}

void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }

void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept          { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept        { std::free (p); }

namespace orvek
{
namespace
{
    using test::utf8;

    /** Everything a load or save could change. */
    std::string describe (const Style& style)
    {
        juce::MemoryBlock midi;
        juce::String error;
        exportMidiStyle (style, midi, error);

        return style.name.toStdString() + "|" + style.sourceFileName.toStdString() + "|" + writeCasmJson (style).toStdString()
             + "|" + writeCfgText (style).toStdString() + "|" + midi.toBase64Encoding().toStdString() + "|"
             + std::to_string (style.sections.size());
    }

    Style importedStyle()
    {
        const auto bytes = test::sectionedStyle().build();
        Style style;
        juce::String message;
        EXPECT_TRUE (importMidiStyle (juce::MemoryBlock (bytes.data(), bytes.size()), "groove.mid", style, message, 2));
        return style;
    }

    /** One load or save: what it reads or writes, and the call. */
    struct Work
    {
        const char* name;
        const char* file;   // in the test's folder
        std::function<bool (Style&, const juce::File&, juce::String&)> run;
    };

    juce::String summary;

    const Work works[] = {
        { "MidiLoad", "in.mid",  [] (Style& s, const juce::File& f, juce::String& e) { return loadMidiStyleFile (f, s, e, 2); } },
        { "ZkvLoad",  "in.zkv",  [] (Style& s, const juce::File& f, juce::String& e) { return loadZkvFile (f, s, e); } },
        { "CfgLoad",  "in.cfg",  [] (Style& s, const juce::File& f, juce::String& e) { return loadCfgFile (f, s, summary, e); } },
        { "CfgKeysLoad", "in.cfg", [] (Style& s, const juce::File& f, juce::String& e) { return loadCfgDeviceLines (f, s, e); } },
        { "CasmLoad", "in.json", [] (Style& s, const juce::File& f, juce::String& e) { return loadCasmJsonFile (f, s, e); } },
        { "MidiSave", "out",     [] (Style& s, const juce::File& f, juce::String& e) { return saveMidiStyleFile (s, f, e); } },
        { "ZkvSave",  "out",     [] (Style& s, const juce::File& f, juce::String& e) { return saveZkvFile (s, f, e); } },
        { "CfgSave",  "out",     [] (Style& s, const juce::File& f, juce::String& e) { return saveCfgFile (s, f, e); } },
        { "CasmSave", "out",     [] (Style& s, const juce::File& f, juce::String& e) { return saveCasmJsonFile (s, f, e); } },
    };

    class FilesWhenMemoryRunsOut : public ::testing::TestWithParam<size_t> {};
}

TEST_P (FilesWhenMemoryRunsOut, failCleanlyWhereverAnAllocationFails)
{
    const auto& work = works[GetParam()];
    test::TemporaryFolder folder;
    const auto original = importedStyle();

    const auto midiBytes = test::sectionedStyle().build();
    ASSERT_TRUE (folder.file ("in.mid").replaceWithData (midiBytes.data(), midiBytes.size()));
    juce::String error;
    ASSERT_TRUE (saveZkvFile (original, folder.file ("in.zkv"), error)) << error;
    ASSERT_TRUE (saveCfgFile (original, folder.file ("in.cfg"), error)) << error;
    // One section table of its own is enough to go every way through the reader.
    auto oneTable = original;
    oneTable.sectionChannels.erase (oneTable.sectionChannels.begin(), std::prev (oneTable.sectionChannels.end()));
    ASSERT_TRUE (saveCasmJsonFile (oneTable, folder.file ("in.json"), error)) << error;

    // Named here: naming a file allocates too.
    const auto file = folder.file (work.file);
    const auto target = folder.file ("out");
    const bool writes = file == target;
    const auto expected = utf8 (writes ? "Dosya yazılamadı (bellek yetmedi): " : "Dosya okunamadı (bellek yetmedi): ")
                        + file.getFullPathName();
    const auto before = describe (original);
    ASSERT_TRUE (target.replaceWithText ("the old content"));
    const auto entries = folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories);

    for (long n = 0;; ++n)
    {
        // A load fills a fresh style (MIDI, ZKV) or changes the one it is given (CFG, CASM).
        auto style = original;
        ASSERT_TRUE (target.replaceWithText ("the old content"));
        juce::String message;
        bool done = false;

        allocationFailed = false;
        allocationsBeforeFailure = n;

        try
        {
            done = work.run (style, file, message);
        }
        catch (...)
        {
            allocationsBeforeFailure = -1;
            FAIL() << "an exception left it when allocation " << n << " failed";
        }

        allocationsBeforeFailure = -1;

        if (! allocationFailed)
        {
            EXPECT_TRUE (done) << message;
            break;
        }

        if (done)
            continue;   // the failure hit something it could do without

        SCOPED_TRACE ("allocation " + std::to_string (n));
        EXPECT_EQ (message, expected);
        EXPECT_EQ (describe (style), before);
        EXPECT_EQ (target.loadFileAsString(), "the old content");
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), entries);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryLoadAndSave, FilesWhenMemoryRunsOut, ::testing::Range ((size_t) 0, std::size (works)),
                          [] (const auto& paramInfo) { return std::string (works[paramInfo.param].name); });

} // namespace orvek

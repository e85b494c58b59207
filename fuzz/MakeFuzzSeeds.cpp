// Writes the seed corpora of the fuzz targets: the real style files, the small synthetic
// files the tests build, and what our own writers make of every one of them.
//
//   make_fuzz_seeds <output folder> [<folder of real style files>]
//
// Each target gets a folder of its own under the output folder.

#include "formats/CasmJsonFile.h"
#include "formats/CfgFile.h"
#include "formats/MidiExport.h"
#include "formats/MidiImport.h"
#include "formats/ZkvFile.h"
#include "support/MidiFixtures.h"

#include <iostream>

namespace
{

// Stores seeds as one file each in a folder named after the target, and counts those that were
// written. A failed write is reported on stderr and does not stop the run. A name used twice for
// one target replaces the earlier file but still raises the count.
class SeedWriter
{
public:
    explicit SeedWriter (const juce::File& rootFolder) : root (rootFolder) {}

    void add (const juce::String& target, const juce::String& name, const void* data, size_t size)
    {
        const auto folder = root.getChildFile (target);
        // Does no harm when the folder exists already, so it can run before each seed.
        folder.createDirectory();

        if (folder.getChildFile (name).replaceWithData (data, size))
            ++written;
        else
            std::cerr << "could not write seed " << name << " for " << target << "\n";
    }

    void add (const juce::String& target, const juce::String& name, const juce::MemoryBlock& block)
    {
        add (target, name, block.getData(), block.getSize());
    }

    void add (const juce::String& target, const juce::String& name, const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so the seed holds the text alone.
        add (target, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    int count() const noexcept { return written; }

private:
    juce::File root;
    int written = 0;
};

/** One MIDI or style file as seed of the import, and what our writers make of it as seeds of
    the readers. */
void addStyleSeeds (SeedWriter& seeds, const juce::String& name, const juce::MemoryBlock& bytes)
{
    // Added before the import is tried, so that a file the importer refuses still becomes a seed
    // for it.
    seeds.add ("fuzz_midi_import", name, bytes);

    orvek::Style style;
    juce::String message;

    // The readers' seeds are all made from the imported style, so a refused file adds none of
    // them.
    if (! orvek::importMidiStyle (bytes, name, style, message, 2))
        return;

    juce::MemoryBlock exported, zkv;
    juce::String error;

    // The export is a MIDI file again and so goes back to the import target. The added endings
    // keep the names apart: "sectioned.mid" also gives "sectioned.mid.export.mid" and
    // "sectioned.mid.cfg".
    if (orvek::exportMidiStyle (style, exported, error))
        seeds.add ("fuzz_midi_import", name + ".export.mid", exported);

    seeds.add ("fuzz_cfg_reader", name + ".cfg", orvek::writeCfgText (style));
    seeds.add ("fuzz_casm_json_reader", name + ".casm.json", orvek::writeCasmJson (style));

    if (orvek::writeZkvStyle (style, zkv, error))
        seeds.add ("fuzz_zkv_reader", name + ".zkv", zkv);
}

juce::MemoryBlock toBlock (const orvek::test::Bytes& bytes)
{
    // The block copies the bytes, so it stays valid after the temporary that build() returns is
    // gone.
    return { bytes.data(), bytes.size() };
}

} // namespace

// Returns 2 when the output folder argument is missing and 1 when that folder cannot be created.
// Single seeds that fail to be written leave the result at 0.
int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: make_fuzz_seeds <output folder> [<folder of real style files>]\n";
        return 2;
    }

    // A relative argument is resolved against the working directory; an absolute one is taken as
    // it is.
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! output.createDirectory())
    {
        std::cerr << "cannot create " << argv[1] << "\n";
        return 1;
    }

    SeedWriter seeds (output);

    using namespace orvek::test;
    addStyleSeeds (seeds, "sectioned.mid", toBlock (sectionedStyle().build()));
    addStyleSeeds (seeds, "yamaha.sty", toBlock (yamahaStyle().build()));
    addStyleSeeds (seeds, "voice-change.mid", toBlock (voiceChangeStyle().build()));
    addStyleSeeds (seeds, "truncated-tempo.mid", toBlock (truncatedMetaFile()));
    addStyleSeeds (seeds, "truncated-time-signature.mid", toBlock (truncatedMetaFile (0x58, 4, { 4 })));

    // One complete entry, one with a numeric version and nested values, and one with escapes and
    // brackets inside a string. The running count names the files: after 12 seeds they become
    // manifest-12, manifest-13 and manifest-14, so the numbers shift when earlier seeds are added
    // or removed.
    for (const auto* manifest : {
             "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2.0\",\"url\":\"https://h/Setup.exe\",\"sha256\":\"AB12\",\"notes\":\"Yeni\"}}}",
             "{\"apps\":{\"other\":{},\"style-ardeno\":{\"version\":2,\"url\":\"http://127.0.0.1:8/S.exe\",\"sha256\":\"ab\",\"x\":[[1,{\"a\":'b'}]]}}}",
             "{\"apps\":{\"style-ardeno\":{\"version\":\"1.2.3-beta\",\"notes\":\"\\u00e7 \\\"[{\"}}}" })
        seeds.add ("fuzz_update_manifest", "manifest-" + juce::String (seeds.count()) + ".txt", juce::String (manifest));

    if (argc > 2)
    {
        const juce::File fixtures (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

        // Looks at the files directly in the folder, not in its subfolders. A file named like one
        // of the built-in seeds replaces that seed.
        for (const auto& entry : juce::RangedDirectoryIterator (fixtures, false, "*", juce::File::findFiles))
        {
            const auto file = entry.getFile();

            if (file.hasFileExtension ("md;jsonl"))
                continue;

            juce::MemoryBlock bytes;

            // A file that cannot be read is passed over without a message.
            if (file.loadFileAsData (bytes))
                addStyleSeeds (seeds, file.getFileName(), bytes);
        }
    }

    std::cout << "wrote " << seeds.count() << " seeds to " << output.getFullPathName() << "\n";
    return 0;
}

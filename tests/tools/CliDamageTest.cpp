// Every way a render can be quietly damaged — an input cut short, a disk that
// fills at the very end, a preset that cannot be loaded or means two things —
// must fail with its exit code and one line, and leave no file behind.

#include "CliProcess.h"
#include "TempFolder.h"
#include "TestAudio.h"

#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "tools/ProcessorSetup.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace
{
// CliProcess::finish reports a renderer killed by a signal as 128 plus the signal number, so a
// crash cannot pass for either of these codes.
constexpr int renderFailed = 1;
constexpr int usage = 2;
// The expected messages spell this length out as "3.00 s", so a change here has to be made in
// those strings too.
constexpr double inputSeconds = 3.0;

// The renderer inherits the limit; a write past it fails with EFBIG. Only the
// soft limit moves, so the test process can raise it back afterwards.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        // The hard limit is passed back unchanged because an unprivileged process that lowers it
        // cannot raise it again, and the destructor could then not restore the saved pair.
        const rlimit limit { bytes, saved.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() { setrlimit (RLIMIT_FSIZE, &saved); }

private:
    rlimit saved {};
};

// A child keeps the limits it was started with, so the limit only has to hold while the process is
// spawned. The inner scope ends before finish(), which leaves this test process free of the limit
// while the renderer still runs under it. The pointer lets the CliProcess outlive that scope.
CliProcess::Result runWithFileSizeLimit (const juce::StringArray& args, juce::int64 bytes)
{
    std::unique_ptr<CliProcess> render;
    {
        const ScopedFileSizeLimit limit ((rlim_t) bytes);
        render = std::make_unique<CliProcess> (args);
    }
    return render->finish();
}

juce::File userPresetFile (const juce::String& name)
{
    return veltrane::PresetManager::getUserPresetDirectory().getChildFile (name + veltrane::PresetManager::fileExtension);
}

// Saves a real user preset with band 4 at +5 dB.
void saveUserPreset (const juce::String& name)
{
    VeltraneProcessor author;
    // A failure is to show up through savePreset's result below, so the callback is replaced by
    // one that does nothing.
    author.getPresetManager().onSaveFailed = [] {};
    // applySettings returns its complaint as text; empty means the setting was taken. A failed
    // ASSERT in this helper leaves only the helper, and the calling test runs on.
    ASSERT_TRUE (veltrane::render::applySettings (author, { "b4_gain=5" }).isEmpty());
    ASSERT_TRUE (author.getPresetManager().savePreset (name));
}

// Holds nine inputs, a whole file and two shortened copies in three formats, plus the list of
// their names that serves as the picture of an untouched folder.
class CliDamage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* format : { "wav", "aiff", "flac" })
        {
            const auto full = folder / (juce::String ("full.") + format);
            testaudio::writeTones (full, 48000.0, 2, inputSeconds, { { 440.0, 0.25f }, { 3000.0, 0.1f } });
            juce::MemoryBlock bytes;
            ASSERT_TRUE (full.loadFileAsData (bytes));
            cut (bytes, bytes.getSize() / 3, folder / (juce::String ("third.") + format));
            // Only the last 100 bytes go, so the loss must be noticed even when nearly all the
            // audio is there.
            cut (bytes, bytes.getSize() - 100, folder / (juce::String ("nearly.") + format));
        }
        // Taken last, once the nine files exist: a file a test adds to the folder later makes
        // expectFailedCleanly fail until it is deleted.
        inputs = folder.fileNames();
    }

    void TearDown() override { veltrane::PresetManager::getUserPresetDirectory().deleteRecursively(); }

    static void cut (const juce::MemoryBlock& bytes, size_t keep, const juce::File& file)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), keep));
    }

    void expectFailedCleanly (const CliProcess::Result& r, int exitCode, const juce::StringArray& phrases, const juce::String& what)
    {
        EXPECT_EQ (r.exitCode, exitCode) << what << "\n"
                                         << r.output;
        EXPECT_TRUE (r.output.startsWith ("veltrane-render: error: ")) << what << "\n"
                                                                       << r.output;
        for (const auto& phrase : phrases)
            EXPECT_TRUE (r.output.contains (phrase)) << what << ": wants '" << phrase << "'\n"
                                                     << r.output;
        EXPECT_EQ (r.output.trimEnd().indexOfChar ('\n'), -1) << what << ": one line only\n"
                                                              << r.output;
        EXPECT_EQ (folder.fileNames(), inputs) << what << ": nothing left behind";
    }

    TempFolder folder;
    juce::StringArray inputs;
};
} // namespace

TEST_F (CliDamage, EveryDamagedResultFailsWithOneLineAndLeavesNothing)
{
    saveUserPreset ("Master Harmonic Excite"); // the name of a factory preset too
    const auto broken = userPresetFile ("Broken");
    ASSERT_TRUE (broken.replaceWithText ("<?xml version=\"1.0\"?>\n<VeltranePreset name=\"Broken\"><PARAMS><PARAM id=\"b3_g"));
    const auto nowhere = folder.path ("nowhere.veltranepreset");
    // Well formed, but past the size any preset file may have.
    const auto huge = userPresetFile ("Huge");
    ASSERT_TRUE (huge.replaceWithText ("<?xml version=\"1.0\"?>\n<VeltranePreset name=\"Huge\"><!-- "
                                       + juce::String::repeatedString ("padding ", 40000) + "--><PARAMS/></VeltranePreset>\n"));
    // The size is rounded up to whole kB: 40000 times 8 characters plus the tags is a little over
    // 320000 bytes, and (size + 1023) / 1024 makes that 313, above the 256 allowed.
    const auto tooLarge = "preset file is too large to be a Veltrane preset (" + juce::String ((huge.getSize() + 1023) / 1024)
                          + " kB; presets are at most 256 kB): " + huge.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        juce::StringArray phrases;
    };
    // The cases that name this file can share it because a failed render leaves nothing there; an
    // existing output would be refused for lack of --force. The successful runs at the end delete
    // it for the same reason.
    const auto out = folder.path ("out.wav");
    std::vector<Case> cases;
    for (const char* format : { "wav", "aiff", "flac" })
        for (const char* kind : { "third", "nearly" })
        {
            const auto in = folder.path (juce::String (kind) + "." + format);
            cases.push_back ({ { in, out }, renderFailed, { in + " is cut short: only ", " s of the 3.00 s" } });
        }
    const auto full = folder.path ("full.wav");
    cases.push_back ({ { full, folder.dir.getFullPathName() }, renderFailed, { "output is a folder, not a file: " } });
    cases.push_back ({ { "--preset", "Broken", full, out }, usage, { "cannot load preset file (damaged or not a Veltrane preset): " + broken.getFullPathName() } });
    cases.push_back ({ { "--preset", broken.getFullPathName(), full, out }, usage, { "cannot load preset file", broken.getFullPathName() } });
    // A bare name that fits both kinds is refused rather than resolved, and the message has to
    // quote the two spellings that settle it. Both are tried at the end of this test.
    cases.push_back ({ { "--preset", "Master Harmonic Excite", full, out }, usage, { "'Master Harmonic Excite' is both a factory preset and a user preset", "--preset \"factory:Master Harmonic Excite\"", "--preset \"" + userPresetFile ("Master Harmonic Excite").getFullPathName() + "\"" } });
    cases.push_back ({ { "--preset", nowhere, full, out }, usage, { "preset file not found: " + nowhere } });
    cases.push_back ({ { "--preset", "Huge", full, out }, usage, { tooLarge } });
    cases.push_back ({ { "--preset", huge.getFullPathName(), full, out }, usage, { tooLarge } });
    // A user preset called Broken exists, but the prefix limits the search to factory presets, so
    // the answer is "unknown" and not "damaged".
    cases.push_back ({ { "--preset", "factory:Broken", full, out }, usage, { "unknown factory preset 'Broken'" } });

    for (const auto& c : cases)
        expectFailedCleanly (CliProcess::run (c.args), c.exitCode, c.phrases, c.args.joinIntoString (" "));

    // The same inputs whole, and the presets picked each way, do render.
    for (const char* format : { "wav", "aiff", "flac" })
    {
        const auto r = CliProcess::run ({ folder.path (juce::String ("full.") + format), out });
        EXPECT_EQ (r.exitCode, 0) << format << "\n"
                                  << r.output;
        EXPECT_TRUE (r.output.contains ("3.00 s stereo")) << r.output;
        ASSERT_TRUE (juce::File (out).deleteFile());
    }
    for (const auto& choice : { juce::String ("factory:Master Harmonic Excite"), userPresetFile ("Master Harmonic Excite").getFullPathName() })
    {
        const auto r = CliProcess::run ({ "--preset", choice, full, out });
        EXPECT_EQ (r.exitCode, 0) << choice << "\n"
                                  << r.output;
        ASSERT_TRUE (juce::File (out).deleteFile());
    }
}

// The disk fills (here: the file size limit is reached) at points through the
// render, the last few kilobytes included, which the writer only writes out as
// it finishes: every one is a failure with nothing left behind.
TEST_F (CliDamage, AWriteCutAnywhereFailsAndLeavesNothing)
{
    for (const char* name : { "out.wav", "out.flac" })
    {
        const auto out = folder / name;
        const juce::StringArray args { folder.path ("full.wav"), out.getFullPathName() };
        ASSERT_EQ (CliProcess::run (args).exitCode, 0);
        // The unlimited run supplies the size from which the limits are worked out, so equal
        // arguments must give equally long files.
        const auto size = out.getSize();
        // Keeps the limits below sensible: with more than 100000 bytes, size - 20000 is above
        // 80000 and size / 2 is at least 50000, well past the first limit of 1000.
        ASSERT_GT (size, 100000);
        ASSERT_TRUE (out.deleteFile());

        for (const juce::int64 limit : { (juce::int64) 1000, size / 2, size - 20000, size - 4096, size - 100, size - 1 })
        {
            const auto what = juce::String (name) + " limited to " + juce::String (limit) + " of " + juce::String (size) + " bytes";
            expectFailedCleanly (runWithFileSizeLimit (args, limit), renderFailed,
                                 { out.getFullPathName() + ": File too large" }, what);
        }

        // Exactly enough room: the limit itself is no obstacle.
        const auto fits = runWithFileSizeLimit (args, size);
        EXPECT_EQ (fits.exitCode, 0) << name << "\n"
                                     << fits.output;
        // Paired with the size - 1 case, this pins the boundary to a single byte: one less fails,
        // the exact size yields a file of full length.
        EXPECT_EQ (out.getSize(), size) << name;
        ASSERT_TRUE (out.deleteFile());
    }
}

TEST_F (CliDamage, ListingMarksUnreadableUserPresetsAndKeepsColumns)
{
    saveUserPreset ("Fine");
    ASSERT_TRUE (userPresetFile ("Cut Off").replaceWithText ("<VeltranePreset><PARAMS>"));
    const auto r = CliProcess::run ({ "--list-presets" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("  Cut Off  (user, unreadable)\n")) << r.output;
    EXPECT_TRUE (r.output.contains ("  Fine  (user)\n")) << r.output;

    // Every name starts in the same column, past the longest bank ("Keys & Synths").
    const auto lines = juce::StringArray::fromLines (r.output.trimEnd());
    // The two user presets made here are among the 78, so the number has to follow when a listed
    // preset is added or removed.
    ASSERT_EQ (lines.size(), 78);
    const int column = lines[0].indexOf ("Warm Lows");
    ASSERT_GT (column, juce::String ("Keys & Synths").length());
    for (const auto& line : lines)
    {
        // A filled column with two blanks before it means that a name starts exactly there; one
        // place too far left or right fails one of the two checks.
        EXPECT_NE (line[column], ' ') << line;
        EXPECT_EQ (line.substring (column - 2, column), "  ") << line;
    }
}

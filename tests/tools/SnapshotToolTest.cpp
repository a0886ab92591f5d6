/*
 * Checks the snapshot renderer at two levels: its command line parser is called directly, and the
 * built program is run as a child process. The parser tests read one returned error text, which is
 * empty on success. The process tests take a temporary folder from their fixture, use it both as
 * HOME and as the place for images, and judge a run by its exit code before looking at its text or
 * image.
 */
#include "tools/SnapshotOptions.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <filesystem>

namespace
{
using namespace veltrane::snapshot;

juce::String parse (const juce::StringArray& args, SnapshotOptions& options)
{
    return parseSnapshotCommandLine (args, options);
}

TEST (SnapshotOptions, DefaultsAndEveryOption)
{
    SnapshotOptions o;
    ASSERT_EQ (parse ({ "out.png" }, o), "");
    EXPECT_EQ (o.output, "out.png");
    EXPECT_EQ (o.scale, 1.0f);
    EXPECT_EQ (o.signal, "silence");
    EXPECT_EQ (o.band, 1);
    EXPECT_FALSE (o.orbitCollapsed);
    EXPECT_TRUE (o.sound.settings.isEmpty());

    // A value may follow as the next argument or after an equals sign. Only the first equals sign
    // splits, so --set=mix=40 yields the setting mix=40, and repeated settings keep their order.
    // 125% becomes the factor 1.25, and the .png ending is accepted in capitals.
    ASSERT_EQ (parse ({ "--preset", "Master Harmonic Excite", "--state=s.state", "--set", "b3_gain=6", "--set=mix=40",
                        "--scale", "125%", "--signal", "sine:440", "--seconds=3.5", "--band", "5", "--orbit",
                        "collapsed", "shot.PNG" },
                      o),
               "");
    EXPECT_EQ (o.sound.preset, "Master Harmonic Excite");
    EXPECT_EQ (o.sound.stateFile, "s.state");
    EXPECT_EQ (o.sound.settings, juce::StringArray ({ "b3_gain=6", "mix=40" }));
    EXPECT_FLOAT_EQ (o.scale, 1.25f);
    EXPECT_EQ (o.sineHz, 440.0);
    EXPECT_EQ (o.seconds, 3.5);
    EXPECT_EQ (o.band, 5);
    EXPECT_TRUE (o.orbitCollapsed);
    EXPECT_FALSE (o.isFileSignal());

    ASSERT_EQ (parse ({ "--scale=0.75", "--signal", "loop.wav", "out.png" }, o), "");
    EXPECT_FLOAT_EQ (o.scale, 0.75f);
    EXPECT_TRUE (o.isFileSignal());
}

TEST (SnapshotOptions, MistakesAreNamed)
{
    // Each expected text is a fragment of the message. Numbers must be used up completely (1.2x
    // fails) and lie in range (band 6 fails). An unknown option with a value attached is reported
    // by its name alone, -z for -z=2, while -j8 has no equals sign and is quoted whole.
    const struct
    {
        juce::StringArray args;
        const char* expected;
    } cases[] = {
        { {}, "missing OUT.png" },
        { { "a.png", "b.png" }, "too many arguments" },
        { { "out.jpg" }, "must be a .png" },
        { { "--scale", "3", "o.png" }, "--scale expects" },
        { { "--scale", "1.2x", "o.png" }, "--scale expects" },
        { { "--band", "6", "o.png" }, "--band expects" },
        { { "--band", "2.5", "o.png" }, "--band expects" },
        { { "--seconds", "-1", "o.png" }, "--seconds expects" },
        { { "--signal", "sine:0", "o.png" }, "sine:FREQ expects" },
        { { "--signal", "sine:abc", "o.png" }, "sine:FREQ expects" },
        { { "--orbit", "open", "o.png" }, "--orbit expects" },
        { { "--preset" }, "--preset needs a value" },
        { { "--preset=", "o.png" }, "--preset needs a value" },
        { { "--zoom", "2", "o.png" }, "unknown option '--zoom'" },
        { { "--zoom=2", "o.png" }, "unknown option '--zoom'" },
        { { "-z=2", "o.png" }, "unknown option '-z'" },
        { { "--help=1", "o.png" }, "unknown option '--help'" },
        { { "-j8", "o.png" }, "unknown option '-j8'" },
    };
    for (const auto& c : cases)
    {
        SnapshotOptions o;
        EXPECT_TRUE (parse (c.args, o).contains (c.expected)) << c.args.joinIntoString (" ") << " -> " << parse (c.args, o);
    }
}

// The built tool, run the way a user would: without a display, HOME in a
// temporary folder so no settings are read from or written to the real one.
class SnapshotTool : public ::testing::Test
{
protected:
    SnapshotTool()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "veltrane-snapshot-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a mutable buffer; folder is set
        // only once the directory exists.
        if (mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
    }
    ~SnapshotTool() override { folder.deleteRecursively(); }

    int run (const juce::StringArray& args, juce::String& output)
    {
        // env drops DISPLAY and sets HOME for the child alone. Passing an array keeps an argument
        // with spaces, such as No Such Preset, in one piece.
        juce::StringArray command { "/usr/bin/env", "-u", "DISPLAY", "HOME=" + folder.getFullPathName(),
                                    VELTRANE_SNAPSHOT_PATH };
        command.addArray (args);
        juce::ChildProcess process;
        // -1 matches none of the expected codes 0, 1 and 2, so a failed start fails the test.
        if (! process.start (command))
            return -1;
        // Read to the end before waiting: a child that fills the pipe would otherwise block and
        // never finish.
        output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return (int) process.getExitCode();
    }

    juce::File folder;
};

TEST_F (SnapshotTool, WritesTheWholeEditorWithoutADisplay)
{
    ASSERT_TRUE (folder.isDirectory());
    const auto out = folder.getChildFile ("default.png");
    juce::String output;
    ASSERT_EQ (run ({ out.getFullPathName() }, output), 0) << output;
    auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 900);

    const auto small = folder.getChildFile ("small.png");
    ASSERT_EQ (run ({ "--scale", "0.75", "--signal", "pink", "--seconds", "0.5", "--band", "3", small.getFullPathName() },
                    output),
               0)
        << output;
    image = juce::ImageFileFormat::loadFrom (small);
    EXPECT_EQ (image.getWidth(), 900);
    EXPECT_EQ (image.getHeight(), 675);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 2) << "no temporary file left";
}

TEST_F (SnapshotTool, FailuresExitWithTheRenderersCodes)
{
    juce::String output;
    // The first three requests are wrong in themselves and end with 2; the two after them name
    // files that cannot be read or written and end with 1.
    EXPECT_EQ (run ({ "--band", "9", folder.getChildFile ("x.png").getFullPathName() }, output), 2);
    EXPECT_TRUE (output.contains ("veltrane-snapshot: error: --band")) << output;

    EXPECT_EQ (run ({ "--preset", "No Such Preset", folder.getChildFile ("x.png").getFullPathName() }, output), 2);
    EXPECT_TRUE (output.contains ("unknown preset")) << output;

    EXPECT_EQ (run ({ "--set", "b9_gain=3", folder.getChildFile ("x.png").getFullPathName() }, output), 2);

    EXPECT_EQ (run ({ "--signal", folder.getChildFile ("missing.wav").getFullPathName(),
                      folder.getChildFile ("x.png").getFullPathName() },
                    output),
               1);
    EXPECT_TRUE (output.contains ("not found")) << output;

    EXPECT_EQ (run ({ folder.getChildFile ("no/such/folder/x.png").getFullPathName() }, output), 1);
    // Covers the four runs above that were given this path: a failed run leaves no image behind.
    EXPECT_FALSE (folder.getChildFile ("x.png").exists());
}

} // namespace

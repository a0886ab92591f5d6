// The bundle under the LV2 tools that are not ours: lilv's lv2apply renders as
// veltrane-render does, and lv2_validate finds nothing wrong with the Turtle.

#include "tools/TempFolder.h"
#include "tools/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
// Looks in /usr/bin alone, so a tool installed anywhere else counts as missing and its test is
// skipped.
bool onPath (const juce::String& tool)
{
    return juce::File::createFileWithoutCheckingPath ("/usr/bin/" + tool).existsAsFile();
}

// Runs a command to its end; its output (both streams) and whether it exited 0.
std::pair<bool, juce::String> runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { false, "could not start " + command[0] };
    // The output is read to its end before the wait: a child stuck on a full pipe would never
    // exit. The two minutes therefore only bound the time after the child has closed its output.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    return { process.getExitCode() == 0, output };
}
} // namespace

TEST (Lv2Tools, Lv2applyRendersAsVeltraneRender)
{
    if (! onPath ("lv2apply"))
        GTEST_SKIP() << "lv2apply is not installed (scripts/install-deps installs lilv-utils)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a host built without the sanitizers cannot load the sanitized bundle";
#endif
    TempFolder folder;
    const auto lv2 = folder / "lv2";
    ASSERT_TRUE (lv2.createDirectory());
    // LV2_PATH names a folder that holds bundles, not a bundle itself, so the built one is linked
    // into an empty folder. Setting that variable also keeps an installed copy of the plug-in from
    // being found instead.
    ASSERT_TRUE (juce::File (VELTRANE_LV2_BUNDLE).createSymbolicLink (lv2.getChildFile ("Veltrane.lv2"), true));

    std::vector<std::vector<float>> noise (2, std::vector<float> (24000));
    juce::Random random (17);
    for (auto& channel : noise)
        for (auto& x : channel)
            x = random.nextFloat() * 0.6f - 0.3f;
    testaudio::writeSamples (folder / "in.wav", 48000.0, noise);

    // Both commands must describe the same sound: the port takes the band type as the number 10,
    // the renderer takes it by the name Clean. If the order of the types changes, the number has
    // to follow.
    const auto [applied, applyOutput] =
        runCommand ({ "env", "LV2_PATH=" + lv2.getFullPathName(), "lv2apply", "-i", folder.path ("in.wav"), "-o",
                      folder.path ("lv2.wav"), "-c", "b3_gain", "6", "-c", "b3_type", "10", "-c", "b3_freq", "1000",
                      VELTRANE_LV2_URI });
    ASSERT_TRUE (applied) << applyOutput;
    const auto [rendered, renderOutput] =
        runCommand ({ VELTRANE_RENDER_PATH, "--float", "--set", "b3_gain=6", "--set", "b3_type=Clean", "--set",
                      "b3_freq=1000", folder.path ("in.wav"), folder.path ("render.wav") });
    ASSERT_TRUE (rendered) << renderOutput;

    const auto fromLv2 = testaudio::read (folder / "lv2.wav");
    const auto fromRender = testaudio::read (folder / "render.wav");
    ASSERT_EQ (fromLv2.audio.getNumChannels(), 2);
    ASSERT_EQ (fromLv2.audio.getNumSamples(), 24000);
    ASSERT_GE (fromRender.audio.getNumSamples(), 24000); // and the effect's tail
    // Two renders that both left the input alone would agree perfectly, so the distance from the
    // noise is measured too.
    float worst = 0.0f, moved = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 24000; ++i)
        {
            worst = std::max (worst, std::abs (fromLv2.audio.getSample (c, i) - fromRender.audio.getSample (c, i)));
            moved = std::max (moved, std::abs (fromLv2.audio.getSample (c, i) - noise[(size_t) c][(size_t) i]));
        }
    EXPECT_LE (worst, 1.0e-6f);
    EXPECT_GT (moved, 1.0e-3f); // the settings are heard
}

TEST (Lv2Tools, Lv2ValidateFindsNoErrors)
{
    if (! onPath ("lv2_validate"))
        GTEST_SKIP() << "lv2_validate is not installed (scripts/install-deps installs lv2-dev and sordi)";
    const juce::File bundle (VELTRANE_LV2_BUNDLE);
    juce::StringArray command { "lv2_validate" };
    for (const auto& ttl : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        command.add (ttl.getFullPathName());
    // The tool's name plus three Turtle files. A file added to or missing from the bundle stops
    // the test here, before a partial check could pass.
    ASSERT_EQ (command.size(), 4);
    const auto [ran, output] = runCommand (command);
    // The verdict is read from the text, not from the exit status. A tool that could not be
    // started fails here as well, since its message lacks this phrase.
    EXPECT_TRUE (output.contains ("Found 0 errors")) << output;
    EXPECT_FALSE (output.contains ("error:")) << output;
    (void) ran;
}

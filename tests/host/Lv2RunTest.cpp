// The LV2 plug-in running under lilv: a preset applied through lilv sounds as
// the processor does with that factory preset; block size, channel wiring and
// port changes behave as a host expects; run never allocates, locks or calls
// the system.

#include "LilvHost.h"

#include "plugin/AudioThreadGuard.h"
#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "tools/PinkNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using veltrane::test::LilvHost;
using veltrane::test::RunningPlugin;

namespace
{
void fillPink (RunningPlugin& plugin, juce::int64 seed)
{
    veltrane::PinkNoise left (seed), right (seed + 1);
    for (size_t i = 0; i < plugin.in[0].size(); ++i)
    {
        plugin.in[0][i] = left.next();
        plugin.in[1][i] = right.next();
    }
}

// The processor itself, given the same input in blocks of `block`.
std::vector<float> processorOutput (VeltraneProcessor& processor, const RunningPlugin& plugin, int block, int channel)
{
    const int total = (int) plugin.in[0].size();
    processor.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int offset = 0; offset < total; offset += block)
    {
        const int n = std::min (block, total - offset);
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, plugin.in[c].data() + offset, n);
        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + n);
    }
    return out;
}

float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    EXPECT_EQ (a.size(), b.size());
    float worst = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

float peak (const std::vector<float>& v)
{
    float p = 0.0f;
    for (auto x : v)
        p = std::max (p, std::abs (x));
    return p;
}
} // namespace

TEST (Lv2Run, AFactoryPresetAppliedThroughLilvSoundsAsTheProcessorWithIt)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    auto* presetUri = veltrane::test::presetNamed (host, "Master Harmonic Excite");
    ASSERT_NE (presetUri, nullptr);
    auto* preset = lilv_state_new_from_world (host.world, host.urids.map(), presetUri);
    ASSERT_NE (preset, nullptr);

    RunningPlugin plugin (host, { .activate = false, .length = 48000 });
    ASSERT_NE (plugin.instance, nullptr);
    plugin.restore (preset);
    plugin.activate();
    fillPink (plugin, 7);
    plugin.process (512);

    VeltraneProcessor processor;
    const auto& presets = processor.getPresetManager().presets;
    const auto it = std::find_if (presets.begin(), presets.end(), [] (auto& p) { return p.name == "Master Harmonic Excite"; });
    ASSERT_NE (it, presets.end());
    processor.getPresetManager().loadPreset ((int) (it - presets.begin()));
    for (int c = 0; c < 2; ++c)
    {
        const auto expected = processorOutput (processor, plugin, 512, c);
        EXPECT_LE (maxDifference (plugin.out[c], expected), 1.0e-6f) << "channel " << c;
    }
    // The preset is audible: the comparison is not of two dry signals.
    EXPECT_GT (maxDifference (plugin.out[0], plugin.in[0]), 1.0e-3f);

    // And the header names it: the name arrives through the message thread.
    juce::String name;
    for (int i = 0; i < 500 && name != "Master Harmonic Excite"; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        const auto block = plugin.savedBlock();
        VeltraneProcessor reader;
        reader.setStateInformation (block.data(), (int) block.size());
        name = reader.apvts.state.getProperty ("preset_name").toString();
    }
    EXPECT_EQ (name, "Master Harmonic Excite");
    lilv_state_free (preset);
    lilv_node_free (presetUri);
}

// Any block size from 1 up to beyond the host's maximum renders the same.
TEST (Lv2Run, EveryBlockSizeRendersTheSame)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    std::vector<float> reference[2];
    for (int block : { 512, 1, 7, 64, 4096, 6000 })
    {
        SCOPED_TRACE (block);
        RunningPlugin plugin (host, { .activate = false, .length = 12000 });
        plugin.control ("b2_gain") = 9.0f;
        plugin.control ("b2_type") = 0.0f;
        plugin.control ("air_high") = 40.0f;
        plugin.activate();
        fillPink (plugin, 3);
        plugin.process (block);
        for (int c = 0; c < 2; ++c)
        {
            if (reference[c].empty())
                reference[c] = plugin.out[c];
            else
                EXPECT_LE (maxDifference (plugin.out[c], reference[c]), 1.0e-6f) << "channel " << c;
        }
    }
}

// A mono host connects the left input only (it is heard on both channels), a
// host may leave an output unconnected, and ports may come after activation.
TEST (Lv2Run, MonoInputsUnconnectedOutputsAndLatePortsWork)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    RunningPlugin stereo (host, { .length = 4096 });
    fillPink (stereo, 11);
    stereo.in[1] = stereo.in[0];
    stereo.process (256);

    RunningPlugin mono (host, { .length = 4096 });
    mono.connectRightInput = false;
    mono.connectRightOutput = false;
    fillPink (mono, 11);
    mono.in[1].assign (mono.in[1].size(), 0.5f); // never read
    mono.process (256);
    EXPECT_LE (maxDifference (mono.out[0], stereo.out[0]), 1.0e-6f);

    // Every port disconnected, then run: nothing to read or write, no crash.
    RunningPlugin bare (host, { .length = 64 });
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (host.plugin); ++i)
        lilv_instance_connect_port (bare.instance, i, nullptr);
    lilv_instance_run (bare.instance, 64);
    // Connected again later: the port's value is read at the next run.
    float gain = 18.0f;
    const auto gainIndex = lilv_port_get_index (host.plugin, host.port ("b3_gain"));
    lilv_instance_connect_port (bare.instance, gainIndex, &gain);
    bare.run (0, 64);
    SUCCEED();
}

TEST (Lv2Run, RunsAtEverySampleRateAndWithoutHostFeatures)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
        for (bool features : { true, false })
        {
            SCOPED_TRACE (juce::String (rate) + (features ? " with features" : " without features"));
            RunningPlugin plugin (host, { .sampleRate = rate, .withFeatures = features, .activate = false, .length = 4096 });
            ASSERT_NE (plugin.instance, nullptr);
            plugin.control ("b3_gain") = 12.0f;
            plugin.control ("quality") = 2.0f;
            plugin.activate();
            fillPink (plugin, 5);
            plugin.process (333);
            for (int c = 0; c < 2; ++c)
            {
                for (auto x : plugin.out[c])
                    ASSERT_TRUE (std::isfinite (x));
                EXPECT_GT (peak (plugin.out[c]), 0.01f);
            }
            EXPECT_EQ (plugin.control ("latency"), 0.0f);
        }
}

// Off, the lv2:enabled port runs the processor's bypass path: the input as it is.
TEST (Lv2Run, TheEnabledPortBypasses)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    RunningPlugin plugin (host, { .activate = false, .length = 4096 });
    plugin.control ("b3_gain") = 18.0f;
    plugin.control ("enabled") = 0.0f;
    plugin.activate();
    fillPink (plugin, 9);
    plugin.process (512);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (maxDifference (plugin.out[c], plugin.in[c]), 0.0f);
}

// A gain step arriving between two blocks glides: no output step larger than
// the signal's own steps before and after the change.
TEST (Lv2Run, APortChangedMidStreamTakesEffectWithoutAClick)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    constexpr int length = 48000, change = 24000 + 37;
    RunningPlugin plugin (host, { .length = length });
    for (int i = 0; i < length; ++i)
        plugin.in[0][(size_t) i] = plugin.in[1][(size_t) i] = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 48000.0);
    plugin.control ("b3_type") = 10.0f; // Clean: the step is the gain alone
    plugin.run (0, change);
    plugin.control ("b3_gain") = 18.0f;
    plugin.control ("b3_freq") = 220.0f;
    plugin.run (change, length - change);

    const auto largestStep = [&] (int from, int to) {
        float worst = 0.0f;
        for (int i = from + 1; i < to; ++i)
            worst = std::max (worst, std::abs (plugin.out[0][(size_t) i] - plugin.out[0][(size_t) i - 1]));
        return worst;
    };
    const float before = largestStep (change - 4800, change);
    const float after = largestStep (length - 4800, length);
    EXPECT_GT (after, 3.0f * before); // the change is heard
    EXPECT_LE (largestStep (change - 1, change + 4800), after * 1.05f);
}

// Run with every control port changing between blocks, under the guard: no
// allocation, lock or system call in the plug-in's audio path.
TEST (Lv2Run, RunNeverAllocatesLocksOrCallsTheSystem)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    RunningPlugin plugin (host, { .length = 8192 });
    fillPink (plugin, 13);
    plugin.process (512); // warm up

    std::vector<float> minimum (plugin.controls.size()), maximum (minimum.size());
    lilv_plugin_get_port_ranges_float (host.plugin, minimum.data(), maximum.data(), nullptr);
    veltrane::test::AudioThreadGuard guard;
    for (int block = 0; block < 16; ++block)
    {
        for (size_t i = 6; i < plugin.controls.size(); ++i)
            plugin.controls[i] = minimum[i] + (maximum[i] - minimum[i]) * (float) ((block * 7 + (int) i) % 11) / 10.0f;
        plugin.controls[5] = (float) (block % 5 != 0); // the bypass path too
        plugin.run ((block * 512) % 8192, 512);
    }
    const auto report = guard.finish();
    EXPECT_TRUE (report.clean()) << report.describe();
}

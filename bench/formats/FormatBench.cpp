// The plug-in's cost per format in one host process: the VST3 bundle through
// JUCE's VST3 hosting and the LV2 bundle through lilv, both at 16x with band 1
// and band 5 boosted, in 512-sample stereo blocks of the same material. The
// "rtf" counter is the real-time factor (seconds of audio per CPU second).

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <map>
#include <string>

namespace
{
// Each benchmark loads the plug-in the way a host would, sets the same few parameters, then times
// only the block loop. Vst3Run goes through a JUCE plug-in instance, Lv2Run through ports
// connected to memory the host owns. Both take their input from material() and end in report(), so
// their counters compare directly. Setup and teardown stay outside the timed loops, and a bundle
// that can't be loaded skips its benchmark with an error.
constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

// A few seconds of tones and noise around -12 dBFS, the same for both formats.
juce::AudioBuffer<float> material()
{
    juce::AudioBuffer<float> source (2, (int) kRate);
    // The fixed seed gives both formats identical noise, so a difference in cost can't come from
    // the input.
    juce::Random random (1);
    for (int i = 0; i < source.getNumSamples(); ++i)
    {
        const double t = i / kRate;
        const double tones = 0.12 * std::sin (2 * M_PI * 55.0 * t) + 0.08 * std::sin (2 * M_PI * 440.0 * t);
        // nextFloat() lies in 0 to 1, so the noise stays within ±0.025; with tones of at most 0.2
        // the peak is about 0.225, or -13 dBFS.
        const float noise = 0.05f * (random.nextFloat() - 0.5f);
        source.setSample (0, i, (float) tones + noise);
        // Lower tones and inverted noise make the channels differ, so the input is true stereo.
        source.setSample (1, i, (float) (0.9 * tones) - noise);
    }
    return source;
}

void report (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * kBlock);
    // The library multiplies this per-block value by the iteration count and divides by CPU time.
    // A block lasts 512 / 48000 = 10.67 ms, so 0.1 ms of CPU per block gives an rtf of about 107.
    state.counters["rtf"] = benchmark::Counter ((double) kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void Vst3Run (benchmark::State& state)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // The binary sits in Veltrane.vst3/Contents/<arch>/.
    const auto bundle = juce::File (VELTRANE_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        state.SkipWithError ("no VST3 bundle");
        return;
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], kRate, kBlock, error);
    if (instance == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    instance->enableAllBuses();
    // Hosted parameters take normalised values from 0 to 1, whereas the table in Lv2Run holds
    // plain port values.
    const std::map<juce::String, float> settings { { "Quality", 1.0f }, { "Band 1 Gain", 0.5f }, { "Band 5 Gain", 0.6f } };
    // Parameters are matched by display name. A name that matches nothing is passed over silently,
    // so renaming a parameter would change what is measured.
    for (auto* p : instance->getParameters())
        if (const auto it = settings.find (p->getName (64)); it != settings.end())
            p->setValueNotifyingHost (it->second);
    instance->prepareToPlay (kRate, kBlock);

    const auto source = material();
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    int offset = 0;
    for (auto _ : state)
    {
        // Processing overwrites the buffer, so every iteration copies in fresh input.
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, offset, kBlock);
        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        // The modulus 48000 - 512 = 47488 keeps a whole block readable from any offset. After
        // 47104 the next offset is 47616 % 47488 = 128, so later passes cut the material at
        // different points.
        offset = (offset + kBlock) % (source.getNumSamples() - kBlock);
    }
    report (state);
    instance->releaseResources();
}

LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& ids = *static_cast<std::map<std::string, LV2_URID>*> (handle);
    // Ids start at 1 because LV2 reserves 0 for a failed mapping. emplace leaves an existing entry
    // alone, so a URI seen before gets its first id back.
    return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
}

void Lv2Run (benchmark::State& state)
{
    auto* world = lilv_world_new();
    auto* path = lilv_new_string (world, VELTRANE_LV2_PARENT);
    // The search path must be set before lilv_world_load_all, which reads it to find bundles.
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
    lilv_world_load_all (world);
    auto* uri = lilv_new_uri (world, "https://veltrane.example/plugins/veltrane");
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    // The map and the feature structs are handed over by pointer, so they're declared here to
    // outlive the instance.
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map { &ids, mapUri };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    auto* instance = plugin != nullptr ? lilv_plugin_instantiate (plugin, kRate, features) : nullptr;
    if (instance == nullptr)
    {
        // No early return here: the lilv nodes and the world still have to be freed below.
        state.SkipWithError ("no LV2 bundle");
    }
    else
    {
        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> controls (numPorts);
        // Fills in the port defaults, so controls missing from the settings table start from the
        // plug-in's own values.
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controls.data());
        const std::map<std::string, float> settings { { "quality", 2.0f }, { "b1_gain", 3.0f }, { "b5_gain", 6.0f } };
        // Ports 0 to 3 carry the audio and are connected separately below.
        for (uint32_t i = 4; i < numPorts; ++i)
        {
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, i)));
            if (const auto it = settings.find (symbol); it != settings.end())
                controls[i] = it->second;
            // The plug-in keeps this address, so the vector must not be resized while the instance
            // lives.
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
        const auto source = material();
        juce::AudioBuffer<float> buffer (2, kBlock);
        lilv_instance_connect_port (instance, 0, buffer.getWritePointer (0));
        lilv_instance_connect_port (instance, 1, buffer.getWritePointer (1));
        // Outputs share the input buffers, so the plug-in runs in place as processBlock does in
        // Vst3Run.
        lilv_instance_connect_port (instance, 2, buffer.getWritePointer (0));
        lilv_instance_connect_port (instance, 3, buffer.getWritePointer (1));
        lilv_instance_activate (instance);
        int offset = 0;
        for (auto _ : state)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source, c, offset, kBlock);
            lilv_instance_run (instance, kBlock);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
            offset = (offset + kBlock) % (source.getNumSamples() - kBlock);
        }
        report (state);
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    // Instance first, then nodes, then the world they belong to.
    lilv_node_free (uri);
    lilv_node_free (path);
    lilv_world_free (world);
}
} // namespace

// Three repetitions of at least two seconds each also yield mean and deviation, which show how
// much of a difference is noise.
BENCHMARK (Vst3Run)->Name ("Format/VST3")->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3);
BENCHMARK (Lv2Run)->Name ("Format/LV2")->Unit (benchmark::kMicrosecond)->MinTime (2.0)->Repetitions (3);

int main (int argc, char** argv)
{
    // Created before the benchmarks run and destroyed after them, so JUCE's message manager exists
    // for each hosted instance's whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

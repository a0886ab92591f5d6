#pragma once

#include "lv2/JuceContext.h"
#include "lv2/PortLayout.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class VeltraneProcessor;

namespace veltrane::lv2
{

// One LV2 instance: the product's processor behind the host's ports. The 49
// control ports are the parameters' values; a port the host changed is passed
// to its parameter at the start of the next run, which is all the audio thread
// does with them (no allocation, lock or system call). The parameter's
// listeners (the editor, the parameter tree) hear of it on the message thread.
class PluginInstance : private juce::Timer, private juce::AsyncUpdater
{
public:
    PluginInstance (double sampleRate, const LV2_Feature* const* features);
    ~PluginInstance() override;

    void connectPort (std::uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();
    void run (std::uint32_t numSamples) noexcept;

    LV2_State_Status saveState (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restoreState (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    VeltraneProcessor& getProcessor() noexcept { return *processor; }
    juce::RangedAudioParameter& parameter (int index) noexcept { return *parameters[(size_t) index]; }
    bool isToggle (int index) const noexcept { return toggles[(size_t) index]; }
    float rawValue (int index) const noexcept { return rawValues[(size_t) index]->load (std::memory_order_relaxed); }
    JuceContext& getContext() noexcept { return *context; }

    // Tells the parameters' listeners about values the audio thread set.
    void notifyChangedParameters();

private:
    void applyControlPorts() noexcept;
    void processChunk (std::uint32_t offset, int numSamples, bool bypassed) noexcept;
    void timerCallback() override { notifyChangedParameters(); }
    // Selects the factory preset a host applied, by the name its state carries.
    void handleAsyncUpdate() override;

    juce::SharedResourcePointer<JuceContext> context;
    std::unique_ptr<VeltraneProcessor> processor;
    const LV2_URID_Map* map = nullptr;
    double sampleRate;
    int maxBlockSize = 4096; // a host without the options feature never says
    bool active = false;

    std::array<void*, numPorts> ports {};
    std::array<juce::RangedAudioParameter*, params::numParams> parameters {};
    std::array<std::atomic<float>*, params::numParams> rawValues {};
    std::array<bool, params::numParams> toggles {};
    std::array<float, params::numParams> lastPortValues {};
    std::array<std::atomic<bool>, params::numParams> unnotified {};
    // The next run reads every port afresh (after activation or a restore).
    std::atomic<bool> rereadAllPorts { true };

    juce::CriticalSection presetNameLock;
    juce::String appliedPresetName;

    std::vector<float> scratchLeft, scratchRight, scratchSwap;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (PluginInstance)
};

} // namespace veltrane::lv2

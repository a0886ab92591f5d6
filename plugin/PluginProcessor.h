#pragma once

#include "plugin/AnalysisRing.h"
#include "plugin/EditorFace.h"
#include "plugin/Meters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace veltrane
{
class PresetManager;
}

class VeltraneProcessor : public juce::AudioProcessor, public veltrane::EditorFace
{
public:
    VeltraneProcessor();
    ~VeltraneProcessor() override;

    const juce::String getName() const override { return "Veltrane"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.1; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The editor's face.
    juce::AudioProcessorValueTreeState& parameters() override { return apvts; }
    const veltrane::Meters& readMeters() const override { return meters; }
    int readAnalysis (const std::function<void (const float*, int)>& take) override { return analysis.read (take); }
    void skipAnalysis() override { analysis.skip(); }
    double getAnalysisRate() const override { return sampleRate.load(); }
    CurrentPreset getCurrentPreset() const override;
    veltrane::PresetListing listPresets() const override;
    void loadPreset (int index) override;
    void loadInit() override;
    bool savePreset (const juce::String& typedName) override;
    juce::File getUserPresetFolder() const override;
    int getActiveSlot() const override { return activeSlot; }
    // A/B comparison: store the live state in the active slot and restore the other.
    void switchSlot() override;
    // Overwrite the inactive slot with the live state; nothing audible changes.
    void copyToOtherSlot() override;
    float getStoredScale() const override { return uiScale.load(); }
    void storeScale (float scale) override { uiScale.store (scale); }

    // For the wrappers and tools that manage presets beyond the editor's commands.
    veltrane::PresetManager& getPresetManager() noexcept { return *presetManager; }
    // Held by anything that writes the live parameter tree's own properties on
    // the message thread, and by a save while it copies that tree: a host may
    // save from any thread.
    juce::CriticalSection& getTreeLock() noexcept { return treeLock; }
    // For tests and benchmarks that feed or inspect the ring as the audio
    // thread and the editor would.
    veltrane::AnalysisRing& getAnalysisRing() noexcept { return analysis; }

    // The parameters the host sees (also the editor's parameter handles), and
    // the measurements the audio thread publishes after every block.
    juce::AudioProcessorValueTreeState apvts;
    veltrane::Meters meters;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    std::unique_ptr<veltrane::PresetManager> presetManager;
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<float> uiScale { 0.0f };
    juce::CriticalSection treeLock;
    veltrane::AnalysisRing analysis; // written by the audio thread only, read by the editor only
    int activeSlot = 0;
    juce::ValueTree slots[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraneProcessor)
};

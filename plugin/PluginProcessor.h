#pragma once

#include "plugin/Meters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace veltrane
{
class PresetManager;
}

class VeltraneProcessor : public juce::AudioProcessor
{
public:
    static constexpr int analysisSize = 8192;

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

    // A/B comparison: store the live state in the active slot and restore the other.
    void switchSlot();
    // Overwrite the inactive slot with the live state; nothing audible changes.
    void copyToOtherSlot();

    juce::AudioProcessorValueTreeState apvts;
    veltrane::Meters meters;
    std::array<float, analysisSize> analysisBuffer {};
    std::atomic<std::int32_t> analysisWritePos { 0 }; // written by the audio thread only
    std::atomic<std::int32_t> analysisReadPos { 0 };  // written by the editor only
    std::atomic<float> uiScale { 0.0f };

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::unique_ptr<veltrane::PresetManager> presetManager;
    std::atomic<double> sampleRate { 48000.0 };
    int activeSlot = 0;
    juce::ValueTree slots[2];

    // Held by anything that writes the live parameter tree's own properties on
    // the message thread, and by a save while it copies that tree: a host may
    // save from any thread.
    juce::CriticalSection treeLock;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraneProcessor)
};

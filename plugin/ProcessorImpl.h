#pragma once

// The processor's audio-path state. Exposed in its own header so that tests can
// drive the individual stages; the rest of the product only sees the processor.

#include "dsp/FrameSmoother.h"
#include "dsp/HarmonicEq.h"
#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <vector>

struct VeltraneProcessor::Impl : private juce::AsyncUpdater,
                                 private juce::AudioProcessorValueTreeState::Listener
{
    enum class Monitoring
    {
        reset = 0,
        keep = 1
    };

    // Largest usable dry delay: the delay line mask minus 3.
    static constexpr int maxDryDelay = 8188;

    struct DelayLine
    {
        std::vector<float> data;
        int mask = 0;
        int writePos = 0;
    };

    struct GainSmoother
    {
        float coefficient = 0.0f;
        float current = 0.0f;
        float target = 0.0f;

        // Snaps once close, or once float rounding stops it short of the target.
        float step() noexcept
        {
            current = veltrane::dsp::glide (current, target, coefficient, 1.0e-7f);
            return current;
        }

        // The gains of the next n steps. Settled, every step gives the target.
        void fill (float* gains, int n) noexcept
        {
            if (current == target)
                std::fill (gains, gains + n, target);
            else
                for (int i = 0; i < n; ++i)
                    gains[i] = step();
        }
    };

    using enum veltrane::params::Index;
    using enum veltrane::params::BandOffset;

    explicit Impl (VeltraneProcessor& owner);
    ~Impl() override;

    // Audio path (AudioPath.cpp)
    void prepare (double sampleRate, int maximumBlockSize);
    void release();
    void processBlock (juce::AudioBuffer<float>& buffer);
    void processBlockBypassed (juce::AudioBuffer<float>& buffer);
    void routeInputs (juce::AudioBuffer<float>& buffer) const;
    void processChunk (float* left, float* right, int n, float* peaks) noexcept;
    void applyInputGain (float* left, float* right, int n, float* peaks) noexcept;
    void applyOutputStage (float* left, float* right, int n, float* peaks) noexcept;
    void processBypass (float* left, float* right, int n) noexcept;
    void pushAnalysis (const float* samples, int n) noexcept;
    void computeGainTargets() noexcept;
    void noteLatency (int latency) noexcept;
    bool isPrepared() const noexcept { return maxBlockSize > 0; }

    // Engine mapping (EngineMapping.cpp), meters (MeterPublishing.cpp), message-thread update (AsyncUpdate.cpp)
    void updateEngineParams() noexcept;
    void publishMeters (veltrane::Meters& target, const float* peaks, int numSamples, bool measure) noexcept;
    void handleAsyncUpdate() override;

    // Saved state (ProcessorState.cpp)
    void applyState (const juce::ValueTree& tree, Monitoring mode);
    void adoptRestoredTree (const juce::ValueTree& tree);
    static bool hasParamChild (const juce::ValueTree& tree, const juce::String& id, int count);

    float raw (int index) const noexcept { return rawValues[(size_t) index]->load (std::memory_order_relaxed); }
    float rawBand (int band, int offset) const noexcept { return raw (veltrane::params::bandIndex (band, offset)); }

    VeltraneProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    std::array<std::atomic<float>*, veltrane::params::numParams> rawValues {};
    veltrane::dsp::HarmonicEq engine;
    veltrane::dsp::HarmonicEqParams engineParams;
    DelayLine dryDelayL, dryDelayR;
    std::atomic<int> latencySamples { 0 };
    juce::CriticalSection stateLock;
    juce::ValueTree pendingState;
    int dryDelay = 0;
    int previousDryDelay = 0;
    float delayFade = 1.0f;
    float delayFadeStep = 0.001f;
    double currentSampleRate = 48000.0;
    int maxBlockSize = 0;
    std::vector<float> dryL, dryR, monoScratch, analysisScratch, gainScratch;
    GainSmoother inputSmoother, outputSmoother;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
};

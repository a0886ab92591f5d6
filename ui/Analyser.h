#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace veltrane
{
class EditorFace;
}

namespace veltrane::ui
{

// The graph's output analyser: drains the face's analysis tap, keeps
// the last 2048 samples, and turns them into 1024 smoothed dB bins and the
// spectrum paths the graph paints. Message thread only; allocates only when built.
class Analyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int numPathPoints = 390; // x = 0, 3, .. 1167
    static constexpr float floorDb = -96.0f;

    Analyser();
    ~Analyser();

    // Takes what the audio thread wrote since the last drain and updates the
    // bins; returns the number of samples taken.
    int drain (EditorFace& face);

    // Appends samples and runs the transform; with none, the bins fall.
    void analyse (const float* samples, int numSamples);

    // Rebuilds the sampled curve and both paths for the given sample rate.
    void buildPath (double sampleRate);

    bool isActive() const noexcept { return active; }
    const std::array<float, numBins>& bins() const noexcept { return spectrumBins; }
    const std::vector<juce::Point<float>>& points() const noexcept { return spectrumPoints; }
    const juce::Path& line() const noexcept { return spectrumLine; }
    const juce::Path& fill() const noexcept { return spectrumFill; }

private:
    void push (float sample) noexcept;
    void transform();
    void decay() noexcept;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::array<float, fftSize> window {};
    std::array<float, fftSize> history {};
    int historyPos = 0;
    std::array<float, 2 * fftSize> fftBuffer {};
    std::array<float, numBins> spectrumBins {};
    bool active = false;
    std::vector<juce::Point<float>> spectrumPoints;
    std::array<float, numPathPoints> smoothScratch {};
    juce::Path spectrumLine, spectrumFill;
};

} // namespace veltrane::ui

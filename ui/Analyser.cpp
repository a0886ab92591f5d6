/*
 * Turns a stream of audio samples into a drawable spectrum curve. Samples enter a ring buffer
 * through push; if any arrived, transform windows the ring, runs the FFT and moves each bin
 * towards its new level, otherwise decay lets the bins sink. buildPath reads just those bins, so
 * it has to run after drain or analyse for a new spectrum to show.
 */
#include "ui/Analyser.h"

#include "plugin/EditorFace.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace veltrane::ui
{

namespace
{
constexpr float kPlotWidth = 1168.0f;
constexpr float kRise = 0.55f;  // share of the gap closed per tick when rising
constexpr float kFallDb = 1.6f; // largest fall per tick
constexpr float kActiveDb = -95.0f;

// x = 0 gives 20 Hz, 584 about 632 Hz and 1168 gives 20 kHz, so equal distances are equal
// frequency ratios.
float frequencyAt (float x)
{
    return 20.0f * std::pow (1000.0f, x / kPlotWidth);
}
} // namespace

Analyser::Analyser() : fft (std::make_unique<juce::dsp::FFT> (fftOrder))
{
    // Hann window scaled to a mean of 1, so a full-scale sine reads 0 dB after / 512.
    double sum = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1));
        sum += window[(size_t) i];
    }
    for (auto& w : window)
        w = (float) (w * fftSize / sum);
    spectrumBins.fill (floorDb);
    spectrumPoints.reserve ((size_t) numPathPoints);
    spectrumLine.preallocateSpace (6 * numPathPoints);
    spectrumFill.preallocateSpace (6 * numPathPoints + 12);
}

// Defined here because the header merely declares FFT, and unique_ptr needs the full type to
// delete it.
Analyser::~Analyser() = default;

int Analyser::drain (EditorFace& face)
{
    const int taken = face.readAnalysis ([this] (const float* samples, int count) {
        for (int i = 0; i < count; ++i)
            push (samples[i]);
    });

    if (taken > 0)
        transform();
    else
        decay();
    return taken;
}

void Analyser::analyse (const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        push (samples[i]);
    if (numSamples > 0)
        transform();
    else
        decay();
}

void Analyser::push (float sample) noexcept
{
    // A NaN or infinity would spread through the FFT to the whole spectrum until 2048 newer
    // samples had pushed it out.
    history[(size_t) historyPos] = std::isfinite (sample) ? sample : 0.0f;
    historyPos = (historyPos + 1) % fftSize;
}

void Analyser::transform()
{
    // historyPos is the next slot to write and so holds the oldest sample; starting there restores
    // time order. With historyPos = 100, i = 0 reads slot 100 and i = 2047 reads slot 99, the
    // newest.
    for (int i = 0; i < fftSize; ++i)
        fftBuffer[(size_t) i] = history[(size_t) ((historyPos + i) % fftSize)] * window[(size_t) i];
    std::fill (fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
    fft->performFrequencyOnlyForwardTransform (fftBuffer.data(), true);

    active = false;
    for (int i = 0; i < numBins; ++i)
    {
        const float a = fftBuffer[(size_t) i] / 512.0f;
        const float db = a > 0.0f ? 20.0f * std::log10 (a) : floorDb;
        const float t = db > floorDb ? db : floorDb;
        float& v = spectrumBins[(size_t) i];
        // Rising closes 55% of the gap, falling drops at most 1.6 dB: from -96 towards -16 a bin
        // goes to -52, then -32.2, but from -20 towards -60 it goes to -21.6.
        v = t > v ? v + kRise * (t - v) : std::max (v - kFallDb, t);
        active = active || v > kActiveDb;
    }
}

void Analyser::decay() noexcept
{
    active = false;
    for (auto& v : spectrumBins)
    {
        v = v < floorDb ? v + kRise * (floorDb - v) : std::max (v - kFallDb, floorDb);
        active = active || v > kActiveDb;
    }
}

void Analyser::buildPath (double sampleRate)
{
    const float rate = (float) sampleRate;
    const float binsPerHz = (float) fftSize / rate;
    const float nyquist = rate * 0.5f;

    spectrumPoints.clear();
    for (int k = 0; k < numPathPoints; ++k)
    {
        const float x = 3.0f * (float) k;
        const float lo = frequencyAt (x - 1.5f);
        const float hi = frequencyAt (x + 1.5f);
        float v = floorDb;
        if (lo < nyquist)
        {
            const float top = std::min (hi, nyquist);
            const int b1 = juce::jlimit (0, numBins - 1, (int) std::floor (lo * binsPerHz));
            const int b2 = juce::jlimit (0, numBins - 1, (int) std::floor (top * binsPerHz));
            // At 48 kHz a bin is 23.4 Hz wide. The cell around 10 kHz spans about 179 Hz, and
            // taking its loudest bin keeps a lone tone visible; around 1 kHz it spans about 18 Hz
            // and is interpolated.
            if (b2 - b1 >= 2)
            {
                for (int b = b1; b <= b2; ++b)
                    v = std::max (v, spectrumBins[(size_t) b]);
            }
            else
            {
                // Narrow cells between bins read the bins interpolated at the cell's centre.
                const float c = binsPerHz * std::sqrt (lo * top);
                const int i = c < 1.0f ? 0 : juce::jlimit (0, numBins - 2, (int) std::floor (c));
                const float f = juce::jlimit (0.0f, 1.0f, c - (float) i);
                v = spectrumBins[(size_t) i] + f * (spectrumBins[(size_t) i + 1] - spectrumBins[(size_t) i]);
            }
        }
        // Tilt by 4.5 dB per octave around 1 kHz, so pink noise draws level.
        const float fc = frequencyAt (x);
        const float octavesFrom1k = std::log2 (fc > 20.0f ? fc / 1000.0f : 0.02f);
        // Tilted levels from -84 to -6 dB map onto 0..1: -45 dB at 1 kHz gives 0.5 and y = 162.
        const float n = juce::jlimit (0.0f, 1.0f, (v + 4.5f * octavesFrom1k + 84.0f) / 78.0f);
        spectrumPoints.push_back ({ x, 328.0f - 332.0f * n });
    }

    const int n = (int) spectrumPoints.size();
    for (int pass = 0; pass < 2; ++pass)
    {
        // Reading from a copy keeps a point's left neighbour from being smoothed already in the
        // same pass.
        for (int j = 0; j < n; ++j)
            smoothScratch[(size_t) j] = spectrumPoints[(size_t) j].y;
        for (int j = 0; j < n; ++j)
        {
            const float before = smoothScratch[(size_t) std::max (j - 1, 0)];
            const float after = smoothScratch[(size_t) std::min (j + 1, n - 1)];
            spectrumPoints[(size_t) j].y = 0.25f * before + 0.5f * smoothScratch[(size_t) j] + 0.25f * after;
        }
    }

    spectrumLine.clear();
    spectrumFill.clear();
    if (n < 3)
        return;
    for (auto* path : { &spectrumLine, &spectrumFill })
    {
        const auto& p = spectrumPoints;
        path->startNewSubPath (p[0]);
        // Each piece bends towards one point and ends halfway to the next, so the pieces join
        // without corners; the closing lineTo covers the last half step.
        for (int j = 2; j < n; ++j)
            path->quadraticTo (p[(size_t) j - 1], (p[(size_t) j - 1] + p[(size_t) j]) * 0.5f);
        path->lineTo (p[(size_t) n - 1]);
    }
    spectrumFill.lineTo (kPlotWidth, 322.0f);
    spectrumFill.lineTo (0.0f, 322.0f);
    spectrumFill.closeSubPath();
}

} // namespace veltrane::ui

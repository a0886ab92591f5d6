/*
 * Turns the host's blocks into processed or bypassed audio. prepare sizes the scratch buffers and
 * delay lines, so it must come before processBlock, which reads the parameters once and then
 * splits the block into chunks of at most maxBlockSize. Each chunk gets the input gain, the engine
 * and the output stage in that order; they share the dry copy, the gain scratch and the peaks. The
 * bypass path writes to the same delay lines, and both paths report latency through noteLatency,
 * which leaves telling the host to the message thread.
 */
#include "plugin/ProcessorImpl.h"

#include "dsp/Lanes.h"

#include <cmath>
#include <cstring>

using Impl = VeltraneProcessor::Impl;
namespace params = veltrane::params;

namespace
{
// A power of two, so that size - 1 works as the wrapping mask. It must stay above maxDryDelay, the
// longest delay that is read back.
constexpr int delaySize = 8192;

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

float readDelayed (const Impl::DelayLine& line, int delay) noexcept
{
    // The mask also wraps negative positions: writePos 3 with delay 10 gives -7 & 8191 = 8185.
    // Delay 0 is the newest sample.
    return line.data[(size_t) ((line.writePos - delay) & line.mask)];
}

void writeDelay (Impl::DelayLine& line, float sample) noexcept
{
    // Advancing before storing keeps writePos on the newest sample, which readDelayed counts back
    // from.
    line.writePos = (line.writePos + 1) & line.mask;
    line.data[(size_t) line.writePos] = sample;
}

// Writes a run of samples as n calls of writeDelay would.
void writeDelayRun (Impl::DelayLine& line, const float* samples, int n) noexcept
{
    const int size = line.mask + 1;
    if (n >= size)
    {
        samples += n - size; // only the last `size` samples stay
        // Moves on as if the skipped samples had been written: of 10000 samples the first 1808 are
        // dropped and writePos advances by 1808.
        line.writePos = (line.writePos + n - size) & line.mask;
        n = size;
    }
    // The run may wrap: with writePos 8190 and n = 4, one sample goes to 8191, three go to 0..2,
    // and writePos ends at 2.
    const int start = (line.writePos + 1) & line.mask;
    const int first = std::min (n, size - start);
    std::copy (samples, samples + first, line.data.begin() + start);
    std::copy (samples + first, samples + n, line.data.begin());
    line.writePos = (line.writePos + n) & line.mask;
}

// std::max (peak, |v[i]|) over a run, four at a time: a maximum is exact in
// any order, and a NaN sample is passed over as std::max passes it over.
float peakOf (const float* v, int n, float peak) noexcept
{
    using veltrane::dsp::Lanes;
    Lanes m {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Lanes x;
        // memcpy loads the lanes from any address, so the run need not be aligned.
        std::memcpy (&x, v + i, sizeof x);
        const Lanes a = veltrane::dsp::absOf (x);
        m = veltrane::dsp::pick (m < a, a, m);
    }
    for (int k = 0; k < 4; ++k)
        peak = std::max (peak, m[k]);
    for (; i < n; ++i)
        peak = std::max (peak, std::abs (v[i]));
    return peak;
}

// Values below the denormal range become 0, as the engine stores them.
float flushTiny (float v) noexcept
{
    return std::abs (v) < 1.0e-20f ? 0.0f : v;
}

// out[i] = flushTiny ((std::isfinite (out[i]) ? out[i] : dry[i]) * gains[i]),
// four at a time: finite means an exponent that is not all ones.
void outputRun (float* out, const float* dry, const float* gains, int n) noexcept
{
    using veltrane::dsp::LaneMask;
    using veltrane::dsp::Lanes;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Lanes v, d, g;
        std::memcpy (&v, out + i, sizeof v);
        std::memcpy (&d, dry + i, sizeof d);
        std::memcpy (&g, gains + i, sizeof g);
        const LaneMask finite = ((LaneMask) v & 0x7f800000) != 0x7f800000;
        const Lanes y = veltrane::dsp::pick (finite, v, d) * g;
        const Lanes flushed = veltrane::dsp::pick (veltrane::dsp::absOf (y) < 1.0e-20f, 0.0f, y);
        std::memcpy (out + i, &flushed, sizeof flushed);
    }
    for (; i < n; ++i)
        out[i] = flushTiny ((std::isfinite (out[i]) ? out[i] : dry[i]) * gains[i]);
}

void resetDelay (Impl::DelayLine& line)
{
    // assign may allocate, so this is for prepare; release zeroes the lines in place instead.
    line.data.assign (delaySize, 0.0f);
    line.mask = delaySize - 1;
    line.writePos = 0;
}
} // namespace

Impl::Impl (VeltraneProcessor& owner) : processor (owner), parameters (owner.apvts)
{
    // Looked up by id once, so that the audio thread only loads atomics.
    for (int i = 0; i < params::numParams; ++i)
        rawValues[(size_t) i] = parameters.getRawParameterValue (params::idOf (i));
    parameters.addParameterListener (params::idOf (quality), this);
}

Impl::~Impl()
{
    // The listener goes first: a quality change after the cancel could otherwise trigger another
    // update.
    parameters.removeParameterListener (params::idOf (quality), this);
    cancelPendingUpdate();
}

void Impl::prepare (double sampleRate, int maximumBlockSize)
{
    // The smoothing and fade steps below divide by the rate, so a zero, negative or non-finite one
    // is replaced.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        sampleRate = 48000.0;
    processor.sampleRate.store (sampleRate);
    currentSampleRate = sampleRate;
    // Also the step of the chunk loops, which would never advance at 0.
    maxBlockSize = std::max (maximumBlockSize, 32);

    // Sized here so that the block functions need no allocation; a chunk never exceeds this
    // length.
    for (auto* scratch : { &dryL, &dryR, &monoScratch, &analysisScratch, &gainScratch })
        scratch->assign ((size_t) maxBlockSize, 0.0f);
    resetDelay (dryDelayL);
    resetDelay (dryDelayR);

    updateEngineParams();
    engine.prepare (currentSampleRate, maxBlockSize);
    engine.setParams (engineParams);
    engine.reset();

    // One-pole gain smoothers with a 10 ms time constant; no ramp after prepare.
    const auto coefficient = (float) std::exp (-1.0 / (sampleRate * 10.0 * 0.001));
    inputSmoother.coefficient = outputSmoother.coefficient = coefficient;
    computeGainTargets();
    // Starting on the targets avoids a fade-in from an old gain; computeGainTargets must have run
    // first.
    inputSmoother.current = inputSmoother.target;
    outputSmoother.current = outputSmoother.target;

    latencySamples.store (engine.getLatencySamples());
    // The dry path starts aligned with the engine, and a fade of 1 means no crossfade is under
    // way.
    dryDelay = previousDryDelay = std::clamp (latencySamples.load(), 0, maxDryDelay);
    delayFade = 1.0f;
    // A crossfade lasts 20 ms: at 48 kHz that is 960 samples, a step of about 0.00104.
    delayFadeStep = (float) (1.0 / (sampleRate * 20.0 * 0.001));

    engine.reset();
    resetDelay (dryDelayL);
    resetDelay (dryDelayR);
    processor.setLatencySamples (latencySamples.load());
}

void Impl::release()
{
    engine.reset();
    std::fill (dryDelayL.data.begin(), dryDelayL.data.end(), 0.0f);
    std::fill (dryDelayR.data.begin(), dryDelayR.data.end(), 0.0f);
}

void Impl::computeGainTargets() noexcept
{
    const auto in = params::rangeOf (inputGain).clamp (finiteOr (raw (inputGain), params::defaultOf (inputGain)));
    const auto out = params::rangeOf (outputGain).clamp (finiteOr (raw (outputGain), params::defaultOf (outputGain)));
    inputSmoother.target = dbToGain (in);
    // Linked, the output compensates the input so that loudness stays put.
    outputSmoother.target = dbToGain (raw (link) >= 0.5f ? out - in : out);
}

void Impl::routeInputs (juce::AudioBuffer<float>& buffer) const
{
    const int inputs = processor.getTotalNumInputChannels();
    const int n = buffer.getNumSamples();
    if (inputs == 0)
    {
        buffer.clear();
        return;
    }
    // A mono input feeds both sides, so the engine gets the same signal left and right.
    if (inputs == 1 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, n);
}

void Impl::processBlock (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int total = buffer.getNumSamples();
    if (total <= 0 || buffer.getNumChannels() <= 0)
        return;
    // Before prepare the scratch buffers cannot be relied on, so the output is silence.
    if (! isPrepared())
    {
        buffer.clear();
        return;
    }

    routeInputs (buffer);
    computeGainTargets();
    updateEngineParams();
    engine.setParams (engineParams);

    // Input left, input right, output left, output right. They accumulate over the chunks, so the
    // meters get the peak of the whole block.
    float peaks[4] = {};
    const bool stereo = buffer.getNumChannels() >= 2 && buffer.getWritePointer (1) != nullptr;
    float* left = buffer.getWritePointer (0);
    float* right = stereo ? buffer.getWritePointer (1) : nullptr;

    for (int start = 0; start < total; start += maxBlockSize)
    {
        const int n = std::min (maxBlockSize, total - start);
        if (stereo)
        {
            processChunk (left + start, right + start, n, peaks);
        }
        else
        {
            // The engine takes two channels, so a mono buffer lends it a copy as the right one. It
            // is made afresh for each chunk, before left is processed in place.
            std::copy (left + start, left + start + n, monoScratch.begin());
            processChunk (left + start, monoScratch.data(), n, peaks);
        }
        // Must follow each chunk, as the next one overwrites analysisScratch.
        pushAnalysis (analysisScratch.data(), n);
    }

    noteLatency (engine.getLatencySamples());
    publishMeters (processor.meters, peaks, total, true);
}

void Impl::processChunk (float* left, float* right, int n, float* peaks) noexcept
{
    applyInputGain (left, right, n, peaks);
    engine.process (left, right, n);
    applyOutputStage (left, right, n, peaks);
}

// Each pass is a plain loop over the run that the compiler can vectorise.
void Impl::applyInputGain (float* left, float* right, int n, float* peaks) noexcept
{
    const float* gains = gainScratch.data();
    // Filled once for both channels, so the smoother moves one step per sample and left and right
    // get equal gains.
    inputSmoother.fill (gainScratch.data(), n);
    for (int i = 0; i < n; ++i)
        left[i] *= gains[i];
    for (int i = 0; i < n; ++i)
        right[i] *= gains[i];
    // The dry copy is taken after the input gain, so a fallback sample has the level the engine
    // was fed.
    std::copy (left, left + n, dryL.begin());
    std::copy (right, right + n, dryR.begin());
    peaks[0] = peakOf (left, n, peaks[0]);
    peaks[1] = peakOf (right, n, peaks[1]);
}

void Impl::applyOutputStage (float* left, float* right, int n, float* peaks) noexcept
{
    const int d = std::clamp (engine.getLatencySamples(), 0, maxDryDelay);
    if (d != dryDelay)
    {
        // The old delay is kept so that the dry signal can crossfade to the new one instead of
        // jumping.
        previousDryDelay = dryDelay;
        dryDelay = d;
        delayFade = 0.0f;
    }

    if (dryDelay == 0 && delayFade >= 1.0f)
    {
        // No delay: each dry sample is the one just written.
        writeDelayRun (dryDelayL, dryL.data(), n);
        writeDelayRun (dryDelayR, dryR.data(), n);
        outputSmoother.fill (gainScratch.data(), n);
        const float* gains = gainScratch.data();
        outputRun (left, dryL.data(), gains, n);
        outputRun (right, dryR.data(), gains, n);
        for (int i = 0; i < n; ++i)
            analysisScratch[(size_t) i] = (left[i] + right[i]) * 0.5f;
        peaks[2] = peakOf (left, n, peaks[2]);
        peaks[3] = peakOf (right, n, peaks[3]);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        writeDelay (dryDelayL, dryL[(size_t) i]);
        writeDelay (dryDelayR, dryR[(size_t) i]);
        float dl = readDelayed (dryDelayL, dryDelay);
        float dr = readDelayed (dryDelayR, dryDelay);
        if (delayFade < 1.0f)
        {
            // The first sample of a fade has delayFade 0 and is wholly the old delay's; the step
            // is added after use.
            const float oldL = readDelayed (dryDelayL, previousDryDelay);
            const float oldR = readDelayed (dryDelayR, previousDryDelay);
            dl = oldL + (dl - oldL) * delayFade;
            dr = oldR + (dr - oldR) * delayFade;
            delayFade = std::min (1.0f, delayFade + delayFadeStep);
        }

        const float gain = outputSmoother.step();
        // A non-finite engine sample falls back to the latency-matched dry sample.
        float outL = (std::isfinite (left[i]) ? left[i] : dl) * gain;
        float outR = (std::isfinite (right[i]) ? right[i] : dr) * gain;
        if (std::abs (outL) < 1.0e-20f)
            outL = 0.0f;
        if (std::abs (outR) < 1.0e-20f)
            outR = 0.0f;

        left[i] = outL;
        right[i] = outR;
        analysisScratch[(size_t) i] = (outL + outR) * 0.5f;
        peaks[2] = std::max (peaks[2], std::abs (outL));
        peaks[3] = std::max (peaks[3], std::abs (outR));
    }
}

void Impl::pushAnalysis (const float* samples, int n) noexcept
{
    // A full ring means the editor is not reading: the rest is dropped.
    processor.analysis.write (samples, n);
}

void Impl::noteLatency (int latency) noexcept
{
    // Called for every block, so an unchanged latency must not trigger an update.
    // handleAsyncUpdate later passes the stored value to the host.
    if (latency != latencySamples.load (std::memory_order_relaxed))
    {
        latencySamples.store (latency);
        triggerAsyncUpdate();
    }
}

void Impl::processBlockBypassed (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int total = buffer.getNumSamples();
    if (total <= 0 || buffer.getNumChannels() <= 0)
        return;

    routeInputs (buffer);
    // Without prepared delay lines the routed input passes through undelayed.
    if (! isPrepared())
        return;

    float* left = buffer.getWritePointer (0);
    if (buffer.getNumChannels() >= 2)
    {
        processBypass (left, buffer.getWritePointer (1), total);
    }
    else
    {
        // Only mono needs chunks, because monoScratch holds maxBlockSize samples; the stereo case
        // uses no scratch.
        for (int start = 0; start < total; start += maxBlockSize)
        {
            const int n = std::min (maxBlockSize, total - start);
            std::copy (left + start, left + start + n, monoScratch.begin());
            processBypass (left + start, monoScratch.data(), n);
        }
    }

    const float zeroPeaks[4] = {};
    publishMeters (processor.meters, zeroPeaks, total, false);
}

void Impl::processBypass (float* left, float* right, int n) noexcept
{
    const float q = raw (quality);
    // The clamp keeps lround within range for huge values, and a non-finite one counts as quality
    // 0.
    const int qualityIndex = std::isfinite (q) ? (int) std::lround (std::clamp (q, -1000.0f, 1000.0f)) : 0;
    // The engine gets no parameters while bypassed, so the latency comes from the quality
    // parameter itself.
    const int latency = veltrane::dsp::HarmonicEq::latencyForQuality (qualityIndex);
    const int d = std::clamp (latency, 0, maxDryDelay);

    // Same delay as the engine would report, so the host's compensation holds.
    for (int i = 0; i < n; ++i)
    {
        writeDelay (dryDelayL, left[i]);
        writeDelay (dryDelayR, right[i]);
        left[i] = readDelayed (dryDelayL, d);
        right[i] = readDelayed (dryDelayR, d);
    }
    noteLatency (latency);
}

void Impl::parameterChanged (const juce::String&, float newValue)
{
    // A quality change updates the latency from here too, without waiting for the next block.
    const int q = std::isfinite (newValue) ? (int) std::lround (params::rangeOf (quality).clamp (newValue)) : 0;
    noteLatency (veltrane::dsp::HarmonicEq::latencyForQuality (q));
}

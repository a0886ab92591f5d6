#include "plugin/ProcessorImpl.h"

#include <cmath>

using Impl = VeltraneProcessor::Impl;

namespace
{
bool asSwitch (float raw) noexcept
{
    return raw >= 0.5f;
}

// Choice values: non-finite reads 0, halves round away from zero.
std::int32_t asIndex (float raw, int last) noexcept
{
    if (! std::isfinite (raw))
        return 0;
    const auto rounded = (int) std::round (std::clamp (raw, -1000.0f, 1000.0f));
    return std::clamp (rounded, 0, last);
}

// Clamp by comparison so that a NaN passes through to the engine, which repairs it.
float inRange (float raw, float lo, float hi) noexcept
{
    return raw < lo ? lo : (raw > hi ? hi : raw);
}

void hold (std::atomic<float>& field, float fresh, float decay) noexcept
{
    if (! std::isfinite (fresh))
        fresh = 0.0f;
    float old = veltrane::Meters::read (field) * decay;
    if (old < 1.0e-6f)
        old = 0.0f;
    veltrane::Meters::write (field, std::max (old, fresh));
}
} // namespace

void Impl::updateEngineParams() noexcept
{
    for (int b = 0; b < veltrane::params::numBands; ++b)
    {
        auto& band = engineParams.bands[(size_t) b];
        band.enabled = asSwitch (rawBand (b, bandOn));
        band.frequency = inRange (rawBand (b, bandFreq), 20.0f, 20000.0f);
        band.gain = inRange (rawBand (b, bandGain), -12.0f, 18.0f);
        band.q = inRange (rawBand (b, bandQ), 0.1f, 10.0f);
        band.type = asIndex (rawBand (b, bandType), 10);
        band.channel = asIndex (rawBand (b, bandChannel), 4);
        band.solo = asSwitch (rawBand (b, bandSolo));
        band.listen = asSwitch (rawBand (b, bandListen));
    }
    engineParams.driveMode = asIndex (raw (driveMode), 2);
    engineParams.deEmphasis = asSwitch (raw (deEmphasis));
    engineParams.quality = asIndex (raw (quality), 2);
    engineParams.airMid = inRange (raw (airMid) * 0.01f, 0.0f, 1.0f);
    engineParams.airHigh = inRange (raw (airHigh) * 0.01f, 0.0f, 1.0f);
    const float mixValue = raw (mix);
    engineParams.mix = inRange (std::isfinite (mixValue) ? mixValue : 50.0f, 0.0f, 100.0f);
}

void Impl::publishMeters (veltrane::Meters& m, const float* peaks, int numSamples, bool measure) noexcept
{
    // Held values fall by e^-6.9 (about 60 dB) in 300 ms, whatever the block size.
    const float k = std::exp (((float) numSamples / (float) currentSampleRate) * -6.9f / 0.3f);

    hold (m.inputPeak[0], peaks[0], k);
    hold (m.inputPeak[1], peaks[1], k);
    hold (m.outputPeak[0], peaks[2], k);
    hold (m.outputPeak[1], peaks[3], k);

    for (int b = 0; b < veltrane::Meters::numBands; ++b)
    {
        hold (m.bandLevel[b], measure ? engine.getBandLevel (b) : 0.0f, k);
        hold (m.bandDistortion[b], measure ? engine.getBandDistortion (b) : 0.0f, k);
        for (int h = 0; h < veltrane::Meters::numHarmonics; ++h)
            hold (m.bandHarmonics[b * veltrane::Meters::numHarmonics + h], measure ? engine.getBandHarmonic (b, h) : 0.0f, k);

        const float even = measure ? engine.getBandEvenRatio (b) : 0.5f;
        veltrane::Meters::write (m.bandEvenRatio[b], std::isfinite (even) ? even : 0.5f);
        hold (m.bandThd[b], measure ? engine.getBandThd (b) : 0.0f, k);
    }
    hold (m.outputThd, measure ? engine.getOutputThd() : 0.0f, k);
    hold (m.airLevel, measure ? engine.getAirLevel() : 0.0f, k);
}

void Impl::handleAsyncUpdate()
{
    juce::ValueTree tree;
    {
        const juce::ScopedLock lock (stateLock);
        tree = pendingState;
    }
    if (tree.isValid())
    {
        adoptRestoredTree (tree);
        // Pending until adopted: a save in between takes the preset name from
        // here, never from the live tree that does not hold it yet.
        const juce::ScopedLock lock (stateLock);
        if (pendingState == tree)
            pendingState = {};
    }
    processor.setLatencySamples (latencySamples.load());
}

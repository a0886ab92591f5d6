#include "plugin/ProcessorImpl.h"

#include <cmath>

using Impl = VeltraneProcessor::Impl;
namespace params = veltrane::params;
namespace dsp = veltrane::dsp;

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

template <typename Choice>
Choice asChoice (float raw, int index) noexcept
{
    return (Choice) asIndex (raw, params::lastChoice (index));
}

// Clamp by comparison so that a NaN passes through to the engine, which repairs it.
float inRange (float raw, int index) noexcept
{
    return params::rangeOf (index).clamp (raw);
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
    for (int b = 0; b < params::numBands; ++b)
    {
        const auto at = [b] (int offset) { return params::bandIndex (b, offset); };
        auto& band = engineParams.bands[(size_t) b];
        band.enabled = asSwitch (rawBand (b, bandOn));
        band.frequency = inRange (rawBand (b, bandFreq), at (bandFreq));
        band.gain = inRange (rawBand (b, bandGain), at (bandGain));
        band.q = inRange (rawBand (b, bandQ), at (bandQ));
        band.type = asIndex (rawBand (b, bandType), params::lastChoice (at (bandType)));
        band.channel = asChoice<dsp::ChannelMode> (rawBand (b, bandChannel), at (bandChannel));
        band.solo = asSwitch (rawBand (b, bandSolo));
        band.listen = asSwitch (rawBand (b, bandListen));
    }
    engineParams.driveMode = asChoice<dsp::DriveMode> (raw (driveMode), driveMode);
    engineParams.deEmphasis = asSwitch (raw (deEmphasis));
    engineParams.quality = asChoice<dsp::Quality> (raw (quality), quality);
    // The engine takes air as 0..1, the parameters as percent.
    engineParams.airMid = inRange (raw (airMid), airMid) * 0.01f;
    engineParams.airHigh = inRange (raw (airHigh), airHigh) * 0.01f;
    const float mixValue = raw (mix);
    engineParams.mix = inRange (std::isfinite (mixValue) ? mixValue : params::defaultOf (mix), mix);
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

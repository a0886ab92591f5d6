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
    // The engine takes air as 0..1, the parameters as percent; 100 x 0.01f rounds
    // to 1 exactly, so clamping first gives the floats that scaling first gave.
    engineParams.airMid = inRange (raw (airMid), airMid) * 0.01f;
    engineParams.airHigh = inRange (raw (airHigh), airHigh) * 0.01f;
    const float mixValue = raw (mix);
    engineParams.mix = inRange (std::isfinite (mixValue) ? mixValue : params::defaultOf (mix), mix);
}

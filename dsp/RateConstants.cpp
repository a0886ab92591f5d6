/*
 * Turns a sample rate into the engine's ramp steps, smoothing factors and filter coefficients.
 * forRate() first converts times to sample counts and derives the steps and decays from those, so
 * the rate must be above zero because the counts become divisors.
 */
#include "dsp/RateConstants.h"

#include <cmath>

namespace veltrane::dsp
{

RateConstants RateConstants::forRate (double rate)
{
    RateConstants c;
    const float s = static_cast<float> (rate);
    c.sampleRate = s;
    const auto samples = [s] (float ms) { return ms * s * 0.001f; };
    // Falls to 1/e after the given time: at 48 kHz, 10 ms is 480 samples, giving exp(-1/480) per
    // sample.
    const auto decay = [&] (float ms) { return std::exp (-1.0f / samples (ms)); };
    const auto frameDecay = [&] (float ms) { return std::exp (-static_cast<float> (kFrameLength) / samples (ms)); };

    c.typeFadeStep = 1.0f / samples (20.0f);
    c.channelFadeStep = 1.0f / samples (8.0f);
    c.qualityFadeStep = 1.0f / samples (20.0f);
    c.monitorFadeStep = 1.0f / samples (10.0f);
    c.deEmphasisSmoothing = decay (20.0f);
    c.mixSmoothing = decay (10.0f);
    c.dcBlockerPole = 1.0f - kTwoPi * 5.0f / s; // 5 Hz
    c.correlationDecay = decay (60.0f);
    // At rates of 1000 Hz or less the cutoff reaches 0.45 of the rate, and 1 passes the input
    // unfiltered, as in onePole().
    c.mudLowpass = 0.45f * s <= 450.0f ? 1.0f : 1.0f - std::exp (-(kTwoPi * 450.0f) / s);
    c.lowLowpass = 0.45f * s <= 110.0f ? 1.0f : 1.0f - std::exp (-(kTwoPi * 110.0f) / s);
    c.bandPowerCoef = 1.0f - decay (150.0f);
    c.measurementDecay = decay (80.0f);
    c.envelopeAttack = decay (40.0f);
    c.envelopeRelease = decay (800.0f);
    c.listenTarget = std::pow (10.0f, -0.7f);
    c.listenMaxGain = 100.0f;
    c.frame20ms = frameDecay (20.0f);
    c.frame30ms = frameDecay (30.0f);
    c.frame10ms = frameDecay (10.0f);
    c.decayPowers[0] = 1.0f;
    // The bound is inclusive: a full 16-sample segment needs entry 16 of the 17.
    for (int n = 1; n <= kFrameLength; ++n)
        c.decayPowers[n] = c.decayPowers[n - 1] * c.measurementDecay;
    return c;
}

float RateConstants::onePole (float cutoffHz) const
{
    if (cutoffHz > 0.0f && cutoffHz < 0.45f * sampleRate)
        return 1.0f - std::exp (-kTwoPi * cutoffHz / sampleRate);
    return 1.0f;
}

} // namespace veltrane::dsp

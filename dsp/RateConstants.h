#pragma once

#include <numbers>

namespace veltrane::dsp
{

// Samples per parameter frame: the engine updates its per-frame values once
// every frame and processes at most one frame as one block.
inline constexpr int kFrameLength = 16;

inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Every rate-dependent constant of the engine, recomputed whenever it is prepared.
struct RateConstants
{
    float sampleRate = 48000.0f;

    float typeFadeStep = 0.0f;    // per-sample ramp of a saturation type change (20 ms)
    float channelFadeStep = 0.0f; // per-sample ramp of a channel mode change (8 ms)
    float qualityFadeStep = 0.0f; // per-sample ramp of a quality change (20 ms)
    float monitorFadeStep = 0.0f; // solo and listen fades (10 ms)
    float deEmphasisSmoothing = 0.0f;
    float mixSmoothing = 0.0f;
    float dcBlockerPole = 0.0f;
    float correlationDecay = 0.0f;
    float mudLowpass = 1.0f; // 450 Hz one-pole
    float lowLowpass = 1.0f; // 110 Hz one-pole
    float bandPowerCoef = 0.0f;
    float measurementDecay = 0.0f;
    float envelopeAttack = 0.0f;
    float envelopeRelease = 0.0f;
    float listenTarget = 0.0f;
    float listenMaxGain = 0.0f;
    float frame20ms = 0.0f; // per-frame smoothing coefficients
    float frame30ms = 0.0f;
    float frame10ms = 0.0f;
    float decayPowers[kFrameLength + 1] {}; // measurementDecay^n for a segment of n samples

    static RateConstants forRate (double sampleRate);

    // One-pole lowpass coefficient for a cutoff; 1 (no filtering) outside 0 < f < 0.45 s.
    float onePole (float cutoffHz) const;
};

} // namespace veltrane::dsp

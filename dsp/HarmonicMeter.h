#pragma once

#include "dsp/RateConstants.h"

namespace veltrane::dsp
{

// A narrow (Q 10) band-pass at one multiple of the band frequency, with the
// averaged energy of its output.
struct HarmonicDetector
{
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float energy = 0.0f;
    bool enabled = false;

    // Tunes to a frequency; a detector at or above 0.45 x rate is switched off.
    void tune (float frequencyHz, float sampleRate);
    void step (float in, float decay);
};

// The published view of one band's measurement.
struct BandReadings
{
    float level = 0.0f;
    float distortion = 0.0f;
    float harmonics[4] {}; // H2..H5 relative to the fundamental
    float evenRatio = 0.5f;
    float thd = 0.0f; // percent
};

// Everything a band measures while it processes: power trackers, the harmonic
// envelope that sets the listen gain, and the fundamental and H2..H5 detectors.
struct BandMeter
{
    float outputPower = 0.0f;
    float harmonicPower = 0.0f;
    float referencePower = 0.0f;
    float harmonicEnvelope = 0.0f;
    float listenGain = 1.0f;
    static constexpr int numDetectors = 5;
    HarmonicDetector detectors[numDetectors]; // fundamental, 2f, 3f, 4f, 5f
    bool decayed = false;                     // idle, and every decaying value has reached 0

    void clear();
    void clearDetectorStates();

    // One sample: squares summed over the channels used, times the channel weight.
    void trackPowers (float outputSquares, float harmonicSquares, float referenceSquares, const RateConstants& rc)
    {
        const float g = rc.measurementDecay;
        outputPower = g * outputPower + (1.0f - g) * outputSquares;
        harmonicPower = g * harmonicPower + (1.0f - g) * harmonicSquares;
        referencePower = g * referencePower + (1.0f - g) * referenceSquares;
        const float c = harmonicEnvelope < harmonicSquares ? rc.envelopeAttack : rc.envelopeRelease;
        harmonicEnvelope = c * harmonicEnvelope + (1.0f - c) * harmonicSquares;
    }

    // Detectors listen only while the band saturates, otherwise they just
    // decay; a run of n samples, the four harmonic detectors side by side.
    void trackDetectors (bool saturating, const float* referenceSums, const float* harmonicSums, int n, float decay);

    void endSegment (const RateConstants& rc);
    void decayIdle (int numSamples, const RateConstants& rc)
    {
        if (! decayed) // 0 times the decay stays 0
            decayAll (numSamples, rc);
    }
    BandReadings readings() const;

private:
    void decayAll (int numSamples, const RateConstants& rc);
};

// BandMeter::trackDetectors for the meters of `count` bands (at most
// kDetectorLanes) side by side over a run of n <= kFrameLength samples, so
// that their recursions overlap: band k reads referenceSums[i][k] and
// harmonicSums[i][k].
inline constexpr int kDetectorLanes = 8;

// Per sample i and band k of a run: the squares BandMeter::trackPowers takes.
struct PowerInputs
{
    float output[kFrameLength][kDetectorLanes];
    float harmonic[kFrameLength][kDetectorLanes];
    float reference[kFrameLength][kDetectorLanes];
};

// BandMeter::trackPowers over a run of n samples for `count` meters side by side.
void trackPowersSideBySide (BandMeter* const* meters, int count, const PowerInputs& in, int n, const RateConstants& rc);

// trackPowersSideBySide in the widest form in use (AVX2), or null where
// that form is not in use.
using WidePowerRun = void (*) (BandMeter* const*, int, const PowerInputs&, int, const RateConstants&) noexcept;
WidePowerRun widePowerRun() noexcept;

void trackDetectorsSideBySide (BandMeter* const* meters, const bool* saturating, int count,
                               const float (*referenceSums)[kDetectorLanes], const float (*harmonicSums)[kDetectorLanes],
                               int n, float decay);

// trackDetectorsSideBySide in the widest form in use (AVX2), or null where
// that form is not in use.
using WideDetectorRun = void (*) (BandMeter* const*, const bool*, int, const float (*)[kDetectorLanes],
                                  const float (*)[kDetectorLanes], int, float) noexcept;
WideDetectorRun wideDetectorRun() noexcept;

// THD in percent of a harmonic power against a reference power, capped at 1000.
float thdPercent (float harmonicPower, float referencePower);

} // namespace veltrane::dsp

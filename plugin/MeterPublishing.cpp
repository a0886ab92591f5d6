/*
 * Turns one block's peaks and the engine's band measurements into the values that meters display.
 * publishMeters derives one decay factor from the block length, and hold keeps the larger of the
 * fresh value and the decayed old one, so a peak shows at once and then falls smoothly. The only
 * state is the Meters fields themselves.
 */
#include "plugin/ProcessorImpl.h"

#include <cmath>

using Impl = VeltraneProcessor::Impl;

namespace
{
// The read and the write are separate atomic operations, so each field needs a single writing
// thread.
void hold (std::atomic<float>& field, float fresh, float decay) noexcept
{
    // An infinity would survive every later decay and pin the meter for good.
    if (! std::isfinite (fresh))
        fresh = 0.0f;
    float old = veltrane::Meters::read (field) * decay;
    if (old < 1.0e-6f)
        old = 0.0f;
    veltrane::Meters::write (field, std::max (old, fresh));
}
} // namespace

// Expects four peaks: two input channels, then two output channels. With measure false the
// engine's levels fall to zero rather than freeze. For 480 samples at 48 kHz, k is e^-0.23, about
// 0.79.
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

        // A ratio is written directly, since decaying it would drag it towards 0 instead of the
        // even balance of 0.5.
        const float even = measure ? engine.getBandEvenRatio (b) : 0.5f;
        veltrane::Meters::write (m.bandEvenRatio[b], std::isfinite (even) ? even : 0.5f);
        hold (m.bandThd[b], measure ? engine.getBandThd (b) : 0.0f, k);
    }
    hold (m.outputThd, measure ? engine.getOutputThd() : 0.0f, k);
    hold (m.airLevel, measure ? engine.getAirLevel() : 0.0f, k);
}

#pragma once

// Drives the engine's inside frame by frame, so a test can read the per-frame
// values (drives, flags, coefficients, fades) that the facade keeps to itself.

#include "EngineTestSupport.h"

#include "dsp/HarmonicEqImpl.h"

#include <cmath>
#include <memory>

namespace veltrane::dsp::test
{

class ImplRig
{
public:
    explicit ImplRig (const HarmonicEqParams& p, double rate = 48000.0)
        : eq (std::make_unique<HarmonicEq::Impl>()), sampleRate (rate)
    {
        eq->params = p;
        eq->prepare (rate);
    }

    void set (const HarmonicEqParams& p)
    {
        eq->params = p;
        eq->applyParams();
    }

    // Processes `count` frames of 16 samples: a sine of the given frequency on
    // each side (amplitude 0 is silence). Every call starts on a frame update.
    void frames (int count, double hz = 1000.0, double left = 0.0, double right = 0.0)
    {
        for (int f = 0; f < count; ++f)
        {
            float l[kFrameLength], r[kFrameLength];
            for (int i = 0; i < kFrameLength; ++i, ++t)
            {
                const double s = std::sin (2.0 * kPi * hz * static_cast<double> (t) / sampleRate);
                l[i] = static_cast<float> (left * s);
                r[i] = static_cast<float> (right * s);
            }
            eq->process (l, r, kFrameLength);
        }
    }

    HarmonicEq::Impl& impl() { return *eq; }
    HarmonicEq::Impl::Band& band (int b) { return eq->bands[b]; }

private:
    std::unique_ptr<HarmonicEq::Impl> eq;
    double sampleRate;
    long t = 0;
};

} // namespace veltrane::dsp::test

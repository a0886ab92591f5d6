// The rate-dependent constants against their time constants and cutoffs,
// worked out here in double precision.

#include "EngineTestSupport.h"

#include "dsp/RateConstants.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
// Converts a time in milliseconds to a count of samples, not rounded: 20 ms at 44100 Hz gives 882.
double samples (double ms, double rate) { return ms * rate * 0.001; }
} // namespace

TEST (RateConstants, FollowTheirTimeConstantsAtEveryRate)
{
    for (double rate : { 44100.0, 96000.0, 8000.0 })
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz");
        const RateConstants c = RateConstants::forRate (rate);
        const auto decay = [&] (double ms) { return std::exp (-1.0 / samples (ms, rate)); };
        // Decay over 16 samples at once, for smoothers that step once per 16-sample frame: 20 ms
        // at 96 kHz is 1920 samples, so one frame decays by exp(-1/120).
        const auto frameDecay = [&] (double ms) { return std::exp (-16.0 / samples (ms, rate)); };
        EXPECT_TRUE (near (c.typeFadeStep, 1.0 / samples (20, rate)));
        EXPECT_TRUE (near (c.channelFadeStep, 1.0 / samples (8, rate)));
        EXPECT_TRUE (near (c.qualityFadeStep, 1.0 / samples (20, rate)));
        EXPECT_TRUE (near (c.monitorFadeStep, 1.0 / samples (10, rate)));
        EXPECT_TRUE (near (c.deEmphasisSmoothing, decay (20)));
        EXPECT_TRUE (near (c.mixSmoothing, decay (10)));
        EXPECT_TRUE (near (c.dcBlockerPole, 1.0 - 2.0 * kPi * 5.0 / rate));
        EXPECT_TRUE (near (c.correlationDecay, decay (60)));
        EXPECT_TRUE (near (c.mudLowpass, 1.0 - std::exp (-2.0 * kPi * 450.0 / rate)));
        EXPECT_TRUE (near (c.lowLowpass, 1.0 - std::exp (-2.0 * kPi * 110.0 / rate)));
        // One minus a decay close to one is a small number: 150 ms at 96 kHz is 14400 samples,
        // which leaves about 6.9e-5, so rounding weighs more here than on the decays themselves.
        EXPECT_TRUE (near (c.bandPowerCoef, 1.0 - decay (150), 1e-4));
        EXPECT_TRUE (near (c.measurementDecay, decay (80)));
        EXPECT_TRUE (near (c.envelopeAttack, decay (40)));
        EXPECT_TRUE (near (c.envelopeRelease, decay (800)));
        // 10^-0.7 is about 0.2.
        EXPECT_TRUE (near (c.listenTarget, std::pow (10.0, -0.7)));
        EXPECT_TRUE (near (c.listenMaxGain, 100.0));
        EXPECT_TRUE (near (c.frame20ms, frameDecay (20)));
        EXPECT_TRUE (near (c.frame30ms, frameDecay (30)));
        EXPECT_TRUE (near (c.frame10ms, frameDecay (10)));
    }
    // The two fixed lowpasses stop filtering once 0.45 x rate is not above their cutoff.
    EXPECT_EQ (RateConstants::forRate (1000.0).mudLowpass, 1.0f); // 450 Hz at 1 kHz
    // At 1001 Hz the limit is 450.45 Hz, just above the 450 Hz cutoff, so the lowpass formula
    // applies again.
    EXPECT_TRUE (near (RateConstants::forRate (1001.0).mudLowpass, 1.0 - std::exp (-2.0 * kPi * 450.0 / 1001.0)));
    // The limit of 108 Hz lies below the 110 Hz cutoff, whereas 250 Hz in the next check gives
    // 112.5 Hz and filters.
    EXPECT_EQ (RateConstants::forRate (240.0).lowLowpass, 1.0f); // 108 Hz limit
    EXPECT_TRUE (near (RateConstants::forRate (250.0).lowLowpass, 1.0 - std::exp (-2.0 * kPi * 110.0 / 250.0)));
}

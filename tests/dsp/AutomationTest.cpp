// Random automation of every record field, with hostile values and hostile
// input, never makes the engine produce a non-finite sample or an
// out-of-range measurement.

#include "EngineTestSupport.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
using Random = SeededRandom;

// The draws are tried in turn: about 3% NaN, 3% infinite, 5% from a much wider range and the rest
// within lo..hi. For a gain of -12..18 the wide range is -220..280, so even such a value can still
// land inside the normal limits.
float hostile (Random& r, float lo, float hi)
{
    if (r.chance (0.03f))
        return std::numeric_limits<float>::quiet_NaN();
    if (r.chance (0.03f))
        return r.chance (0.5f) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    if (r.chance (0.05f))
        return r.uniform (10.0f * lo - 100.0f, 10.0f * hi + 100.0f);
    return r.uniform (lo, hi);
}

HarmonicEqParams randomRecord (Random& r)
{
    HarmonicEqParams p;
    for (auto& b : p.bands)
    {
        b.enabled = ! r.chance (0.1f);
        b.frequency = hostile (r, 20.0f, 20000.0f);
        b.gain = hostile (r, -12.0f, 18.0f);
        b.q = hostile (r, 0.1f, 10.0f);
        // Gives -1..11, one step past either end of the types 0..10. The channel, drive mode and
        // quality below reach past their ends in the same way, the last two with -1..3 around
        // 0..2.
        b.type = static_cast<int> (r.next() % 13) - 1;
        b.channel = ChannelMode (static_cast<int> (r.next() % 7) - 1);
        b.solo = r.chance (0.08f);
        b.listen = r.chance (0.08f);
    }
    p.driveMode = DriveMode (static_cast<int> (r.next() % 5) - 1);
    p.deEmphasis = r.chance (0.3f);
    p.quality = Quality (static_cast<int> (r.next() % 5) - 1);
    p.airMid = hostile (r, 0.0f, 1.0f);
    p.airHigh = hostile (r, 0.0f, 1.0f);
    p.mix = hostile (r, 0.0f, 100.0f);
    return p;
}
} // namespace

TEST (Automation, HostileRecordsAndInputStayFiniteAndInRange)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        // Seeded with the rate, so each rate has its own sequence and a failing block comes back
        // on the next run.
        Random r { static_cast<std::uint32_t> (rate) };
        HarmonicEq eq;
        prepareWith (eq, randomRecord (r), rate);
        std::vector<float> left (700), right (700);
        for (int block = 0; block < 300; ++block)
        {
            // At most 700 samples, under 16 ms, pass between two records, so changes can land on
            // glides and crossfades that are still running.
            eq.setParams (randomRecord (r));
            if (r.chance (0.02f))
                eq.reset();
            const int n = 1 + static_cast<int> (r.next() % 700);
            const float level = r.chance (0.1f) ? 8.0f : 0.5f;
            for (int i = 0; i < n; ++i)
            {
                left[i] = r.uniform (-level, level);
                // Only the right input gets NaN, yet both outputs are checked, so a bad sample
                // that leaks across through a channel mode fails too.
                right[i] = r.chance (0.01f) ? std::numeric_limits<float>::quiet_NaN() : r.uniform (-level, level);
            }
            eq.process (left.data(), right.data(), n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "block " << block << " sample " << i;
                // Catches a filter that runs away while still finite. The inputs sum to at most 16
                // in magnitude, so the bound leaves over 50 dB of room.
                ASSERT_LT (std::abs (left[i]) + std::abs (right[i]), 1e4f) << "block " << block;
            }
            for (int b = 0; b < 5; ++b)
            {
                ASSERT_TRUE (std::isfinite (eq.getBandLevel (b)) && std::isfinite (eq.getBandDistortion (b)));
                const float thd = eq.getBandThd (b), even = eq.getBandEvenRatio (b);
                // Comparisons with NaN are false, so these range checks reject NaN without a
                // separate isfinite.
                ASSERT_TRUE (thd >= 0.0f && thd <= 1000.0f) << thd;
                ASSERT_TRUE (even >= 0.0f && even <= 1.0f) << even;
                for (int k = 0; k < 4; ++k)
                    ASSERT_TRUE (eq.getBandHarmonic (b, k) >= 0.0f && eq.getBandHarmonic (b, k) <= 1.0f);
            }
            ASSERT_TRUE (eq.getOutputThd() >= 0.0f && eq.getOutputThd() <= 1000.0f);
            ASSERT_TRUE (std::isfinite (eq.getAirLevel()));
        }
    }
}

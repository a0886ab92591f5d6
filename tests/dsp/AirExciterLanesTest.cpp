// The air exciter runs its four voices and two channels of shelves in vector
// lanes, over runs of samples. These tests hold it to the plain one-sample,
// one-channel form in tests/dsp/ScalarAirExciter.h, sample for sample, in
// every vector form the processor supports.

#include "dsp/AirExciter.h"
#include "dsp/SimdForm.h"
#include "tests/dsp/ScalarAirExciter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace veltrane::dsp
{
namespace
{

using test::ScalarAirExciter;

// One named input signal. The generator is called once per channel for each sample and shares one
// rng, so the order of the calls is part of what fixes a signal.
struct SignalCase
{
    const char* name;
    // Sample i of channel c (0 left, 1 right) at the given rate.
    std::function<float (int i, int c, double rate, std::mt19937& rng)> sample;
};

// A unit sine computed in double straight from the sample index, so that no phase error builds up
// along the run. The phase is in radians.
float tone (double hz, int i, double rate, double phase = 0.0)
{
    return static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * i / rate + phase));
}

const SignalCase kSignals[] = {
    { "bright tones and noise",
      [] (int i, int c, double rate, std::mt19937& rng) {
          std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
          // The channel number serves as the phase, so the right side's low tone runs one radian
          // ahead. The peaks add up to 0.6 at most.
          return 0.3f * tone (3100.0, i, rate, c) + 0.2f * tone (9300.0 + 400.0 * c, i, rate) + noise (rng);
      } },
    { "transients over a low tone",
      [] (int i, int c, double rate, std::mt19937&) {
          // The place within a 3000-sample period. A click lasts 200 samples and fades with a
          // constant of 30, so it is cut off at about 0.1 % of its start.
          const int since = i % 3000;
          const float click = since < 200 ? 0.9f * std::exp (-since / 30.0f) * tone (6000.0, since, rate) : 0.0f;
          // The clicks have opposite signs left and right, so they cancel in a sum of the two
          // channels.
          return 0.05f * tone (220.0, i, rate, 0.3 * c) + (c == 0 ? click : -click);
      } },
    { "silence around a burst",
      [] (int i, int c, double rate, std::mt19937&) {
          // The zeros on both sides are exact: the forms must start from silence and decay back
          // into it alike.
          return (i >= 4000 && i < 7000) ? 0.5f * tone (4000.0 + 1000.0 * c, i, rate) : 0.0f;
      } },
    { "denormal and tiny input",
      [] (int i, int c, double, std::mt19937& rng) {
          std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
          // Samples 0 to 999 are scaled by 1e-30, still a normal float, the next 1000 by about
          // 4e-43, which is subnormal, and so on in turn.
          const float scale = (i / 1000) % 2 ? std::numeric_limits<float>::denorm_min() * 300.0f : 1e-30f;
          return unit (rng) * scale * (c == 0 ? 1.0f : -1.0f);
      } },
    { "full-scale square",
      [] (int i, int c, double rate, std::mt19937&) {
          // With >= the sine's zero at sample 0 gives 1, so the signal has no value between the
          // two levels.
          return tone (1700.0 + 200.0 * c, i, rate) >= 0.0f ? 1.0f : -1.0f;
      } },
    { "NaN and infinity burst",
      [] (int i, int c, double rate, std::mt19937&) {
          // Four bad samples, NaN left and infinity right. What follows shows whether both forms
          // carry on from them in the same way.
          if (i >= 9000 && i < 9004)
              return c == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
          return 0.4f * tone (5200.0, i, rate, c);
      } },
};

// Equal, or both NaN, or apart by no more than float rounding of the signal's scale.
bool matches (float lanes, float scalar)
{
    // NaN equals nothing, itself included, so it is settled before the comparisons.
    if (std::isnan (lanes) || std::isnan (scalar))
        return std::isnan (lanes) && std::isnan (scalar);
    // Needed for equal infinities too: their difference is NaN, which would fail the test below.
    if (lanes == scalar)
        return true;
    // The tolerance is 1e-5 near zero and grows with the value: 2e-5 at 1.0, and 1.3e-4 for a
    // reading of 12 dB.
    return std::fabs (lanes - scalar) <= 1e-5f * (1.0f + std::fabs (scalar));
}

// Runs a test in one vector form. The form is chosen outside the exciter objects and outlives
// them, so each test puts back the one it found.
class AirExciterForms : public ::testing::TestWithParam<SimdForm>
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs.
        if (! useSimdForm (GetParam()))
            GTEST_SKIP() << "this processor cannot run the " << simdFormName (GetParam()) << " form: not compared";
    }
    void TearDown() override { useSimdForm (before); }

    // Read when the fixture is constructed, before SetUp changes the form.
    const SimdForm before = activeSimdForm();
};

// Both forms get the same input, amounts and block cuts, and keep their own state from block to
// block, so a difference in state can also show up in later blocks.
TEST_P (AirExciterForms, MatchTheScalarFormUnderRandomAmountsSignalsAndRates)
{
    // Long enough to leave 5000 samples after the NaN burst at 9000.
    constexpr int kLength = 14000;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const SignalCase& signal : kSignals)
        {
            SCOPED_TRACE (std::string (signal.name) + " at " + std::to_string (static_cast<int> (rate)) + " Hz");
            // Seeded anew for each case, so a case gives the same numbers whichever ran before it.
            std::mt19937 rng (static_cast<unsigned> (rate) + 17u);
            std::vector<float> left (kLength), right (kLength);
            for (int i = 0; i < kLength; ++i)
            {
                left[i] = signal.sample (i, 0, rate, rng);
                right[i] = signal.sample (i, 1, rate, rng);
            }
            // Processing is in place, so each form needs its own copy.
            std::vector<float> laneLeft = left, laneRight = right, refLeft = left, refRight = right;

            AirExciter lanes;
            ScalarAirExciter reference;
            lanes.prepare (rate);
            reference.prepare (rate);

            std::uniform_int_distribution<int> blockLength (1, 700), shortLength (1, 10);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            int mismatches = 0;
            for (int start = 0; start < kLength;)
            {
                // Amounts jump, glide or go to zero (bypass) between blocks.
                const float pick = unit (rng);
                // For example, a pick of 0.1 sets both amounts to 0, 0.2 sets a random mid with
                // high at 1, and 0.5 sets two random amounts.
                const float mid = pick < 0.15f ? 0.0f : unit (rng);
                const float high = pick < 0.15f ? 0.0f : (pick < 0.3f ? 1.0f : unit (rng));
                lanes.setAmounts (mid, high);
                reference.setAmounts (mid, high);

                // Short blocks too, as the engine hands over 16 samples at a time.
                const int n = std::min (unit (rng) < 0.8f ? blockLength (rng) : shortLength (rng), kLength - start);
                lanes.process (laneLeft.data() + start, laneRight.data() + start, n);
                reference.process (refLeft.data() + start, refRight.data() + start, n);
                for (int i = start; i < start + n; ++i)
                    if (! matches (laneLeft[i], refLeft[i]) || ! matches (laneRight[i], refRight[i]))
                    {
                        // Only the first three are printed, as one early difference may spread
                        // over thousands of samples; the rest are counted.
                        if (++mismatches <= 3)
                            ADD_FAILURE() << "sample " << i << ": lanes (" << laneLeft[i] << ", " << laneRight[i]
                                          << "), scalar (" << refLeft[i] << ", " << refRight[i] << ")";
                    }
                // Read after every block, to catch state that drifts apart before the audio shows
                // it.
                const std::pair<float, float> readings[] = {
                    { lanes.getAirLevel(), reference.getAirLevel() },
                    { lanes.getMidShelfDb(), reference.getMidShelfDb() },
                    { lanes.getHighShelfDb(), reference.getHighShelfDb() },
                    { lanes.getMidFactor(), reference.getMidFactor() },
                    { lanes.getHighFactor(), reference.getHighFactor() },
                };
                for (const auto& [got, want] : readings)
                    EXPECT_TRUE (matches (got, want)) << "after sample " << start + n << ": " << got << " vs " << want;
                start += n;
            }
            EXPECT_EQ (mismatches, 0);
        }
}

// The form's name becomes part of the test name, so the names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (AirExciterLanes, AirExciterForms,
                          ::testing::Values (SimdForm::scalar, SimdForm::sse, SimdForm::avx2, SimdForm::avx512),
                          [] (const ::testing::TestParamInfo<SimdForm>& info) { return std::string (simdFormName (info.param)); });

// While both amounts are 0 the audio passes bit for bit, also right after the
// exciter was working (its memories are cleared, not faded).
TEST (AirExciterLanes, BypassIsExactBeforeAndAfterUse)
{
    AirExciter air;
    air.prepare (48000.0);
    // Three stretches of 1000 samples: before use, at work, and after use.
    std::vector<float> left (3000), right (3000);
    for (int i = 0; i < 3000; ++i)
    {
        left[i] = 0.5f * tone (7000.0, i, 48000.0);
        // Zero to six times the smallest subnormal: flushing such values to zero, even once, would
        // break the equality below.
        right[i] = std::numeric_limits<float>::denorm_min() * static_cast<float> (i % 7);
    }
    const std::vector<float> dryLeft = left, dryRight = right;
    air.process (left.data(), right.data(), 1000);
    air.setAmounts (1.0f, 1.0f);
    air.process (left.data() + 1000, right.data() + 1000, 1000);
    air.setAmounts (0.0f, 0.0f);
    // The amounts glide down to 0 first (30 ms time constant, snapped within 1e-7).
    std::vector<float> glide (48000, 0.1f), glideRight (48000, 0.1f);
    // One second is some 33 time constants, and 16 are enough to come within 1e-7. Separate
    // buffers keep the glide out of the compared signal.
    air.process (glide.data(), glideRight.data(), 48000);
    air.process (left.data() + 2000, right.data() + 2000, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ (left[i], dryLeft[i]) << i;
        EXPECT_EQ (right[i], dryRight[i]) << i;
    }
    // Checked from the very first sample after the glide, so no leftover may fade out here.
    for (int i = 2000; i < 3000; ++i)
    {
        EXPECT_EQ (left[i], dryLeft[i]) << i;
        EXPECT_EQ (right[i], dryRight[i]) << i;
    }
    // Sample 1500 is 500 samples into the working stretch and at a peak of the tone, 218.75 cycles
    // in, so a change must show.
    EXPECT_NE (left[1500], dryLeft[1500]); // and in between it did work
}

} // namespace
} // namespace veltrane::dsp

/*
 * Checks the air exciter through its public calls: the curve from amount to target, exact bypass,
 * how the shelves answer dull, bright and sudden input, the level reading, and the decay to zero.
 * The usual path is to prepare an exciter, set its amounts, run a signal through it in place and
 * then read the audio or the meters. State carries over from one run to the next on the same
 * exciter, and several tests rely on that. Noise comes from fixed seeds, so a failure can be
 * repeated.
 */
#include "dsp/AirExciter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <random>
#include <type_traits>
#include <vector>

namespace veltrane::dsp
{
namespace
{

constexpr double kRate = 48000.0;

// Sum of equal-amplitude sines, scaled to the given RMS.
std::vector<float> tones (std::initializer_list<double> hz, double rms, int n, double rate = kRate)
{
    // A sum of k sines at different frequencies has an RMS of amplitude times sqrt(k / 2). Three
    // tones at 0.05 RMS thus get 0.0408 each.
    const double amplitude = rms * std::sqrt (2.0 / hz.size());
    std::vector<float> v (n);
    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        // Each further tone starts 0.7 radians on from the last, so they do not all start at zero
        // together.
        int k = 0;
        for (double f : hz)
            s += std::sin (2.0 * std::numbers::pi * f * i / rate + 0.7 * k++);
        v[i] = static_cast<float> (amplitude * s);
    }
    return v;
}

// Uniform white noise. The same seed gives the same samples, so two sides that should differ need
// two seeds.
std::vector<float> noise (int n, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Runs the exciter over a stereo signal (the same on both sides unless given) in blocks.
void run (AirExciter& air, std::vector<float>& left, std::vector<float>& right, int block = 256)
{
    // Only the left length is looked at; the right side must be at least as long.
    for (std::size_t i = 0; i < left.size(); i += block)
    {
        // The last block takes what is left: 4096 samples in blocks of 100 end with one of 96.
        const int n = static_cast<int> (std::min<std::size_t> (block, left.size() - i));
        air.process (left.data() + i, right.data() + i, n);
    }
}

struct ShelfReading
{
    float mid, high;
};

// Shelf gains after a steady second of the signal at full amounts.
ShelfReading steadyShelves (const std::vector<float>& signal, float mid = 1.0f, float high = 1.0f)
{
    // A new exciter for each reading, so that no earlier signal bears on it.
    AirExciter air;
    air.prepare (kRate);
    air.setAmounts (mid, high);
    std::vector<float> l = signal, r = signal;
    run (air, l, r);
    return { air.getMidShelfDb(), air.getHighShelfDb() };
}

TEST (AirExciter, AmountCurve)
{
    struct Case
    {
        float mid, high, midTarget, highTarget;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected targets follow 1 - (1 - a)^2 with a held to 0..1: 0.25 gives 1 - 0.5625 =
    // 0.4375. NaN counts as 0.
    const Case cases[] = {
        { 0.5f, 0.0f, 0.75f, 0.0f },
        { -1.0f, 2.0f, 0.0f, 1.0f },
        { 0.25f, 1.0f, 0.4375f, 1.0f },
        { nan, 0.1f, 0.0f, 0.19f },
        { 1.0f, 0.9f, 1.0f, 0.99f },
    };
    for (const auto& c : cases)
    {
        AirExciter air;
        // The targets are there at once, with no prepare and no audio; they do not glide.
        air.setAmounts (c.mid, c.high);
        EXPECT_NEAR (air.getMidTarget(), c.midTarget, 1e-6f) << c.mid;
        EXPECT_NEAR (air.getHighTarget(), c.highTarget, 1e-6f) << c.high;
    }

    // The shelf gain follows the curved amount: half the control, three quarters of the lift.
    const auto signal = tones ({ 300.0, 3000.0, 9000.0 }, 0.05, 48000);
    const auto full = steadyShelves (signal, 1.0f, 1.0f);
    const auto half = steadyShelves (signal, 0.5f, 0.5f);
    // Gains well above zero first, so that the ratios below mean something.
    EXPECT_GT (full.mid, 1.0f);
    EXPECT_GT (full.high, 1.0f);
    EXPECT_NEAR (half.mid / full.mid, 0.75f, 0.01f);
    EXPECT_NEAR (half.high / full.high, 0.75f, 0.01f);
}

TEST (AirExciter, PassesAudioBitExactWhileBothAmountsAreZero)
{
    AirExciter air;
    air.prepare (kRate);
    auto left = noise (4096, 0.8f, 1), right = noise (4096, 0.8f, 2);
    const auto inL = left, inR = right;
    run (air, left, right, 100);
    EXPECT_EQ (left, inL);
    EXPECT_EQ (right, inR);
    EXPECT_EQ (air.getAirLevel(), 0.0f);

    // After use, turning both amounts off glides out and then bypasses again.
    air.setAmounts (1.0f, 1.0f);
    // The buffers still hold the dry input, as just checked, so they can be compared with it
    // afterwards.
    run (air, left, right);
    EXPECT_NE (left, inL);
    EXPECT_GT (air.getAirLevel(), 0.0f);
    air.setAmounts (0.0f, 0.0f);
    // One second for the amounts to glide out; the output itself is not checked.
    auto tail = noise (48000, 0.8f, 3);
    run (air, tail, tail);
    left = inL;
    right = inR;
    run (air, left, right, 100);
    EXPECT_EQ (left, inL);
    EXPECT_EQ (right, inR);
    EXPECT_EQ (air.getAirLevel(), 0.0f);
}

TEST (AirExciter, TurningOnAfterBypassStartsFromSilence)
{
    // An exciter that has been used and then bypassed must behave like a new one.
    AirExciter used;
    used.prepare (kRate);
    used.setAmounts (0.8f, 0.6f);
    auto warmup = noise (20000, 0.5f, 4);
    run (used, warmup, warmup);
    used.setAmounts (0.0f, 0.0f);
    auto tail = noise (48000, 0.5f, 5);
    run (used, tail, tail);
    std::vector<float> silence (256, 0.0f), silence2 (256, 0.0f);
    used.process (silence.data(), silence2.data(), 256); // bypassed: resets once

    AirExciter fresh;
    fresh.prepare (kRate);
    // Both glide up from 0 from the same sample on.
    used.setAmounts (0.8f, 0.6f);
    fresh.setAmounts (0.8f, 0.6f);
    auto a = tones ({ 500.0, 4000.0, 11000.0 }, 0.2, 4800), b = a;
    auto a2 = a, b2 = a;
    run (used, a, a2);
    run (fresh, b, b2);
    // Exact equality, as a tolerance could hide a remnant of the earlier use.
    EXPECT_EQ (a, b);
    EXPECT_EQ (used.getAirLevel(), fresh.getAirLevel());
}

TEST (AirExciter, BrightSteadySignalGetsLessShelfGainThanDullOne)
{
    const int n = 48000;
    // Both signals have the same RMS, so only their spectrum can make the difference.
    const auto dull = steadyShelves (tones ({ 120.0, 300.0, 800.0 }, 0.1, n));
    const auto bright = steadyShelves (tones ({ 6000.0, 9000.0, 13000.0 }, 0.1, n));
    EXPECT_LT (bright.mid, 0.8f * dull.mid);
    EXPECT_LT (bright.high, 0.8f * dull.high);
    // Bright input lowers the lift but must not shut it off.
    EXPECT_GT (bright.mid, 0.0f);
    EXPECT_GT (bright.high, 0.0f);
    EXPECT_LE (dull.mid, 12.0f); // full lift at most
    EXPECT_LE (dull.high, 14.0f);
}

TEST (AirExciter, TransientDropsTheShelvesAtOnceAndTheyRecover)
{
    AirExciter air;
    air.prepare (kRate);
    air.setAmounts (1.0f, 1.0f);
    auto l = tones ({ 150.0, 500.0 }, 0.05, 48000), r = l;
    run (air, l, r);
    // The settled gain, against which both the drop and the recovery are measured.
    const float before = air.getHighShelfDb();

    // A 1 ms broadband hit.
    auto hit = noise (48, 0.9f, 6), hit2 = hit;
    // One block of 48 samples, so the reading is taken right at the end of the hit.
    air.process (hit.data(), hit2.data(), 48);
    const float during = air.getHighShelfDb();
    EXPECT_LT (during, 0.7f * before);

    auto rest = tones ({ 150.0, 500.0 }, 0.05, 9600), rest2 = rest; // 200 ms
    run (air, rest, rest2, 16);
    EXPECT_GT (air.getHighShelfDb(), 0.9f * before);
}

TEST (AirExciter, AirLevelIsTheRmsOfTheAddedSignal)
{
    AirExciter air;
    air.prepare (kRate);
    air.setAmounts (0.7f, 0.9f);
    const int n = 96000;
    const auto inL = tones ({ 200.0, 2500.0, 7000.0 }, 0.1, n);
    const auto inR = tones ({ 330.0, 4100.0, 9500.0 }, 0.08, n);
    auto l = inL, r = inR;
    run (air, l, r);
    double sum = 0.0;
    // Only the last half second of two is measured, when the glide and the level reading have
    // settled.
    const int window = 24000;
    for (int i = n - window; i < n; ++i)
        sum += 0.5 * (std::pow (l[i] - inL[i], 2) + std::pow (r[i] - inR[i], 2));
    // Output minus input is what the exciter added; the 0.5 averages the power of the two
    // channels.
    const double rms = std::sqrt (sum / window);
    // Guards against a match between two levels of nearly nothing.
    EXPECT_GT (rms, 0.005);
    EXPECT_NEAR (air.getAirLevel(), rms, 0.05 * rms);
}

TEST (AirExciter, DecaysToExactSilence)
{
    AirExciter air;
    air.prepare (kRate);
    air.setAmounts (1.0f, 1.0f);
    auto l = noise (9600, 0.9f, 7), r = noise (9600, 0.9f, 8);
    run (air, l, r);
    // Five seconds of zeros, of which the last 100 ms must be exactly 0: a tail that lingers at
    // tiny values fails.
    std::vector<float> zl (5 * 48000, 0.0f), zr (5 * 48000, 0.0f);
    run (air, zl, zr);
    for (int i = 0; i < 4800; ++i)
    {
        ASSERT_EQ (zl[zl.size() - 1 - i], 0.0f);
        ASSERT_EQ (zr[zr.size() - 1 - i], 0.0f);
    }
    EXPECT_EQ (air.getAirLevel(), 0.0f);
}

TEST (AirExciter, SilenceStaysSilentWhenTurnedOn)
{
    AirExciter air;
    air.prepare (44100.0);
    air.setAmounts (1.0f, 1.0f);
    // Turning on must add no click or offset of its own while the amounts glide up.
    std::vector<float> l (2048, 0.0f), r (2048, 0.0f);
    run (air, l, r);
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (l[i], 0.0f);
        ASSERT_EQ (r[i], 0.0f);
    }
}

// A member such as a std::vector would stop the build here.
static_assert (std::is_trivially_copyable_v<AirExciter>, "the exciter holds no heap data");

} // namespace
} // namespace veltrane::dsp

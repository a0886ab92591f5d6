// The facade: unusable calls, preparation, the record's repairs, frame
// segmentation, idle pass-through, non-finite input and the getters.

#include "EngineTestSupport.h"

#include "dsp/Saturation.h"
#include "SeededRandom.h"

#include "dsp/AirExciter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
// Band 0 is copied out of a second single-band record, so every other field, such as the mix and
// the drive mode, comes from the first. The 700 Hz boost sits on the frequency of the tones this
// record is run with.
HarmonicEqParams boosted()
{
    HarmonicEqParams p = singleBand (2, 700.0f, 9.0f, kTube);
    p.bands[0] = singleBand (0, 120.0f, -6.0f, kClean).bands[0];
    return p;
}

// Each call builds a fresh engine and works on a copy of the input, so no filter or glide state
// passes between two renders and their outputs can be compared bit for bit.
Stereo processed (const HarmonicEqParams& p, const Stereo& in, double rate = 48000.0, std::size_t block = 512)
{
    HarmonicEq eq;
    prepareWith (eq, p, rate);
    Stereo s = in;
    run (eq, s, block);
    return s;
}

// There is no tolerance here: one differing sample on either side is enough for false. A NaN also
// gives false, even at the same place in both, because it never equals itself.
bool sameOutput (const Stereo& a, const Stereo& b) { return a.left == b.left && a.right == b.right; }

// Program-like test signal: two tones and some bright noise, different per side.
Stereo twoToneNoise (std::size_t n = 24000)
{
    Stereo s;
    s.left = sine (n, 220.0, 0.3);
    s.right = sine (n, 1500.0, 0.2);
    SeededRandom random { 12345u };
    for (std::size_t i = 0; i < n; ++i)
    {
        // The same noise is added on the left and subtracted on the right, so it cancels in the
        // sum of the two sides and lies wholly in their difference.
        const float noise = random.centred (1.0f);
        s.left[i] += 0.1f * noise;
        s.right[i] -= 0.1f * noise;
    }
    return s;
}

// The air exciter on its own, to compare with what the engine adds.
struct AirExciterReference
{
    AirExciter air;
    AirExciterReference (float mid, float high)
    {
        // The rate is hard-coded, so an engine compared with this reference must run at 48 kHz as
        // well.
        air.prepare (48000.0);
        air.setAmounts (mid, high);
        air.reset();
    }
    void run (Stereo& s)
    {
        // Works in place, in pieces of at most 512 samples. For 24000 samples that is 46 full
        // pieces and a last one of 448.
        for (std::size_t i = 0; i < s.size(); i += 512)
            air.process (s.left.data() + i, s.right.data() + i, static_cast<int> (std::min<std::size_t> (512, s.size() - i)));
    }
    float level() const { return air.getAirLevel(); }
};
} // namespace

TEST (Facade, UnusableCallsLeaveTheBuffersUntouched)
{
    const Stereo in = stereoSine (256, 700.0, 0.5);
    HarmonicEq eq;
    // The parameters go in before prepare. The last check of this test relies on their surviving
    // it, since a default record would pass the input through unchanged.
    eq.setParams (boosted());
    Stereo s = in;
    eq.process (s.left.data(), s.right.data(), 256); // not prepared yet
    EXPECT_TRUE (sameOutput (s, in));

    eq.prepare (48000.0, 512);
    // The other side is a valid buffer in both null calls, so an engine that went on to process
    // that side alone would be noticed in s.
    eq.process (nullptr, s.right.data(), 256);
    eq.process (s.left.data(), nullptr, 256);
    eq.process (s.left.data(), s.right.data(), 0);
    eq.process (s.left.data(), s.right.data(), -5);
    EXPECT_TRUE (sameOutput (s, in));

    eq.process (s.left.data(), s.right.data(), 256); // and now it does work
    EXPECT_FALSE (sameOutput (s, in));
}

TEST (Facade, NonPositiveRatesPrepareAs48k)
{
    const Stereo in = stereoSine (4800, 700.0, 0.5);
    const Stereo at48 = processed (boosted(), in, 48000.0);
    EXPECT_TRUE (sameOutput (processed (boosted(), in, 0.0), at48));
    EXPECT_TRUE (sameOutput (processed (boosted(), in, -1.0), at48));
    // Infinity is positive and NaN fails every comparison, so a plain test for rate <= 0 would
    // catch neither of them.
    EXPECT_TRUE (sameOutput (processed (boosted(), in, std::numeric_limits<double>::infinity()), at48));
    EXPECT_TRUE (sameOutput (processed (boosted(), in, std::numeric_limits<double>::quiet_NaN()), at48));
    // Shows that the rate does change the output; otherwise the equalities above would prove
    // nothing.
    EXPECT_FALSE (sameOutput (processed (boosted(), in, 96000.0), at48));
}

TEST (Facade, StaticTables)
{
    EXPECT_EQ (HarmonicEq::shapeOfBand (0), 0);
    EXPECT_EQ (HarmonicEq::shapeOfBand (4), 2);
    // Bands 1 to 3 share shape 1, and so do indices outside the range, here 7 and -1.
    for (int band : { 1, 2, 3, 7, -1 })
        EXPECT_EQ (HarmonicEq::shapeOfBand (band), 1) << band;

    // The drives are decibel values turned into factors: 7.5 dB gives 10^(7.5 / 20) = 2.371, 12 dB
    // gives 3.981 and 16.5 dB gives 6.683.
    const double modeDb[3] = { 7.5, 12.0, 16.5 };
    for (int m = 0; m < 3; ++m)
        EXPECT_NEAR (HarmonicEq::driveForMode (m), std::pow (10.0, modeDb[m] / 20.0), 1e-5);
    // A mode out of range takes the nearest end of the table: -3 reads as mode 0 and 9 as mode 2.
    EXPECT_EQ (HarmonicEq::driveForMode (-3), HarmonicEq::driveForMode (0));
    EXPECT_EQ (HarmonicEq::driveForMode (9), HarmonicEq::driveForMode (2));

    for (int q : { 0, 1, 2, 7 })
        EXPECT_EQ (HarmonicEq::latencyForQuality (q), 0) << q;
    HarmonicEq eq;
    HarmonicEqParams p = boosted();
    p.quality = kQuality16x;
    prepareWith (eq, p);
    EXPECT_EQ (eq.getLatencySamples(), 0);
}

TEST (Facade, GettersReadNeutralValuesOutsideTheirRange)
{
    HarmonicEq eq;
    prepareWith (eq, boosted());
    Stereo s = stereoSine (9600, 700.0, 0.5);
    run (eq, s);
    // The valid readings must be above zero first, or the zeros expected below could simply come
    // from an engine that has measured nothing.
    ASSERT_GT (eq.getBandThd (2), 0.0f);
    ASSERT_GT (eq.getBandHarmonic (2, 1), 0.0f);
    for (int band : { -1, 5, 7 })
    {
        EXPECT_EQ (eq.getBandLevel (band), 0.0f);
        EXPECT_EQ (eq.getBandDistortion (band), 0.0f);
        EXPECT_EQ (eq.getBandHarmonic (band, 0), 0.0f);
        // The ratio is a share between 0 and 1, so its neutral value is the middle, not 0.
        EXPECT_EQ (eq.getBandEvenRatio (band), 0.5f);
        EXPECT_EQ (eq.getBandThd (band), 0.0f);
    }
    EXPECT_EQ (eq.getBandHarmonic (2, 4), 0.0f);
    EXPECT_EQ (eq.getBandHarmonic (2, -1), 0.0f);
    EXPECT_EQ (eq.getBandHarmonic (0, 4), 0.0f);
}

TEST (Facade, RecordValuesAreRepaired)
{
    const Stereo in = stereoSine (8820, 1000.0, 0.4, 44100.0);
    const auto withFrequency = [&] (float hz) {
        HarmonicEqParams p = singleBand (4, hz, 9.0f, kTube);
        return processed (p, in, 44100.0);
    };
    // Clamped to 0.49 x 44100 = 21609 Hz above, 10 Hz below.
    EXPECT_TRUE (sameOutput (withFrequency (30000.0f), withFrequency (21609.0f)));
    // Two frequencies inside the limits must still differ. Without this the clamping checks would
    // also pass if the frequency were ignored.
    EXPECT_FALSE (sameOutput (withFrequency (20000.0f), withFrequency (21609.0f)));
    EXPECT_TRUE (sameOutput (withFrequency (5.0f), withFrequency (10.0f)));
    EXPECT_FALSE (sameOutput (withFrequency (20.0f), withFrequency (10.0f)));
    EXPECT_TRUE (sameOutput (withFrequency (std::numeric_limits<float>::quiet_NaN()), withFrequency (1000.0f)));

    const auto withMix = [&] (float mix) {
        HarmonicEqParams p = singleBand (2, 1000.0f, 9.0f, kTube);
        p.mix = mix;
        return processed (p, in, 44100.0);
    };
    // Compares the left side only, within 1e-6 rather than bit for bit.
    const auto close = [] (const Stereo& a, const Stereo& b) { return maxAbsDifference (a.left, b.left) < 1e-6; };
    EXPECT_TRUE (close (withMix (200.0f), withMix (100.0f)));                                 // factor 3.4
    EXPECT_TRUE (close (withMix (-5.0f), withMix (0.0f)));                                    // factor 0
    EXPECT_TRUE (close (withMix (std::numeric_limits<float>::quiet_NaN()), withMix (50.0f))); // factor 1.7
    EXPECT_FALSE (close (withMix (100.0f), withMix (50.0f)));

    // Several unusable values are repaired in one record: type 99 has to act as Clean, and the
    // channel and q as the values singleBand puts there, which tame keeps.
    HarmonicEqParams wild = singleBand (2, 1000.0f, 9.0f, 99);
    wild.bands[2].channel = ChannelMode (-4);
    wild.bands[2].q = std::numeric_limits<float>::infinity();
    wild.driveMode = DriveMode (17);
    HarmonicEqParams tame = singleBand (2, 1000.0f, 9.0f, kClean);
    tame.driveMode = kAggressive;
    EXPECT_TRUE (sameOutput (processed (wild, in, 44100.0), processed (tame, in, 44100.0)));
}

TEST (Facade, DisabledBandIsNeutralAndCannotBeMonitored)
{
    const Stereo in = stereoSine (9600, 700.0, 0.5);
    HarmonicEqParams p = singleBand (2, 700.0f, 12.0f, kTube);
    p.bands[2].enabled = false;
    // Solo and listen are both requested on the disabled band. If either were honoured, the output
    // would no longer be the plain input.
    p.bands[2].solo = true;
    p.bands[2].listen = true;
    EXPECT_TRUE (sameOutput (processed (p, in), in));

    // Switched off while boosting: glides to 0 dB (within 1e-5 dB after some
    // 14 time constants of 20 ms), then passes the input exactly.
    HarmonicEqParams on = singleBand (2, 700.0f, 12.0f, kTube);
    HarmonicEq eq;
    prepareWith (eq, on);
    Stereo s = stereoSine (24000, 700.0, 0.5);
    // run overwrites s, so the untouched input has to be kept before the first call.
    const Stereo longer = s;
    run (eq, s, 480, 0, 2400);
    on.bands[2].enabled = false;
    eq.setParams (on);
    run (eq, s, 480, 2400, s.size());
    EXPECT_GT (std::abs (s.left[2410] - longer.left[2410]), 1e-3f); // still on its way down
    // Sample 19200 is 16800 samples, or 350 ms, after the switch at 2400. That is 17.5 time
    // constants, past the 14 or so needed, and from there on equality is exact.
    EXPECT_TRUE (std::equal (s.left.begin() + 19200, s.left.end(), longer.left.begin() + 19200));
}

TEST (Facade, FramesOfSixteenRunAcrossBlocks)
{
    // A gain change is picked up by the next frame update. After a block of
    // 100 samples (six frames and 4 samples) that update comes 12 samples into
    // the next block; after 96 samples it comes at once.
    const Stereo in = stereoSine (400, 700.0, 0.5);
    for (const auto& [firstBlock, divergence] : { std::pair<std::size_t, std::size_t> { 100, 12 }, { 96, 0 } })
    {
        HarmonicEq steady, changed;
        // Both engines get the same record and the same first block, so they stay bit-identical
        // until the louder gain takes effect in one of them.
        prepareWith (steady, boosted());
        prepareWith (changed, boosted());
        Stereo a = in, b = in;
        run (steady, a, firstBlock, 0, firstBlock);
        run (changed, b, firstBlock, 0, firstBlock);
        HarmonicEqParams louder = boosted();
        louder.bands[2].gain = 12.0f;
        changed.setParams (louder);
        run (steady, a, 300, firstBlock, in.size());
        run (changed, b, 300, firstBlock, in.size());
        // Starts at the signal length as a mark for "no difference found". If the gain change
        // never took effect, first would stay 400 and fail against the expected 112 or 96.
        std::size_t first = in.size();
        for (std::size_t i = 0; i < in.size() && first == in.size(); ++i)
            if (a.left[i] != b.left[i])
                first = i;
        EXPECT_EQ (first, firstBlock + divergence) << "first block " << firstBlock;
    }

    // Block length does not matter at all.
    const Stereo whole = processed (boosted(), stereoSine (4000, 700.0, 0.5), 48000.0, 4000);
    // Blocks of 7 do not divide the 16-sample frame, so frame updates fall at varying places
    // inside the blocks, while the other render has a single block.
    EXPECT_TRUE (sameOutput (processed (boosted(), stereoSine (4000, 700.0, 0.5), 48000.0, 7), whole));
}

TEST (Facade, IdleEngineOutputsItsInputPlusAir)
{
    const Stereo in = twoToneNoise();
    EXPECT_TRUE (sameOutput (processed (HarmonicEqParams {}, in), in));

    // Only the two air amounts are set and the bands keep their defaults, so the exciter is the
    // one thing that may alter the signal.
    HarmonicEqParams p;
    p.airMid = 0.6f;
    p.airHigh = 0.3f;
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s = in;
    run (eq, s);
    AirExciterReference air (p.airMid, p.airHigh);
    Stereo expected = in;
    air.run (expected);
    EXPECT_TRUE (sameOutput (s, expected));
    // Makes sure the exciter does something audible to this signal; an exciter that added nothing
    // would satisfy the equality above.
    EXPECT_GT (maxAbsDifference (s.left, in.left), 1e-3);
    EXPECT_EQ (eq.getAirLevel(), air.level());
    EXPECT_GT (eq.getAirLevel(), 0.0f);
}

TEST (Facade, NonFiniteInputIsSilenceAndPoisonsNothing)
{
    Stereo dirty = stereoSine (9600, 700.0, 0.5);
    Stereo zeroed = dirty;
    const std::size_t bad[] = { 1000, 1001, 3000, 5000 };
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (int k = 0; k < 4; ++k)
    {
        dirty.left[bad[k]] = values[k];
        // The right side is hit 7 samples later and with the values in reverse order. At sample
        // 1000 only the left is bad and at 1007 only the right, so each side must be repaired
        // without silencing the other.
        dirty.right[bad[k] + 7] = values[3 - k];
        zeroed.left[bad[k]] = 0.0f;
        zeroed.right[bad[k] + 7] = 0.0f;
    }
    // Idle: the bad samples come out as 0.
    const Stereo idle = processed (HarmonicEqParams {}, dirty);
    EXPECT_TRUE (sameOutput (idle, zeroed));

    // Saturating: exactly as if the bad samples had been 0, and finite throughout.
    HarmonicEqParams p = boosted();
    p.quality = kQuality16x;
    const Stereo out = processed (p, dirty);
    // Bit equality up to the last sample also shows that no bad value lingers in a filter state,
    // where it would affect later samples.
    EXPECT_TRUE (sameOutput (out, processed (p, zeroed)));
    // sameOutput would accept an infinity found in both renders, so finiteness needs its own
    // check.
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
}

// The kernels that have a wide vector form, each on its own against the
// baseline form, bit for bit, with the inputs where the forms could part:
// values around the flush threshold, signed zeros, non-finite values, lanes
// that carry nothing, and the edges of decisions. A form this processor
// cannot run is reported as skipped.

#include "FormScope.h"
#include "SeededRandom.h"

#include "dsp/AirExciter.h"
#include "dsp/HarmonicMeter.h"
#include "dsp/LaneShaper.h"
#include "dsp/Oversampling.h"
#include "dsp/Saturation.h"
#include "dsp/SimdForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

// The half-band stages alone, one to three chains side by side, every stage
// count, with loud, tiny, denormal and silent input. Then with only lanes 0
// and 1 watched while lanes 2 and 3 carry tiny values throughout: the
// watched lanes must still match, whatever becomes of the others.
// The half-band stages and the paired curves run in eight lanes (AVX2) and
// in sixteen (AVX-512).
class WideForms : public ::testing::TestWithParam<SimdForm>
{
};

INSTANTIATE_TEST_SUITE_P (SimdKernels, WideForms, ::testing::Values (SimdForm::avx2, SimdForm::avx512),
                          [] (const ::testing::TestParamInfo<SimdForm>& info) { return std::string (simdFormName (info.param)); });

TEST_P (WideForms, HalfBandStagesMatchTheBaseline)
{
    const SimdForm form = GetParam();
    if (! simdFormSupported (form))
        GTEST_SKIP() << "this processor cannot run the " << simdFormName (form) << " form: not compared";
    using Chain = BasicOversamplingChain<Lanes>;
    constexpr int kMax = Chain::kMaxChainsAtOnce;
    constexpr int kLength = Chain::kMaxRun * kMaxOversampledLength;
    // Bits of the compared lanes of n samples of `count` chains.
    const auto compared = [] (const auto& v, int count, int n, int lanes) {
        std::vector<std::uint32_t> bits;
        for (int c = 0; c < count; ++c)
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < lanes; ++l)
                    bits.push_back (std::bit_cast<std::uint32_t> (v[c][k][l]));
        return bits;
    };
    for (const bool halfWatched : { false, true })
        for (int count = 1; count <= kMax; ++count)
            for (int stages = 1; stages <= kMaxOversamplingStages; ++stages)
            {
                SCOPED_TRACE (std::to_string (count) + " chains, " + std::to_string (stages) + " stages"
                              + (halfWatched ? ", lanes 0-1 watched" : ""));
                Chain wide[kMax], base[kMax];
                Chain* wides[kMax];
                Chain* bases[kMax];
                for (int c = 0; c < count; ++c)
                {
                    wide[c].setStages (stages), base[c].setStages (stages);
                    wides[c] = &wide[c], bases[c] = &base[c];
                    if (halfWatched)
                        wide[c].watchLanes (LaneMask { -1, -1, 0, 0 });
                }
                SeededRandom r { static_cast<std::uint32_t> (100 * count + stages) };
                // Loud, tiny, denormal, silent (signed zeros), then loud with infinities (which
                // turn into NaN). Only the processor's own NaN arises: a NaN of another sign or
                // payload would leave the result to the order of each operation's operands.
                for (int i = 0; i < 2400; i += Chain::kMaxRun)
                {
                    const int phase = i / 400;
                    const float scales[] = { 2.0f, 3e-20f, 1e-42f, 0.0f, 2.0f, 1.0f };
                    const float scale = scales[phase];
                    const auto sample = [&] {
                        if (phase == 3)
                            return r.chance (0.5f) ? -0.0f : 0.0f;
                        if (phase == 5 && r.chance (0.02f))
                            return r.chance (0.5f) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
                        return r.centred (scale);
                    };
                    Lanes x[kMax][Chain::kMaxRun];
                    Lanes up[2][kMax][kLength] {}, y[2][kMax][Chain::kMaxRun] {}; // unused ends stay 0 in both
                    const Lanes* xs[kMax];
                    Lanes* ups[2][kMax];
                    Lanes* ys[2][kMax];
                    for (int c = 0; c < count; ++c)
                    {
                        for (auto& v : x[c])
                        {
                            v = Lanes { sample(), sample(), sample(), sample() };
                            if (halfWatched)
                                v[2] = r.centred (3e-20f), v[3] = r.centred (3e-20f);
                        }
                        xs[c] = x[c];
                        for (int f = 0; f < 2; ++f)
                            ups[f][c] = up[f][c], ys[f][c] = y[f][c];
                    }
                    const int n = Chain::kMaxRun;
                    {
                        const FormScope scope (form);
                        Chain::upsampleRuns (wides, count, xs, n, ups[0]);
                    }
                    {
                        const FormScope scope (baselineForm());
                        Chain::upsampleRuns (bases, count, xs, n, ups[1]);
                    }
                    const int lanes = halfWatched ? 2 : kLaneCount;
                    ASSERT_TRUE (compared (up[0], count, kLength, lanes) == compared (up[1], count, kLength, lanes)) << "up at " << i;
                    {
                        const FormScope scope (form);
                        Chain::downsampleRuns (wides, count, ups[0], n, ys[0]);
                    }
                    {
                        const FormScope scope (baselineForm());
                        Chain::downsampleRuns (bases, count, ups[1], n, ys[1]);
                    }
                    ASSERT_TRUE (compared (y[0], count, n, lanes) == compared (y[1], count, n, lanes)) << "down at " << i;
                }
            }
}

// Lanes that carry only zeros for a whole run (a flat curve's residual) take
// a shortcut in the wide form. Each run gives every lane of every chain its
// own kind of input: ordinary, zeros of random sign, all -0, all +0, tiny
// values, or zeros with one tiny or ordinary value somewhere, so lanes turn
// zero and stop being zero in every order. The stages are fed directly, up
// and down each with their own input, and must match bit for bit run after
// run (the memories of one run decide the signs of the next one's zeros).
TEST_P (WideForms, HalfBandZeroLanesMatchTheBaseline)
{
    const SimdForm form = GetParam();
    if (! simdFormSupported (form))
        GTEST_SKIP() << "this processor cannot run the " << simdFormName (form) << " form: not compared";
    using Chain = BasicOversamplingChain<Lanes>;
    constexpr int kMax = Chain::kMaxChainsAtOnce;
    constexpr int kRun = Chain::kMaxRun;
    constexpr int kLength = kRun * kMaxOversampledLength;
    const auto same = [] (const Lanes& a, const Lanes& b) { return std::memcmp (&a, &b, sizeof (Lanes)) == 0; };
    for (int count = 1; count <= kMax; ++count)
        for (int stages = 1; stages <= kMaxOversamplingStages; ++stages)
        {
            SCOPED_TRACE (std::to_string (count) + " chains, " + std::to_string (stages) + " stages");
            Chain wide[2][kMax], base[2][kMax]; // [0] up, [1] down
            Chain* wides[2][kMax];
            Chain* bases[2][kMax];
            for (int d = 0; d < 2; ++d)
                for (int c = 0; c < count; ++c)
                {
                    wide[d][c].setStages (stages), base[d][c].setStages (stages);
                    wides[d][c] = &wide[d][c], bases[d][c] = &base[d][c];
                }
            SeededRandom r { static_cast<std::uint32_t> (7000 + 10 * count + stages) };
            const int factor = 1 << stages;
            for (int run = 0; run < 300; ++run)
            {
                int kind[kMax][kLaneCount];
                for (auto& chain : kind)
                    for (auto& k : chain)
                        k = r.chance (0.5f) ? 1 : r.pick (7); // zeros of random sign half of the time
                const auto sample = [&] (int k, int i, int n) {
                    const float zero = r.chance (0.5f) ? -0.0f : 0.0f;
                    switch (k)
                    {
                        case 1: return zero;
                        case 2: return -0.0f;
                        case 3: return 0.0f;
                        case 4: return r.centred (4e-20f);
                        case 5: return i == n / 2 ? r.centred (4e-20f) : zero;
                        case 6: return i == n - 1 ? r.centred (1.0f) : zero;
                        default: return r.centred (1.0f);
                    }
                };
                Lanes x[kMax][kRun], up[2][kMax][kLength], buffer[2][kMax][kLength], y[2][kMax][kRun];
                const Lanes* xs[kMax];
                Lanes* ups[2][kMax];
                Lanes* buffers[2][kMax];
                Lanes* ys[2][kMax];
                for (int c = 0; c < count; ++c)
                {
                    for (int l = 0; l < kLaneCount; ++l)
                    {
                        for (int i = 0; i < kRun; ++i)
                            x[c][i][l] = sample (kind[c][l], i, kRun);
                        for (int i = 0; i < kRun * factor; ++i)
                            buffer[0][c][i][l] = buffer[1][c][i][l] = sample (kind[c][l], i, kRun * factor);
                    }
                    xs[c] = x[c];
                    for (int f = 0; f < 2; ++f)
                        ups[f][c] = up[f][c], buffers[f][c] = buffer[f][c], ys[f][c] = y[f][c];
                }
                {
                    const FormScope scope (form);
                    Chain::upsampleRuns (wides[0], count, xs, kRun, ups[0]);
                    Chain::downsampleRuns (wides[1], count, buffers[0], kRun, ys[0]);
                }
                {
                    const FormScope scope (baselineForm());
                    Chain::upsampleRuns (bases[0], count, xs, kRun, ups[1]);
                    Chain::downsampleRuns (bases[1], count, buffers[1], kRun, ys[1]);
                }
                for (int c = 0; c < count; ++c)
                {
                    for (int i = 0; i < kRun * factor; ++i)
                        ASSERT_TRUE (same (up[0][c][i], up[1][c][i])) << "up, run " << run << ", chain " << c << ", sample " << i;
                    for (int i = 0; i < kRun; ++i)
                        ASSERT_TRUE (same (y[0][c][i], y[1][c][i])) << "down, run " << run << ", chain " << c << ", sample " << i;
                }
            }
        }
}

// "Digital" inside its clip range only decides a sign, whether the drive
// times the step from the previous input is at most -1e-4: steps placed on
// and within a few millionths of that edge, and NaN, decide the same in
// every form.
TEST (SimdKernels, Avx2DigitalDecidesTheEdgeStepAsTheBaseline)
{
    if (! simdFormSupported (SimdForm::avx2))
        GTEST_SKIP() << "this processor cannot run the AVX2 form: not compared";
    SeededRandom r { 77u };
    constexpr int kCount = 64;
    for (int round = 0; round < 400; ++round)
    {
        // Every fourth round a power-of-two drive and steps from 0 onto the
        // float nearest -1e-4 and its neighbours: exact products, so the
        // float and the double differences straddle the edge for real.
        const bool exact = round % 4 == 0;
        const float drive = exact ? std::exp2 (static_cast<float> (r.pick (7) - 2)) : std::exp2 (r.uniform (-2.0f, 4.0f));
        LaneShapers lanes;
        // Digital on one pair of lanes and Tube on the other, so that each
        // pair runs its own curve; which pair takes Digital alternates.
        for (int l = 0; l < kLaneCount; ++l)
            lanes.setLane (l, Shaper::make ((l / 2 == round % 2) ? kDigital : kTube, drive));
        lanes.index();
        ASSERT_TRUE (lanes.pairwise);
        Lanes x[kCount];
        Lanes previous {};
        for (int l = 0; l < kLaneCount; ++l)
        {
            float v = exact ? 0.0f : r.uniform (-0.4f, 0.4f) / drive;
            previous[l] = v;
            for (int k = 0; k < kCount; ++k)
            {
                // On the edge, just either side of it, or a plain step.
                const float offset = r.chance (0.3f) ? 0.0f : r.uniform (-3e-6f, 3e-6f);
                const float step = r.chance (0.8f) ? (-1e-4f + offset) / drive : r.uniform (-0.01f, 0.01f) / drive;
                v = std::abs (drive * (v + step)) < 0.9f ? v + step : 0.0f;
                x[k][l] = (round % 50 == 0 && k == kCount / 2) ? std::numeric_limits<float>::quiet_NaN() : v;
                if (exact)
                {
                    const float edge = -1e-4f / drive;
                    const float near[] = { edge, std::nextafter (edge, 0.0f), std::nextafter (edge, -1.0f),
                                           -1.01e-4f / drive, -0.99e-4f / drive };
                    x[k][l] = k % 2 == 0 ? 0.0f : near[r.pick (5)];
                }
            }
        }
        Lanes wide[kCount], base[kCount];
        {
            const FormScope scope (SimdForm::avx2);
            lanes.residuals (x, previous, wide, kCount);
        }
        {
            const FormScope scope (baselineForm());
            lanes.residuals (x, previous, base, kCount);
        }
        ASSERT_EQ (std::memcmp (wide, base, sizeof wide), 0) << "round " << round;
    }
}

// Every pair of curves on the two lane pairs, and every curve on all four
// lanes, over runs of every length class (one sample, a lone pair, odd and
// even pair counts, past the longest paired run), at the lowest, a middle
// and the highest drive, with inputs that mix plain values, loud values,
// held values, signed zeros, values around the flush threshold, denormals,
// huge values, infinities and NaN.
TEST_P (WideForms, CurveRunsMatchTheBaseline)
{
    const SimdForm form = GetParam();
    if (! simdFormSupported (form))
        GTEST_SKIP() << "this processor cannot run the " << simdFormName (form) << " form: not compared";
    SeededRandom r { 23u };
    constexpr int kCount = 300;
    const float edges[] = { 0.0f, -0.0f, 1e-20f, -1e-20f, 9.9e-21f, 1.01e-20f, 1e-40f, -1e-40f,
                            1e30f, -3e38f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (int first = 0; first < kNumSaturationTypes; ++first)
        for (int second = 0; second < kNumSaturationTypes; ++second)
        {
            for (const float drive : { kMinDrive, 3.7f, kMaxDrive })
            {
                SCOPED_TRACE (::testing::Message() << "curves " << first << ", " << second << ", drive " << drive);
                LaneShapers lanes;
                for (int l = 0; l < kLaneCount; ++l)
                    lanes.setLane (l, Shaper::make (l < 2 ? first : second, drive));
                lanes.index();
                ASSERT_EQ (lanes.pairwise, first != second);
                // Mostly inside "Digital"'s clip range, so that a lone clip
                // or NaN decides differently from its neighbours.
                const auto value = [&] (float held) {
                    if (r.chance (0.1f))
                        return edges[r.pick (static_cast<int> (std::size (edges)))];
                    if (r.chance (0.2f))
                        return held;
                    return r.centred (r.chance (0.1f) ? 4.0f : 1.0f) / drive;
                };
                Lanes x[kCount], previous;
                for (int l = 0; l < kLaneCount; ++l)
                {
                    previous[l] = value (0.0f);
                    for (int k = 0; k < kCount; ++k)
                        x[k][l] = value (k == 0 ? previous[l] : x[k - 1][l]);
                }
                for (const int count : { 1, 2, 3, 4, 5, 6, 7, 10, 31, 256, 257, kCount })
                {
                    Lanes wide[kCount], base[kCount];
                    {
                        const FormScope scope (form);
                        lanes.residuals (x, previous, wide, count);
                    }
                    {
                        const FormScope scope (baselineForm());
                        lanes.residuals (x, previous, base, count);
                    }
                    ASSERT_EQ (std::memcmp (wide, base, sizeof (Lanes) * (std::size_t) count), 0) << count << " samples";
                }
            }
        }
}

// The same bits, or NaN in both: where two NaNs meet, either may pass on
// (the compiler orders the operands of a sum as it likes), so a NaN's sign
// and payload are not compared. The engine never hands the exciter one.
namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0 || (std::isnan (a) && std::isnan (b));
}
} // namespace

// The detectors alone, from memories and inputs at and around the flush
// threshold (and signed zeros), with bands that listen, bands that only
// decay and detectors switched off: every memory, bit for bit. Some rounds
// have every band saturate (no lane then keeps its memories), some feed
// infinities and huge values, and some are silent, from memories at +0
// (where only the energies move) or with a few at -0, inputs of -0, or one
// input that is not silent.
TEST (SimdKernels, Avx2DetectorsMatchTheBaselineAroundTheFlush)
{
    if (! simdFormSupported (SimdForm::avx2))
        GTEST_SKIP() << "this processor cannot run the AVX2 form: not compared";
    SeededRandom r { 91u };
    const auto value = [&r] {
        switch (r.pick (5))
        {
            case 0: return 0.0f;
            case 1: return -0.0f;
            case 2: return r.centred (6e-20f);
            case 3: return r.centred (1e-19f);
            default: return r.centred (0.5f);
        }
    };
    const auto input = [&r, &value] (int round) {
        if (round % 5 == 4)
            return round % 20 == 9 && r.chance (0.05f) ? -0.0f : 0.0f;
        if (round % 5 == 3 && r.chance (0.1f))
        {
            const float wild[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 3e38f,
                                   std::numeric_limits<float>::quiet_NaN() };
            return wild[r.pick (4)];
        }
        return value();
    };
    for (int round = 0; round < 600; ++round)
    {
        const int count = 1 + r.pick (numBands);
        BandMeter wide[numBands], base[numBands];
        bool saturating[numBands] {};
        for (int k = 0; k < count; ++k)
        {
            saturating[k] = round % 3 == 0 || r.chance (0.7f);
            for (auto& d : wide[k].detectors)
            {
                d.tune (r.uniform (30.0f, 30000.0f), 48000.0f); // the highest switch off
                d.s1 = value(), d.s2 = value(), d.energy = std::abs (value());
                if (round % 5 == 4 && (round % 10 == 4 || r.chance (0.8f)))
                    d.s1 = d.s2 = 0.0f;
            }
            base[k] = wide[k];
        }
        float references[kFrameLength][kDetectorLanes] {}, harmonics[kFrameLength][kDetectorLanes] {};
        for (int i = 0; i < kFrameLength; ++i)
            for (int k = 0; k < count; ++k)
                references[i][k] = input (round), harmonics[i][k] = input (round);
        const int n = 1 + r.pick (kFrameLength);
        if (round % 20 == 14) // silent but for one input
            (r.chance (0.5f) ? references : harmonics)[r.pick (n)][r.pick (count)] = r.centred (0.5f);
        BandMeter* wides[numBands];
        BandMeter* bases[numBands];
        for (int k = 0; k < count; ++k)
            wides[k] = &wide[k], bases[k] = &base[k];
        {
            const FormScope scope (SimdForm::avx2);
            trackDetectorsSideBySide (wides, saturating, count, references, harmonics, n, 0.999f);
        }
        {
            const FormScope scope (baselineForm());
            trackDetectorsSideBySide (bases, saturating, count, references, harmonics, n, 0.999f);
        }
        for (int k = 0; k < count; ++k)
            for (int h = 0; h < BandMeter::numDetectors; ++h)
            {
                const HarmonicDetector &a = wide[k].detectors[h], &b = base[k].detectors[h];
                ASSERT_TRUE (sameBits (a.s1, b.s1)) << "round " << round << ": " << a.s1 << " against " << b.s1;
                ASSERT_TRUE (sameBits (a.s2, b.s2)) << "round " << round << ": " << a.s2 << " against " << b.s2;
                ASSERT_TRUE (sameBits (a.energy, b.energy)) << "round " << round << ": " << a.energy << " against " << b.energy;
                ASSERT_EQ (a.enabled, b.enabled);
                ASSERT_EQ (std::bit_cast<std::uint32_t> (a.c3), std::bit_cast<std::uint32_t> (b.c3));
            }
    }
}

// The air exciter alone, whose voices and shelves have an AVX2 form: blocks
// from a single sample to several runs, amounts that jump, glide and bypass,
// and loud, tiny, denormal, silent and non-finite input; then a burst and the
// long decay to silence, where the memories are flushed while the output
// still shows them.
TEST (SimdKernels, Avx2AirExciterMatchesTheBaseline)
{
    if (! simdFormSupported (SimdForm::avx2))
        GTEST_SKIP() << "this processor cannot run the AVX2 form: not compared";
    constexpr int kHostile = 12000, kBurst = 500, kLength = kHostile + 120000;
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz");
        SeededRandom r { static_cast<std::uint32_t> (rate) };
        std::vector<float> input[2] = { std::vector<float> (kLength), std::vector<float> (kLength) };
        for (int i = 0; i < kHostile; ++i)
        {
            const int part = (i / 1500) % 5;
            const float scale = part == 0 ? 2.0f : (part == 1 ? 3e-20f : (part == 2 ? 1e-42f : (part == 3 ? 0.0f : 0.6f)));
            for (auto& channel : input)
                channel[(size_t) i] = r.centred (scale) + (part == 4 ? 0.3f * std::sin (0.4f * i) : 0.0f);
        }
        for (int i = kHostile; i < kHostile + kBurst; ++i)
            input[0][(size_t) i] = 0.5f * std::sin (0.7f * i), input[1][(size_t) i] = 0.4f * std::sin (1.1f * i);
        input[0][7000] = std::numeric_limits<float>::quiet_NaN();
        input[1][7001] = std::numeric_limits<float>::infinity();

        std::vector<float> output[2][2];
        std::vector<float> readings[2];
        const SimdForm forms[2] = { baselineForm(), SimdForm::avx2 };
        for (int f = 0; f < 2; ++f)
        {
            const FormScope scope (forms[f]);
            SeededRandom blocks { 7u };
            AirExciter air;
            air.prepare (rate);
            output[f][0] = input[0], output[f][1] = input[1];
            for (int start = 0; start < kLength;)
            {
                if (start >= kHostile)
                    air.setAmounts (0.8f, 1.0f);
                else if (blocks.chance (0.2f))
                    air.setAmounts (blocks.chance (0.2f) ? 0.0f : blocks.unit(), blocks.chance (0.3f) ? 1.0f : blocks.unit());
                const int n = std::min (blocks.chance (0.5f) ? 1 + blocks.pick (12) : 1 + blocks.pick (300), kLength - start);
                air.process (output[f][0].data() + start, output[f][1].data() + start, n);
                for (const float v : { air.getAirLevel(), air.getMidShelfDb(), air.getHighShelfDb(), air.getMidFactor(), air.getHighFactor() })
                    readings[f].push_back (v);
                start += n;
            }
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kLength; ++i)
                ASSERT_TRUE (sameBits (output[1][c][(size_t) i], output[0][c][(size_t) i]))
                    << "channel " << c << ", sample " << i << ": " << output[1][c][(size_t) i] << " against " << output[0][c][(size_t) i];
        ASSERT_EQ (readings[1].size(), readings[0].size());
        for (std::size_t i = 0; i < readings[0].size(); ++i)
            ASSERT_TRUE (sameBits (readings[1][i], readings[0][i])) << "reading " << i << ": " << readings[1][i] << " against " << readings[0][i];
    }
}

// The air exciter's detectors alone: their tiny values rarely reach the
// exciter's output, so the envelopes and lowpasses themselves are compared,
// through loud, tiny, denormal, zero, negative-zero and non-finite input and
// decays (short envelope times here) down through the flush threshold.
TEST (SimdKernels, Avx2AirDetectorsMatchTheGenericForm)
{
    if (! simdFormSupported (SimdForm::avx2))
        GTEST_SKIP() << "this processor cannot run the AVX2 form: not compared";
    const FormScope scope (SimdForm::avx2);
    const airvoices::WideDetectors wide = airvoices::wideDetectors();
    ASSERT_NE (wide, nullptr);

    constexpr int kLength = 6000;
    SeededRandom r { 11u };
    std::vector<float> input[2] = { std::vector<float> (kLength), std::vector<float> (kLength) };
    for (int i = 0; i < kLength; ++i)
    {
        const int part = (i / 400) % 6;
        const float scale = part == 0 ? 1.5f : (part == 1 ? 4e-20f : (part == 2 ? 1e-41f : 0.0f));
        for (auto& channel : input)
            channel[(size_t) i] = part == 4 ? -0.0f : r.centred (scale);
    }
    input[0][900] = std::numeric_limits<float>::quiet_NaN();
    input[1][1300] = -std::numeric_limits<float>::infinity();

    airvoices::Detectors generic {};
    generic.pole = Lanes { 0.55f, 0.0f, 0.72f, 0.4f };
    generic.feed = 1.0f - generic.pole;
    generic.fastAttack = 0.2f, generic.fastRelease = 0.5f, generic.slowAttack = 0.6f, generic.slowRelease = 0.7f;
    airvoices::Detectors widened = generic;

    auto sameLanes = [] (Lanes a, Lanes b) {
        for (int k = 0; k < kLaneCount; ++k)
            if (! sameBits (a[k], b[k]))
                return false;
        return true;
    };
    Lanes genericOut[40][2], wideOut[40][2];
    for (int start = 0; start < kLength;)
    {
        const int n = std::min (1 + r.pick (40), kLength - start);
        airvoices::runDetectors (generic, input[0].data() + start, input[1].data() + start, genericOut, n);
        wide (widened, input[0].data() + start, input[1].data() + start, wideOut, n);
        for (int i = 0; i < n; ++i)
            for (int e = 0; e < 2; ++e)
                ASSERT_TRUE (sameLanes (genericOut[i][e], wideOut[i][e])) << "sample " << start + i << ", envelope " << e;
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (sameLanes (generic.low[c], widened.low[c])) << "lowpasses of channel " << c << " after " << start + n;
        start += n;
    }
}

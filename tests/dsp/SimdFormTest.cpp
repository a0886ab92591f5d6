// Every vector form of the engine computes the same bits: the same random
// automation and input through each form the processor supports, compared
// bit for bit, output and measurements. A form this processor cannot run is
// reported as skipped.

#include "EngineTestSupport.h"
#include "SeededRandom.h"

#include "dsp/AirExciter.h"
#include "dsp/BandFilter.h"
#include "dsp/ChannelKernel.h"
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

namespace
{
// The form every other is compared with: the baseline of the processor family.
SimdForm baselineForm()
{
    return simdFormSupported (SimdForm::sse) ? SimdForm::sse : SimdForm::scalar;
}

// Switches to a form for one scope.
struct FormScope
{
    SimdForm before = activeSimdForm();
    explicit FormScope (SimdForm form) { EXPECT_TRUE (useSimdForm (form)); }
    ~FormScope() { useSimdForm (before); }
};

void randomRecord (HarmonicEqParams& p, SeededRandom& r)
{
    for (auto& b : p.bands)
    {
        b.enabled = ! r.chance (0.1f);
        b.frequency = r.uniform (20.0f, 20000.0f);
        b.gain = r.chance (0.3f) ? 0.0f : r.uniform (-12.0f, 18.0f);
        b.q = r.uniform (0.1f, 10.0f);
        b.type = r.pick (kNumSaturationTypes);
        b.channel = r.pick (5);
        b.solo = r.chance (0.05f);
        b.listen = r.chance (0.05f);
    }
    p.driveMode = r.pick (3);
    p.deEmphasis = r.chance (0.5f);
    p.quality = r.pick (3);
    p.airMid = r.chance (0.5f) ? 0.0f : r.unit();
    p.airHigh = r.chance (0.5f) ? 0.0f : r.unit();
    p.mix = r.uniform (0.0f, 100.0f);
}

// Every output sample and every reading after each block, as one list of floats.
std::vector<float> render (SimdForm form, std::uint32_t seed, double rate)
{
    const FormScope scope (form);
    SeededRandom r { seed };
    HarmonicEqParams p;
    randomRecord (p, r);
    HarmonicEq eq;
    prepareWith (eq, p, rate);
    std::vector<float> trace, left (512), right (512);
    double t = 0.0;
    for (int block = 0; block < 150; ++block)
    {
        if (r.chance (0.15f))
            randomRecord (p, r);
        eq.setParams (p);
        const int n = 1 + r.pick (512);
        for (int i = 0; i < n; ++i, t += 1.0)
        {
            const float noise = r.uniform (-0.3f, 0.3f);
            left[(size_t) i] = static_cast<float> (0.5 * std::sin (0.031 * t)) + noise;
            right[(size_t) i] = static_cast<float> (0.4 * std::sin (0.0071 * t)) - noise;
        }
        if (block == 70) // hostile input too
            left[0] = std::numeric_limits<float>::quiet_NaN(), right[1] = 1e-39f;
        eq.process (left.data(), right.data(), n);
        trace.insert (trace.end(), left.begin(), left.begin() + n);
        trace.insert (trace.end(), right.begin(), right.begin() + n);
        for (int b = 0; b < numBands; ++b)
        {
            for (const float v : { eq.getBandLevel (b), eq.getBandDistortion (b), eq.getBandThd (b), eq.getBandEvenRatio (b) })
                trace.push_back (v);
            for (int k = 0; k < 4; ++k)
                trace.push_back (eq.getBandHarmonic (b, k));
        }
        trace.push_back (eq.getOutputThd());
        trace.push_back (eq.getAirLevel());
    }
    return trace;
}

// Fresh settings for the live lanes of a pack (bit c of `live` for lane c),
// gliding from what they were and crossfading from the previous curve.
void randomPackFrame (ChannelFrame<Lanes>& frame, std::uint32_t live, SeededRandom& r, const RateConstants& rc)
{
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        if (! (live >> lane & 1u))
            continue;
        ChannelSettings s;
        s.shape = r.pick (3);
        const float gain = r.uniform (-12.0f, 18.0f);
        s.coefs = designBandFilter (s.shape, r.uniform (30.0f, 15000.0f), gain, r.uniform (0.2f, 8.0f), rc.sampleRate);
        s.toneCoef = rc.onePole (r.uniform (500.0f, 12000.0f)), s.bumpCoef = rc.onePole (r.uniform (60.0f, 400.0f));
        s.bumpMix = r.unit(), s.crusherCoef = rc.onePole (r.uniform (2000.0f, 12000.0f));
        s.toneBlend = r.unit(), s.toneBlendPrevious = r.unit(), s.mudCut = r.unit(), s.mudCutPrevious = r.unit();
        s.tapeLow = r.unit(), s.tapeLowPrevious = r.unit(), s.correlation = r.unit(), s.correlationPrevious = r.unit();
        s.saturating = ! r.chance (0.2f), s.boosting = gain > 0.0f;
        s.shaper = Shaper::make (r.pick (kNumSaturationTypes), r.uniform (0.5f, 8.0f));
        s.previousShaper = Shaper::make (r.pick (kNumSaturationTypes), r.uniform (0.5f, 8.0f));
        frame.setLane (lane, s);
    }
    frame.finish();
}

// `count` packs through channelBlocks in runs of up to a frame, every output
// of every run as one list of floats: changing settings, type and quality
// crossfades, and loud, tiny, denormal, silent and at the end infinite input.
std::vector<float> renderPacks (SimdForm form, int count, const std::uint32_t* live, std::uint32_t seed)
{
    const FormScope scope (form);
    constexpr int kPacks = BasicOversamplingChain<Lanes>::kMaxChainsAtOnce;
    SeededRandom r { seed };
    const RateConstants rc = RateConstants::forRate (48000.0);
    const auto& latency = OversamplingChain::qualityLatencies();
    std::vector<ChannelState<Lanes>> states ((size_t) count);
    ChannelFrame<Lanes> frames[kPacks];
    const ChannelFrame<Lanes>* framePointers[kPacks];
    ChannelState<Lanes>* statePointers[kPacks];
    for (int c = 0; c < count; ++c)
    {
        states[(size_t) c].setStages();
        states[(size_t) c].writeIndex = 13 * c; // the packs' delay lines need not be in step
        framePointers[c] = &frames[c], statePointers[c] = &states[(size_t) c];
    }
    int quality = 2, previousQuality = 2, typeStart = 0, qualityStart = -1000;
    std::vector<float> trace;
    for (int block = 0, t = 0; block < 400; ++block)
    {
        if (block % 50 == 0)
        {
            for (int c = 0; c < count; ++c)
                randomPackFrame (frames[c], live[c], r, rc);
            typeStart = t;
        }
        if (block % 50 == 25)
            previousQuality = quality, quality = r.pick (numQualities), qualityStart = t;
        const ChannelContext ctx { &rc, quality, previousQuality, latency[(size_t) quality],
                                   latency[(size_t) previousQuality] };
        const int n = 1 + r.pick (kMaxBlock);
        const float scales[] = { 0.8f, 3e-20f, 1e-41f, 0.0f, 1.5f, 1.5f, 1.5f, 1.5f };
        const float scale = scales[block / 50];
        Lanes x[kPacks][kMaxBlock] {}, pt[kPacks][kMaxBlock] {};
        float pq[kMaxBlock], d[kMaxBlock], e[kMaxBlock];
        for (int i = 0; i < n; ++i, ++t)
        {
            pq[i] = std::min (1.0f, (t - qualityStart) / 300.0f);
            d[i] = r.unit(), e[i] = r.uniform (0.0f, 2.0f);
            for (int c = 0; c < count; ++c)
                for (int lane = 0; lane < kLaneCount; ++lane)
                {
                    pt[c][i][lane] = (live[c] >> lane & 1u) ? std::min (1.0f, (t - typeStart) / 200.0f) : 1.0f;
                    if (! (live[c] >> lane & 1u))
                        continue;
                    float v = scale == 0.0f ? (r.chance (0.5f) ? -0.0f : 0.0f) : r.centred (scale);
                    if (block >= 390 && r.chance (0.01f))
                        v = r.chance (0.5f) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
                    x[c][i][lane] = v;
                }
        }
        const Lanes* xs[kPacks];
        const Lanes* pts[kPacks];
        ChannelOut<Lanes> out[kPacks][kMaxBlock];
        ChannelOut<Lanes>* outs[kPacks];
        for (int c = 0; c < count; ++c)
            xs[c] = x[c], pts[c] = pt[c], outs[c] = out[c];
        channelBlocks (count, framePointers, statePointers, xs, pts, pq, d, e, n, ctx, outs);
        const auto append = [&trace] (const Lanes& v) {
            for (int lane = 0; lane < kLaneCount; ++lane)
                trace.push_back (v[lane]);
        };
        for (int c = 0; c < count; ++c)
        {
            for (int i = 0; i < n; ++i)
                for (const Lanes& v : { out[c][i].output, out[c][i].harmonic, out[c][i].reference, out[c][i].solo })
                    append (v);
            append (states[(size_t) c].bandPower); // read only by the meters
        }
    }
    return trace;
}

void expectSameBits (const std::vector<float>& got, const std::vector<float>& expected)
{
    ASSERT_EQ (got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ (std::memcmp (&got[i], &expected[i], sizeof (float)), 0)
            << "value " << i << ": " << got[i] << " against " << expected[i];
}

void rendersTheBaselineBits (SimdForm form)
{
    if (! simdFormSupported (form))
        GTEST_SKIP() << "this processor cannot run the " << simdFormName (form) << " form: not compared";
    for (const auto& [seed, rate] : { std::pair { 1u, 48000.0 }, std::pair { 2u, 44100.0 }, std::pair { 3u, 96000.0 },
                                      std::pair { 4u, 48000.0 }, std::pair { 5u, 48000.0 }, std::pair { 6u, 88200.0 } })
    {
        SCOPED_TRACE (::testing::Message() << "seed " << seed << ", " << rate << " Hz");
        expectSameBits (render (form, seed, rate), render (baselineForm(), seed, rate));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
} // namespace

TEST (SimdForms, TheWidestSupportedFormIsChosen)
{
    const SimdForm widest = simdFormSupported (SimdForm::avx2) ? SimdForm::avx2 : baselineForm();
    EXPECT_EQ (activeSimdForm(), widest) << simdFormName (activeSimdForm());
    EXPECT_TRUE (simdFormSupported (activeSimdForm()));
}

TEST (SimdForms, Avx2RendersTheBaselineBits) { rendersTheBaselineBits (SimdForm::avx2); }

// The channel packs on their own, two or three side by side, every lane
// live or some dead (as the third pack of five stereo bands has).
TEST (SimdForms, Avx2ChannelPacksMatchTheBaseline)
{
    if (! simdFormSupported (SimdForm::avx2))
        GTEST_SKIP() << "this processor cannot run the AVX2 form: not compared";
    struct Case
    {
        const char* name;
        int count;
        std::uint32_t live[3];
    };
    const Case cases[] = {
        { "two packs, every lane", 2, { 0xf, 0xf, 0 } },
        { "three packs, every lane", 3, { 0xf, 0xf, 0xf } },
        { "five stereo bands", 3, { 0xf, 0xf, 0x3 } },
        { "scattered dead lanes", 3, { 0x5, 0xe, 0x8 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (std::uint32_t seed = 1; seed <= 3; ++seed)
        {
            expectSameBits (renderPacks (SimdForm::avx2, c.count, c.live, seed),
                            renderPacks (baselineForm(), c.count, c.live, seed));
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The half-band stages alone, one to three chains side by side, every stage
// count, with loud, tiny, denormal and silent input. Then with only lanes 0
// and 1 watched while lanes 2 and 3 carry tiny values throughout: the
// watched lanes must still match, whatever becomes of the others.
TEST (SimdForms, Avx2HalfBandStagesMatchTheBaseline)
{
    if (! simdFormSupported (SimdForm::avx2))
        GTEST_SKIP() << "this processor cannot run the AVX2 form: not compared";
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
                        const FormScope scope (SimdForm::avx2);
                        Chain::upsampleRuns (wides, count, xs, n, ups[0]);
                    }
                    {
                        const FormScope scope (baselineForm());
                        Chain::upsampleRuns (bases, count, xs, n, ups[1]);
                    }
                    const int lanes = halfWatched ? 2 : kLaneCount;
                    ASSERT_TRUE (compared (up[0], count, kLength, lanes) == compared (up[1], count, kLength, lanes)) << "up at " << i;
                    {
                        const FormScope scope (SimdForm::avx2);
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

// "Digital" inside its clip range only decides a sign, whether the drive
// times the step from the previous input is at most -1e-4: steps placed on
// and within a few millionths of that edge, and NaN, decide the same in
// every form.
TEST (SimdForms, Avx2DigitalDecidesTheEdgeStepAsTheBaseline)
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

// The detectors alone, from memories and inputs at and around the flush
// threshold (and signed zeros), with bands that listen, bands that only
// decay and detectors switched off: every memory, bit for bit.
TEST (SimdForms, Avx2DetectorsMatchTheBaselineAroundTheFlush)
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
    for (int round = 0; round < 300; ++round)
    {
        const int count = 1 + r.pick (numBands);
        BandMeter wide[numBands], base[numBands];
        bool saturating[numBands] {};
        for (int k = 0; k < count; ++k)
        {
            saturating[k] = r.chance (0.7f);
            for (auto& d : wide[k].detectors)
            {
                d.tune (r.uniform (30.0f, 30000.0f), 48000.0f); // the highest switch off
                d.s1 = value(), d.s2 = value(), d.energy = std::abs (value());
            }
            base[k] = wide[k];
        }
        float references[kFrameLength][kDetectorLanes] {}, harmonics[kFrameLength][kDetectorLanes] {};
        for (int i = 0; i < kFrameLength; ++i)
            for (int k = 0; k < count; ++k)
                references[i][k] = value(), harmonics[i][k] = value();
        const int n = 1 + r.pick (kFrameLength);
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
                ASSERT_EQ (std::bit_cast<std::uint32_t> (a.s1), std::bit_cast<std::uint32_t> (b.s1)) << "round " << round;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (a.s2), std::bit_cast<std::uint32_t> (b.s2)) << "round " << round;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (a.energy), std::bit_cast<std::uint32_t> (b.energy)) << "round " << round;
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

// The air exciter alone, whose voices and shelves have an AVX2 form: blocks
// from a single sample to several runs, amounts that jump, glide and bypass,
// and loud, tiny, denormal, silent and non-finite input; then a burst and the
// long decay to silence, where the memories are flushed while the output
// still shows them.
TEST (SimdForms, Avx2AirExciterMatchesTheBaseline)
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

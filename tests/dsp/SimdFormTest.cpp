// Every vector form of the engine computes the same bits: the same random
// automation and input through each form the processor supports, compared
// bit for bit, output and measurements. A form this processor cannot run is
// reported as skipped.

#include "EngineTestSupport.h"
#include "FormScope.h"
#include "SeededRandom.h"

#include "dsp/BandFilter.h"
#include "dsp/ChannelKernel.h"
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
        forEachReading (eq, [&trace] (float v) { trace.push_back (v); });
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

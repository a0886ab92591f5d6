// Every vector form of the engine computes the same bits: the same random
// automation and input through each form the processor supports, compared
// bit for bit, output and measurements. A form this processor cannot run is
// reported as skipped.

#include "EngineTestSupport.h"
#include "FormScope.h"
#include "PackRender.h"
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
// What is drawn depends on the generator alone, so two renders from the same seed get the same
// records. Adding or reordering a draw changes everything that follows it.
void randomRecord (HarmonicEqParams& p, SeededRandom& r)
{
    for (auto& b : p.bands)
    {
        b.enabled = ! r.chance (0.1f);
        b.frequency = r.uniform (20.0f, 20000.0f);
        // Exactly 0 dB in about three bands of ten, a flat setting that a draw from the range
        // would hardly ever hit.
        b.gain = r.chance (0.3f) ? 0.0f : r.uniform (-12.0f, 18.0f);
        b.q = r.uniform (0.1f, 10.0f);
        b.type = r.pick (kNumSaturationTypes);
        // The counts given to pick for the enum fields are written by hand and assume values that
        // run from 0 without gaps.
        b.channel = ChannelMode (r.pick (5));
        b.solo = r.chance (0.05f);
        b.listen = r.chance (0.05f);
    }
    p.driveMode = DriveMode (r.pick (3));
    p.deEmphasis = r.chance (0.5f);
    p.quality = Quality (r.pick (3));
    p.airMid = r.chance (0.5f) ? 0.0f : r.unit();
    p.airHigh = r.chance (0.5f) ? 0.0f : r.unit();
    p.mix = r.uniform (0.0f, 100.0f);
}

// Every output sample and every reading after each block, as one list of floats.
std::vector<float> render (SimdForm form, std::uint32_t seed, double rate)
{
    // Declared before the engine, so that preparing it and processing every block happen in the
    // requested form.
    const FormScope scope (form);
    SeededRandom r { seed };
    HarmonicEqParams p;
    randomRecord (p, r);
    HarmonicEq eq;
    prepareWith (eq, p, rate);
    // Block lengths are drawn from 1 to 512, so these buffers hold the longest one.
    std::vector<float> trace, left (512), right (512);
    double t = 0.0;
    for (int block = 0; block < 150; ++block)
    {
        if (r.chance (0.15f))
            randomRecord (p, r);
        eq.setParams (p);
        const int n = 1 + r.pick (512);
        // t runs on from block to block, so the sines continue without a jump at the block edges.
        for (int i = 0; i < n; ++i, t += 1.0)
        {
            const float noise = r.uniform (-0.3f, 0.3f);
            left[(size_t) i] = static_cast<float> (0.5 * std::sin (0.031 * t)) + noise;
            right[(size_t) i] = static_cast<float> (0.4 * std::sin (0.0071 * t)) - noise;
        }
        // The second sample exists in the buffer even when n is 1, though it is then not
        // processed. The 79 blocks after this one show whether the forms also agree in how they go
        // on from a NaN and a denormal.
        if (block == 70) // hostile input too
            left[0] = std::numeric_limits<float>::quiet_NaN(), right[1] = 1e-39f;
        eq.process (left.data(), right.data(), n);
        // Only the first n samples belong to this block; the rest of the buffers is left over from
        // earlier ones.
        trace.insert (trace.end(), left.begin(), left.begin() + n);
        trace.insert (trace.end(), right.begin(), right.begin() + n);
        forEachReading (eq, [&trace] (float v) { trace.push_back (v); });
    }
    return trace;
}

void rendersTheBaselineBits (SimdForm form)
{
    // The skip returns from this function only, which ends the test because the callers do nothing
    // else.
    if (! simdFormSupported (form))
        GTEST_SKIP() << "this processor cannot run the " << simdFormName (form) << " form: not compared";
    for (const auto& [seed, rate] : { std::pair { 1u, 48000.0 }, std::pair { 2u, 44100.0 }, std::pair { 3u, 96000.0 },
                                      std::pair { 4u, 48000.0 }, std::pair { 5u, 48000.0 }, std::pair { 6u, 88200.0 } })
    {
        SCOPED_TRACE (::testing::Message() << "seed " << seed << ", " << rate << " Hz");
        expectSameBits (render (form, seed, rate), render (baselineForm(), seed, rate));
        // A fatal failure inside a helper leaves only that helper, so the loop has to stop itself
        // before the next seed.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
} // namespace

TEST (SimdForms, TheWidestSupportedFormIsChosen)
{
    // Tested from the widest form down, since a processor with AVX-512 supports AVX2 too.
    const SimdForm widest = simdFormSupported (SimdForm::avx512) ? SimdForm::avx512
                            : simdFormSupported (SimdForm::avx2) ? SimdForm::avx2
                                                                 : baselineForm();
    EXPECT_EQ (activeSimdForm(), widest) << simdFormName (activeSimdForm());
    EXPECT_TRUE (simdFormSupported (activeSimdForm()));
}

TEST (SimdForms, Avx2RendersTheBaselineBits) { rendersTheBaselineBits (SimdForm::avx2); }
TEST (SimdForms, Avx512RendersTheBaselineBits) { rendersTheBaselineBits (SimdForm::avx512); }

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
        // One bit per lane, four lanes to a pack: five stereo bands need ten lanes, so the third
        // pack has two live ones, 0x3.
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
            const auto render = [&] (SimdForm form) {
                // Ends with the lambda, so each render selects its own form and the two never
                // overlap.
                const FormScope scope (form);
                return renderPacks (c.count, c.live, seed, PackInput {}, runChannelBlocks);
            };
            expectSameBits (render (SimdForm::avx2), render (baselineForm()));
            // Checked inside the loop rather than skipped, so a processor with AVX2 alone still
            // runs the comparison above.
            if (simdFormSupported (SimdForm::avx512))
                expectSameBits (render (SimdForm::avx512), render (baselineForm()));
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

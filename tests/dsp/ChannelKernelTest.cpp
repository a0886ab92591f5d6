// The short form of the channel tails for packs that do not saturate and
// whose harmonic filters hold +0, against the whole tails written out (band
// filters, a residual of +0, channelTails), bit for bit, in every vector form:
// outputs, memories and delay lines, with quality and type crossfades, loud,
// tiny and silent input, and deltas that overflow to infinity.

#include "FormScope.h"
#include "PackRender.h"

#include "dsp/ChannelKernel.h"
#include "dsp/Oversampling.h"
#include "dsp/SimdForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
// The whole tails written out for each pack: its band filters, a residual of
// +0 (what a pack that does not saturate gets) and channelTails.
void wholeTails (const PackRun& run)
{
    for (int c = 0; c < run.count; ++c)
    {
        Lanes band[1][kMaxBlock], low[1][kMaxBlock], delta[1][kMaxBlock];
        bandFilters<1> (run.frames + c, run.states + c, run.xs + c, run.n, band, low, delta);
        const Lanes residual[kMaxBlock] {};
        channelTails (*run.frames[c], *run.states[c], run.xs[c], band[0], low[0], delta[0], residual, run.pts[c], run.pq,
                      run.d, run.e, run.n, run.ctx, run.outs[c]);
    }
}
} // namespace

TEST (ChannelKernel, SettledPacksGiveTheBitsOfTheWholeTailsInEveryForm)
{
    // No lane saturates; at the end the input is loud enough for the filters
    // of some lanes to overflow, which ends the short form there.
    PackInput input;
    input.clean = 1.0f, input.finalScale = 3e38f, input.infinities = false, input.everyMemory = true;
    const std::uint32_t live[kMaxPacks] = { 0xf, 0xf, 0xf };
    for (const SimdForm form : { SimdForm::scalar, SimdForm::sse, SimdForm::avx2, SimdForm::avx512 })
    {
        if (! simdFormSupported (form))
            continue;
        const FormScope scope (form);
        for (int count = 1; count <= kMaxPacks; ++count)
            for (std::uint32_t seed = 1; seed <= 3; ++seed)
            {
                SCOPED_TRACE (std::string (simdFormName (form)) + ", " + std::to_string (count) + " packs, seed "
                              + std::to_string (seed));
                int settled = 0; // runs that began with every pack's harmonic filters at +0
                const auto fast = renderPacks (count, live, seed, input, [&settled] (const PackRun& run) {
                    settled += std::all_of (run.states, run.states + run.count,
                                            [] (const ChannelState<Lanes>* s) { return s->harmonicsClear(); });
                    runChannelBlocks (run);
                });
                expectSameBits (fast, renderPacks (count, live, seed, input, wholeTails));
                if (::testing::Test::HasFatalFailure())
                    return;
                // The memories start at +0 and, fed +0, stay there until the
                // overflow: the short form has served all but the last runs.
                EXPECT_GE (settled, 350);
                EXPECT_LT (settled, 400);
            }
    }
}

// The short form writes a run's deltas into the delay line before it knows
// whether it can serve; where it cannot, the whole tails write the same
// entries again before they read them, which holds while no read of a run
// reaches back to an entry the run writes later.
TEST (ChannelKernel, TheDelayLineHoldsARunPastTheLongestLatency)
{
    const int length = static_cast<int> (std::size (ChannelState<Lanes> {}.delay));
    for (const int latency : OversamplingChain::qualityLatencies())
        EXPECT_LE (latency + kMaxBlock, length);
}

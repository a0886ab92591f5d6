// Everything the engine needs is allocated by its constructor: preparing,
// parameter changes, processing at every quality and resetting allocate nothing.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Gate for the replaced operator new: allocations made while it is false, such as those of the
// test's setup, go uncounted.
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (counting.load())
        allocations.fetch_add (1);
    // malloc (0) may return null, which would be taken for a failure here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

TEST (Allocation, NothingAfterConstruction)
{
    HarmonicEq eq;
    Stereo s = stereoSine (4096, 300.0, 0.5);
    HarmonicEqParams p;
    // Types 0, 2, 4, 6 and 8 at 150 to 750 Hz, so no two bands share a curve.
    for (int b = 0; b < 5; ++b)
        p.bands[b] = singleBand (b, 150.0f * (b + 1), 9.0f, 2 * b).bands[b];
    p.airMid = p.airHigh = 1.0f;

    counting = true;
    ::operator delete (::operator new (8)); // the counter itself works
    // The exchange also sets the count back to 0, which keeps this one allocation out of the final
    // tally.
    ASSERT_EQ (allocations.exchange (0), 1);
    eq.prepare (44100.0, 512);
    for (int q = 0; q < 3; ++q)
    {
        p.quality = Quality (q);
        p.bands[2].channel = ChannelMode (q + 2);
        p.bands[3].solo = q == 1;
        p.bands[4].listen = q == 2;
        eq.setParams (p);
        // Eight times the block size given to prepare, so longer blocks must not allocate either.
        eq.process (s.left.data(), s.right.data(), 4096);
        (void) eq.getBandThd (2);
        (void) eq.getOutputThd();
    }
    eq.reset();
    eq.prepare (96000.0, 64);
    eq.process (s.left.data(), s.right.data(), 4096);
    counting = false;
    EXPECT_EQ (allocations.load(), 0);
}

// The analysis ring on its own: what fits, what is dropped, and the runs a read
// hands over around the end of the buffer.

#include "plugin/AnalysisRing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using veltrane::AnalysisRing;

namespace
{
std::vector<float> counting (int from, int count)
{
    std::vector<float> samples ((size_t) count);
    std::iota (samples.begin(), samples.end(), (float) from);
    return samples;
}
} // namespace

TEST (AnalysisRing, HoldsOneLessThanItsSizeDropsTheRestAndReadsInOrderAcrossItsEnd)
{
    AnalysisRing ring;
    constexpr int capacity = AnalysisRing::size - 1;
    const auto first = counting (0, capacity + 50);
    EXPECT_EQ (ring.write (first.data(), (int) first.size()), capacity); // the last 50 are dropped
    EXPECT_EQ (ring.getFreeSpace(), 0);

    // Take all but 10, then write across the end: the next read comes in two runs.
    int taken = 0;
    ring.read ([&] (const float*, int count) { taken += count; });
    EXPECT_EQ (taken, capacity);
    const auto second = counting (100000, 300);
    ASSERT_EQ (ring.write (second.data(), 300), 300);

    std::vector<int> runs;
    std::vector<float> out;
    EXPECT_EQ (ring.read ([&] (const float* samples, int count) {
        runs.push_back (count);
        out.insert (out.end(), samples, samples + count);
    }),
               300);
    EXPECT_EQ (runs, (std::vector<int> { 1, 299 })); // one slot was left before the end
    EXPECT_EQ (out, second);
    EXPECT_EQ (ring.read ([] (const float*, int) { FAIL() << "nothing is waiting"; }), 0);

    ASSERT_EQ (ring.write (second.data(), 20), 20);
    ring.skip();
    EXPECT_EQ (ring.getNumReady(), 0);
    EXPECT_EQ (ring.getFreeSpace(), capacity);
}

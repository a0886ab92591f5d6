#include "ui/TickMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::ui::tick;

TEST (TickMath, ElapsedTimeIsClampedToOneToHundredMilliseconds)
{
    struct Case
    {
        double nowMs, lastMs;
        float expected;
    };
    const Case cases[] = {
        { 1033.0, 1000.0, 0.033f },  // a regular tick
        { 3000.0, 1000.0, 0.1f },    // a 2-second stall animates as 0.1 s
        { 1000.2, 1000.0, 0.001f },  // very short intervals count as 1 ms
        { 900.0, 1000.0, 0.001f },   // a clock that went backwards
        { std::nan (""), 1000.0, 0.001f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (elapsedSeconds (c.nowMs, c.lastMs), c.expected) << c.nowMs << " after " << c.lastMs;
}

TEST (TickMath, HeatRisesSixtyPercentPerTickAndFallsWithPointThreeSecondDecay)
{
    float h = 0.0f;
    h = nextHeat (h, 1.0f, 0.033f);
    EXPECT_FLOAT_EQ (h, 0.6f);
    h = nextHeat (h, 1.0f, 0.033f);
    EXPECT_FLOAT_EQ (h, 0.84f);

    // The rise does not depend on dt; the fall does.
    EXPECT_FLOAT_EQ (nextHeat (0.0f, 1.0f, 0.1f), 0.6f);
    EXPECT_NEAR (nextHeat (1.0f, 0.0f, 0.033f), 0.896f, 5.0e-4f);
    EXPECT_NEAR (nextHeat (1.0f, 0.0f, 0.1f), std::exp (-0.1f / 0.3f), 1.0e-6f);
    EXPECT_NEAR (nextHeat (0.8f, 0.5f, 0.3f), 0.5f + 0.3f * std::exp (-1.0f), 1.0e-6f);

    // A decaying heat ends at exactly 0 instead of creeping towards it.
    int ticks = 0;
    for (h = 1.0f; h > 0.0f && ticks < 1000; ++ticks)
        h = nextHeat (h, 0.0f, 0.033f);
    EXPECT_EQ (h, 0.0f);
    EXPECT_GT (ticks, 50);
    EXPECT_LT (ticks, 70); // 0.3 s * ln (1000) / 0.033 s = 63 ticks
    EXPECT_EQ (nextHeat (0.0f, 0.0009f, 0.033f), 0.0f); // 0.6 * 0.0009 is below 0.001
}

TEST (TickMath, RangeGlidesTowardsItsTargetAndSnapsWhenClose)
{
    ViewRange range;
    range.targetTop = 18.0f;
    range.targetBottom = -12.0f;

    const float k = 1.0f - std::exp (-0.033f / 0.09f);
    ASSERT_TRUE (moveRange (range, 0.033f, false));
    EXPECT_NEAR (range.top, 9.0f + 9.0f * k, 1.0e-5f);
    EXPECT_NEAR (range.bottom, -6.0f - 6.0f * k, 1.0e-5f);

    int ticks = 1;
    while (moveRange (range, 0.033f, false) && ticks < 1000)
        ++ticks;
    EXPECT_EQ (range.top, 18.0f); // the last step is a jump onto the target
    EXPECT_EQ (range.bottom, -12.0f);
    EXPECT_LT (ticks, 40);
    EXPECT_FALSE (moveRange (range, 0.033f, false)) << "a settled range does not move again";
}

TEST (TickMath, RangeFollowsAtOnceDuringADrag)
{
    ViewRange range;
    range.targetTop = 12.0f;
    ASSERT_TRUE (moveRange (range, 0.033f, true));
    EXPECT_EQ (range.top, 12.0f);
    EXPECT_EQ (range.bottom, -6.0f);
}

TEST (TickMath, NodeHeldNearTheTopPushesTheRangeAtFourteenDbPerSecond)
{
    ViewRange range;
    for (int tick = 0; tick < 10; ++tick) // 0.33 s
    {
        pushRange (range, 30.0f, 0.033f);
        moveRange (range, 0.033f, true);
    }
    EXPECT_NEAR (range.top, 9.0f + 14.0f * 0.33f, 1.0e-3f);
    EXPECT_EQ (range.bottom, -6.0f);

    for (int i = 0; i < 100; ++i)
    {
        pushRange (range, 30.0f, 0.033f);
        moveRange (range, 0.033f, true);
    }
    EXPECT_EQ (range.top, 18.0f) << "stops at +18 dB";
}

TEST (TickMath, RangePushHasDeadZoneAndBottomLimit)
{
    ViewRange range;
    pushRange (range, 200.0f, 0.05f); // in the middle: nothing
    EXPECT_EQ (range.targetTop, 9.0f);
    EXPECT_EQ (range.targetBottom, -6.0f);

    for (int i = 0; i < 200; ++i)
    {
        pushRange (range, 340.0f, 0.05f);
        moveRange (range, 0.05f, true);
    }
    EXPECT_EQ (range.bottom, -12.0f);
    EXPECT_EQ (range.top, 9.0f);

    // At the top limit a node near the top does nothing more, even if the bottom could move.
    range = {};
    range.top = range.targetTop = 18.0f;
    pushRange (range, 10.0f, 0.05f);
    EXPECT_EQ (range.targetTop, 18.0f);
    EXPECT_EQ (range.targetBottom, -6.0f);
}

TEST (TickMath, ReadoutsRiseByHalfTheGapAndFallByFifteenPercent)
{
    EXPECT_FLOAT_EQ (approach (0.0f, 1.0f, 0.5f, 0.15f), 0.5f);
    EXPECT_FLOAT_EQ (approach (1.0f, 0.0f, 0.5f, 0.15f), 0.85f);
    EXPECT_EQ (approach (1.0e-6f, 0.0f, 0.5f, 0.15f), 0.0f);
    EXPECT_EQ (sanitise (std::nanf (""), 4.0f), 0.0f);
    EXPECT_EQ (sanitise (INFINITY, 4.0f), 0.0f);
    EXPECT_EQ (sanitise (7.0f, 4.0f), 4.0f);
    EXPECT_EQ (sanitise (-1.0f, 999.0f), 0.0f);
}

TEST (TickMath, ShimmerLevelAndItsRepaintRule)
{
    EXPECT_EQ (shimmerDb (0.0f), -100.0f);
    EXPECT_EQ (shimmerDb (-0.5f), -100.0f);
    EXPECT_EQ (shimmerDb (std::nanf ("")), -100.0f);
    EXPECT_EQ (shimmerDb (1.0e-7f), -100.0f);
    EXPECT_NEAR (shimmerDb (0.1f), -20.0f, 1.0e-4f);

    EXPECT_FALSE (shimmerChanged (-100.0f, -100.0f));
    EXPECT_FALSE (shimmerChanged (-20.2f, -19.8f)); // both read -20
    EXPECT_TRUE (shimmerChanged (-20.6f, -19.8f));
    EXPECT_TRUE (shimmerChanged (-70.4f, -69.6f)); // same whole dB, but the dash appears
}

TEST (TickMath, PhasesWrapAtOneHundredTwentyEightPi)
{
    const float wrap = 128.0f * 3.14159265f;
    EXPECT_NEAR (advancePhase (0.0f, 2.4f, 0.1f), 0.24f, 1.0e-6f);
    EXPECT_NEAR (advancePhase (wrap - 0.1f, 3.0f, 0.1f), 0.2f, 1.0e-3f);
}

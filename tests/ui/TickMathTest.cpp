/*
 * Checks the arithmetic behind the interface's animation tick with literal inputs and results, so
 * the tests need no component, processor or window.
 */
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
        { 1033.0, 1000.0, 0.033f }, // a regular tick
        { 3000.0, 1000.0, 0.1f },   // a 2-second stall animates as 0.1 s
        { 1000.2, 1000.0, 0.001f }, // very short intervals count as 1 ms
        { 900.0, 1000.0, 0.001f },  // a clock that went backwards
        { std::nan (""), 1000.0, 0.001f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (elapsedSeconds (c.nowMs, c.lastMs), c.expected) << c.nowMs << " after " << c.lastMs;
}

TEST (TickMath, ReadoutsRiseByHalfTheGapAndFallByFifteenPercent)
{
    EXPECT_FLOAT_EQ (approach (0.0f, 1.0f, 0.5f, 0.15f), 0.5f);
    EXPECT_FLOAT_EQ (approach (1.0f, 0.0f, 0.5f, 0.15f), 0.85f);
    // One plain 15 % step down from 1e-6 would leave 8.5e-7; the exact comparison demands a snap
    // to zero, so a fading readout comes to rest.
    EXPECT_EQ (approach (1.0e-6f, 0.0f, 0.5f, 0.15f), 0.0f);
    EXPECT_EQ (sanitise (std::nanf (""), 4.0f), 0.0f);
    // Infinity goes to zero like NaN; it is not clamped to the limit as 7 is.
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
    // -20.6 rounds to -21 and -19.8 to -20, so the text differs.
    EXPECT_TRUE (shimmerChanged (-20.6f, -19.8f));
    EXPECT_TRUE (shimmerChanged (-70.4f, -69.6f)); // same whole dB, but the dash appears
}

TEST (TickMath, PhasesWrapAtOneHundredTwentyEightPi)
{
    const float wrap = 128.0f * 3.14159265f;
    EXPECT_NEAR (advancePhase (0.0f, 2.4f, 0.1f), 0.24f, 1.0e-6f);
    // The step is 3.0 * 0.1 = 0.3: 0.1 reaches the wrap and the remaining 0.2 must carry over, or
    // the animation would jump.
    EXPECT_NEAR (advancePhase (wrap - 0.1f, 3.0f, 0.1f), 0.2f, 1.0e-3f);
}

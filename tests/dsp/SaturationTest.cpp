/*
 * Checks the saturation curves one sample at a time, without running an engine around them.
 * Soft-clip values come from a double-precision copy of the formula, and "Digital" residuals from
 * numerical integration, so float rounding in the code under test shows up as a difference. The
 * tests build up from the bare soft clip, through the constants Shaper::make derives from type and
 * drive, to the curve values and then the residuals. Each test makes its own Shaper values, so
 * they can run in any order.
 */
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace veltrane::dsp
{
namespace
{

// The soft clip evaluated in double, for reference values independent of the float code.
double softClipD (double u)
{
    // The rational curve reaches exactly 1 at u = 3: 3 * 36 / 108. Beyond that it would rise again
    // roughly as u / 9, so the limits have to cut in here.
    if (u > 3.0)
        return 1.0;
    if (u < -3.0)
        return -1.0;
    return u * (27.0 + u * u) / (27.0 + 9.0 * u * u);
}

double softClipSlope (double u)
{
    // Central difference: the truncation error shrinks with h squared, while rounding grows as h
    // gets smaller. In double, 1e-6 leaves both well below the 1e-9 that the slope check at zero
    // allows.
    const double h = 1e-6;
    return (softClipD (u + h) - softClipD (u - h)) / (2.0 * h);
}

TEST (SoftClip, ReachesOneAtThreeContinuouslyAndIsOdd)
{
    EXPECT_EQ (softClip (3.0f), 1.0f);
    EXPECT_EQ (softClip (-3.0f), -1.0f);
    EXPECT_EQ (softClip (3.5f), 1.0f);
    EXPECT_EQ (softClip (-1e9f), -1.0f);
    EXPECT_NEAR (softClip (2.9999f), 1.0f, 1e-6f);
    EXPECT_EQ (softClip (0.0f), 0.0f);
    EXPECT_NEAR (softClipSlope (0.0), 1.0, 1e-9);
    EXPECT_NEAR (softClipSlope (2.9999), 0.0, 1e-3); // meets the limit flat, no kink

    float previous = -1.0f;
    for (float u = -3.0f; u <= 3.0f; u += 0.01f)
    {
        // Exact equality is intended: negating the input may flip only the sign, never the
        // rounding.
        EXPECT_EQ (softClip (u), -softClip (-u));
        EXPECT_GE (softClip (u), previous - 1e-7f) << u; // monotone to float rounding
        EXPECT_LE (std::fabs (softClip (u)), 1.0f + 1e-7f) << u;
        previous = softClip (u);
    }
}

TEST (Shaper, BiasConstantsCancelOffsetAndSlopeOfTheirCurves)
{
    // A biased curve needs its value at the bias subtracted, or silence would come out as DC, and
    // its slope there divided out, or small signals would change level. paramA holds the first and
    // paramB the reciprocal of the second. For "Tape" the slope carries an extra factor of 0.7.
    const Shaper warm = Shaper::make (kWarmTube, 1.0f);
    EXPECT_NEAR (warm.paramA, softClipD (0.22), 1e-7);
    EXPECT_NEAR (warm.paramB, 1.0 / softClipSlope (0.22), 1e-6);

    const Shaper tape = Shaper::make (kTape, 1.0f);
    EXPECT_NEAR (tape.paramA, softClipD (0.2), 1e-7);
    EXPECT_NEAR (tape.paramB, 1.0 / (0.7 * softClipSlope (0.2)), 1e-6);
}

TEST (Shaper, DriveDependentConstants)
{
    struct Case
    {
        int type;
        float drive, a, b;
    };
    // For "Bit", a is the step and b its reciprocal. Up to drive 8 the rows fit drive squared /
    // 256, so drive 4 gives 16 / 256 = 1/16, and the step then stays at 0.25. The rectifier rows
    // fit a change of 0.15 per doubling of drive: drive 4 gives 0.55 + 0.30 = 0.85. By the same
    // rule "Half Rectify" runs out just before 10.1, hence that odd value.
    const Case cases[] = {
        { kClassB, 2.0f, 0.024f, 1.0f / 0.024f },
        { kBit, 1.0f, 1.0f / 256.0f, 256.0f },
        { kBit, 4.0f, 1.0f / 16.0f, 16.0f },
        { kBit, 8.0f, 0.25f, 4.0f },
        { kBit, 100.0f, 0.25f, 4.0f },
        { kRectify, 1.0f, 0.55f, 0.0f },
        { kRectify, 0.1f, 0.55f, 0.0f }, // never below the floor
        { kRectify, 4.0f, 0.85f, 0.0f },
        { kRectify, 64.0f, 1.0f, 0.0f }, // never above pure abs
        { kHalfRectify, 1.0f, 0.5f, 0.0f },
        { kHalfRectify, 0.25f, 0.5f, 0.0f },
        { kHalfRectify, 2.0f, 0.35f, 0.0f },
        { kHalfRectify, 10.1f, 0.0f, 0.0f },
        { kTube, 3.0f, 0.0f, 0.0f },
        { kDigital, 3.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const Shaper s = Shaper::make (c.type, c.drive);
        EXPECT_NEAR (s.paramA, c.a, 1e-6f) << kSaturationTypes[c.type].name << " at " << c.drive;
        EXPECT_NEAR (s.paramB, c.b, 1e-3f) << kSaturationTypes[c.type].name << " at " << c.drive;
        // Makeup is the reciprocal of drive, which is what returns a driven small signal to its
        // input level.
        EXPECT_FLOAT_EQ (s.makeup * s.drive, 1.0f);
    }
}

TEST (Shaper, ClampsTypeAndDrive)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int type;
        float drive;
        int expectedType;
        float expectedDrive;
    };
    // Out-of-range types go to the nearest end of the list, and drive is held to 0.05 to 256. NaN
    // must land on the lower bound. A plain std::clamp would let it through, since every
    // comparison with NaN is false.
    const Case cases[] = {
        { -2, 2.0f, kTube, 2.0f },
        { 15, 2.0f, kClean, 2.0f },
        { 3, 0.0f, 3, 0.05f },
        { 3, -1.0f, 3, 0.05f },
        { 3, nan, 3, 0.05f },
        { 3, 1000.0f, 3, 256.0f },
        { 3, inf, 3, 256.0f },
        { 3, 0.05f, 3, 0.05f },
        { 3, 256.0f, 3, 256.0f },
    };
    for (const auto& c : cases)
    {
        const Shaper s = Shaper::make (c.type, c.drive);
        EXPECT_EQ (s.type, c.expectedType);
        EXPECT_EQ (s.drive, c.expectedDrive) << c.drive;
        EXPECT_FLOAT_EQ (s.makeup, 1.0f / c.expectedDrive);
    }
    for (float x : { -0.7f, 0.0f, 0.3f, 2.0f })
    {
        // The free function must clamp as Shaper::make does, so both entry points agree on bad
        // input.
        EXPECT_EQ (saturate (-2, x, 5.0f), saturate (kTube, x, 5.0f));
        EXPECT_EQ (saturate (15, x, 5.0f), x);
        EXPECT_EQ (saturate (kTape, x, 0.0f), saturate (kTape, x, 0.05f));
        EXPECT_EQ (saturate (kTape, x, 1000.0f), saturate (kTape, x, 256.0f));
    }
}

TEST (Saturate, ExampleValues)
{
    struct Case
    {
        int type;
        float x, drive, expected, tolerance;
    };
    // A tolerance of 0 demands the exact float. "Rectify" at drive 1 blends 0.55 of the absolute
    // value with 0.45 of the input, so -1 gives 0.55 - 0.45 = 0.1. The two "Bit" rows at 0.125 and
    // -0.125 pin rounding as floor (x / step + 0.5): half a step goes to 0.25, minus half a step
    // to 0, where std::round would give -0.25.
    const Case cases[] = {
        { kDigital, 0.5f, 4.0f, 0.25f, 0.0f },      // clipped at 1, times 1/4
        { kDigital, -0.1f, 4.0f, -0.1f, 1e-7f },    // inside the clip range: identity
        { kBit, 0.01f, 1.0f, 3.0f / 256.0f, 0.0f }, // step 1/256, 2.56 steps round to 3
        { kBit, 0.13f, 8.0f, 0.25f, 0.0f },         // step 0.25 at drive 8
        { kBit, 0.12f, 8.0f, 0.0f, 0.0f },
        { kBit, 0.125f, 8.0f, 0.25f, 0.0f }, // exact halves go up
        { kBit, -0.125f, 8.0f, 0.0f, 0.0f },
        { kBit, 0.3f, 32.0f, 0.25f, 0.0f },
        { kRectify, -1.0f, 1.0f, 0.1f, 1e-6f },
        { kRectify, 1.0f, 1.0f, 1.0f, 1e-6f },
        { kRectify, -0.4f, 8.0f, 0.4f, 0.0f }, // pure abs
        { kHalfRectify, -0.6f, 1.0f, -0.3f, 1e-7f },
        { kHalfRectify, 0.6f, 1.0f, 0.6f, 0.0f },
        { kHalfRectify, -0.6f, 10.1f, 0.0f, 0.0f },
        { kSolid, -100.0f, 2.0f, -0.2f, 1e-7f }, // negative half clips at -0.4 / d
        { kSolid, 100.0f, 2.0f, 0.5f, 1e-7f },
        { kTube, 100.0f, 4.0f, 0.25f, 0.0f },
        { kDiode, 1.0f, 1.0f, 0.5f, 1e-7f },
        { kClean, 0.77f, 9.0f, 0.77f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (saturate (c.type, c.x, c.drive), c.expected, c.tolerance)
            << kSaturationTypes[c.type].name << " x=" << c.x << " drive=" << c.drive;

    // Silence must stay silent for each type at any of these drives, or a type or drive change
    // would shift the DC level. The small tolerance leaves room for rounding in the bias
    // subtraction.
    for (int type = 0; type < kNumSaturationTypes; ++type)
        for (float d : { 0.05f, 1.0f, 7.0f, 256.0f })
            EXPECT_NEAR (saturate (type, 0.0f, d), 0.0f, 1e-6f) << kSaturationTypes[type].name << " drive " << d;
    EXPECT_EQ (saturate (kTube, 0.0f, 37.0f), 0.0f);
}

TEST (Saturate, SmallSignalSlopeAtZero)
{
    // Most curves pass small signals at unity gain, so a boost only adds harmonics;
    // "Class B" has its crossover notch instead.
    struct Case
    {
        int type;
        double slope;
    };
    // "Bit" and the two rectifiers are left out because they have no single slope at zero: one
    // rounds tiny inputs to 0, the others bend there.
    const Case cases[] = {
        { kTube, 1.0 },
        { kWarmTube, 1.0 },
        { kSolid, 1.0 },
        { kTape, 1.0 },
        { kDiode, 1.0 },
        { kDigital, 1.0 },
        { kClassB, 0.15 },
        { kClean, 1.0 },
    };
    for (const auto& c : cases)
        for (float d : { 0.5f, 2.0f, 6.0f })
        {
            // Keep the probe inside the notch for "Class B" (about 0.012 d wide).
            const Shaper s = Shaper::make (c.type, d);
            const float h = c.type == kClassB ? 1e-5f : 1e-3f;
            // Each side of zero is measured separately, since a symmetric difference would average
            // away a kink.
            EXPECT_NEAR ((s.apply (h) - s.apply (0.0f)) / h, c.slope, 0.01) << kSaturationTypes[c.type].name << " " << d;
            EXPECT_NEAR ((s.apply (0.0f) - s.apply (-h)) / h, c.slope, 0.01) << kSaturationTypes[c.type].name << " " << d;
        }
}

TEST (Saturate, ClassBIsOrdinarySoftClipForLargeSignals)
{
    // Outside the notch the correction is a constant 0.85 A offset.
    const Shaper s = Shaper::make (kClassB, 2.0f);
    const float x = 0.3f;
    // With drive 2, paramA is 0.024, so the input moves towards zero by 0.0204 and the soft clip
    // sees 2 * 0.2796 = 0.5592.
    EXPECT_NEAR (s.apply (x), softClipD (2.0 * (x - 0.85 * s.paramA)) / 2.0, 1e-6);
    EXPECT_NEAR (s.apply (-x), -s.apply (x), 1e-7f);
}

TEST (Residual, IsCurveMinusInputExceptDigital)
{
    for (int type = 0; type < kNumSaturationTypes; ++type)
    {
        if (type == kDigital)
            continue;
        const Shaper s = Shaper::make (type, 3.0f);
        // Steps of 0.125 are exact in float, so the loop hits 0 and both ends. The previous input
        // of 0.9 is arbitrary: these curves have to ignore it.
        for (float x = -1.5f; x <= 1.5f; x += 0.125f)
            EXPECT_EQ (s.residual (x, 0.9f), s.apply (x) - x) << kSaturationTypes[type].name << " " << x;
    }
    const Shaper clean = Shaper::make (kClean, 3.0f);
    for (float x : { -3.0f, 0.0f, 0.2f })
        EXPECT_EQ (clean.residual (x, -x), 0.0f);
}

// Mean of m (clamp(u, -1, 1) - u) over u from d x0 to d x1, by midpoint integration.
double meanClipResidual (double drive, double x0, double x1)
{
    // Works for rising and falling steps alike, and equal ends simply give the residual at that
    // point. For drive 4 from 0 to 1, u runs from 0 to 4, the mean of the clipped excess is -4.5 /
    // 4 = -1.125, and dividing by the drive gives -0.28125.
    const int steps = 200000;
    const double u0 = drive * x0, u1 = drive * x1;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i)
    {
        const double u = u0 + (u1 - u0) * (i + 0.5) / steps;
        sum += std::clamp (u, -1.0, 1.0) - u;
    }
    return sum / steps / drive;
}

TEST (DigitalResidual, IsTheMeanClipResidualBetweenSuccessiveInputs)
{
    const Shaper s = Shaper::make (kDigital, 4.0f);
    EXPECT_EQ (s.residual (0.1f, 0.1f), 0.0f); // equal inputs inside the clip range
    EXPECT_EQ (s.residual (-0.2f, -0.2f), 0.0f);
    EXPECT_FLOAT_EQ (s.residual (0.5f, 0.5f), -0.25f); // (1 - 2) / 4
    EXPECT_FLOAT_EQ (s.residual (-0.5f, -0.5f), 0.25f);
    EXPECT_EQ (s.residual (0.2f, -0.2f), 0.0f); // the whole step inside the range

    struct Pair
    {
        float drive, previous, current;
    };
    // The pairs cover steps that enter or leave the clip range, cross both limits (-2.4 to 3.6 in
    // the third) or lie wholly beyond one (2.4 to 2.8 in the fourth).
    const Pair pairs[] = {
        { 4.0f, 0.0f, 1.0f },
        { 4.0f, 1.0f, 0.0f },
        { 4.0f, -0.6f, 0.9f },
        { 8.0f, 0.3f, 0.35f },
        { 8.0f, -1.0f, 1.0f },
        { 1.0f, 0.5f, 2.0f },
        { 0.5f, 3.0f, 5.0f },
        { 200.0f, 0.001f, 0.01f },
    };
    for (const auto& p : pairs)
    {
        const Shaper d = Shaper::make (kDigital, p.drive);
        EXPECT_NEAR (d.residual (p.current, p.previous), meanClipResidual (p.drive, p.previous, p.current), 1e-6)
            << p.drive << ": " << p.previous << " -> " << p.current;
    }
}

TEST (DigitalResidual, NearlyEqualInputsJoinTheGeneralCaseSmoothly)
{
    // Either side of the 1e-4 switch-over the residual must agree closely.
    const Shaper s = Shaper::make (kDigital, 4.0f);
    // At drive 4 this sits at u = 2.4, beyond the limit, so the residual is about -0.35 and an
    // error in either branch is visible. Steps of 2.4e-5 and 2.6e-5 become 0.96e-4 and 1.04e-4 in
    // u, just either side of the switch.
    const float previous = 0.6f;
    for (float step : { 2.4e-5f, 2.6e-5f, 1e-4f, -2.4e-5f, -2.6e-5f })
        EXPECT_NEAR (s.residual (previous + step, previous), meanClipResidual (4.0, previous, previous + step), 1e-6)
            << step;
}

// Adding a member with its own copy or destructor logic stops the build here.
static_assert (std::is_trivially_copyable_v<Shaper>, "a Shaper is a plain value");

} // namespace
} // namespace veltrane::dsp

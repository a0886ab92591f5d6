#pragma once

// Saturation residuals for four lanes at once, each lane with its own curve.
// Every curve present is evaluated across all lanes with that lane's drive
// and constants, and each lane keeps the result of its own curve; the
// arithmetic per lane is that of Shaper::residual.

#include "dsp/Lanes.h"
#include "dsp/Saturation.h"

namespace veltrane::dsp
{

struct LaneShapers
{
    Lanes drive {}, makeup {}, paramA {}, paramB {};
    std::int32_t types[kLaneCount] {};
    std::int32_t distinct[kLaneCount] {};  // the curves present, each once
    LaneMask distinctMask[kLaneCount] {};  // which lanes use each of them
    int distinctCount = 0;

    void setLane(int lane, const Shaper& s)
    {
        drive[lane] = s.drive;
        makeup[lane] = s.makeup;
        paramA[lane] = s.paramA;
        paramB[lane] = s.paramB;
        types[lane] = s.type;
    }

    // Call once all lanes are set.
    void index()
    {
        distinctCount = 0;
        for (int lane = 0; lane < kLaneCount; ++lane)
        {
            int k = 0;
            while (k < distinctCount && distinct[k] != types[lane])
                ++k;
            if (k == distinctCount)
            {
                distinct[k] = types[lane];
                distinctMask[k] = LaneMask {};
                ++distinctCount;
            }
            distinctMask[k][lane] = -1;
        }
    }

    Lanes residual(Lanes x, Lanes previousInput) const;
};

namespace lanecurves
{
inline Lanes softClip(Lanes u)
{
    const Lanes u2 = u * u;
    const Lanes inside = u * (27.0f + u2) / (27.0f + 9.0f * u2);
    return pick(u > 3.0f, 1.0f, pick(u < -3.0f, -1.0f, inside));
}

inline Lanes digital(const LaneShapers& s, Lanes x, Lanes previousInput)
{
    const LaneDoubles d = __builtin_convertvector(s.drive, LaneDoubles);
    const LaneDoubles u0 = d * __builtin_convertvector(previousInput, LaneDoubles);
    const LaneDoubles u1 = d * __builtin_convertvector(x, LaneDoubles);
    const LaneDoubles delta = u1 - u0;
    // Negative antiderivative of the clip residual, 0.5 max(0, |u| - 1)^2, at both inputs.
    const LaneDoubles mag0 = u0 < 0.0 ? -u0 : u0, mag1 = u1 < 0.0 ? -u1 : u1;
    const LaneDoubles over0 = mag0 - 1.0 > 0.0 ? mag0 - 1.0 : LaneDoubles {};
    const LaneDoubles over1 = mag1 - 1.0 > 0.0 ? mag1 - 1.0 : LaneDoubles {};
    const LaneDoubles m = __builtin_convertvector(s.makeup, LaneDoubles);
    const Lanes spread
        = __builtin_convertvector(m * (0.5 * over0 * over0 - 0.5 * over1 * over1) / delta, Lanes);
    const Lanes c = __builtin_convertvector((u0 + u1) * 0.5, Lanes);
    const Lanes close = s.makeup * (clampOf(c, -1.0f, 1.0f) - c);
    const auto nearlyEqual = __builtin_convertvector((delta < 0.0 ? -delta : delta) < 1e-4, LaneMask);
    return pick(nearlyEqual, close, spread);
}

inline Lanes curve(int type, const LaneShapers& s, Lanes x, Lanes previousInput)
{
    const Lanes d = s.drive, m = s.makeup, a = s.paramA, b = s.paramB;
    switch (type)
    {
        case kTube: return softClip(d * x) * m - x;
        case kWarmTube: return (softClip(d * x + 0.22f) - a) * b * m - x;
        case kSolid:
        {
            const Lanes u = d * x;
            return pick(u >= 0.0f, softClip(u) * m, 0.4f * softClip(2.5f * u) * m) - x;
        }
        case kTape: return (softClip(0.7f * d * x + 0.2f) - a) * b * m - x;
        case kClassB:
        {
            const Lanes f = softClip(b * x);
            return softClip(d * (x - 0.85f * a * f)) * m - x;
        }
        case kDiode:
        {
            const Lanes u = d * x;
            return u / (absOf(u) + 1.0f) * m - x;
        }
        case kDigital: return digital(s, x, previousInput);
        case kBit: return floorOf(b * x + 0.5f) * a - x;
        case kRectify: return a * absOf(x) + (1.0f - a) * x - x;
        case kHalfRectify: return pick(x >= 0.0f, x, a * x) - x;
        default: return x - x;
    }
}
} // namespace lanecurves

inline Lanes LaneShapers::residual(Lanes x, Lanes previousInput) const
{
    Lanes r = lanecurves::curve(distinct[0], *this, x, previousInput);
    for (int k = 1; k < distinctCount; ++k)
        r = pick(distinctMask[k], lanecurves::curve(distinct[k], *this, x, previousInput), r);
    return r;
}

// The same call for a single channel.
inline float residualOf(const Shaper& s, float x, float previousInput) { return s.residual(x, previousInput); }
inline Lanes residualOf(const LaneShapers& s, Lanes x, Lanes previousInput) { return s.residual(x, previousInput); }

} // namespace veltrane::dsp

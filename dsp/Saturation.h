#pragma once

// The eleven saturation curves. A band boosts through one of them; the engine
// only ever adds the residual (curve output minus input), so "Clean" adds
// nothing and only the non-linear part of a curve is heard.

#include "dsp/Lanes.h"
#include "dsp/SaturationTypes.h"

#include <cmath>
#include <cstdint>

namespace veltrane::dsp
{

// Type indices, in the order of kSaturationTypes.
enum SaturationIndex : std::int32_t
{
    kTube = 0,
    kWarmTube = 1,
    kSolid = 2,
    kTape = 3,
    kClassB = 4,
    kDiode = 5,
    kDigital = 6,
    kBit = 7,
    kRectify = 8,
    kHalfRectify = 9,
    kClean = 10,
};

inline constexpr std::int32_t kNumSaturationTypes = 11;
inline constexpr float kMinDrive = 0.05f;
inline constexpr float kMaxDrive = 256.0f;

// Rational stand-in for tanh that reaches exactly +-1 at +-3 with unit slope
// at 0; cheap enough for every oversampled sample. The rational reaches
// exactly +-1 at +-3 in float, so clamping its input first gives the same
// values as switching to +-1 beyond +-3. For one value or lanes of values.
template <class V>
inline V softClip (V u) noexcept
{
    const V v = clampOf (u, -3.0f, 3.0f);
    const V v2 = v * v;
    return v * (27.0f + v2) / (27.0f + 9.0f * v2);
}

// The curve output S(x) of one type, for one value (float, with a Shaper) or
// for lanes of values (Lanes, with a drive and constants per lane).
// "Digital" is the plain clip here; its residual is anti-aliased instead.
template <int Type, class V, class P>
inline V shapeOf (const P& s, V x) noexcept
{
    const auto d = s.drive, m = s.makeup, a = s.paramA, b = s.paramB;
    if constexpr (Type == kTube)
        return softClip (d * x) * m;
    else if constexpr (Type == kWarmTube)
        return (softClip (d * x + 0.22f) - a) * b * m;
    else if constexpr (Type == kSolid)
    {
        // One soft clip on the argument each half of the curve uses.
        const V u = d * x;
        const auto positive = u >= 0.0f;
        const V clipped = softClip (pick (positive, u, 2.5f * u));
        return pick (positive, clipped * m, 0.4f * clipped * m);
    }
    else if constexpr (Type == kTape)
        return (softClip (0.7f * d * x + 0.2f) - a) * b * m;
    else if constexpr (Type == kClassB)
    {
        const V f = softClip (b * x);
        return softClip (d * (x - 0.85f * a * f)) * m;
    }
    else if constexpr (Type == kDiode)
    {
        const V u = d * x;
        return u / (absOf (u) + 1.0f) * m;
    }
    else if constexpr (Type == kDigital)
        return clampOf (d * x, -1.0f, 1.0f) * m;
    else if constexpr (Type == kBit)
        return floorOf (b * x + 0.5f) * a;
    else if constexpr (Type == kRectify)
        return a * absOf (x) + (1.0f - a) * x;
    else if constexpr (Type == kHalfRectify)
        return pick (x >= 0.0f, x, a * x);
    else
        return x;
}

// One curve with its drive and per-type constants. Built once per frame (or on
// the stack for drawing); evaluating it uses no transcendental functions.
struct Shaper
{
    std::int32_t type = kTube;
    float drive = 1.0f;  // linear gain into the curve, 0.05..256
    float makeup = 1.0f; // 1 / drive: brings the output back to the input's level
    float paramA = 0.0f;
    float paramB = 0.0f;

    // Clamps type and drive and fills the per-type constants.
    static Shaper make (int type, float drive) noexcept;

    // The curve output S(x).
    float apply (float x) const noexcept;

    // The residual S(x) - x. "Digital" is anti-aliased and needs the previous
    // input of the same (oversampled) stream; the other curves ignore it. The
    // caller stores x as the stream's previous input afterwards.
    float residual (float x, float previousInput) const noexcept;
};

// First-order antiderivative anti-aliased residual of the hard clip, in double
// precision: the average of clamp(u, -1, 1) - u between the two inputs.
float digitalResidual (const Shaper& shaper, float previousInput, float input) noexcept;

// Stateless curve evaluation for drawing transfer curves and glyphs.
float saturate (int type, float x, float drive) noexcept;

inline float Shaper::apply (float x) const noexcept
{
    switch (type)
    {
        case kTube: return shapeOf<kTube> (*this, x);
        case kWarmTube: return shapeOf<kWarmTube> (*this, x);
        case kSolid: return shapeOf<kSolid> (*this, x);
        case kTape: return shapeOf<kTape> (*this, x);
        case kClassB: return shapeOf<kClassB> (*this, x);
        case kDiode: return shapeOf<kDiode> (*this, x);
        case kDigital: return shapeOf<kDigital> (*this, x);
        case kBit: return shapeOf<kBit> (*this, x);
        case kRectify: return shapeOf<kRectify> (*this, x);
        case kHalfRectify: return shapeOf<kHalfRectify> (*this, x);
        default: return x;
    }
}

inline float Shaper::residual (float x, float previousInput) const noexcept
{
    if (type == kDigital)
        return digitalResidual (*this, previousInput, x);
    return apply (x) - x;
}

} // namespace veltrane::dsp

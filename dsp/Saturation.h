#pragma once

// The eleven saturation curves. A band boosts through one of them; the engine
// only ever adds the residual (curve output minus input), so "Clean" adds
// nothing and only the non-linear part of a curve is heard.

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
// at 0; cheap enough for every oversampled sample.
inline float softClip(float u) noexcept
{
    if (u > 3.0f)
        return 1.0f;
    if (u < -3.0f)
        return -1.0f;
    const float u2 = u * u;
    return u * (27.0f + u2) / (27.0f + 9.0f * u2);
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
    static Shaper make(int type, float drive) noexcept;

    // The curve output S(x).
    float apply(float x) const noexcept;

    // The residual S(x) - x. "Digital" is anti-aliased and needs the previous
    // input of the same (oversampled) stream; the other curves ignore it. The
    // caller stores x as the stream's previous input afterwards.
    float residual(float x, float previousInput) const noexcept;
};

// First-order antiderivative anti-aliased residual of the hard clip, in double
// precision: the average of clamp(u, -1, 1) - u between the two inputs.
float digitalResidual(const Shaper& shaper, float previousInput, float input) noexcept;

// Stateless curve evaluation for drawing transfer curves and glyphs.
float saturate(int type, float x, float drive) noexcept;

inline float Shaper::apply(float x) const noexcept
{
    const float d = drive, m = makeup, a = paramA, b = paramB;
    switch (type)
    {
        case kTube:
            return softClip(d * x) * m;
        case kWarmTube:
            return (softClip(d * x + 0.22f) - a) * b * m;
        case kSolid:
        {
            const float u = d * x;
            return u >= 0.0f ? softClip(u) * m : 0.4f * softClip(2.5f * u) * m;
        }
        case kTape:
            return (softClip(0.7f * d * x + 0.2f) - a) * b * m;
        case kClassB:
        {
            const float f = softClip(b * x);
            return softClip(d * (x - 0.85f * a * f)) * m;
        }
        case kDiode:
        {
            const float u = d * x;
            return u / (std::fabs(u) + 1.0f) * m;
        }
        case kDigital:
        {
            const float u = d * x;
            return (u > 1.0f ? 1.0f : (u < -1.0f ? -1.0f : u)) * m;
        }
        case kBit:
            return std::floor(b * x + 0.5f) * a;
        case kRectify:
            return a * std::fabs(x) + (1.0f - a) * x;
        case kHalfRectify:
            return x >= 0.0f ? x : a * x;
        default:
            return x;
    }
}

inline float Shaper::residual(float x, float previousInput) const noexcept
{
    if (type == kDigital)
        return digitalResidual(*this, previousInput, x);
    return apply(x) - x;
}

} // namespace veltrane::dsp

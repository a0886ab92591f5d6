#include "dsp/Saturation.h"

#include <algorithm>

namespace veltrane::dsp
{

namespace
{

// Negative antiderivative of the clip residual clamp(u, -1, 1) - u.
double clipResidualIntegral (double u) noexcept
{
    const double over = std::max (0.0, std::fabs (u) - 1.0);
    return 0.5 * over * over;
}

} // namespace

Shaper Shaper::make (int type, float drive) noexcept
{
    Shaper s;
    s.type = std::clamp (type, 0, kNumSaturationTypes - 1);
    // Written so that a NaN drive falls to the minimum instead of propagating.
    s.drive = drive > kMinDrive ? std::min (drive, kMaxDrive) : kMinDrive;
    s.makeup = 1.0f / s.drive;

    switch (s.type)
    {
        case kWarmTube: // bias of 0.22, offset and slope taken out again at 0
            s.paramA = 0.21689513f;
            s.paramB = 1.0437225f;
            break;
        case kTape: // bias of 0.2 on a 0.7 x gentler input
            s.paramA = 0.19766083f;
            s.paramB = 1.4800475f;
            break;
        case kClassB: // crossover notch width grows with the drive
            s.paramA = 0.012f * s.drive;
            s.paramB = 1.0f / s.paramA;
            break;
        case kBit: // quantisation step
            s.paramA = std::min (0.25f, s.drive * s.drive / 256.0f);
            s.paramB = 1.0f / s.paramA;
            break;
        case kRectify:
            s.paramA = std::clamp (0.55f + 0.15f * std::log2 (s.drive), 0.55f, 1.0f);
            break;
        case kHalfRectify:
            s.paramA = std::clamp (0.5f - 0.15f * std::log2 (s.drive), 0.0f, 0.5f);
            break;
        default:
            break;
    }
    return s;
}

float digitalResidual (const Shaper& shaper, float previousInput, float input) noexcept
{
    const double d = shaper.drive;
    const double u0 = d * previousInput;
    const double u1 = d * input;
    const double delta = u1 - u0;
    if (std::fabs (delta) < 1e-4)
    {
        // Nearly equal inputs: the quotient is ill-conditioned, use the midpoint.
        const float c = static_cast<float> ((u0 + u1) * 0.5);
        return shaper.makeup * (std::clamp (c, -1.0f, 1.0f) - c);
    }
    const double m = shaper.makeup;
    return static_cast<float> (m * (clipResidualIntegral (u0) - clipResidualIntegral (u1)) / delta);
}

float saturate (int type, float x, float drive) noexcept
{
    return Shaper::make (type, drive).apply (x);
}

} // namespace veltrane::dsp

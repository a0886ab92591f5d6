#pragma once

#include "dsp/Saturation.h"

namespace veltrane::dsp
{

inline constexpr float kMudCutForDrive[3] = { 0.15f, 0.25f, 0.45f };

// Colour of each type's harmonics: a tone lowpass, a low "bump" lowpass and how
// much of the bump is mixed in. A cutoff of 0 means no filtering.
struct TypeTone
{
    float toneHz;
    float bumpHz;
    float bumpMix;
};

inline TypeTone toneForType (int type)
{
    switch (type)
    {
        case kTube: return { 9000.0f, 250.0f, 0.0f };
        case kWarmTube: return { 4500.0f, 250.0f, 0.0f };
        case kTape: return { 6000.0f, 250.0f, 0.5f };
        default: return { 0.0f, 250.0f, 0.0f };
    }
}

// Per-type factors blended across a type crossfade.
struct TypeFactors
{
    float correlation; // how much of the residual's fundamental level change is kept
    float tapeLow;     // weight of the clean low end re-added by "Tape"
    float toneBlend;   // 0 keeps the raw residual ("Bit")
    float mudCut;
};

inline TypeFactors factorsForType (int type, int driveMode, float frequencyHz)
{
    TypeFactors f {};
    const bool rectifier = type == kRectify || type == kHalfRectify;
    f.correlation = (rectifier || type == kClean) ? 0.0f : 1.0f;
    f.toneBlend = type == kBit ? 0.0f : 1.0f;
    f.mudCut = rectifier ? 0.0f : kMudCutForDrive[driveMode < 0 ? 0 : (driveMode > 2 ? 2 : driveMode)];
    if (type == kTape)
    {
        const float k = (320.0f - frequencyHz) / 200.0f;
        f.tapeLow = k < 0.0f ? 0.0f : (k > 1.0f ? 0.3f : 0.3f * k);
    }
    return f;
}

// The level-independent curves take the fixed per-mode drive.
inline bool usesFixedDrive (int type)
{
    return type == kBit || type == kRectify || type == kHalfRectify;
}

} // namespace veltrane::dsp

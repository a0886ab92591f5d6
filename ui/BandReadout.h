#pragma once

#include <algorithm>
#include <cmath>

namespace veltrane::ui
{

// What the main view hands each band's widgets once per tick: plain numbers,
// already smoothed, so the widgets never read the meters themselves.
struct BandReadout
{
    float harmonics[4] {}; // H2..H5 relative to the fundamental, 0..4
    float evenRatio = 0.5f; // share of even harmonics, 0..1
    float thd = 0.0f;       // percent, 0..999
    float heat = 0.0f;      // 0..1
    float level = 0.0f;     // -60..0 dB onto 0..1
    float amplitude = 0.0f; // linear, 0..4
};

// Display level of a harmonic amplitude: -60 dB at 0, -4 dB and louder at 1.
inline float harmonicDisplayLevel (float amplitude)
{
    if (! (amplitude > 1.0e-6f))
        return 0.0f;
    return std::clamp ((20.0f * std::log10 (amplitude) + 60.0f) / 56.0f, 0.0f, 1.0f);
}

} // namespace veltrane::ui

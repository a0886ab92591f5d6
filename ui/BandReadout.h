#pragma once

#include <algorithm>
#include <cmath>

namespace veltrane::ui
{

// What the main view measures for one band on every tick; the tower, its
// fader and the orbit paint from it.
struct BandReadout
{
    float harmonics[4] {};  // H2..H5 relative to the fundamental, 0..4
    float evenRatio = 0.5f; // share of even harmonics, 0..1
    float thd = 0.0f;       // percent, 0..999
    float heat = 0.0f;      // smoothed band heat, 0..1
    float level = 0.0f;     // band level, -60..0 dB onto 0..1
    float amplitude = 0.0f; // band level as a linear amplitude, 0..4
};

// Display level of a harmonic amplitude: -60 dB at 0, -4 dB and above at 1.
inline float harmonicDisplayLevel (float x) noexcept
{
    if (! (x > 0.000001f))
        return 0.0f;
    return std::clamp ((20.0f * std::log10 (x) + 60.0f) / 56.0f, 0.0f, 1.0f);
}

} // namespace veltrane::ui

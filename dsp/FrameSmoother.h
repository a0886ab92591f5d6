#pragma once

#include <cmath>

namespace veltrane::dsp
{

// One step of a one-pole glide that snaps to its target once close enough, or
// once float rounding stops it moving: near a large target the remaining step
// can round away long before the distance falls below the threshold.
inline float glide (float current, float target, float coefficient, float threshold)
{
    const float next = target + (current - target) * coefficient;
    return (std::abs (next - target) < threshold || next == current) ? target : next;
}

// A value that glides to its target once per 16-sample frame, as a one-pole.
// Snapping lets "has it settled" be an exact comparison.
struct FrameSmoother
{
    float coefficient = 0.0f;
    float current = 0.0f;
    float target = 0.0f;

    void advance() { current = glide (current, target, coefficient, 1e-5f); }

    void jump() { current = target; }
    bool moving() const { return current != target; }
};

} // namespace veltrane::dsp

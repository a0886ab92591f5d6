#pragma once

#include <cmath>

namespace veltrane::dsp
{

// A value that glides to its target once per 16-sample frame, as a one-pole.
// Snapping close to the target lets "has it settled" be an exact comparison.
struct FrameSmoother
{
    float coefficient = 0.0f;
    float current = 0.0f;
    float target = 0.0f;

    void advance()
    {
        const float next = target + (current - target) * coefficient;
        current = std::abs(next - target) < 1e-5f ? target : next;
    }

    void jump() { current = target; }
    bool moving() const { return current != target; }
};

} // namespace veltrane::dsp

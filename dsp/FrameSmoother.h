#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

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

    // At its target a step gives the target (every target is finite), so the glide is left out.
    void advance() { current = current == target ? target : glide (current, target, coefficient, 1e-5f); }

    void jump() { current = target; }
    bool moving() const { return current != target; }
};

// The result of a costly pure function of one float, computed again only
// when the argument's bits change.
struct CachedCall
{
    template <class F>
    float operator() (float x, F&& f)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t> (x);
        if (! valid || bits != argument)
        {
            argument = bits;
            result = f (x);
            valid = true;
        }
        return result;
    }

private:
    std::uint32_t argument = 0;
    float result = 0.0f;
    bool valid = false;
};

} // namespace veltrane::dsp

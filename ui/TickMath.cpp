/*
 * Stateless arithmetic for animation: callers keep the previous time, value or phase and pass it
 * back in. elapsedSeconds, sanitise and shimmerDb replace non-finite input, while approach and
 * advancePhase expect finite values.
 */
#include "ui/TickMath.h"

#include <algorithm>
#include <cmath>

namespace veltrane::ui::tick
{
namespace
{
constexpr float shimmerFloorDb = -100.0f, shimmerQuietDb = -70.0f;
constexpr float phaseWrap = 128.0f * 3.14159265358979f;
} // namespace

float elapsedSeconds (double nowMs, double lastMs)
{
    const double seconds = (nowMs - lastMs) / 1000.0;
    // Tested first because std::clamp would pass a NaN through.
    if (! std::isfinite (seconds))
        return 0.001f;
    return (float) std::clamp (seconds, 0.001, 0.1);
}

float approach (float value, float target, float up, float down)
{
    const float next = value + (target - value) * (value < target ? up : down);
    // Without the snap, a decay towards 0 would linger at ever tinier values.
    return std::abs (next) < 1.0e-6f ? 0.0f : next;
}

float sanitise (float target, float highest)
{
    return std::isfinite (target) ? std::clamp (target, 0.0f, highest) : 0.0f;
}

float shimmerDb (float airLevel)
{
    if (! std::isfinite (airLevel) || airLevel <= 0.0f)
        return shimmerFloorDb;
    return std::max (20.0f * std::log10 (airLevel), shimmerFloorDb);
}

bool shimmerChanged (float oldDb, float newDb)
{
    // -70.2 and -69.8 both round to -70, but only the second is above the quiet limit.
    return std::lround (oldDb) != std::lround (newDb) || ((oldDb > shimmerQuietDb) != (newDb > shimmerQuietDb));
}

float advancePhase (float phase, float rate, float dt)
{
    return std::fmod (phase + rate * dt, phaseWrap);
}

} // namespace veltrane::ui::tick

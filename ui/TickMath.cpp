#include "ui/TickMath.h"

#include <algorithm>
#include <cmath>

namespace veltrane::ui::tick
{
namespace
{
constexpr float rangeLimitTop = 18.0f, rangeLimitBottom = -12.0f;
constexpr float rangePushDbPerSecond = 14.0f;
constexpr float rangeTimeConstant = 0.09f;
constexpr float heatFallTimeConstant = 0.3f;
constexpr float shimmerFloorDb = -100.0f, shimmerQuietDb = -70.0f;
constexpr float phaseWrap = 128.0f * 3.14159265358979f;
} // namespace

float elapsedSeconds (double nowMs, double lastMs)
{
    const double seconds = (nowMs - lastMs) / 1000.0;
    if (! std::isfinite (seconds))
        return 0.001f;
    return (float) std::clamp (seconds, 0.001, 0.1);
}

float nextHeat (float current, float target, float dt)
{
    const float next = current < target ? current + 0.6f * (target - current)
                                        : target + (current - target) * std::exp (-dt / heatFallTimeConstant);
    return next < 0.001f ? 0.0f : next;
}

void pushRange (ViewRange& range, float nodeY, float dt)
{
    if (nodeY < 42.0f && range.top < rangeLimitTop)
        range.targetTop = std::min (range.top + rangePushDbPerSecond * dt, rangeLimitTop);
    else if (nodeY > 320.0f && range.bottom > rangeLimitBottom)
        range.targetBottom = std::max (range.bottom - rangePushDbPerSecond * dt, rangeLimitBottom);
}

bool moveRange (ViewRange& range, float dt, bool dragging)
{
    const float topGap = range.targetTop - range.top;
    const float bottomGap = range.targetBottom - range.bottom;
    if (std::abs (topGap) <= 0.01f && std::abs (bottomGap) <= 0.01f)
    {
        if (std::abs (topGap) <= 1.0e-6f && std::abs (bottomGap) <= 1.0e-6f)
            return false;
        range.top = range.targetTop;
        range.bottom = range.targetBottom;
        return true;
    }
    const float k = dragging ? 1.0f : 1.0f - std::exp (-dt / rangeTimeConstant);
    range.top += k * topGap;
    range.bottom += k * bottomGap;
    return true;
}

float approach (float value, float target, float up, float down)
{
    const float next = value + (target - value) * (value < target ? up : down);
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
    return std::lround (oldDb) != std::lround (newDb) || ((oldDb > shimmerQuietDb) != (newDb > shimmerQuietDb));
}

float advancePhase (float phase, float rate, float dt)
{
    return std::fmod (phase + rate * dt, phaseWrap);
}

} // namespace veltrane::ui::tick

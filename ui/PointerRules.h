#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace veltrane::ui
{

// Shift, Ctrl or Command: drags and wheel steps move at a fifth of the speed.
inline bool isFineModifier (const juce::ModifierKeys& mods) noexcept
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
}

// Wheel steps of one event: a notch is 0.47 of deltaY, at most three steps
// per event so a fast flick cannot jump across the range; 0 means "ignore".
inline float wheelSteps (const juce::MouseWheelDetails& wheel) noexcept
{
    auto steps = wheel.deltaY / 0.47f;
    if (! std::isfinite (steps))
        return 0.0f;
    if (wheel.isReversed)
        steps = -steps;
    steps = std::clamp (steps, -3.0f, 3.0f);
    return std::abs (steps) < 0.0001f ? 0.0f : steps;
}

} // namespace veltrane::ui

// The fine and wheel rules and one parameter's gestures, shared by every control.

#include "ui/ParameterGesture.h"

#include <cmath>

namespace veltrane::ui
{

float fineFactor (const juce::ModifierKeys& mods)
{
    // The keys do not add up: two of them together still give 0.2.
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() ? 0.2f : 1.0f;
}

float wheelSteps (const juce::MouseWheelDetails& wheel)
{
    // 0.47 is one notch of a mouse wheel as JUCE reports it.
    float steps = wheel.deltaY / 0.47f;
    if (wheel.isReversed)
        steps = -steps;
    // Any comparison with NaN is false, so the test is negated; a plain "less than" would let NaN
    // through to the clamp.
    if (! (std::abs (steps) >= 0.0001f)) // NaN included
        return 0.0f;
    return juce::jlimit (-3.0f, 3.0f, steps);
}

ParameterGesture::ParameterGesture (juce::RangedAudioParameter& p, std::function<void (float)> onValue)
    : parameter (p), attachment (p, std::move (onValue))
{
}

ParameterGesture::~ParameterGesture()
{
    // Closes a gesture still open when the control goes away during a drag, so that the host sees
    // an end for its begin.
    finish();
}

void ParameterGesture::sendInitialUpdate()
{
    attachment.sendInitialUpdate();
}

float ParameterGesture::clamp (float v) const
{
    // NaN and both infinities become the start of the range, so +infinity does not end up at the
    // upper end.
    return juce::jlimit (start(), end(), std::isfinite (v) ? v : start());
}

float ParameterGesture::defaultValue() const
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

void ParameterGesture::begin()
{
    // A repeated begin is ignored, which keeps begin and end paired.
    if (! gestureRunning)
        attachment.beginGesture();
    gestureRunning = true;
}

void ParameterGesture::send (float v)
{
    attachment.setValueAsPartOfGesture (clamp (v));
}

void ParameterGesture::finish()
{
    if (gestureRunning)
        attachment.endGesture();
    gestureRunning = false;
}

void ParameterGesture::setOnce (float v)
{
    attachment.setValueAsCompleteGesture (clamp (v));
}

bool ParameterGesture::press (const juce::ModifierKeys& mods, float shown, float& dragValue)
{
    if (mods.isAltDown())
    {
        // dragValue stays untouched here; it is set only when a drag starts.
        reset();
        return false;
    }
    dragValue = shown;
    begin();
    return true;
}

} // namespace veltrane::ui

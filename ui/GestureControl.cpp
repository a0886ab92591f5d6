// The mouse, wheel and key rules of every dragging control.

#include "ui/GestureControl.h"

#include "ui/ControlAccessibility.h"

namespace veltrane::ui
{

// The closure captures this and owns the moved callback. Storing the value before the callback
// runs lets a repaint or text update read the new one. An empty callback is accepted.
GestureControl::GestureControl (juce::RangedAudioParameter& p, std::function<void (float)> onValue)
    : gesture (p, [this, shown = std::move (onValue)] (float v) {
          value = v;
          if (shown != nullptr)
              shown (v);
      })
{
    setTitle (p.getName (100));
}

GestureControl::~GestureControl() = default;

void GestureControl::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    hoverChanged();
}

void GestureControl::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    hoverChanged();
}

void GestureControl::mouseDown (const juce::MouseEvent& e)
{
    // When the press is refused, dragging stays false and the moves that follow are ignored.
    if (! gesture.press (e.mods, value, dragValue))
        return;
    dragging = true;
    fine = fineFactor (e.mods) < 1.0f;
    lastMouse = e.position;
    dragStateChanged();
}

void GestureControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto factor = fineFactor (e.mods);
    fine = factor < 1.0f;
    // Each move adds only the distance since the last one, so pressing Shift mid-drag changes the
    // speed without a jump. Clamping the running value discards overshoot: turning back at the end
    // of the range takes effect at once.
    dragValue = gesture.clamp (dragged (dragValue, e.position - lastMouse, factor));
    lastMouse = e.position;
    gesture.send (dragValue);
}

// Mouse-up and double-click both come here, possibly with no drag running. The gesture is finished
// either way, but dragStateChanged is called only when a drag really ended.
void GestureControl::endDrag()
{
    const bool was = dragging;
    dragging = false;
    fine = false;
    gesture.finish();
    if (was)
        dragStateChanged();
}

void GestureControl::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void GestureControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The press before it has reset already.
    if (e.mods.isAltDown())
        return;
    endDrag();
    doubleClicked();
}

void GestureControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float steps = wheelSteps (wheel);
    if (steps == 0.0f)
        return;
    const float factor = fineFactor (e.mods);
    gesture.step (dragging, dragValue, value, [this, steps, factor] (float v) { return stepped (v, steps, factor); });
}

bool GestureControl::act (KeyAction action, const juce::ModifierKeys& mods)
{
    // Steps are handled before the dragging test below, so the arrow keys work during a drag too,
    // while the remaining actions are refused.
    if (action == KeyAction::raise || action == KeyAction::lower)
    {
        const float steps = action == KeyAction::raise ? 1.0f : -1.0f, factor = fineFactor (mods);
        gesture.step (dragging, dragValue, value, [this, steps, factor] (float v) { return stepped (v, steps, factor); });
        return true;
    }
    if (dragging) // the mouse holds the value
        return false;
    if (action == KeyAction::activate)
        return activated();
    if (action == KeyAction::toStart)
        gesture.setOnce (gesture.start());
    else if (action == KeyAction::toEnd)
        gesture.setOnce (gesture.end());
    else
        gesture.reset();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> GestureControl::createAccessibilityHandler()
{
    return parameterAccessibility (*this, gesture.parameter, juce::AccessibilityRole::slider,
                                   [this] (double v) { gesture.setOnce ((float) v); });
}

} // namespace veltrane::ui

#pragma once

#include "ui/KeyControl.h"
#include "ui/ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltrane::ui
{

// A control that edits one parameter by dragging, with the rules every such
// control shares: hover, Alt-click resets and starts no drag, any other press
// drags, Shift/Ctrl/Command make drag and wheel steps five times finer, a
// double-click (not with Alt) ends the drag and does the control's own thing,
// the wheel steps. From the keyboard (Tab gives it focus, a click does not):
// arrows take one wheel step (with Shift the fine step), Home and End go to the
// ends of the range, Delete and Backspace reset, Space and Return activate.
// A subclass says how far a drag or a step goes.
class GestureControl : public KeyControl
{
public:
    // `onValue` receives every value shown, after `value` has taken it.
    GestureControl (juce::RangedAudioParameter& parameter, std::function<void (float)> onValue);
    ~GestureControl() override;

    float displayedValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }
    bool isFine() const noexcept { return fine; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    bool act (KeyAction action, const juce::ModifierKeys& mods) override;

    // The drag value after a mouse movement of `movement` pixels at fine factor `fine`.
    virtual float dragged (float from, juce::Point<float> movement, float fine) const = 0;
    // The value `steps` wheel steps (-3..3, or one arrow key) away at fine factor `fine`.
    virtual float stepped (float from, float steps, float fine) const = 0;
    // A double-click without Alt, after any drag has ended: resets by default.
    virtual void doubleClicked() { gesture.reset(); }
    // Space or Return: nothing by default (the key then goes on to the host).
    virtual bool activated() { return false; }
    // A drag began or ended: repaints by default.
    virtual void dragStateChanged() { repaint(); }
    // The mouse came or went: repaints by default.
    virtual void hoverChanged() { repaint(); }

    ParameterGesture gesture;
    float value = 0.0f;
    float dragValue = 0.0f;
    bool dragging = false;
    bool fine = false;  // fine mode held during the running drag
    bool hover = false; // from enter and exit: isMouseOver() asks the system pointer

private:
    void endDrag();

    juce::Point<float> lastMouse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureControl)
};

} // namespace veltrane::ui

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace veltrane::ui
{

// Shift, Ctrl or Command make every drag and wheel step five times finer.
float fineFactor (const juce::ModifierKeys& mods);

// Wheel steps of one event: deltaY / 0.47 (one notch is one step), flipped when
// the wheel is reversed, clamped to -3..3; 0 for an event under 0.0001 steps.
float wheelSteps (const juce::MouseWheelDetails& wheel);

// Edits one parameter through its attachment: gestures while dragging, complete
// gestures for clicks and wheel events, every value clamped to the range. The
// attachment sends nothing whose normalised value equals the parameter's.
class ParameterGesture
{
public:
    ParameterGesture (juce::RangedAudioParameter& parameter, std::function<void (float)> onValue);
    ~ParameterGesture();

    // Hands the current value to onValue at once.
    void sendInitialUpdate();

    float start() const { return parameter.getNormalisableRange().start; }
    float end() const { return parameter.getNormalisableRange().end; }
    float clamp (float value) const;
    float defaultValue() const;

    void begin();
    void send (float value); // part of the running gesture
    void finish();           // ends the running gesture, if any
    bool running() const { return gestureRunning; }

    void setOnce (float value); // one complete gesture
    void reset() { setOnce (defaultValue()); }

    // A mouse press: Alt resets to the default as one complete gesture and starts
    // no drag (false); any other press begins a gesture from `shown` (true).
    bool press (const juce::ModifierKeys& mods, float shown, float& dragValue);

    // A wheel step, `apply` mapping a value to its stepped value: part of the
    // running drag, or else one complete gesture from `shown`.
    template <typename Apply>
    void step (bool dragging, float& dragValue, float shown, Apply&& apply)
    {
        if (dragging)
        {
            dragValue = clamp (apply (dragValue));
            send (dragValue);
        }
        else
        {
            setOnce (apply (shown));
        }
    }

    juce::RangedAudioParameter& parameter;

private:
    juce::ParameterAttachment attachment;
    bool gestureRunning = false;
};

} // namespace veltrane::ui

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// What a key means to a control. Right and Up raise, Left and Down lower.
enum class KeyAction
{
    none,
    raise,
    lower,
    toStart,  // Home
    toEnd,    // End
    reset,    // Delete, Backspace
    activate, // Space, Return: toggle or open
};

KeyAction keyActionFor (const juce::KeyPress& key);

// A control driven from the keyboard as well as the mouse: Tab can focus it and a
// click cannot (so no hidden focus is left for later keys), the focus ring shows
// over it while focused, and each key goes to `act`; keys it does not use (false)
// go on to the host.
class KeyControl : public juce::Component, public juce::SettableTooltipClient
{
public:
    KeyControl();

    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void paintOverChildren (juce::Graphics&) override;

protected:
    virtual bool act (KeyAction action, const juce::ModifierKeys& mods) = 0;
    // Where the focus ring goes: the whole control by default, corner radius 9.
    virtual juce::Rectangle<float> focusArea() const { return getLocalBounds().toFloat(); }
    virtual float focusCornerRadius() const { return 9.0f; }
};

} // namespace veltrane::ui

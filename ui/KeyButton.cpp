// Buttons driven from the keyboard.

#include "ui/KeyButton.h"

#include "ui/FocusRing.h"

namespace veltrane::ui
{

KeyButton::KeyButton (const juce::String& name, float focusCornerRadius)
    : juce::Button (name), cornerRadius (focusCornerRadius)
{
    takeFocusFromKeyboardOnly (*this);
}

bool KeyButton::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
    {
        // A disabled button still returns true below, so Space and Return go no further while it
        // has the focus; triggerClick posts the click as a message, so its handlers run after this
        // returns.
        if (isEnabled())
            triggerClick();
        return true;
    }
    return false;
}

void KeyButton::paintOverChildren (juce::Graphics& g)
{
    paintFocusRing (g, *this, cornerRadius);
}

} // namespace veltrane::ui

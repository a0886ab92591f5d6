// The keys every control shares.

#include "ui/KeyControl.h"

#include "ui/FocusRing.h"

namespace veltrane::ui
{

KeyAction keyActionFor (const juce::KeyPress& key)
{
    // The modifiers are left out of the match, so Shift+Right is raise just as Right is;
    // keyPressed hands them to act separately.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        return KeyAction::raise;
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        return KeyAction::lower;
    if (code == juce::KeyPress::homeKey)
        return KeyAction::toStart;
    if (code == juce::KeyPress::endKey)
        return KeyAction::toEnd;
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return KeyAction::reset;
    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        return KeyAction::activate;
    return KeyAction::none;
}

KeyControl::KeyControl()
{
    takeFocusFromKeyboardOnly (*this);
}

bool KeyControl::keyPressed (const juce::KeyPress& key)
{
    const auto action = keyActionFor (key);
    // The && stops an unmapped key before act; otherwise the result of act decides whether the key
    // is used up.
    return action != KeyAction::none && act (action, key.getModifiers());
}

void KeyControl::paintOverChildren (juce::Graphics& g)
{
    // Area and radius are asked for on each paint, so overrides may depend on the current size.
    paintFocusRing (g, *this, focusArea(), focusCornerRadius());
}

} // namespace veltrane::ui

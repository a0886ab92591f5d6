/*
 * Draws a pill with three bars and reports a press or an activating key through onMenu, with the
 * pill's screen area so that the owner can place the menu there.
 */
#include "ui/MenuButton.h"

#include "ui/LookAndFeel.h"

namespace veltrane::ui
{

MenuButton::MenuButton() : HeaderPart (true)
{
    setTitle ("Menu");
}

bool MenuButton::act (KeyAction action, const juce::ModifierKeys&)
{
    if (action != KeyAction::activate)
        return false;
    if (onMenu != nullptr)
        onMenu (pillOnScreen());
    // The key counts as handled even when no callback is set.
    return true;
}

int MenuButton::regionAt (juce::Point<float> p) const
{
    return halfOpenContains (getPill(), p) ? menu : none;
}

juce::String MenuButton::tooltipFor (int region) const
{
    return region == menu ? "Menu" : "";
}

void MenuButton::mouseDown (const juce::MouseEvent& e)
{
    if (regionAt (e.position) == menu && onMenu != nullptr)
        onMenu (pillOnScreen());
}

void MenuButton::paint (juce::Graphics& g)
{
    paintPill (g);
    const auto pill = getPill();
    // The path is rebuilt only when the pill has moved or changed size; hovering changes just the
    // colour.
    if (barsPill != pill)
    {
        barsPill = pill;
        bars.clear();
        for (const float offset : { -4.0f, 0.0f, 4.0f })
            bars.addRoundedRectangle (pill.getCentreX() - 6.0f, pill.getCentreY() + offset - 0.8f, 12.0f, 1.6f, 0.8f);
    }
    g.setColour (getHover() == menu ? colours::text : colours::textSoft);
    g.fillPath (bars);
}

} // namespace veltrane::ui

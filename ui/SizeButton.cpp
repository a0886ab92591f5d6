/*
 * Shows the editor's scale as a percentage and turns a choice from the size menu into a call of
 * onScaleChosen. The choice does not touch the shown scale, which changes through setScale. Clicks
 * and the activate key open the same menu, and paint draws from a cache that updateCache renews
 * first.
 */
#include "ui/SizeButton.h"

#include "ui/DisplayScale.h"
#include "ui/LookAndFeel.h"
#include "ui/TextLine.h"

namespace veltrane::ui
{

SizeButton::SizeButton() : HeaderPart (true), sizeFont (monoFont (13.0f, false))
{
    setTitle ("Window size");
}

// Raise and lower are left unhandled, so the size can't be stepped by key.
bool SizeButton::act (KeyAction action, const juce::ModifierKeys&)
{
    if (action != KeyAction::activate)
        return false;
    showSizeMenu();
    return true;
}

juce::String SizeButton::accessibleValue() const
{
    return juce::String (juce::roundToInt (scale * 100.0f)) + "%";
}

// Doesn't call onScaleChosen, so a new window size can be reported here without starting another
// resize.
void SizeButton::setScale (float newScale)
{
    if (newScale == scale)
        return;
    scale = newScale;
    repaint();
}

int SizeButton::regionAt (juce::Point<float> p) const
{
    return halfOpenContains (getPill(), p) ? size : none;
}

juce::String SizeButton::tooltipFor (int region) const
{
    return region == size ? "Window size. You can also drag the bottom-right corner" : "";
}

// The area is looked up at each opening, so the menu follows the window to another display.
juce::PopupMenu SizeButton::buildMenu() const
{
    return buildMenu (usableAreaFor (*this));
}

juce::PopupMenu SizeButton::buildMenu (juce::Rectangle<int> userArea) const
{
    juce::PopupMenu menu;
    addSizeItems (menu, 0, scale, userArea);
    return menu;
}

// The id is the percentage itself: 125 becomes 1.25. A menu closed without a choice gives 0 and is
// ignored.
void SizeButton::handleMenuResult (int result)
{
    if (result >= 1 && onScaleChosen != nullptr)
        onScaleChosen ((float) result / 100.0f);
}

void SizeButton::showSizeMenu()
{
    showMenu (buildMenu(), true, [this] (int result) { handleMenuResult (result); });
}

void SizeButton::mouseDown (const juce::MouseEvent& e)
{
    if (regionAt (e.position) == size)
        showSizeMenu();
}

void SizeButton::updateCache (float pixelScale)
{
    const int percent = juce::roundToInt (scale * 100.0f);
    const auto sizePill = getPill();
    // Compares the rounded percentage, not the scale: dragging from 1.001 to 1.002 repaints but
    // keeps the text "100%".
    if (cache.percent == percent && cache.pill == sizePill && cache.pixelScale == pixelScale)
        return;
    cache.percent = percent;
    cache.pill = sizePill;
    cache.pixelScale = pixelScale;

    const float x = sizePill.getX(), sy = sizePill.getCentreY();
    auto& icon = cache.icon;
    icon.clear();
    // A diagonal with a corner bracket at each end, 8 units square about the pill's centre line; y
    // grows downwards.
    icon.startNewSubPath (x + 18.0f, sy + 4.0f);
    icon.lineTo (x + 26.0f, sy - 4.0f);
    icon.startNewSubPath (x + 22.5f, sy - 4.0f);
    icon.lineTo (x + 26.0f, sy - 4.0f);
    icon.lineTo (x + 26.0f, sy - 0.5f);
    icon.startNewSubPath (x + 18.0f, sy + 0.5f);
    icon.lineTo (x + 18.0f, sy + 4.0f);
    icon.lineTo (x + 21.5f, sy + 4.0f);
    strokeInPlace (icon, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), pixelScale);
    // The text starts 34 units in and stops 10 short of the right end, so a pill 100 wide leaves
    // it 56. Below 44 the width is held at zero.
    layoutLine (cache.glyphs, sizeFont, juce::String (percent) + "%",
                { sizePill.getX() + 34.0f, sizePill.getY(), std::max (0.0f, sizePill.getWidth() - 44.0f), sizePill.getHeight() },
                juce::Justification::centredLeft);
}

void SizeButton::paint (juce::Graphics& g)
{
    paintPill (g);
    updateCache (g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setColour (getHover() == size ? colours::text : colours::textSoft);
    g.fillPath (cache.icon);
    cache.glyphs.draw (g);
}

} // namespace veltrane::ui

/*
 * Shared behaviour of the header's pills. setPill() splits a fractional area into whole-unit
 * component bounds and a pill offset inside them, and hit-testing, painting, the focus ring and
 * menu placement all work from that pill. Mouse moves ask the derived part's regionAt() for the
 * region and store it as the hover state, from which the tooltip and cursor follow.
 */
#include "ui/HeaderPart.h"

#include "ui/ControlAccessibility.h"
#include "ui/LookAndFeel.h"

namespace veltrane::ui
{

// The right and bottom edges are excluded, so a point on an edge shared by two adjacent areas
// belongs to just one of them.
bool halfOpenContains (juce::Rectangle<float> area, juce::Point<float> p)
{
    return area.getX() <= p.x && p.x < area.getRight() && area.getY() <= p.y && p.y < area.getBottom();
}

// Afterwards the path holds the outline of the stroke, so it must be filled, not stroked again.
void strokeInPlace (juce::Path& path, const juce::PathStrokeType& type, float pixelScale)
{
    juce::Path outline;
    type.createStrokedPath (outline, path, {}, pixelScale);
    path.swapWithPath (outline);
}

HeaderPart::HeaderPart (bool canBeClicked) : clickable (canBeClicked)
{
    setWantsKeyboardFocus (clickable); // a readout has no keys
}

std::unique_ptr<juce::AccessibilityHandler> HeaderPart::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    // A press from assistive technology takes the same route as the activate key, so a part has to
    // override act() to respond.
    if (clickable)
        actions.addAction (juce::AccessibilityActionType::press, [this] { act (KeyAction::activate, {}); });
    return textAccessibility (
        *this, clickable ? juce::AccessibilityRole::button : juce::AccessibilityRole::staticText,
        [this] { return accessibleValue(); }, std::move (actions));
}

void HeaderPart::setPill (juce::Rectangle<float> area)
{
    // An area from x = 872.5 to 950.5 gets bounds from 872 to 951 and a pill starting at 0.5.
    const auto covered = area.getSmallestIntegerContainer();
    pill = area - covered.getPosition().toFloat();
    setBounds (covered);
}

bool HeaderPart::hitTest (int x, int y)
{
    // Points in the component's bounds but off the pill are refused, so they reach whatever lies
    // beneath.
    return halfOpenContains (pill, { (float) x, (float) y });
}

void HeaderPart::updateTooltip()
{
    setTooltip (tooltipFor (hover));
}

void HeaderPart::mouseMove (const juce::MouseEvent& e)
{
    const int region = regionAt (e.position);
    // Moves within one region end here, so a repaint happens only when the region changes.
    if (region == hover)
        return;
    hover = region;
    setMouseCursor (clickable && region != none ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    updateTooltip();
    repaint();
}

void HeaderPart::mouseExit (const juce::MouseEvent&)
{
    if (hover == none)
        return;
    hover = none;
    repaint();
}

void HeaderPart::paintPill (juce::Graphics& g)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The stored scale starts at 0, so the first paint builds the paths.
    if (pathsPill != pill || pathsPixelScale != pixelScale)
    {
        pathsPill = pill;
        pathsPixelScale = pixelScale;
        fill.clear();
        fill.addRoundedRectangle (pill, 17.0f);
        outline.clear();
        // Inset by half the stroke width, so the 1-unit line stays inside the pill.
        outline.addRoundedRectangle (pill.reduced (0.5f), 17.0f);
        strokeInPlace (outline, juce::PathStrokeType (1.0f), pixelScale);
    }
    // Every item sits on a pill, outlined at about 14 %.
    g.setColour (colours::pill);
    g.fillPath (fill);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x24));
    g.fillPath (outline);
}

juce::Rectangle<int> HeaderPart::pillOnScreen() const
{
    return localAreaToGlobal (pill).toNearestInt();
}

void HeaderPart::showMenu (juce::PopupMenu menu, bool atLeastPillWide, std::function<void (int)> handle)
{
    menu.setLookAndFeel (&getLookAndFeel());
    auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (pillOnScreen());
    // The menu scales itself with the header, so its minimum width is counted
    // in header units: screen pixels would make it scale times too wide.
    if (atLeastPillWide)
        options = options.withMinimumWidth (juce::roundToInt (pill.getWidth()));
    juce::Component::SafePointer<HeaderPart> safe (this);
    // Returns before the user has chosen, so whatever the handler captures must still be valid
    // later. A dismissed menu reports 0.
    menu.showMenuAsync (options, [safe, handle = std::move (handle)] (int result) {
        if (safe != nullptr)
            handle (result);
    });
}

} // namespace veltrane::ui

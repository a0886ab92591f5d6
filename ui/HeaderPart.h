#pragma once

#include "ui/KeyControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltrane::ui
{

// The header's parts in reading order; `none` is the space between them.
enum HeaderRegion
{
    none = 0,
    previous = 1,
    presetName = 2,
    next = 3,
    slotA = 4,
    slotB = 5,
    thd = 6,
    size = 7,
    menu = 8
};

// One pill of the header as a component of its own: its capsule and outline,
// hover with tooltip and cursor, half-open hit-testing on the pill, and menus
// shown from it, and from the keyboard the focus ring on the pill and the keys
// of its clicks. The pill may sit at fractional header units; the component
// covers the whole units it touches and draws the pill at its exact place.
class HeaderPart : public KeyControl
{
public:
    // Places the part on an area given in its parent's coordinates.
    void setPill (juce::Rectangle<float> areaInParent);
    // The pill in the part's own coordinates.
    juce::Rectangle<float> getPill() const noexcept { return pill; }

    // The region under a point in the part's coordinates, or none.
    virtual int regionAt (juce::Point<float> point) const = 0;
    virtual juce::String tooltipFor (int region) const = 0;
    int getHover() const noexcept { return hover; }

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    // Regions that do something on a click show the pointing hand.
    explicit HeaderPart (bool clickable);

    // The capsule and its outline, built once per pill and pixel scale.
    void paintPill (juce::Graphics& g);
    // Shows a menu under the pill (at least as wide as it when asked) and hands
    // its result on, unless the part is gone by then.
    void showMenu (juce::PopupMenu menu, bool atLeastPillWide, std::function<void (int)> handle);
    juce::Rectangle<int> pillOnScreen() const;
    // Called when the pointer enters, leaves or crosses between regions.
    void updateTooltip();

    // Keys do nothing by default; a part acts on them as on its clicks.
    bool act (KeyAction, const juce::ModifierKeys&) override { return false; }
    juce::Rectangle<float> focusArea() const override { return pill; }
    float focusCornerRadius() const override { return 17.0f; }
    // What assistive technology reads as the part's value: what it shows.
    virtual juce::String accessibleValue() const = 0;

private:
    const bool clickable;
    juce::Rectangle<float> pill;
    int hover = none;

    juce::Path fill, outline;
    juce::Rectangle<float> pathsPill;
    float pathsPixelScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (HeaderPart)
};

// Strokes a path in place, flattened for the pixel scale as Graphics::strokePath would.
void strokeInPlace (juce::Path& path, const juce::PathStrokeType& type, float pixelScale);
bool halfOpenContains (juce::Rectangle<float> area, juce::Point<float> point);

} // namespace veltrane::ui

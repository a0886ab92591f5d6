#pragma once

#include "ui/HeaderPart.h"

#include <functional>

namespace veltrane::ui
{

// The main-menu button; the menu itself belongs to whoever owns the header.
class MenuButton : public HeaderPart
{
public:
    MenuButton();

    // The button's area in screen coordinates.
    std::function<void (juce::Rectangle<int>)> onMenu;

    int regionAt (juce::Point<float> point) const override;
    juce::String tooltipFor (int region) const override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    bool act (KeyAction action, const juce::ModifierKeys&) override; // Space and Return open the menu
    juce::String accessibleValue() const override { return {}; }
    juce::Path bars;
    juce::Rectangle<float> barsPill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuButton)
};

} // namespace veltrane::ui

#pragma once

#include "ui/HeaderPart.h"

#include <functional>

namespace veltrane::ui
{

// The window size pill: shows the editor's scale and opens the size menu, which
// offers only the sizes that fit the display the header is on.
class SizeButton : public HeaderPart
{
public:
    SizeButton();

    std::function<void (float)> onScaleChosen;

    void setScale (float scale);
    float getScale() const noexcept { return scale; }

    juce::PopupMenu buildMenu() const; // for the display the button is on
    juce::PopupMenu buildMenu (juce::Rectangle<int> userArea) const;
    void handleMenuResult (int result);
    void showSizeMenu();

    int regionAt (juce::Point<float> point) const override;
    juce::String tooltipFor (int region) const override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    bool act (KeyAction action, const juce::ModifierKeys&) override; // Space and Return open the menu
    juce::String accessibleValue() const override;
    float scale = 1.0f;
    const juce::Font sizeFont;

    struct Cache
    {
        int percent = -1;
        juce::Rectangle<float> pill;
        float pixelScale = 0.0f;
        juce::GlyphArrangement glyphs;
        juce::Path icon;
    } cache;
    void updateCache (float pixelScale);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SizeButton)
};

} // namespace veltrane::ui

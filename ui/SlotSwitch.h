#pragma once

#include "ui/HeaderPart.h"

#include <functional>

namespace veltrane::ui
{

// The A/B pill: a click on the inactive letter switches to it; a right click
// (or Ctrl with the left button) opens the menu that also copies one onto the other.
class SlotSwitch : public HeaderPart
{
public:
    SlotSwitch();

    std::function<void()> onSwitch, onCopy;

    void setActive (int slot); // 0 for A, 1 for B
    int getShownSlot() const noexcept { return shownSlot; }

    juce::PopupMenu buildMenu() const;
    void handleMenuResult (int result);
    void showSlotMenu();

    int regionAt (juce::Point<float> point) const override;
    juce::String tooltipFor (int region) const override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    // Space and Return switch (with Shift: the menu), Left picks A and Right B.
    bool act (KeyAction action, const juce::ModifierKeys& mods) override;
    juce::String accessibleValue() const override { return shownSlot == 0 ? "A" : "B"; }
    int shownSlot = 0;
    const juce::Font slotFont;

    struct Cache
    {
        juce::Rectangle<float> pill;
        float pixelScale = 0.0f;
        juce::GlyphArrangement glyphs[2];
        juce::Path cells[2];
    } cache;
    juce::Rectangle<float> cellArea (int slot) const;
    void updateCache (float pixelScale);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotSwitch)
};

} // namespace veltrane::ui

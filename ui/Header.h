#pragma once

#include "ui/HeatReadout.h"
#include "ui/MenuButton.h"
#include "ui/PresetBrowser.h"
#include "ui/SizeButton.h"
#include "ui/SlotSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class VeltraneProcessor;

namespace veltrane::ui
{

// The strip across the top: the wordmark and five parts, each a component of
// its own (preset browser, A/B slots, output heat, window size, main-menu
// button). The header lays them out, tells them what to show on refresh(), and
// passes their commands to the preset manager and the slots, or out through
// the callbacks.
class Header : public juce::Component
{
public:
    using enum HeaderRegion;

    struct Layout
    {
        juce::Rectangle<float> logoArea, presetArea, slotArea, thdArea, sizeArea, menuArea;
    };

    explicit Header (VeltraneProcessor& processor);

    // The menu button's area in screen coordinates.
    std::function<void (juce::Rectangle<int>)> onMenu;
    std::function<void()> onSavePreset;
    // A scale from the size menu, which offers only the sizes that fit the
    // display the window is on.
    std::function<void (float)> onScaleChosen;

    // The editor's scale, which the size pill shows; set by the editor when it resizes.
    void setScale (float scale);
    float getScale() const noexcept { return sizeButton.getScale(); }

    Layout layout() const;
    // The region under a point in the header's coordinates, as its parts hit-test it.
    int locate (juce::Point<float> point) const;
    // The region the pointer is over, or none.
    int getHover() const;
    void refresh();

    PresetBrowser& getPresetBrowser() noexcept { return presetBrowser; }
    SlotSwitch& getSlotSwitch() noexcept { return slotSwitch; }
    HeatReadout& getHeatReadout() noexcept { return heatReadout; }
    SizeButton& getSizeButton() noexcept { return sizeButton; }
    MenuButton& getMenuButton() noexcept { return menuButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    VeltraneProcessor& processor;
    std::unique_ptr<juce::Drawable> logo;
    PresetBrowser presetBrowser;
    SlotSwitch slotSwitch;
    HeatReadout heatReadout;
    SizeButton sizeButton;
    MenuButton menuButton;

    std::array<const HeaderPart*, 5> allParts() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

} // namespace veltrane::ui

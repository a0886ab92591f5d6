#pragma once

#include "ui/BandReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltrane::ui
{

// Floating panel over the graph: the selected band's H2..H5 as four petals, its
// heat as a glowing core, the even/odd balance and the band's THD. Collapses to a
// title bar. The main view positions it and writes the displayed band.
class HarmonicOrbit : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int collapsedWidth = 176, collapsedHeight = 34;
    static constexpr int expandedWidth = 240, expandedHeight = 138;

    HarmonicOrbit();

    // Called with the new collapsed state after a click toggled it.
    std::function<void (bool)> onToggle;

    bool isCollapsed() const { return collapsed; }
    // Takes the state and its size at the same top-left corner; no callback.
    void setCollapsed (bool shouldBeCollapsed);

    // The displayed band, written by the main view.
    int band = 0;
    int type = 0;
    bool on = true;
    BandReadout readout;

    // Whether the band is adding harmonics at the moment.
    bool isShown() const;

    // "0.0%", "3.4%", "12%": one decimal below 10 %.
    static juce::String thdText (float thd);

    // The toggle button's hit area in panel coordinates.
    static bool inToggleArea (juce::Point<float> p);

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

    bool isHovered() const { return hovered; }

private:
    bool collapsed = false;
    bool hovered = false;

    juce::Path guides, petal, stroke;

    void setHovered (bool shouldBeHovered);
    void paintToggle (juce::Graphics& g);
    void paintExpanded (juce::Graphics& g);
    void paintPetals (juce::Graphics& g, bool shown);
    void paintBalance (juce::Graphics& g, bool shown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonicOrbit)
};

} // namespace veltrane::ui

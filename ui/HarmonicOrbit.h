#pragma once

#include "ui/BandReadout.h"
#include "ui/KeyControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltrane::ui
{

// Floating panel over the graph: the selected band's H2..H5 as four petals, its
// heat as a glowing core, the even/odd balance and the band's THD. Collapses to a
// title bar (a click on its button, or Space or Return while it has the focus).
// The main view positions it and tells it which band to show.
class HarmonicOrbit : public KeyControl
{
public:
    static constexpr int collapsedWidth = 176, collapsedHeight = 34;
    static constexpr int expandedWidth = 240, expandedHeight = 138;

    HarmonicOrbit();

    // Called with the new collapsed state after a click toggled it.
    std::function<void (bool)> onToggle;
    // Set by the main view: whether a point (panel coordinates) lies on something
    // beneath that must stay reachable (a graph node); the panel lets it through.
    std::function<bool (juce::Point<float>)> letsThrough;

    bool isCollapsed() const { return collapsed; }
    // Takes the state and its size at the same top-left corner; no callback.
    void setCollapsed (bool shouldBeCollapsed);

    // What the panel shows: the band, its saturation type, whether it is on and
    // its measurements.
    struct Display
    {
        int band = 0;
        int type = 0;
        bool on = true;
        BandReadout readout;
    };
    // Takes what to show and repaints when expanded.
    void show (const Display& display);
    Display shown() const { return { band, type, on, readout }; }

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
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isHovered() const { return hovered; }

private:
    bool act (KeyAction action, const juce::ModifierKeys&) override;
    float focusCornerRadius() const override { return collapsed ? 12.0f : 14.0f; }
    void toggle();

    int band = 0;
    int type = 0;
    bool on = true;
    BandReadout readout;
    bool collapsed = false;
    bool hovered = false;

    juce::Path guides, petal, stroke;

    // Fonts and the fixed captions are made once; the changing texts are laid out
    // again only when what they read changes, so a paint lays out no text.
    const juce::Font chipFont, captionFont, percentFont, thdFont;
    juce::GlyphArrangement collapsedTitle, expandedTitle, balanceLabel, thdLabel, dashes[2];
    struct Texts
    {
        int band = -1, type = -1, even = -1, thdKey = -1;
        juce::GlyphArrangement chip, caption, evenText, oddText, thd;
    };
    Texts texts;

    // The panel and its button, which change only with the state, size and pixel scale.
    struct Frame
    {
        bool collapsed = false;
        float pixelScale = 0.0f;
        juce::Rectangle<int> bounds;
        juce::Path panel, edge, button, buttonEdge, bar, crossBar;
    };
    Frame frame;

    void updateFrame (float pixelScale);
    void updateTexts (int typeIndex, int even, float thd);
    void setHovered (bool shouldBeHovered);
    void paintToggle (juce::Graphics& g) const;
    void paintExpanded (juce::Graphics& g);
    void paintPetals (juce::Graphics& g, bool shown);
    void paintBalance (juce::Graphics& g, bool shown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonicOrbit)
};

} // namespace veltrane::ui

/*
 * Draws a panel for one band's distortion: four petals for H2 to H5, an even/odd balance bar and
 * the THD, or just a title bar when collapsed. show stores the data, and painting works from it
 * through two caches: updateFrame rebuilds the outlines when the size, state or pixel scale
 * changes, and updateTexts lays out only the texts whose content changed. Mouse, keyboard and
 * accessibility presses all meet in toggle, which switches the state and tells the owner through
 * onToggle. The expanded layout uses fixed coordinates.
 */
#include "ui/HarmonicOrbit.h"

#include "dsp/SaturationTypes.h"
#include "ui/ControlAccessibility.h"
#include "ui/LookAndFeel.h"
#include "ui/TextLine.h"

#include <cmath>
#include <iterator>

namespace veltrane::ui
{

namespace
{
const juce::Point<float> centre { 60.0f, 80.0f };
constexpr float petalBase = 12.0f;        // petals start on this radius around the centre
constexpr float petalBaseAngle = 0.42f;   // half the angle the petal's foot spans
constexpr float petalBulgeAngle = 0.336f; // control points: 0.8 of the foot's angle, at 0.85 R
const juce::String title ("HARMONIC ORBIT");
const juce::Rectangle<float> evenTextArea (124.0f, 86.0f, 50.0f, 14.0f), oddTextArea (178.0f, 86.0f, 50.0f, 14.0f);

// drawLabel's face, laid out once.
void layoutLabel (juce::GlyphArrangement& glyphs, const juce::String& text, juce::Rectangle<float> area, float height,
                  float kerning)
{
    layoutLine (glyphs, uiFont (height, Weight::demiBold, kerning), text, area, juce::Justification::centredLeft);
}

// Screen y grows downwards, so angles run clockwise from the right: radius 34 at minus a quarter
// turn gives (60, 46), straight above the centre.
juce::Point<float> polar (float radius, float angle)
{
    return centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius;
}

juce::Colour bandColour (int band)
{
    return colours::gradientAt ((float) band * 0.25f);
}
} // namespace

HarmonicOrbit::HarmonicOrbit()
    : chipFont (uiFont (11.0f, Weight::bold)),
      captionFont (uiFont (12.0f, Weight::medium)),
      percentFont (monoFont (12.0f, true)),
      thdFont (monoFont (17.0f, true))
{
    setTitle ("Harmonic orbit");
    setSize (expandedWidth, expandedHeight);

    // The title is laid out twice, since a finished layout holds its positions and the two states
    // place it differently.
    layoutLabel (collapsedTitle, title, { 26.0f, 0.0f, 120.0f, (float) collapsedHeight }, 10.5f, 0.14f);
    layoutLabel (expandedTitle, title, { 12.0f, 9.0f, 180.0f, 14.0f }, 10.5f, 0.14f);
    layoutLabel (balanceLabel, "EVEN / ODD", { 124.0f, 58.0f, 104.0f, 12.0f }, 10.0f, 0.12f);
    layoutLabel (thdLabel, "BAND THD", { 124.0f, 114.0f, 70.0f, 12.0f }, 10.0f, 0.12f);
    const auto dash = juce::String::charToString (0x2013);
    layoutLine (dashes[0], percentFont, dash, evenTextArea, juce::Justification::centredLeft);
    layoutLine (dashes[1], percentFont, dash, oddTextArea, juce::Justification::centredRight);

    // The guides never change: dash them once.
    const float dashes[] = { 2.0f, 3.0f };
    for (const float radius : { 22.0f, 34.0f })
    {
        juce::Path circle, dashed;
        circle.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
        // The dashed stroke is itself an outline, so both circles can share one path that is
        // filled, not stroked, when painting.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, circle, dashes, 2);
        guides.addPath (dashed);
    }
}

// Does not call onToggle, so an owner can set the state without being notified of its own change.
// The repaint is explicit because setSize does nothing when the size stays the same.
void HarmonicOrbit::setCollapsed (bool shouldBeCollapsed)
{
    collapsed = shouldBeCollapsed;
    setSize (collapsed ? collapsedWidth : expandedWidth, collapsed ? collapsedHeight : expandedHeight);
    repaint();
}

// The data is stored while collapsed too, so expanding the panel shows the latest readout.
void HarmonicOrbit::show (const Display& display)
{
    band = display.band;
    type = display.type;
    on = display.on;
    readout = display.readout;
    if (! collapsed)
        repaint();
}

// A band that is off counts as silent whatever its readout holds. Either a THD above 0.005 or a
// tiny harmonic sum is enough to light the petals.
bool HarmonicOrbit::isShown() const
{
    const auto& h = readout.harmonics;
    return on && (readout.thd > 0.005f || h[0] + h[1] + h[2] + h[3] > 0.00001f);
}

// This is the expanded button, drawn at 200 to 230 by 6 to 28, with 4 more units on each side to
// make it easier to hit.
bool HarmonicOrbit::inToggleArea (juce::Point<float> p)
{
    return p.x >= 196.0f && p.x < 234.0f && p.y >= 2.0f && p.y < 32.0f;
}

bool HarmonicOrbit::hitTest (int x, int y)
{
    // While expanded only the button takes clicks: the graph underneath stays usable
    // through the panel. The tooltip window asks the component under the mouse, so
    // the panel's own tooltips show only over the button or on the collapsed bar.
    const juce::Point<float> p { (float) x, (float) y };
    // Asked first, so the owner's callback can open a gap even over the button or in the collapsed
    // bar.
    if (letsThrough != nullptr && letsThrough (p))
        return false;
    return collapsed || inToggleArea (p);
}

void HarmonicOrbit::mouseDown (const juce::MouseEvent& e)
{
    if (collapsed || inToggleArea (e.position))
        toggle();
}

void HarmonicOrbit::toggle()
{
    setCollapsed (! collapsed);
    // Called after the state and size have changed, so the listener sees the new bounds.
    if (onToggle != nullptr)
        onToggle (collapsed);
}

bool HarmonicOrbit::act (KeyAction action, const juce::ModifierKeys&)
{
    // Returning false leaves every other key action unhandled.
    if (action != KeyAction::activate)
        return false;
    toggle();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> HarmonicOrbit::createAccessibilityHandler()
{
    // The text is built when it is asked for, so it reflects the current state. Bands count from 0
    // and are spoken from 1.
    return textAccessibility (
        *this, juce::AccessibilityRole::button,
        [this] { return collapsed ? juce::String ("collapsed") : "Band " + juce::String (band + 1) + ", THD " + thdText (readout.thd); },
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { toggle(); }));
}

void HarmonicOrbit::setHovered (bool shouldBeHovered)
{
    // Set before the early return, so the cursor is applied even when the hover state has not
    // changed.
    setMouseCursor (shouldBeHovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (hovered == shouldBeHovered)
        return;
    hovered = shouldBeHovered;
    repaint();
}

void HarmonicOrbit::mouseMove (const juce::MouseEvent& e)
{
    setHovered (collapsed || inToggleArea (e.position));
}

void HarmonicOrbit::mouseExit (const juce::MouseEvent&)
{
    if (! hovered)
        return;
    hovered = false;
    repaint();
}

juce::String HarmonicOrbit::getTooltip()
{
    const auto mouse = getMouseXYRelative();
    if (! collapsed && mouse.x > 119 && mouse.y > 105)
        return "Distortion of this band's boost";
    return SettableTooltipClient::getTooltip();
}

void HarmonicOrbit::updateFrame (float pixelScale)
{
    // These three values are everything the cached paths depend on. A shape that starts to use
    // another input must add it to this test, or it will be drawn stale.
    if (frame.collapsed == collapsed && frame.pixelScale == pixelScale && frame.bounds == getLocalBounds())
        return;
    frame.collapsed = collapsed;
    frame.pixelScale = pixelScale;
    frame.bounds = getLocalBounds();

    // Outlines of 1 unit on the shape inset by half of it, flattened as
    // Graphics::strokePath would for this pixel scale.
    const auto outline = [pixelScale] (juce::Path& path, juce::Rectangle<float> area, float radius) {
        juce::Path shape;
        shape.addRoundedRectangle (area.reduced (0.5f), radius);
        path.clear();
        juce::PathStrokeType (1.0f).createStrokedPath (path, shape, {}, pixelScale);
    };

    const auto bounds = getLocalBounds().toFloat();
    const float radius = collapsed ? 12.0f : 14.0f;
    frame.panel.clear();
    frame.panel.addRoundedRectangle (bounds, radius);
    outline (frame.edge, bounds, radius);

    // The collapsed button is placed from the right edge, the expanded one at fixed coordinates
    // that inToggleArea must match.
    const auto button = collapsed ? juce::Rectangle<float> (bounds.getWidth() - 32.0f, 6.0f, 26.0f, 22.0f)
                                  : juce::Rectangle<float> (200.0f, 6.0f, 30.0f, 22.0f);
    frame.button.clear();
    frame.button.addRoundedRectangle (button, 7.0f);
    outline (frame.buttonEdge, button, 7.0f);

    // "+" expands, "-" collapses.
    const auto c = button.getCentre();
    frame.bar.clear();
    frame.bar.addRoundedRectangle (c.x - 6.0f, c.y - 1.0f, 12.0f, 2.0f, 1.0f);
    frame.crossBar.clear();
    frame.crossBar.addRoundedRectangle (c.x - 1.0f, c.y - 6.0f, 2.0f, 12.0f, 1.0f);
}

void HarmonicOrbit::paint (juce::Graphics& g)
{
    // Must run before anything below, as the panel, edge and button paths come from the cache.
    updateFrame (g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setColour (juce::Colour (0xE60A0B1E));
    g.fillPath (frame.panel);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x29));
    // The edge path is already a stroked outline, so it is filled.
    g.fillPath (frame.edge);

    paintToggle (g);

    if (collapsed)
    {
        const float h = (float) getHeight();
        g.setColour (bandColour (band));
        g.fillEllipse (12.0f, h / 2.0f - 4.0f, 8.0f, 8.0f);
        g.setColour (colours::textSoft);
        collapsedTitle.draw (g);
        // Leaves before the texts are updated. Their keys are compared again at the next expanded
        // paint, which brings them up to date.
        return;
    }
    paintExpanded (g);
}

void HarmonicOrbit::paintToggle (juce::Graphics& g) const
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hovered ? 0x1A : 0x0D)));
    g.fillPath (frame.button);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) (hovered ? 0x59 : 0x33)));
    g.fillPath (frame.buttonEdge);

    g.setColour (hovered ? colours::text : colours::textDim);
    g.fillPath (frame.bar);
    if (collapsed)
        g.fillPath (frame.crossBar);
}

void HarmonicOrbit::paintPetals (juce::Graphics& g, bool shown)
{
    const juce::PathStrokeType glow (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType outline (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    for (int i = 0; i < 4; ++i)
    {
        const float theta = juce::MathConstants<float>::halfPi * (float) (i - 1); // H2 up, then clockwise
        const float n = shown ? harmonicDisplayLevel (readout.harmonics[i]) : 0.0f;
        // From 17 at level 0, still beyond the foot's radius of 12, to 47 at level 1, just past
        // the solid ring at 46.
        const float length = 17.0f + 30.0f * n;

        petal.clear();
        petal.startNewSubPath (polar (petalBase, theta - petalBaseAngle));
        // Two curves, foot to tip and tip back to foot, with control points mirrored about theta,
        // so the petal is symmetrical.
        petal.quadraticTo (polar (0.85f * length, theta - petalBulgeAngle), polar (length, theta));
        petal.quadraticTo (polar (0.85f * length, theta + petalBulgeAngle), polar (petalBase, theta + petalBaseAngle));
        petal.closeSubPath();

        if (shown)
        {
            const auto colour = colours::heat (juce::jlimit (0.12f, 1.0f, 0.2f * n + readout.heat));
            g.setColour (colour.withAlpha ((juce::uint8) 0x2E));
            // Painted from the wide, faint glow to the thin, opaque outline, so the petal's edge
            // stays crisp on top.
            g.strokePath (petal, glow);
            g.setColour (colour.withAlpha ((juce::uint8) 0x99));
            g.fillPath (petal);
            g.setColour (colour);
            g.strokePath (petal, outline);
        }
        else
        {
            g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x1F));
            g.fillPath (petal);
            g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x66));
            g.strokePath (petal, outline);
        }
    }
}

void HarmonicOrbit::paintBalance (juce::Graphics& g, bool shown)
{
    g.setColour (colours::label);
    balanceLabel.draw (g);
    if (! shown)
    {
        g.setColour (colours::barBack);
        g.fillRoundedRectangle (124.0f, 74.0f, 104.0f, 7.0f, 3.5f);
        g.setColour (colours::label);
        dashes[0].draw (g);
        dashes[1].draw (g);
        return;
    }

    const float a = juce::jlimit (0.0f, 1.0f, readout.evenRatio);
    // The bar is 104 wide with a gap of 2 between its parts: a ratio of 0.25 gives 26 for even and
    // 102 - 26 = 76 for odd. At a ratio of 1 the odd width is -2, and the test below leaves that
    // part out.
    const float b = 104.0f * a;
    if (b > 0.5f)
    {
        g.setColour (colours::even);
        g.fillRoundedRectangle (124.0f, 74.0f, b, 7.0f, 3.5f);
    }
    if (102.0f - b > 0.5f)
    {
        g.setColour (colours::odd);
        g.fillRoundedRectangle (126.0f + b, 74.0f, 102.0f - b, 7.0f, 3.5f);
    }

    g.setColour (colours::amber);
    texts.evenText.draw (g);
    g.setColour (colours::oddText);
    texts.oddText.draw (g);
}

// One decimal below 10 and none from there on: 3.27 gives 3.3% and 12.4 gives 12%.
juce::String HarmonicOrbit::thdText (float thd)
{
    return (thd >= 10.0f ? juce::String (juce::roundToInt (thd)) : juce::String (thd, 1)) + "%";
}

// Each group of texts keeps the values it was laid out for and is redone only when they differ.
// The type index must already be valid, as it is used on the table unchecked.
void HarmonicOrbit::updateTexts (int typeIndex, int even, float thd)
{
    if (band != texts.band || typeIndex != texts.type)
    {
        texts.band = band;
        texts.type = typeIndex;
        const juce::String number (band + 1);
        layoutLine (texts.chip, chipFont, number, { 50.0f, 70.5f, 20.0f, 20.0f }, juce::Justification::centred);
        layoutLine (texts.caption, captionFont, "Band " + number + juce::String::fromUTF8 (" \xc2\xb7 ") + kSaturationTypes[typeIndex].name,
                    { 124.0f, 34.0f, 114.0f, 16.0f }, juce::Justification::centredLeft);
    }
    if (even != texts.even)
    {
        texts.even = even;
        layoutLine (texts.evenText, percentFont, juce::String (even) + "%", evenTextArea, juce::Justification::centredLeft);
        // Taken from the rounded even share, so the two always add up to 100: 63 goes with 37.
        layoutLine (texts.oddText, percentFont, juce::String (100 - even) + "%", oddTextArea, juce::Justification::centredRight);
    }
    // Tenths below 10 %, else -1 - the whole percent: what the text shows.
    const int thdKey = thd >= 10.0f ? -1 - juce::roundToInt (thd) : juce::roundToInt (10.0f * thd);
    if (thdKey != texts.thdKey)
    {
        texts.thdKey = thdKey;
        layoutLine (texts.thd, thdFont, thdText (thd), { 154.0f, 109.0f, 74.0f, 20.0f }, juce::Justification::centredRight);
    }
}

void HarmonicOrbit::paintExpanded (juce::Graphics& g)
{
    const bool shown = isShown();
    const auto colour = bandColour (band);
    // Keeps the index inside the table that updateTexts reads.
    const int typeIndex = juce::jlimit (0, (int) std::size (kSaturationTypes) - 1, type);
    // A band that is off, or a THD that is not finite, shows as 0. Removing negatives here is what
    // the key in updateTexts relies on.
    const float thd = on && std::isfinite (readout.thd) ? std::max (readout.thd, 0.0f) : 0.0f;
    updateTexts (typeIndex, juce::roundToInt (100.0f * juce::jlimit (0.0f, 1.0f, readout.evenRatio)), thd);

    g.setColour (colours::textSoft);
    expandedTitle.draw (g);

    g.setColour (juce::Colour (0x14A0AAFF));
    g.fillPath (guides);
    g.setColour (juce::Colour (0x29A0AAFF));
    g.drawEllipse (centre.x - 46.0f, centre.y - 46.0f, 92.0f, 92.0f, 1.0f);

    paintPetals (g, shown);

    // The glow's radius grows from 13 to 19 as heat goes from 0 to 1, so it always shows around
    // the chip of radius 10 painted over it.
    const float core = 13.0f + 6.0f * readout.heat;
    const auto coreAlpha = (juce::uint8) (on ? 0xE6 : 0x4C);
    juce::ColourGradient glow (juce::Colours::white.withAlpha (coreAlpha), centre, colour.withAlpha (0.0f),
                               centre.translated (core, 0.0f), true);
    // Fades from white to the band colour at 35 % of the radius, then to nothing at the rim, so
    // the glow has no hard edge.
    glow.addColour (0.35, colour.withAlpha (coreAlpha));
    g.setGradientFill (glow);
    g.fillEllipse (centre.x - core, centre.y - core, core * 2.0f, core * 2.0f);

    g.setColour (colours::stage);
    g.fillEllipse (50.0f, 70.0f, 20.0f, 20.0f);
    g.setColour (colour);
    g.drawEllipse (50.0f, 70.0f, 20.0f, 20.0f, 2.0f);
    g.setColour (juce::Colours::white);
    texts.chip.draw (g);

    g.setColour (colours::textDim);
    texts.caption.draw (g);

    paintBalance (g, shown);

    g.setColour (colours::label);
    thdLabel.draw (g);
    // The floor of 0.3 keeps a small but measurable THD visibly coloured.
    g.setColour (thd > 0.005f ? colours::heat (std::max (readout.heat, 0.3f)) : colours::label);
    texts.thd.draw (g);
}

} // namespace veltrane::ui

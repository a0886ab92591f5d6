/*
 * Shows the output THD as a coloured dot, a fixed label and a value. takeReading() smooths each
 * reading and updates the text and its measured width at once, while paint() lays out glyphs only
 * when the text, pill or pixel scale has changed. The colour follows the smoothed value, not the
 * raw reading.
 */
#include "ui/HeatReadout.h"

#include "ui/Heat.h"
#include "ui/LookAndFeel.h"
#include "ui/TextLine.h"

#include <cmath>

namespace veltrane::ui
{

namespace
{
const juce::String outputHeat ("Output heat");
}

HeatReadout::HeatReadout() : HeaderPart (false), labelFont (uiFont (13.0f, Weight::medium)), valueFont (monoFont (13.0f, true))
{
    setTitle (outputHeat);
    labelWidth = labelFont.getStringWidthFloat (outputHeat);
    setValueText (0.0f);
}

juce::String HeatReadout::thdValueText (float value)
{
    // 3.42 reads "3.4% THD" and 12.3 reads "12% THD".
    return (value >= 10.0f ? juce::String (juce::roundToInt (value)) : juce::String (value, 1)) + "% THD";
}

int HeatReadout::regionAt (juce::Point<float> p) const
{
    return halfOpenContains (getPill(), p) ? thd : none;
}

juce::String HeatReadout::tooltipFor (int region) const
{
    return region == thd ? "Total harmonic distortion the plugin adds at its output" : "";
}

void HeatReadout::takeReading (float target)
{
    // A NaN or infinity let through here would stay in shownThd, since each step builds on the
    // last.
    if (! std::isfinite (target) || target < 0.0f)
        target = 0.0f;
    target = std::min (target, 999.0f);

    const float old = shownThd;
    // Rises cover half the remaining distance per call and falls 12 %: from 0 towards 4 it goes 2,
    // 3, 3.5, but from 4 towards 0 it first drops to 3.52.
    float value = old + (target - old) * (target > old ? 0.5f : 0.12f);
    // The decay alone only approaches zero, so small remainders are cut off.
    if (value < 0.01f)
        value = 0.0f;
    shownThd = value;
    setValueText (value);
    // Repaints only when the value rounded to tenths differs.
    if (juce::roundToInt (10.0f * value) != juce::roundToInt (10.0f * old))
        repaint();
}

void HeatReadout::setValueText (float value)
{
    // The text (and with it the readout's width) always matches shownThd, also when
    // the change was too small to repaint for; it is rebuilt only when it changes.
    const int key = value >= 10.0f ? -1 - juce::roundToInt (value) : juce::roundToInt (10.0f * value);
    // Below 10 the key counts tenths, from 10 up it is negative: 3.4 gives 34 and 12 gives -13, so
    // the two text formats cannot share a key.
    if (key == valueKey)
        return;
    valueKey = key;
    valueText = thdValueText (value);
    valueWidth = valueFont.getStringWidthFloat (valueText);
}

void HeatReadout::updateCache (float pixelScale)
{
    const auto readout = getPill();
    if (cache.value == valueText && cache.pill == readout && cache.pixelScale == pixelScale)
        return;
    cache.value = valueText;
    cache.pill = readout;
    cache.pixelScale = pixelScale;
    // The text starts at 30, clear of the dot's glow, which is centred at 18 with a radius of 8
    // and so ends at 26.
    layoutLine (cache.labelGlyphs, labelFont, outputHeat, { readout.getX() + 30.0f, readout.getY(), labelWidth + 2.0f, readout.getHeight() },
                juce::Justification::centredLeft);
    layoutLine (cache.valueGlyphs, valueFont, valueText, { readout.getX() + 30.0f + labelWidth + 2.0f + 8.0f, readout.getY(), 120.0f, readout.getHeight() },
                juce::Justification::centredLeft);
}

void HeatReadout::paint (juce::Graphics& g)
{
    paintPill (g);
    updateCache (g.getInternalContext().getPhysicalPixelScaleFactor());

    const auto area = getPill();
    const juce::Point<float> dot (area.getX() + 18.0f, area.getCentreY());
    const bool hot = shownThd > 0.05f;
    // The floor of 0.42 keeps a barely hot reading clearly coloured: 0.3 % maps to only 0.18 by
    // itself.
    const auto colour = hot ? colours::heat (std::max (heatFromThd (shownThd), 0.42f)) : colours::label;
    if (hot)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x4C));
        g.fillEllipse (dot.x - 8.0f, dot.y - 8.0f, 16.0f, 16.0f);
    }
    g.setColour (colour);
    g.fillEllipse (dot.x - 4.0f, dot.y - 4.0f, 8.0f, 8.0f);

    g.setColour (colours::textSoft);
    cache.labelGlyphs.draw (g);
    // When hot, the value is tinted 35 % of the way from the dot's colour to amber.
    g.setColour (hot ? colour.interpolatedWith (colours::amber, 0.35f) : colours::label);
    cache.valueGlyphs.draw (g);
}

} // namespace veltrane::ui

#pragma once

#include "ui/HeaderPart.h"

namespace veltrane::ui
{

// The output heat readout: a dot in the heat colour, "Output heat" and the
// smoothed THD. Its width follows the value's text; the header lays it out.
class HeatReadout : public HeaderPart
{
public:
    HeatReadout();

    // One reading per tick: a fast rise, a slow fall; bad readings count as 0.
    // Repaints when the shown value changes at one decimal.
    void takeReading (float measured);
    float getShownThd() const noexcept { return shownThd; }
    // The pill's width for the current value text.
    float widthNeeded() const noexcept { return labelWidth + valueWidth + 32.0f + 8.0f + 14.0f; }

    // "0.0% THD", "3.4% THD", "12% THD".
    static juce::String thdValueText (float thd);

    int regionAt (juce::Point<float> point) const override;
    juce::String tooltipFor (int region) const override;
    void paint (juce::Graphics& g) override;

private:
    juce::String accessibleValue() const override { return valueText; }
    const juce::Font labelFont, valueFont;
    float labelWidth = 0.0f;
    float shownThd = 0.0f;
    juce::String valueText;
    float valueWidth = 0.0f;
    int valueKey = -1; // what valueText was made from: tenths below 10 %, else -1 - percent

    struct Cache
    {
        juce::String value;
        juce::Rectangle<float> pill;
        float pixelScale = 0.0f;
        juce::GlyphArrangement labelGlyphs, valueGlyphs;
    } cache;
    void setValueText (float value);
    void updateCache (float pixelScale);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeatReadout)
};

} // namespace veltrane::ui

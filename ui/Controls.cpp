// The text and glyph functions the controls share.

#include "ui/Controls.h"

#include "dsp/Saturation.h"
#include "ui/LookAndFeel.h"

#include <cmath>

namespace veltrane::ui
{

//==============================================================================
juce::String formatFrequency (float hz)
{
    // Infinity and NaN print as "0 Hz" instead of reaching the rounding below.
    if (! std::isfinite (hz))
        hz = 0.0f;
    // From 9995 Hz two decimals would print "10.00 kHz"; one decimal reads better.
    if (hz >= 9995.0f)
    {
        auto text = juce::String (hz / 1000.0f, 1);
        // 9995 becomes "10.0" and then "10 kHz", while 12500 keeps its decimal as "12.5 kHz". 9994
        // does not come here and prints as "9.99 kHz".
        if (text.endsWith (".0"))
            text = text.dropLastCharacters (2);
        return text + " kHz";
    }
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 2) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

// The sign is taken from the rounded value, not the input: at one decimal -0.04 scales to -0.4,
// rounds to zero and prints without a sign, while 0.25 scales to 2.5, rounds to 3 and prints
// "+0.3".
juce::String formatSigned (float value, int decimals)
{
    if (! std::isfinite (value))
        value = 0.0f;
    decimals = juce::jmax (0, decimals);
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round ((double) value * scale); // halves away from zero
    const double magnitude = std::abs (rounded) / scale;
    // Zero decimals take the integer route because juce::String does not treat 0 places as a fixed
    // format.
    const auto digits = decimals == 0 ? juce::String ((juce::int64) std::abs (rounded)) : juce::String (magnitude, decimals);
    if (rounded > 0.0)
        return "+" + digits;
    if (rounded < 0.0)
        return juce::String::charToString ((juce::juce_wchar) 0x2212) + digits;
    return digits;
}

void drawTransferGlyph (juce::Graphics& g, juce::Rectangle<float> area, int type, juce::Colour colour, float thickness)
{
    const float x = area.getX(), y = area.getY();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    g.fillRect (x, y + 9.5f, 20.0f, 1.0f);
    g.fillRect (x + 9.5f, y, 1.0f, 20.0f);

    constexpr int points = 49;
    const float drive = type == dsp::kBit ? 9.0f : 3.0f; // the crusher needs more to show its steps
    float out[points];
    // Starts just above zero so that a curve flat at zero does not cause a division by zero below.
    float peak = 0.000001f;
    for (int i = 0; i < points; ++i)
    {
        // The inputs run from -1 at i = 0 through 0 at 24 to 1 at 48. A result that is not finite
        // is stored as 0, so it cannot spoil the peak or the path.
        const float v = dsp::saturate (type, -1.0f + 2.0f * (float) i / 48.0f, drive);
        out[i] = std::isfinite (v) ? v : 0.0f;
        peak = juce::jmax (peak, std::abs (out[i]));
    }
    juce::Path curve;
    curve.preallocateSpace (3 * points);
    for (int i = 0; i < points; ++i)
    {
        // Dividing by the peak makes curves of different levels equally tall: an output equal to
        // the peak lands at y + 2.5, its negative at y + 17.5. The minus sign is there because y
        // grows downwards.
        const juce::Point<float> p (x + 1.0f + 18.0f * (float) i / 48.0f, y + 10.0f - 7.5f * out[i] / peak);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawShiftArrow (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour)
{
    const float cx = centre.x, cy = centre.y;
    juce::Path arrow;
    // Goes clockwise from the tip. Around (10, 10) the tip is at y 5.5, the head spans x 5.95 to
    // 14.05 and the shaft ends at y 14.5.
    arrow.startNewSubPath (cx, cy - 4.5f);
    arrow.lineTo (cx + 4.05f, cy);
    arrow.lineTo (cx + 1.98f, cy);
    arrow.lineTo (cx + 1.98f, cy + 4.5f);
    arrow.lineTo (cx - 1.98f, cy + 4.5f);
    arrow.lineTo (cx - 1.98f, cy);
    arrow.lineTo (cx - 4.05f, cy);
    arrow.closeSubPath();
    g.setColour (colour);
    g.strokePath (arrow, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

} // namespace veltrane::ui

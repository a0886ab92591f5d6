#pragma once

// Colours, strokes and small drawing helpers shared by the graph's painters.

#include "ui/LookAndFeel.h"

#include <juce_graphics/juce_graphics.h>

namespace veltrane::ui::graphstyle
{

inline const juce::Colour kGrid { 0xFFA0AAFF };
inline const juce::Colour kNodeFill { 0xFF0D0F26 };
inline const juce::Colour kHandleFill { 0xFF0B0D22 };
inline const juce::Colour kBubbleFill { 0xF20E1028 };
inline const juce::Colour kFlash { 0xFFFF7A30 };
inline constexpr float kCorner = 16.0f;
inline constexpr float kCurveTop = 40.0f, kCurveHeight = 282.0f;
inline constexpr float kStripTop = 348.0f;

// Smooth joints and ends for every line the graph draws, made once.
const juce::PathStrokeType& stroke (float thickness);

inline juce::Colour bandColour (int band)
{
    return colours::gradientAt (0.25f * (float) band);
}

// Reuses a two-stop gradient's storage instead of building a new one per fill.
void setTwoStops (juce::ColourGradient& g, juce::Colour c1, juce::Point<float> p1, juce::Colour c2, juce::Point<float> p2,
                  bool radial);

} // namespace veltrane::ui::graphstyle

#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor window's scale rules, apart from the window so they can be
// checked without one.
namespace veltrane::ui::editorScale
{

inline constexpr int designWidth = 1200, designHeight = 900;
inline constexpr float minScale = 0.5f, maxScale = 2.0f;

// The scale an editor opens at: the processor's when above 0, else the stored
// default when above 0, else 1; clamped to 0.5..2, then limited by the display's usable
// area (limitScaleToArea; no limit when the area is empty: no display).
float startingScale (float processorScale, double storedDefault, juce::Rectangle<int> userArea);

// The window size for a scale, rounded to whole pixels.
juce::Point<int> windowSize (float scale);

} // namespace veltrane::ui::editorScale

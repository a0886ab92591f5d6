#include "ui/EditorScale.h"

#include "ui/DisplayScale.h"

#include <cmath>

namespace veltrane::ui::editorScale
{

float startingScale (float processorScale, double storedDefault, juce::Rectangle<int> userArea)
{
    // A damaged settings file may hold anything; only a finite positive value counts.
    float scale = 1.0f;
    if (std::isfinite (processorScale) && processorScale > 0.0f)
        scale = processorScale;
    else if (std::isfinite (storedDefault) && storedDefault > 0.0)
        scale = (float) storedDefault;
    return limitScaleToArea (scale, userArea);
}

juce::Point<int> windowSize (float scale)
{
    scale = std::max (scale, minScale);
    return { juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale) };
}

} // namespace veltrane::ui::editorScale

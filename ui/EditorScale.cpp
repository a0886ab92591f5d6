#include "ui/EditorScale.h"

#include <cmath>

namespace veltrane::ui::editorScale
{

float limitToDisplay (float scale, juce::Rectangle<int> userArea)
{
    if (userArea.getWidth() <= 0 || userArea.getHeight() <= 0)
        return scale;
    const float fit = std::min ((float) (userArea.getWidth() - 40) / designWidth,
                                (float) (userArea.getHeight() - 90) / designHeight);
    return juce::jlimit (minScale, maxScale, std::min (scale, fit));
}

float startingScale (float processorScale, double storedDefault, juce::Rectangle<int> userArea)
{
    // A damaged settings file may hold anything; only a finite positive value counts.
    float scale = 1.0f;
    if (std::isfinite (processorScale) && processorScale > 0.0f)
        scale = processorScale;
    else if (std::isfinite (storedDefault) && storedDefault > 0.0)
        scale = (float) storedDefault;
    return limitToDisplay (juce::jlimit (minScale, maxScale, scale), userArea);
}

juce::Point<int> windowSize (float scale)
{
    scale = std::max (scale, minScale);
    return { juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale) };
}

} // namespace veltrane::ui::editorScale

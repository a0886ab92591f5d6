#include "ui/DisplayScale.h"

namespace veltrane::ui
{

float limitScaleToArea (float scale, juce::Rectangle<int> userArea)
{
    auto s = juce::jlimit (0.5f, 2.0f, std::isfinite (scale) ? scale : 1.0f);
    if (userArea.getWidth() > 0 && userArea.getHeight() > 0)
        s = juce::jmin (s, ((float) userArea.getWidth() - 40.0f) / 1200.0f, ((float) userArea.getHeight() - 90.0f) / 900.0f);
    return juce::jlimit (0.5f, 2.0f, s);
}

float limitScaleToDisplay (float scale)
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return limitScaleToArea (scale, display->userArea);
    return limitScaleToArea (scale, {});
}

} // namespace veltrane::ui

/*
 * Works out how large the editor window may be and where it may stand on a display. The size menu
 * asks scaleFitsArea(), which in turn asks limitScaleToArea(), so an item is enabled by the same
 * arithmetic that limits a scale. usableAreaFor() supplies an area for these functions, and an
 * empty area lifts the limit.
 */
#include "ui/DisplayScale.h"

#include "ui/EditorScale.h"

#include <cmath>

namespace veltrane::ui
{

float limitScaleToArea (float scale, juce::Rectangle<int> userArea)
{
    auto s = juce::jlimit (0.5f, 2.0f, std::isfinite (scale) ? scale : 1.0f);
    // With a 1200 x 900 design, an area of 1440 x 900 allows 1400 / 1200 across but only 810 / 900
    // = 0.9 down, so 0.9 wins.
    if (userArea.getWidth() > 0 && userArea.getHeight() > 0)
        s = juce::jmin (s, ((float) userArea.getWidth() - 40.0f) / (float) editorScale::designWidth,
                        ((float) userArea.getHeight() - 90.0f) / (float) editorScale::designHeight);
    // Clamped again because a small area can push the result below 0.5, even below zero.
    return juce::jlimit (0.5f, 2.0f, s);
}

bool scaleFitsArea (float scale, juce::Rectangle<int> userArea)
{
    // The small tolerance keeps float rounding from rejecting a scale that only just fits.
    return limitScaleToArea (scale, userArea) >= scale - 1.0e-4f;
}

juce::Rectangle<int> usableAreaFor (const juce::Component& component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (component.isShowing())
    {
        const auto* window = component.getTopLevelComponent();
        if (const auto* display = displays.getDisplayForRect (window->getScreenBounds()))
            return display->userArea;
    }
    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;
    return {};
}

void addSizeItems (juce::PopupMenu& menu, int idOffset, float currentScale, juce::Rectangle<int> userArea)
{
    const int percent = juce::roundToInt (currentScale * 100.0f);
    for (const int size : menuSizes)
        menu.addItem (idOffset + size, juce::String (size) + " %", scaleFitsArea ((float) size / 100.0f, userArea),
                      std::abs (size - percent) < 3);
}

juce::Rectangle<int> keepInside (juce::Rectangle<int> window, juce::Rectangle<int> userArea)
{
    if (userArea.isEmpty())
        return window;
    // The inner jmax keeps the limits in order when the window is wider than the area: 1600 in 0
    // to 1440 gives an upper limit of 0, not -160, so x becomes 0.
    const int x = juce::jlimit (userArea.getX(), juce::jmax (userArea.getX(), userArea.getRight() - window.getWidth()), window.getX());
    const int y = juce::jlimit (userArea.getY(), juce::jmax (userArea.getY(), userArea.getBottom() - window.getHeight()), window.getY());
    return window.withPosition (x, y);
}

} // namespace veltrane::ui

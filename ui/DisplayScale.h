#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// The largest editor scale whose window (1200 x 900 design units plus room for
// the title bar and the desktop's panels) fits a display's usable area. A scale
// chosen from a menu is limited the same way as the starting scale, so that the
// header's buttons can never end up off-screen. Results stay within 0.5..2; an
// empty area leaves the scale unlimited (apart from that range).
float limitScaleToArea (float scale, juce::Rectangle<int> userArea);

// Whether a window at this scale (0.5..2) fits the area as limitScaleToArea counts
// it: always, for an empty area (no display).
bool scaleFitsArea (float scale, juce::Rectangle<int> userArea);

// The usable area of the display that holds most of the component's window; the
// primary display's while it is not on screen; empty without any display.
juce::Rectangle<int> usableAreaFor (const juce::Component& component);

// The window sizes both size menus offer, in percent.
inline constexpr int menuSizes[] = { 75, 100, 125, 150, 200 };

// Adds one item per menu size, with id = idOffset + percent and the text "75 %":
// ticked within 3 % of the current scale, greyed out when it would not fit the area.
void addSizeItems (juce::PopupMenu& menu, int idOffset, float currentScale, juce::Rectangle<int> userArea);

// Where a window (its outer bounds, frame included) goes so that it lies inside
// the area: moved, never resized; a window larger than the area keeps its
// top-left corner in it.
juce::Rectangle<int> keepInside (juce::Rectangle<int> window, juce::Rectangle<int> userArea);

} // namespace veltrane::ui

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

// The same for the primary display; without a display the scale is only clamped.
float limitScaleToDisplay (float scale);

} // namespace veltrane::ui

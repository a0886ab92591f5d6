#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// Lets a component take the keyboard focus from Tab alone: a click does not give it
// focus, so no hidden focus is left for later keys to act on.
void takeFocusFromKeyboardOnly (juce::Component& c);

// The accent-coloured ring around `area` (or the whole component) while `c` holds
// the keyboard focus; nothing otherwise.
void paintFocusRing (juce::Graphics& g, const juce::Component& c, float cornerRadius);
void paintFocusRing (juce::Graphics& g, const juce::Component& c, juce::Rectangle<float> area, float cornerRadius);

} // namespace veltrane::ui

#pragma once

// The shared text and glyph functions; the controls themselves have a header each,
// gathered here for their owners.

#include "ui/ChoiceStrip.h"
#include "ui/DragField.h"
#include "ui/ParameterGesture.h"
#include "ui/RailSlider.h"
#include "ui/Toggles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// "10 kHz", "2.50 kHz", "42 Hz".
juce::String formatFrequency (float hz);

// Rounded half away from zero; "+2.0", "−0.1" (U+2212) and an unsigned "0.0".
juce::String formatSigned (float value, int decimals);

// The transfer curve of saturation type `type` as a 20 x 20 icon at area's top-left.
void drawTransferGlyph (juce::Graphics& g, juce::Rectangle<float> area, int type, juce::Colour colour,
                        float thickness);

// An outlined upward arrow, about 8 x 9, around `centre`: the fine-mode hint.
void drawShiftArrow (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour);

} // namespace veltrane::ui

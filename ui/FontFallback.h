#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltrane::ui
{

// `font` with a typeface that draws each character its own face lacks (Hebrew,
// Chinese, Japanese... in a Latin UI face) from an installed face that has it,
// as fontconfig matches it, instead of as a box. The font keeps its name, style,
// height, scale and kerning; text its face covers is drawn exactly as before.
// Each missing character is resolved once, and the layout of each text that
// needs another face is kept, so painting does not ask fontconfig again.
juce::Font withFallback (const juce::Font& font);

} // namespace veltrane::ui

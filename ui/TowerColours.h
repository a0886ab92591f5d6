#pragma once

#include <juce_graphics/juce_graphics.h>

// Private colours of the band and air towers and their parts (picker, fader):
// kept beside the shared palette, not in it, because nothing else uses them.
namespace veltrane::ui
{

inline const juce::Colour kHotEdge { 0xFFFFAA5A };   // hot picker outline, listen toggle
inline const juce::Colour kHotGlyph { 0xFFFFB46A };  // transfer glyph of a boosting band
inline const juce::Colour kCoolGlyph { 0xFF8F95C8 }; // transfer glyph otherwise, and of "Clean"
inline const juce::Colour kBubble { 0xFF1A1D44 };    // fader drag bubble

} // namespace veltrane::ui

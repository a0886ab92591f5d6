#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::ui
{

// The characters of one line of text in the order they are drawn from left to
// right. JUCE lays text out in stored order, which shows a Hebrew or Arabic
// name backwards; this reorders it by the essentials of the Unicode
// bidirectional algorithm for a single line without embeddings: the line takes
// the direction of its first strong character, right-to-left runs (with the
// spaces and punctuation between their letters) are reversed, numbers keep
// their own order, and brackets inside a reversed run are mirrored. Text with
// no right-to-left character is returned as it is.
juce::String visualOrder (const juce::String& text);

} // namespace veltrane::ui

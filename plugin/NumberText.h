#pragma once

#include <juce_core/juce_core.h>

namespace veltrane
{

// Numbers from outside text (saved states, preset files, the command line) are
// read here with the standard library: JUCE 7's own reading overflows a signed
// int on a long exponent. A number beyond double's range reads as the largest
// double of its sign, one too small for a double as zero (of its sign), so that
// callers clamp either like any other out-of-range value.

// Reads the decimal number (or "inf", "nan") at the start of [first, last): an
// optional sign, digits with an optional point, an optional exponent. Returns
// the end of what was read, or first when no number starts there (value 0).
const char* readNumber (const char* first, const char* last, double& value);

// The number at the start of the text after white space, 0 when there is none.
double readLeadingNumber (const juce::String& text);

} // namespace veltrane

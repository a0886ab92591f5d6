#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::render
{

// Candidates that look like what the user probably meant: same text ignoring
// case, one containing the other, or only a few typing mistakes apart. Best
// first, at most maxResults.
juce::StringArray closeMatches (const juce::String& wanted, const juce::StringArray& candidates, int maxResults = 5);

// Levenshtein distance ignoring case.
int editDistance (const juce::String& a, const juce::String& b);

} // namespace veltrane::render

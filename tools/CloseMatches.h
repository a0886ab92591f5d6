#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::render
{

// Names longer than this get no suggestions: nobody mistypes a name that long,
// and comparing it with every candidate would only cost time.
inline constexpr int maxSuggestedLength = 256;

// Candidates that look like what the user probably meant: same text ignoring
// case, one containing the other, or only a few typing mistakes apart. Best
// first, at most maxResults. The cost is proportional to the length of wanted
// times the candidates' total length, in characters; work, when given, counts
// the steps taken.
juce::StringArray closeMatches (const juce::String& wanted, const juce::StringArray& candidates, int maxResults = 5,
                                juce::int64* work = nullptr);

// Levenshtein distance ignoring case.
int editDistance (const juce::String& a, const juce::String& b);

} // namespace veltrane::render

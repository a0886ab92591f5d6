#include "tools/CloseMatches.h"

#include <algorithm>
#include <vector>

namespace veltrane::render
{

int editDistance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase();
    const auto y = b.toLowerCase();
    const int n = x.length();
    const int m = y.length();
    std::vector<int> previous ((size_t) m + 1), current ((size_t) m + 1);
    for (int j = 0; j <= m; ++j)
        previous[(size_t) j] = j;

    for (int i = 1; i <= n; ++i)
    {
        current[0] = i;
        for (int j = 1; j <= m; ++j)
        {
            const int substitution = previous[(size_t) j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[(size_t) j] = std::min ({ previous[(size_t) j] + 1, current[(size_t) j - 1] + 1, substitution });
        }
        std::swap (previous, current);
    }
    return previous[(size_t) m];
}

juce::StringArray closeMatches (const juce::String& wanted, const juce::StringArray& candidates, int maxResults)
{
    struct Scored
    {
        int score;
        int order;
        juce::String text;
    };
    std::vector<Scored> found;
    const auto needle = wanted.trim().toLowerCase();
    if (needle.isEmpty())
        return {};

    // Allow roughly one mistake per three characters, at least one.
    const int tolerance = std::max (1, needle.length() / 3);
    for (int i = 0; i < candidates.size(); ++i)
    {
        const auto& candidate = candidates[i];
        const auto lower = candidate.toLowerCase();
        int score = -1;
        if (lower == needle)
            score = 0;
        else if (needle.length() >= 3 && (lower.contains (needle) || needle.contains (lower)))
            score = 1;
        else if (const int d = editDistance (needle, lower); d <= tolerance)
            score = 1 + d;
        if (score >= 0)
            found.push_back ({ score, i, candidate });
    }

    std::stable_sort (found.begin(), found.end(),
                      [] (const Scored& a, const Scored& b) { return a.score != b.score ? a.score < b.score : a.order < b.order; });

    juce::StringArray result;
    for (const auto& f : found)
    {
        if (result.size() >= maxResults)
            break;
        result.addIfNotAlreadyThere (f.text);
    }
    return result;
}

} // namespace veltrane::render

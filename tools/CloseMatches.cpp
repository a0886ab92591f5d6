/*
 * Suggests names that resemble a mistyped one. Texts are first lower-cased into arrays of code
 * points, then each candidate is scored against the wanted text by equality, containment or edit
 * distance, and the lowest scores come first in the result. The helpers add to a shared step
 * counter that the caller may read.
 */
#include "tools/CloseMatches.h"

#include <algorithm>
#include <string>
#include <vector>

namespace veltrane::render
{
namespace
{
// Lower-cased code points, made once: indexing a juce::String walks its UTF-8
// from the start every time.
std::u32string lowered (const juce::String& text, juce::int64& work)
{
    std::u32string result;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++work)
        result.push_back ((char32_t) juce::CharacterFunctions::toLowerCase (p.getAndAdvance()));
    return result;
}

// Keeps two rows of the edit table instead of all of it: previous[j] is the cost of turning the
// part of x read so far into the first j characters of y. After the swap the newest row is
// previous, so the answer is there even when x is empty. Swapped letters cost two: "gian" to
// "gain" is 2.
int distance (const std::u32string& x, const std::u32string& y, juce::int64& work)
{
    const size_t m = y.size();
    std::vector<int> previous (m + 1), current (m + 1);
    for (size_t j = 0; j <= m; ++j)
        previous[j] = (int) j;

    for (size_t i = 1; i <= x.size(); ++i)
    {
        current[0] = (int) i;
        for (size_t j = 1; j <= m; ++j)
        {
            const int substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min ({ previous[j] + 1, current[j - 1] + 1, substitution });
        }
        work += (juce::int64) m;
        std::swap (previous, current);
    }
    return previous[m];
}

// A plain search: names are short, and its worst case stays within n times m.
bool contains (const std::u32string& text, const std::u32string& part, juce::int64& work)
{
    // Adding on the left avoids subtracting unsigned sizes, which would wrap round when part is
    // the longer one.
    for (size_t start = 0; start + part.size() <= text.size(); ++start)
    {
        size_t matched = 0;
        while (matched < part.size() && text[start + matched] == part[matched])
            ++matched;
        work += (juce::int64) matched + 1;
        if (matched == part.size())
            return true;
    }
    return false;
}
} // namespace

int editDistance (const juce::String& a, const juce::String& b)
{
    juce::int64 work = 0;
    return distance (lowered (a, work), lowered (b, work), work);
}

juce::StringArray closeMatches (const juce::String& wanted, const juce::StringArray& candidates, int maxResults, juce::int64* work)
{
    juce::int64 steps = 0;
    const auto trimmed = wanted.trim();
    if (trimmed.isEmpty() || trimmed.length() > maxSuggestedLength)
        return {};

    struct Scored
    {
        int score;
        int order;
        juce::String text;
    };
    std::vector<Scored> found;
    const auto needle = lowered (trimmed, steps);
    const int length = (int) needle.size();

    // Allow roughly one mistake per three characters, at least one.
    const int tolerance = std::max (1, length / 3);
    for (int i = 0; i < candidates.size(); ++i)
    {
        const auto& candidate = candidates[i];
        const auto lower = lowered (candidate, steps);
        // -1 drops the candidate. Equality is tested first, so a distance is at least 1 here and
        // scores 2 or more, behind containment: "treshold" (8 letters, tolerance 2) is 1 away from
        // "Threshold" and scores 2.
        int score = -1;
        if (lower == needle)
            score = 0;
        else if (length >= 3 && (contains (lower, needle, steps) || contains (needle, lower, steps)))
            score = 1;
        else if (const int d = distance (needle, lower, steps); d <= tolerance)
            score = 1 + d;
        if (score >= 0)
            found.push_back ({ score, i, candidate });
    }

    std::stable_sort (found.begin(), found.end(),
                      [] (const Scored& a, const Scored& b) { return a.score != b.score ? a.score < b.score : a.order < b.order; });

    juce::StringArray result;
    for (const auto& f : found)
    {
        // Tested before adding, so a limit of 0 gives an empty list, and a repeated text takes up
        // no place.
        if (result.size() >= maxResults)
            break;
        result.addIfNotAlreadyThere (f.text);
    }
    if (work != nullptr)
        *work += steps;
    return result;
}

} // namespace veltrane::render

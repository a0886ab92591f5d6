#include "ui/VisualOrder.h"

#include <algorithm>
#include <vector>

namespace veltrane::ui
{

namespace
{
enum class Kind
{
    left,  // a strong left-to-right character
    right, // a strong right-to-left character
    digit, // a number: drawn left to right, even in right-to-left text
    neutral
};

bool isRightToLeft (juce::juce_wchar c) noexcept
{
    return (c >= 0x0590 && c <= 0x08FF)    // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan...
           || (c >= 0xFB1D && c <= 0xFDFF) // Hebrew and Arabic presentation forms
           || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

Kind kindOf (juce::juce_wchar c) noexcept
{
    if (isRightToLeft (c))
        return Kind::right;
    if (c >= '0' && c <= '9')
        return Kind::digit;
    if (juce::CharacterFunctions::isLetter (c) || c >= 0x2E80) // letters, and the CJK blocks
        return Kind::left;
    return Kind::neutral;
}

juce::juce_wchar mirrored (juce::juce_wchar c) noexcept
{
    switch (c)
    {
        case '(': return ')';
        case ')': return '(';
        case '[': return ']';
        case ']': return '[';
        case '{': return '}';
        case '}': return '{';
        case '<': return '>';
        case '>': return '<';
        default: return c;
    }
}
} // namespace

juce::String visualOrder (const juce::String& text)
{
    std::vector<juce::juce_wchar> chars;
    bool anyRightToLeft = false;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        chars.push_back (t.getAndAdvance());
        anyRightToLeft = anyRightToLeft || isRightToLeft (chars.back());
    }
    if (! anyRightToLeft)
        return text;

    const int n = (int) chars.size();
    std::vector<Kind> kinds ((size_t) n);
    for (int i = 0; i < n; ++i)
        kinds[(size_t) i] = kindOf (chars[(size_t) i]);

    // The line's direction: its first strong character's.
    bool lineRightToLeft = false;
    for (auto k : kinds)
        if (k == Kind::left || k == Kind::right)
        {
            lineRightToLeft = k == Kind::right;
            break;
        }
    const Kind lineKind = lineRightToLeft ? Kind::right : Kind::left;

    // A number after left-to-right text (or at the start of a left-to-right
    // line) is part of that text.
    Kind lastStrong = lineKind;
    for (auto& k : kinds)
    {
        if (k == Kind::digit && lastStrong == Kind::left)
            k = Kind::left;
        else if (k == Kind::left || k == Kind::right)
            lastStrong = k;
    }

    // Neutrals between two characters of one direction take it (numbers count
    // as right-to-left there); the others take the line's.
    const auto side = [] (Kind k) { return k == Kind::left ? Kind::left : Kind::right; };
    for (int i = 0; i < n;)
    {
        if (kinds[(size_t) i] != Kind::neutral)
        {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && kinds[(size_t) end] == Kind::neutral)
            ++end;
        const Kind before = i > 0 ? side (kinds[(size_t) i - 1]) : lineKind;
        const Kind after = end < n ? side (kinds[(size_t) end]) : lineKind;
        const Kind resolved = before == after ? before : lineKind;
        for (int j = i; j < end; ++j)
            kinds[(size_t) j] = resolved;
        i = end;
    }

    // Levels: right-to-left runs odd, left-to-right text and numbers even, one
    // above the line's own level where they differ from it.
    std::vector<int> levels ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const auto k = kinds[(size_t) i];
        levels[(size_t) i] = lineRightToLeft ? (k == Kind::right ? 1 : 2) : (k == Kind::left ? 0 : k == Kind::right ? 1
                                                                                                                    : 2);
    }

    // Brackets drawn right to left face the other way.
    for (int i = 0; i < n; ++i)
        if (levels[(size_t) i] % 2 == 1)
            chars[(size_t) i] = mirrored (chars[(size_t) i]);

    // From the highest level down to the lowest odd one, reverse every run at that level or above.
    int highest = 0;
    for (auto l : levels)
        highest = std::max (highest, l);
    for (int level = highest; level >= 1; --level)
        for (int i = 0; i < n;)
        {
            if (levels[(size_t) i] < level)
            {
                ++i;
                continue;
            }
            int end = i;
            while (end < n && levels[(size_t) end] >= level)
                ++end;
            std::reverse (chars.begin() + i, chars.begin() + end);
            std::reverse (levels.begin() + i, levels.begin() + end);
            i = end;
        }

    juce::String result;
    result.preallocateBytes ((size_t) text.getNumBytesAsUTF8() + 1);
    for (auto c : chars)
        result += juce::String::charToString (c);
    return result;
}

} // namespace veltrane::ui

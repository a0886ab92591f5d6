#include "plugin/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace veltrane
{

namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// For a number from_chars found out of range: does it lie above double's range
// (true) or below it? Its magnitude is 10^(position of the first non-zero digit
// + exponent); out of range, that is far from 10^0 either way.
bool isBeyondLargest (const char* p, const char* end)
{
    if (p != end && *p == '-')
        ++p;
    long long position = 0; // of the first non-zero digit, relative to the point
    bool seenNonZero = false, afterPoint = false;
    for (; p != end && (isDigit (*p) || *p == '.'); ++p)
    {
        if (*p == '.')
            afterPoint = true;
        else if (! seenNonZero && *p != '0')
            seenNonZero = true;
        if (*p == '.')
            continue;
        if (seenNonZero && ! afterPoint)
            ++position;
        else if (! seenNonZero && afterPoint)
            --position;
    }
    long long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        // Saturates: any exponent past a billion is as good as infinite here.
        for (; p != end && isDigit (*p); ++p)
            exponent = std::min (exponent * 10 + (*p - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return position + exponent > 0;
}
} // namespace

const char* readNumber (const char* first, const char* last, double& value)
{
    value = 0.0;
    const char* p = first;
    if (p != last && *p == '+')
        ++p; // from_chars takes a minus sign only
    double number = 0.0;
    const auto [end, error] = std::from_chars (p, last, number, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return first;
    if (error == std::errc::result_out_of_range)
    {
        const double magnitude = isBeyondLargest (p, end) ? std::numeric_limits<double>::max() : 0.0;
        number = *p == '-' ? -magnitude : magnitude;
    }
    value = number;
    return end;
}

double readLeadingNumber (const juce::String& text)
{
    const std::string utf8 = text.trimStart().toStdString();
    double value = 0.0;
    readNumber (utf8.data(), utf8.data() + utf8.size(), value);
    return value;
}

} // namespace veltrane

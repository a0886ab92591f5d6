/*
 * Draws a progress line by returning the cursor to the line start and writing over the previous
 * text. The object remembers the last line's length so that both a redraw and clear can blank all
 * of it.
 */
#include "tools/ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace veltrane::render
{
namespace
{
constexpr int barWidth = 32;
}

bool ProgressBar::stderrIsTerminal()
{
    return isatty (STDERR_FILENO) != 0;
}

void ProgressBar::show (double fraction, const juce::String& label)
{
    fraction = juce::jlimit (0.0, 1.0, fraction);
    // Truncated while the percentage is rounded: 0.42 gives 13 of 32 marks and 42%.
    const int filled = (int) (fraction * barWidth);
    juce::String line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled) + "] "
                        + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  " + label;
    const int width = line.length();
    // Spaces cover the tail of a longer earlier line.
    line = line.paddedRight (' ', std::max (width, lastWidth));
    lastWidth = width;
    std::fprintf (stderr, "\r%s", line.toRawUTF8());
    std::fflush (stderr);
    drawn = true;
}

void ProgressBar::clear()
{
    if (! drawn)
        return;
    std::fprintf (stderr, "\r%s\r", juce::String::repeatedString (" ", lastWidth).toRawUTF8());
    std::fflush (stderr);
    drawn = false;
}

} // namespace veltrane::render

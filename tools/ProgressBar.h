#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::render
{

// One self-overwriting line on stderr: "[#######.........]  42%  label".
class ProgressBar
{
public:
    void show (double fraction, const juce::String& label);
    void clear(); // removes the line again, if one was drawn

    // True when stderr is a terminal, where a redrawn line makes sense.
    static bool stderrIsTerminal();

private:
    bool drawn = false;
    int lastWidth = 0;
};

} // namespace veltrane::render

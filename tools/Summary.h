#pragma once

#include "tools/FileRender.h"

#include <vector>

namespace veltrane::render
{

// "-3.01 dBFS", or "-inf dBFS" for silence.
juce::String formatDbfs (float linearPeak);

// One line for a rendered file: duration, peaks, THD and real-time factor.
juce::String describeReport (const RenderJob& job, const RenderReport& report);

// The closing line of a batch: files, audio rendered, wall time.
juce::String describeBatch (const std::vector<RenderReport>& reports, double wallSeconds);

} // namespace veltrane::render

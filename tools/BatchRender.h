#pragma once

#include "tools/FileRender.h"

#include <functional>
#include <memory>
#include <vector>

namespace veltrane::render
{

// Makes a configured processor, or returns null and sets the message.
using ProcessorFactory = std::function<std::unique_ptr<VeltraneProcessor> (juce::String& error)>;

// Renders every job, at most `parallel` at once, each with its own processor.
// The processors are made and configured on the calling thread (the message
// thread); only the rendering runs on worker threads. Draws a progress bar on
// stderr when showProgress is set and an input is longer than a few seconds.
// How much of a batch's audio is rendered, 0 to 1: each file weighs as much as
// it lasts, and a file whose length is unknown (0) does not count.
double overallFraction (const std::vector<RenderProgress>& progress);

// How many cores this process may run on (its CPU affinity), at least 1: the
// default number of files rendered at once.
int usableCores();

std::vector<RenderReport> renderAll (const std::vector<RenderJob>& jobs, int parallel, const ProcessorFactory& makeProcessor,
                                     bool showProgress);

} // namespace veltrane::render

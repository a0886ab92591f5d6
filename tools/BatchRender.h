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
std::vector<RenderReport> renderAll (const std::vector<RenderJob>& jobs, int parallel, const ProcessorFactory& makeProcessor,
                                     bool showProgress);

} // namespace veltrane::render

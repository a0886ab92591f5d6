#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class VeltraneProcessor;

namespace veltrane::render
{

struct RenderJob
{
    juce::File input, output;
    int blockSize = 512;
    bool floatOutput = false;
    bool force = false;
};

// Shared with whoever draws the progress bar; written by the rendering thread.
struct RenderProgress
{
    std::atomic<double> fraction { 0.0 };
    std::atomic<double> durationSeconds { 0.0 }; // known once the input is open
};

struct RenderReport
{
    juce::String error; // empty when the file was written
    juce::StringArray notes;
    double durationSeconds = 0.0; // of the input
    double sampleRate = 0.0;
    int channels = 0;        // written (the input's, at most two)
    float inputPeak = 0.0f;  // linear, over the channels used
    float outputPeak = 0.0f; // linear, over what was written
    float outputThd = 0.0f;  // percent: the engine's output THD, mean over the non-silent blocks
    double elapsedSeconds = 0.0;

    bool ok() const { return error.isEmpty(); }
    double realTimeFactor() const { return elapsedSeconds > 0.0 ? durationSeconds / elapsedSeconds : 0.0; }
};

// Set from a signal handler: every render in progress stops and removes its
// temporary file.
std::atomic<bool>& cancelRequested();

// Renders one file through an already configured processor: prepares it at the
// file's sample rate, processes the input and the effect's tail, removes the
// processing latency, and writes OUTPUT through a temporary file.
RenderReport renderFile (VeltraneProcessor& processor, const RenderJob& job, RenderProgress* progress = nullptr);

} // namespace veltrane::render

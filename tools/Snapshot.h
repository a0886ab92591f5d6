#pragma once

#include <juce_graphics/juce_graphics.h>

class VeltraneProcessor;

namespace veltrane::snapshot
{

struct SnapshotOptions;
class SignalSource;

// Opens the real editor on an already configured processor, feeds the signal
// through the processor for the asked time while the editor's animation steps
// along in audio time (one tick per 33 ms of signal), and draws the editor at
// the asked scale. Runs on the message thread; needs no display.
juce::Image drawEditorSnapshot (VeltraneProcessor& processor, const SnapshotOptions& options, SignalSource& signal);

// Writes a PNG through a temporary file beside it; an empty string or the reason it failed.
juce::String writePng (const juce::Image& image, const juce::File& file);

} // namespace veltrane::snapshot

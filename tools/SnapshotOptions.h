#pragma once

#include "tools/RenderOptions.h"

namespace veltrane::snapshot
{

// What veltrane-snapshot is asked to draw.
struct SnapshotOptions
{
    juce::String output;             // the PNG to write
    render::RenderOptions sound;     // --preset, --state and --set, as the renderer takes them
    float scale = 1.0f;              // 0.5..2
    juce::String signal = "silence"; // "silence", "sine:FREQ", "pink" or an audio file
    double sineHz = 0.0;             // for sine:FREQ
    double seconds = 2.0;            // of signal fed through the processor before drawing
    int band = 1;                    // selected band, 1..5
    bool orbitCollapsed = false;
    bool help = false;

    bool isFileSignal() const { return signal != "silence" && signal != "pink" && ! signal.startsWith ("sine:"); }
};

inline constexpr double maxSeconds = 600.0;

// Parses the arguments after the program name; an empty string on success,
// otherwise a one-line message naming the problem.
juce::String parseSnapshotCommandLine (const juce::StringArray& args, SnapshotOptions& options);

juce::String snapshotHelpText();

} // namespace veltrane::snapshot

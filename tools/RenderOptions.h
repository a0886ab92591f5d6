#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace veltrane::render
{

// Everything the command line asks for, before any file is touched.
struct RenderOptions
{
    juce::StringArray inputs;
    juce::String output;        // single-file mode
    juce::String outDir;        // batch mode: every input renders into this folder
    juce::String preset;        // applied first
    juce::String stateFile;     // then this saved processor state
    juce::StringArray settings; // then every ID=VALUE, in command-line order
    int blockSize = 512;
    int jobs = 0; // 0: one per core
    bool floatOutput = false;
    bool flacOutput = false; // batch mode: write .flac instead of .wav
    bool force = false;
    bool quiet = false;
    bool listPresets = false;
    bool listParams = false;
    bool help = false;

    bool hasPreset() const { return preset.isNotEmpty(); }
    bool isBatch() const { return outDir.isNotEmpty(); }
};

inline constexpr int maxBlockSize = 65536;
inline constexpr int maxJobs = 256;

// Parses the arguments after the program name. Returns an empty string on
// success, otherwise a one-line message naming the problem.
juce::String parseCommandLine (const juce::StringArray& args, RenderOptions& options);

// The --help text.
juce::String helpText();

} // namespace veltrane::render

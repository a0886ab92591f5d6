#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace veltrane::render
{

// Opens INPUT for reading, or explains why it cannot be read.
juce::String openInput (juce::AudioFormatManager& formats, const juce::File& input, std::unique_ptr<juce::AudioFormatReader>& reader);

// Checks that OUTPUT can be written: a supported extension, not the input, not
// an existing file unless forced, in an existing folder.
juce::String checkOutput (const juce::File& input, const juce::File& output, bool floatOutput, bool force);

// A writer for OUTPUT's format (by extension) writing into stream, which it
// takes over. 24-bit integer, or 32-bit float WAV when floatOutput is set.
juce::String createWriter (const juce::File& output, std::unique_ptr<juce::OutputStream> stream, double sampleRate,
                           int channels, bool floatOutput, std::unique_ptr<juce::AudioFormatWriter>& writer);

bool isSupportedOutput (const juce::File& output);

} // namespace veltrane::render

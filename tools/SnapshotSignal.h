#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace veltrane::snapshot
{

struct SnapshotOptions;

// Stereo test signal fed through the processor before a snapshot is drawn.
class SignalSource
{
public:
    virtual ~SignalSource() = default;
    virtual double getSampleRate() const = 0;
    // Overwrites the first numSamples of both channels of buffer.
    virtual void fill (juce::AudioBuffer<float>& buffer, int numSamples) = 0;
};

// The signal the options name: silence, sine:FREQ, pink or an audio file (read
// whole, looped). Null with a one-line error when the file cannot be read.
std::unique_ptr<SignalSource> makeSignal (const SnapshotOptions& options, juce::String& error);

} // namespace veltrane::snapshot

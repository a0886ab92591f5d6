/*
 * Supplies the stereo test signal that drives a snapshot. makeSignal picks a source from the
 * option text and returns it behind the SignalSource interface, so the caller just asks for a rate
 * and for successive runs of samples. Each source keeps its position between calls, which lets
 * blocks of uneven length join without a gap. Generated signals run at a fixed rate, files at
 * their own.
 */
#include "tools/SnapshotSignal.h"

#include "tools/AudioFiles.h"
#include "tools/PinkNoise.h"
#include "tools/SnapshotOptions.h"

#include <cmath>

namespace veltrane::snapshot
{
namespace
{
constexpr double defaultRate = 48000.0;
constexpr float sineAmplitude = 0.25f; // -12 dBFS
constexpr double maxFileSeconds = 600.0;

class Silence final : public SignalSource
{
public:
    double getSampleRate() const override { return defaultRate; }
    void fill (juce::AudioBuffer<float>& buffer, int numSamples) override { buffer.clear (0, numSamples); }
};

class Sine final : public SignalSource
{
public:
    // The phase advance per sample in radians; 440 Hz at 48000 Hz gives about 0.0576.
    explicit Sine (double hz) : step (juce::MathConstants<double>::twoPi * hz / defaultRate) {}
    double getSampleRate() const override { return defaultRate; }
    void fill (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = sineAmplitude * (float) std::sin (phase);
            // Wrapping keeps the phase small, so precision does not fade over a long run.
            phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
    }

private:
    double step, phase = 0.0;
};

// One generator per channel so the stereo image is wide.
class Pink final : public SignalSource
{
public:
    double getSampleRate() const override { return defaultRate; }
    void fill (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        // Filling one channel completely before the other is fine because the generators share
        // nothing.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, noise[ch].next());
    }

private:
    PinkNoise noise[2] { PinkNoise (1234), PinkNoise (5678) };
};

// Loops over audio held in memory. The buffer must contain at least one sample and one channel, as
// the wrap divides by its length; readFile checks the length before creating one.
class FileSignal final : public SignalSource
{
public:
    FileSignal (juce::AudioBuffer<float> audio, double rate) : samples (std::move (audio)), sampleRate (rate) {}
    double getSampleRate() const override { return sampleRate; }
    void fill (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // For a mono file the channel index is capped at 0, so both sides get the same
            // samples.
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, samples.getSample (std::min (ch, samples.getNumChannels() - 1), position));
            position = (position + 1) % samples.getNumSamples();
        }
    }

private:
    juce::AudioBuffer<float> samples;
    double sampleRate;
    int position = 0;
};

std::unique_ptr<SignalSource> readFile (const juce::File& file, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    render::InputFile input;
    if (error = render::openInput (formats, file, input); error.isNotEmpty())
        return nullptr;
    auto& reader = input.reader;
    // Bounds the memory used and rules out an empty loop. At 48000 Hz the longest file accepted is
    // 28800000 samples, which also fits the int used for the buffer size.
    if (reader->lengthInSamples <= 0 || (double) reader->lengthInSamples > maxFileSeconds * reader->sampleRate)
    {
        error = "the signal file must hold between one sample and " + juce::String ((int) maxFileSeconds)
                + " seconds: " + file.getFullPathName();
        return nullptr;
    }
    // Channels beyond the second are left out.
    const int channels = (int) std::min (2u, reader->numChannels);
    juce::AudioBuffer<float> audio (channels, (int) reader->lengthInSamples);
    // isCutShort is asked after the read, when it can reflect what reading met. The right channel
    // is requested only if the file has one.
    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, channels > 1) || input.isCutShort())
    {
        error = "cannot read the signal file " + file.getFullPathName();
        return nullptr;
    }
    return std::make_unique<FileSignal> (std::move (audio), reader->sampleRate);
}
} // namespace

// The three reserved forms are tested before file names, so a file actually called "pink" has to
// be given as "./pink". The sine uses sineHz, which the command-line parser must have set.
std::unique_ptr<SignalSource> makeSignal (const SnapshotOptions& options, juce::String& error)
{
    error = {};
    if (options.signal == "silence")
        return std::make_unique<Silence>();
    if (options.signal == "pink")
        return std::make_unique<Pink>();
    if (options.signal.startsWith ("sine:"))
        return std::make_unique<Sine> (options.sineHz);
    return readFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.signal), error);
}

} // namespace veltrane::snapshot

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace testaudio
{

struct Tone
{
    double frequency;
    float amplitude;
};

// Writes summed sines, the same on every channel, as 24-bit integers where the
// format has them. The format follows the extension: wav, aiff, flac or ogg.
void writeTones (const juce::File& file, double sampleRate, int channels, double seconds, const std::vector<Tone>& tones);

// Writes arbitrary samples (one vector per channel) as a 32-bit float WAV.
void writeSamples (const juce::File& file, double sampleRate, const std::vector<std::vector<float>>& channels);

struct Decoded
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool usesFloat = false;
    juce::String formatName;
};

// Reads any file the renderer can write; an empty buffer when unreadable.
Decoded read (const juce::File& file);

// Amplitude of the sine at frequency in channel ch over [start, start + length),
// by projection onto sine and cosine (exact for whole periods).
double toneAmplitude (const juce::AudioBuffer<float>& audio, int ch, double sampleRate, double frequency, int start, int length);

double gainDb (double amplitudeOut, double amplitudeIn);

} // namespace testaudio

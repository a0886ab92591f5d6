/*
 * Makes audio files for tests and measures what comes back. Test signals are built as float
 * buffers and written through one shared helper, which takes the format from the file extension;
 * reading returns float samples whatever the stored format was. Level checks then project a
 * channel onto a known frequency and compare amplitudes in decibels.
 */
#include "TestAudio.h"

#include <cmath>

namespace testaudio
{
namespace
{
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    if (file.hasFileExtension ("ogg"))
        return std::make_unique<juce::OggVorbisAudioFormat>();
    // Any other extension, or none, is written as WAV.
    return std::make_unique<juce::WavAudioFormat>();
}

void writeBuffer (const juce::File& file, double sampleRate, const juce::AudioBuffer<float>& audio, int bits)
{
    // A FileOutputStream appends to an existing file, so old content must go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    const auto format = formatFor (file);
    if (! format->getPossibleBitDepths().contains (bits))
        bits = 16; // Ogg Vorbis
    // The highest quality option: Ogg's default would blur the level checks.
    const int quality = juce::jmax (0, format->getQualityOptions().size() - 1);
    // The writer takes over the stream only if it was created. Until then the unique_ptr keeps it,
    // so a refused format still closes it; release() after the null check prevents a double
    // delete.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, quality));
    if (writer == nullptr)
        return;
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

void writeTones (const juce::File& file, double sampleRate, int channels, double seconds, const std::vector<Tone>& tones)
{
    const int n = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> audio (channels, n);
    for (int i = 0; i < n; ++i)
    {
        double sample = 0.0;
        for (const auto& tone : tones)
            sample += tone.amplitude * std::sin (juce::MathConstants<double>::twoPi * tone.frequency * i / sampleRate);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, (float) sample);
    }
    writeBuffer (file, sampleRate, audio, 24);
}

void writeSamples (const juce::File& file, double sampleRate, const std::vector<std::vector<float>>& channels)
{
    // The first channel sets the length: there must be at least one, and no other may be shorter.
    juce::AudioBuffer<float> audio ((int) channels.size(), (int) channels[0].size());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        audio.copyFrom (ch, 0, channels[(size_t) ch].data(), audio.getNumSamples());
    writeBuffer (file, sampleRate, audio, 32);
}

Decoded read (const juce::File& file)
{
    Decoded result;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return result;
    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = (int) reader->bitsPerSample;
    result.usesFloat = reader->usesFloatingPointData;
    result.formatName = reader->getFormatName();
    return result;
}

double toneAmplitude (const juce::AudioBuffer<float>& audio, int ch, double sampleRate, double frequency, int start, int length)
{
    double s = 0.0, c = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        s += audio.getSample (ch, i) * std::sin (phase);
        c += audio.getSample (ch, i) * std::cos (phase);
    }
    // A sine of amplitude A over n samples projects to A * n / 2, hence the factor 2 / n: 0.5 over
    // 48000 samples sums to 12000 and returns 0.5. Combining both sums removes the phase, so start
    // need not fall on a zero crossing.
    return 2.0 * std::sqrt (s * s + c * c) / length;
}

double gainDb (double amplitudeOut, double amplitudeIn)
{
    // Half the amplitude reads about -6.02 dB; amplitudeIn must not be zero.
    return 20.0 * std::log10 (amplitudeOut / amplitudeIn);
}

} // namespace testaudio

#pragma once

#include "tools/WatchedInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace veltrane::render
{

class CheckedFileOutput;

struct InputFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedInput* stream = nullptr; // owned by the reader
    bool readsExactly = false;      // uncompressed: WAV or AIFF
    bool lengthFromFileEnd = false; // the header gave no length; the audio runs to the file's end

    // True once a read has needed bytes the file does not have: it was cut short
    // after its header was written, and the reader filled the gap with silence.
    bool isCutShort() const { return stream->wantedMissingBytes (readsExactly); }
};

// Opens INPUT for reading, or explains why it cannot be read. A WAV or AIFF
// header left unfinished (see UnfinishedHeader.h) is read as finished.
juce::String openInput (juce::AudioFormatManager& formats, const juce::File& input, InputFile& opened);

// INPUT's length in seconds as its header states it; 0 when it cannot be read.
double probeDuration (juce::AudioFormatManager& formats, const juce::File& input);

// Checks that OUTPUT's name asks for a format this writes: .wav, or .flac
// without floatOutput. A fault of the command line, found before any file is read.
juce::String checkOutputFormat (const juce::File& output, bool floatOutput);

// Checks that OUTPUT can be written: checkOutputFormat, not the input, not an
// existing file unless forced, in an existing folder.
juce::String checkOutput (const juce::File& input, const juce::File& output, bool floatOutput, bool force);

// A writer for OUTPUT's format (by extension) writing into file, which must
// outlive it. 24-bit integer, or 32-bit float WAV when floatOutput is set.
juce::String createWriter (const juce::File& output, CheckedFileOutput& file, double sampleRate, int channels,
                           bool floatOutput, std::unique_ptr<juce::AudioFormatWriter>& writer);

bool isSupportedOutput (const juce::File& output);

} // namespace veltrane::render

/*
 * Opens audio files for reading, checks output paths and creates writers. Functions that return a
 * String give an empty one on success and otherwise a message for the user. For an input, the
 * header is inspected and if need be repaired before JUCE parses it, through a stream that notes
 * reads beyond the file's data. createWriter treats whatever is not FLAC as WAV, so an output's
 * format has to be checked before it gets there.
 */
#include "tools/AudioFiles.h"

#include "tools/CheckedFileOutput.h"
#include "tools/UnfinishedHeader.h"

#include <filesystem>

namespace veltrane::render
{
namespace
{
bool isWav (const juce::File& file)
{
    return file.hasFileExtension ("wav;wave");
}

bool isFlac (const juce::File& file)
{
    return file.hasFileExtension ("flac");
}

// Goes by the format that actually opened the file, not by its extension.
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto& format = reader.getFormatName();
    return format == juce::WavAudioFormat().getFormatName() || format == juce::AiffAudioFormat().getFormatName();
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths match even when no such file exists. Otherwise the file system is asked, which
    // also recognises one file reached through a symbolic or hard link; if it cannot tell, for
    // instance because the output does not exist yet, the files count as different.
    if (a == b)
        return true;
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error) && ! error;
}
} // namespace

bool isSupportedOutput (const juce::File& output)
{
    return isWav (output) || isFlac (output);
}

juce::String openInput (juce::AudioFormatManager& formats, const juce::File& input, InputFile& opened)
{
    const auto path = input.getFullPathName();
    if (input.isDirectory())
        return "input is a folder, not an audio file: " + path;
    if (! input.existsAsFile())
        return "input not found: " + path;
    if (! input.hasReadAccess())
        return "cannot read input (permission denied): " + path;

    auto file = std::make_unique<juce::FileInputStream> (input);
    if (! file->openedOk())
        return "cannot read input: " + path + ": " + file->getStatus().getErrorMessage();
    const auto repair = inspectHeader (*file);
    auto watched = std::make_unique<WatchedInput> (applyRepair (std::move (file), repair));
    // The reader takes ownership of the stream, so this plain pointer is valid only while the
    // reader lives. When no reader could be made the stream is gone too, and the function returns
    // before using it.
    auto* stream = watched.get();
    auto& reader = opened.reader;
    reader.reset (formats.createReaderFor (std::move (watched)));
    // Written as a negated comparison so that a NaN sample rate is refused as well.
    if (reader == nullptr || reader->numChannels < 1 || ! (reader->sampleRate > 0.0) || reader->lengthInSamples < 0)
    {
        reader.reset();
        return "unsupported or damaged audio file: " + path + " (reads WAV, AIFF, FLAC and Ogg Vorbis)";
    }
    stream->forget();
    opened.stream = stream;
    opened.readsExactly = isUncompressed (*reader);
    // The reader took its length from the unfinished header, so the repair's frame count replaces
    // it. Compressed files keep the length their reader found.
    if (repair.readsToEnd() && opened.readsExactly)
    {
        reader->lengthInSamples = repair.frames;
        opened.lengthFromFileEnd = true;
    }
    return {};
}

double probeDuration (juce::AudioFormatManager& formats, const juce::File& input)
{
    InputFile opened;
    if (openInput (formats, input, opened).isNotEmpty())
        return 0.0;
    // openInput has refused rates that are not above zero, so the division is sound: 441000
    // samples at 44100 Hz give 10 seconds.
    return (double) opened.reader->lengthInSamples / opened.reader->sampleRate;
}

juce::String checkOutputFormat (const juce::File& output, bool floatOutput)
{
    const auto path = output.getFullPathName();
    if (output.getFileExtension().isEmpty())
        return "no output format: " + path + " has no extension (use .wav or .flac)";
    if (! isSupportedOutput (output))
        return "unsupported output format '" + output.getFileExtension() + "' for " + path + " (use .wav or .flac)";
    if (floatOutput && ! isWav (output))
        return "--float needs a .wav output (FLAC stores whole numbers only): " + path;
    return {};
}

juce::String checkOutput (const juce::File& input, const juce::File& output, bool floatOutput, bool force)
{
    const auto path = output.getFullPathName();
    if (output.isDirectory())
        return "output is a folder, not a file: " + path;
    if (const auto error = checkOutputFormat (output, floatOutput); error.isNotEmpty())
        return error;
    // Comes before the test for an existing file, so that force cannot lead to overwriting the
    // input while it is being read.
    if (sameFile (input, output))
        return "output is the input file; refusing to overwrite " + path;
    if (output.exists() && ! force)
        return "output exists: " + path + " (use --force to replace it)";
    if (! output.getParentDirectory().isDirectory())
        return "output folder does not exist: " + output.getParentDirectory().getFullPathName();
    return {};
}

juce::String createWriter (const juce::File& output, CheckedFileOutput& file, double sampleRate, int channels,
                           bool floatOutput, std::unique_ptr<juce::AudioFormatWriter>& writer)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (isFlac (output))
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    const int bits = floatOutput ? 32 : 24; // JUCE's WAV writer stores 32 bits as IEEE float
    auto stream = file.borrow();
    // JUCE takes over the stream only when it returns a writer. On failure the unique_ptr still
    // owns and deletes it; on success it must let go, or the stream would be deleted twice.
    writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        return "cannot write " + format->getFormatName() + " at " + juce::String (sampleRate, 0) + " Hz with "
               + juce::String (channels) + " channel(s): " + output.getFullPathName();
    stream.release(); // the writer owns it now
    return {};
}

} // namespace veltrane::render

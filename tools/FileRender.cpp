/*
 * Renders one audio file through the plugin's processor, block by block, into a pending output
 * that is committed only when everything has succeeded. Samples go from the reader through
 * cleaning, the processor, the mono fold and the latency cut to the writer, while the counters
 * gather peaks, distortion and bad samples for the report. Errors travel up as strings, where an
 * empty one means success. The order at the end matters: close the writer, finish the file, then
 * commit.
 */
#include "tools/FileRender.h"

#include "plugin/PluginProcessor.h"
#include "tools/AudioFiles.h"
#include "tools/CheckedFileOutput.h"
#include "tools/PendingOutput.h"

#include <cmath>

namespace veltrane::render
{
namespace
{
// Blocks whose input stays below this (-80 dBFS) carry no THD worth averaging.
constexpr float silenceLevel = 1.0e-4f;

// Running totals of one render. run() turns the THD sum into a mean, and process() turns the
// counts of bad samples into a note.
struct Counters
{
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    double thdSum = 0.0;
    int thdBlocks = 0;
    juce::int64 notNumbers = 0; // NaN
    juce::int64 infinite = 0;
};

// Float files can hold NaN or infinity, which no later stage could undo.
void replaceNonFinite (juce::AudioBuffer<float>& block, int channels, int n, Counters& counters)
{
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* samples = block.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                ++(std::isnan (samples[i]) ? counters.notNumbers : counters.infinite);
                samples[i] = 0.0f;
            }
        }
    }
}

// "3 samples that are not numbers and 2 infinite ones"
juce::String describeNonFinite (const Counters& counters)
{
    juce::StringArray parts;
    if (counters.notNumbers > 0)
        parts.add (juce::String (counters.notNumbers) + (counters.notNumbers == 1 ? " sample that is not a number" : " samples that are not numbers"));
    if (counters.infinite > 0)
        parts.add (juce::String (counters.infinite)
                   + (counters.notNumbers > 0 ? (counters.infinite == 1 ? " infinite one" : " infinite ones")
                                              : (counters.infinite == 1 ? " infinite sample" : " infinite samples")));
    return parts.joinIntoString (" and ");
}

// Mono files come back as the mid of the processor's stereo output, so that a
// band limited to one side stays audible at half strength.
void foldToMono (juce::AudioBuffer<float>& block)
{
    // The right channel is added at full level before halving: 0.8 on the left and 0 on the right
    // give 0.4. The right channel itself keeps its samples, but a mono file is written from
    // channel 0 alone.
    block.addFrom (0, 0, block, 1, 0, block.getNumSamples());
    block.applyGain (0, 0, block.getNumSamples(), 0.5f);
}

class FileRenderer
{
public:
    // Keeps references to the processor and the job, so both must outlive the renderer. The
    // progress pointer may be null.
    FileRenderer (VeltraneProcessor& p, const RenderJob& j, RenderProgress* pr) : processor (p), job (j), progress (pr)
    {
        formats.registerBasicFormats();
    }

    // Fills in the report after a failure too, so the peaks and the time then cover what was done
    // up to that point. The THD stays 0 when no block was loud enough to count.
    RenderReport run()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        report.error = render();
        report.elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
        if (counters.thdBlocks > 0)
            report.outputThd = (float) (counters.thdSum / counters.thdBlocks);
        report.inputPeak = counters.inputPeak;
        report.outputPeak = counters.outputPeak;
        return report;
    }

private:
    juce::String render()
    {
        InputFile input;
        if (auto error = openInput (formats, job.input, input); error.isNotEmpty())
            return error;
        if (auto error = checkOutput (job.input, job.output, job.floatOutput, job.force); error.isNotEmpty())
            return error;

        auto& reader = *input.reader;
        const double sampleRate = reader.sampleRate;
        report.sampleRate = sampleRate;
        report.channels = (int) std::min (2u, reader.numChannels);
        report.durationSeconds = (double) reader.lengthInSamples / sampleRate;
        if (progress != nullptr)
            progress->durationSeconds = report.durationSeconds;
        if (input.lengthFromFileEnd)
            report.notes.add (job.input.getFileName() + "'s header does not give the length of its audio (as a pipe or an unfinished "
                              + "recording leaves it); rendered the " + juce::String (report.durationSeconds, 2)
                              + " s it holds, up to the end of the file");
        if (reader.numChannels > 2)
            report.notes.add (job.input.getFileName() + " has " + juce::String (reader.numChannels)
                              + " channels; using the first two");

        // Declared in this order because each of the three uses the one before: the file writes to
        // the descriptor of pending, and the writer writes to the file. Destruction runs
        // backwards, so a return halfway still closes the writer while the file and the descriptor
        // exist.
        PendingOutput pending (job.output);
        if (! pending.openedOk())
            return "cannot write to " + job.output.getParentDirectory().getFullPathName() + ": " + pending.getError();
        CheckedFileOutput file (pending.getDescriptor());

        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (auto error = createWriter (job.output, file, sampleRate, report.channels, job.floatOutput, writer);
            error.isNotEmpty())
            return error;

        // Set before preparing, so that the processor already knows the mode when it sets itself
        // up.
        processor.setNonRealtime (true);
        processor.prepareToPlay (sampleRate, job.blockSize);
        // The error is held back until the resources are released, so that both outcomes release
        // them.
        auto error = process (input, *writer, file);
        processor.releaseResources();
        if (error.isNotEmpty())
            return error;

        writer.reset(); // writes the last block and the header
        // The writer's last bytes may still sit in the buffer. Committing before this check could
        // put an incomplete file in the output's place.
        if (const auto failure = file.finish(); failure.isNotEmpty())
            return "cannot finish writing " + job.output.getFullPathName() + ": " + failure;
        if (counters.outputPeak > 1.0f && ! job.floatOutput)
            report.notes.add (job.output.getFileName() + " peaks above 0 dBFS and was clipped; --float keeps the peaks");
        return pending.commit();
    }

    // With 96000 readable samples of 480000 at 48 kHz, it reports 2.00 s of 10.00 s.
    juce::String cutShort (juce::int64 readable, juce::int64 length, double sampleRate) const
    {
        return job.input.getFullPathName() + " is cut short: only " + juce::String ((double) readable / sampleRate, 2)
               + " s of the " + juce::String ((double) length / sampleRate, 2) + " s its header announces could be read";
    }

    juce::String process (InputFile& input, juce::AudioFormatWriter& writer, const CheckedFileOutput& file)
    {
        auto& reader = *input.reader;
        const auto length = reader.lengthInSamples;
        // The latency is rendered past the end and cut from the start, so that
        // the output lines up with the input.
        const int latency = std::max (0, processor.getLatencySamples());
        const auto tail = (juce::int64) std::lround (processor.getTailLengthSeconds() * reader.sampleRate);
        // With 1000 samples of input, a tail of 200 and a latency of 64, 1264 samples are
        // processed in blocks of 512, 512 and 240. Cutting the first 64 leaves 1200 to write: the
        // input and its tail.
        const auto total = length + tail + latency;
        juce::int64 toSkip = latency;

        juce::AudioBuffer<float> buffer (2, job.blockSize);
        juce::MidiBuffer midi;
        for (juce::int64 position = 0; position < total; position += job.blockSize)
        {
            if (cancelRequested().load())
                return "interrupted while rendering " + job.input.getFullPathName() + "; nothing was written";

            const int n = (int) std::min<juce::int64> (job.blockSize, total - position);
            // A view of the first n samples of buffer, which allocates no sample memory. The last
            // block's output is still in there, so it must be cleared, or it would be fed back in
            // once the input has ended.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
            block.clear();

            // For an input of 1000 samples and blocks of 512, this is 512, then 488, then 0: past
            // the end the difference is negative and is clamped.
            const int fromFile = (int) juce::jlimit<juce::int64> (0, n, length - position);
            if (fromFile > 0)
            {
                if (! reader.read (&block, 0, fromFile, position, true, true))
                    return "cannot read " + job.input.getFullPathName() + " at sample " + juce::String (position);
                // Blocks before this one were read whole.
                if (input.isCutShort())
                    return cutShort (position, length, reader.sampleRate);
                replaceNonFinite (block, report.channels, fromFile, counters);
                // Copied after the cleaning, which for a mono file touches the left channel only,
                // so that the right gets the cleaned samples and each bad one is counted once.
                if (reader.numChannels == 1)
                    block.copyFrom (1, 0, block, 0, 0, fromFile);
            }

            // Measured now because processBlock() overwrites the block. Blocks that hold only the
            // tail have a peak of 0 and so stay out of the THD mean.
            const float blockInputPeak = fromFile > 0 ? block.getMagnitude (0, fromFile) : 0.0f;
            counters.inputPeak = std::max (counters.inputPeak, blockInputPeak);
            processor.processBlock (block, midi);
            if (blockInputPeak > silenceLevel)
            {
                counters.thdSum += veltrane::Meters::read (processor.meters.outputThd);
                ++counters.thdBlocks;
            }

            if (report.channels == 1)
                foldToMono (block);
            // The latency can span several blocks: with 600 samples to skip and blocks of 512, the
            // first block is dropped whole and the second loses 88 and writes 424.
            const int skip = (int) std::min<juce::int64> (toSkip, n);
            toSkip -= skip;
            if (n > skip)
            {
                const juce::AudioBuffer<float> written (block.getArrayOfWritePointers(), report.channels, skip, n - skip);
                counters.outputPeak = std::max (counters.outputPeak, written.getMagnitude (0, n - skip));
                // The file's remembered error counts even if the writer reports success for this
                // block.
                if (! writer.writeFromAudioSampleBuffer (written, 0, n - skip) || file.getError().isNotEmpty())
                    return "cannot write " + job.output.getFullPathName() + ": "
                           + (file.getError().isNotEmpty() ? file.getError() : juce::String ("the encoder failed"));
            }
            if (progress != nullptr)
                progress->fraction = (double) (position + n) / (double) total;
        }
        if (counters.notNumbers + counters.infinite > 0)
            report.notes.add (job.input.getFileName() + " holds " + describeNonFinite (counters) + "; "
                              + (counters.notNumbers + counters.infinite == 1 ? "it was" : "they were") + " rendered as silence");
        return {};
    }

    VeltraneProcessor& processor;
    const RenderJob& job;
    RenderProgress* progress;
    juce::AudioFormatManager formats;
    RenderReport report;
    Counters counters;
};
} // namespace

// One flag for the whole process. Rendering only reads it, so while it stays true, a later render
// stops before its first block too.
std::atomic<bool>& cancelRequested()
{
    static std::atomic<bool> flag { false };
    return flag;
}

// Each call makes a new renderer, so notes and counters start empty even when the processor is
// used again.
RenderReport renderFile (VeltraneProcessor& processor, const RenderJob& job, RenderProgress* progress)
{
    return FileRenderer (processor, job, progress).run();
}

} // namespace veltrane::render

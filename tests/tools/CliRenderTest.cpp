/*
 * Runs the command-line renderer on audio synthesised for the test at hand and judges it by its
 * exit code, its printed text and the decoded output. Input goes into a temporary folder, the
 * renderer is started through render() or, for batches and listings, directly through
 * CliProcess::run, and testaudio::read decodes what it wrote. Gains are measured on tones,
 * alignment by correlation, and equality sample by sample. The exit code is asserted before the
 * output is examined, so a failed run stops the test with the renderer's own message in most
 * places. GoogleTest builds a new fixture for each test, so the folder is not shared and the tests
 * need no order.
 */
#include "CliProcess.h"
#include "TempFolder.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using testaudio::gainDb;
using testaudio::toneAmplitude;

namespace
{
// Two such tones together peak at 0.2 at most; with +6 dB on one of them the sum stays near 0.3.
constexpr float toneLevel = 0.1f; // -20 dBFS: far from any clipping
// A gain of 6 dB is a factor of about 2, so the 1 kHz tone should double while 100 Hz, more than
// three octaves below, stays put.
const juce::StringArray cleanBellAt1k { "--set", "b3_type=Clean", "--set", "b3_gain=6", "--set", "b3_freq=1000" };

class CliRender : public ::testing::Test
{
protected:
    // Puts the options first, then the input path, then the output path, and waits for the result.
    // Nothing is checked here, so a caller can also expect a failure.
    CliProcess::Result render (const juce::StringArray& options, const juce::File& in, const juce::File& out)
    {
        // A copy, because callers pass shared lists such as cleanBellAt1k that must not collect
        // file names.
        auto args = options;
        args.add (in.getFullPathName());
        args.add (out.getFullPathName());
        return CliProcess::run (args);
    }

    // Gains at 1 kHz and 100 Hz over 0.1..0.4 s, past the filters' settling.
    static std::pair<double, double> toneGains (const testaudio::Decoded& in, const testaudio::Decoded& out, int ch)
    {
        // At 44.1 kHz the window starts at sample 4410 and is 13230 long: 300 periods of 1 kHz and
        // 30 of 100 Hz. A window that cut a period would let one tone disturb the reading of the
        // other.
        const int start = (int) in.sampleRate / 10;
        const int length = 3 * (int) in.sampleRate / 10; // whole periods of both tones
        auto gainAt = [&] (double f) {
            // Input and output are read over the same window, which relies on the renderer keeping
            // them aligned. The channel is clamped for the input only, so a mono source can serve
            // as the reference for either output channel.
            return gainDb (toneAmplitude (out.audio, ch, out.sampleRate, f, start, length),
                           toneAmplitude (in.audio, std::min (ch, in.audio.getNumChannels() - 1), in.sampleRate, f, start, length));
        };
        return { gainAt (1000.0), gainAt (100.0) };
    }

    TempFolder folder;
};
} // namespace

TEST_F (CliRender, CleanBellRaisesItsBandAndLeavesOthers)
{
    const auto in = folder / "tones.wav";
    testaudio::writeTones (in, 48000.0, 2, 1.0, { { 1000.0, toneLevel }, { 100.0, toneLevel } });
    const auto out = folder / "out.wav";
    const auto r = render (cleanBellAt1k, in, out);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The source is decoded again so that the gain is taken against the samples the renderer was
    // given, not against the nominal 0.1.
    const auto source = testaudio::read (in);
    const auto result = testaudio::read (out);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto [at1k, at100] = toneGains (source, result, ch);
        EXPECT_NEAR (at1k, 6.0, 0.5) << "channel " << ch;
        EXPECT_NEAR (at100, 0.0, 0.5) << "channel " << ch;
    }
}

// Output format, channel count, sample rate and length for each kind of input.
TEST_F (CliRender, KeepsChannelsAndRateAndAddsTheTail)
{
    struct Case
    {
        // Names the output and, through its extension, the expected format: the WAV and FLAC rows
        // differ in nothing else that asks for one.
        const char* output;
        int channels;
        double sampleRate;
        // Placed ahead of the bell's settings; only the float row needs one.
        juce::StringArray options;
        const char* format;
        int bits;
        bool isFloat;
    };
    const Case cases[] = {
        { "mono.wav", 1, 44100.0, {}, "WAV file", 24, false },
        { "stereo.wav", 2, 48000.0, {}, "WAV file", 24, false },
        { "float.wav", 2, 96000.0, { "--float" }, "WAV file", 32, true },
        { "mono.flac", 1, 48000.0, {}, "FLAC file", 24, false },
        { "stereo.flac", 2, 44100.0, {}, "FLAC file", 24, false },
    };
    for (const auto& c : cases)
    {
        // The input is a WAV in each case, for example in-mono.flac.wav, so only the output side
        // varies. The prefix keeps it apart from the output in the same folder.
        const auto in = folder / (juce::String ("in-") + c.output + ".wav");
        // Half a second is enough for the gain window, which ends at 0.4 s. At 44.1 kHz it gives
        // 22050 samples, and with the 4410 of the tail the output must hold 26460.
        testaudio::writeTones (in, c.sampleRate, c.channels, 0.5, { { 1000.0, toneLevel }, { 100.0, toneLevel } });
        auto options = c.options;
        options.addArray (cleanBellAt1k);
        const auto r = render (options, in, folder / c.output);
        ASSERT_EQ (r.exitCode, 0) << c.output << "\n"
                                  << r.output;

        const auto result = testaudio::read (folder / c.output);
        EXPECT_EQ (result.formatName, c.format) << c.output;
        EXPECT_EQ (result.audio.getNumChannels(), c.channels) << c.output;
        EXPECT_EQ (result.sampleRate, c.sampleRate) << c.output;
        EXPECT_EQ (result.bitsPerSample, c.bits) << c.output;
        EXPECT_EQ (result.usesFloat, c.isFloat) << c.output;
        // Input plus the 0.1 s tail, exactly.
        EXPECT_EQ (result.audio.getNumSamples(), (int) (c.sampleRate * 0.5) + (int) (c.sampleRate * 0.1)) << c.output;
        // The processing really happened in every format.
        const auto [at1k, at100] = toneGains (testaudio::read (in), result, 0);
        // Channel 0 is the one that mono and stereo cases both have.
        EXPECT_NEAR (at1k, 6.0, 0.5) << c.output;
        EXPECT_NEAR (at100, 0.0, 0.5) << c.output;
    }
}

TEST_F (CliRender, ReadsEveryInputFormat)
{
    for (const char* name : { "in.wav", "in.aiff", "in.flac", "in.ogg" })
    {
        const auto in = folder / name;
        testaudio::writeTones (in, 48000.0, 2, 0.5, { { 1000.0, toneLevel }, { 100.0, toneLevel } });
        const auto source = testaudio::read (in);
        // Without this stop, a codec that failed to write would look like a fault of the renderer
        // in the checks below.
        ASSERT_GT (source.audio.getNumSamples(), 0) << name << ": the test could not write it";

        // The extension is appended, as in in.ogg.wav, so the output is a WAV whatever the input
        // was and the names of the four passes never collide.
        const auto out = folder / (juce::String (name) + ".wav");
        const auto r = render (cleanBellAt1k, in, out);
        ASSERT_EQ (r.exitCode, 0) << name << "\n"
                                  << r.output;
        const auto result = testaudio::read (out);
        // 4800 is 0.1 s at 48 kHz. The length is counted from the decoded source, not from the
        // nominal 24000, so a codec that changes the count does not upset the check.
        EXPECT_EQ (result.audio.getNumSamples(), source.audio.getNumSamples() + 4800) << name;
        const auto [at1k, at100] = toneGains (source, result, 1);
        EXPECT_NEAR (at1k, 6.0, 0.5) << name;
        EXPECT_NEAR (at100, 0.0, 0.5) << name;
    }
}

// Oversampling delays the processor's output; the file must still line up
// with its input, at every quality.
TEST_F (CliRender, OutputLinesUpWithTheInput)
{
    // The fixed seed gives the same burst on each run, so a failure can be repeated.
    std::mt19937 random (7);
    // Noise resembles itself at one shift only. A steady tone would correlate equally well at each
    // whole period and could not tell which lag is right.
    std::normal_distribution<float> noise (0.0f, 0.05f);
    std::vector<float> samples (24000, 0.0f);
    // The burst fills samples 4000 to 7999 with silence on both sides. Lags of up to 300 either
    // way therefore read samples 3700 to 8299, well inside the file.
    for (size_t i = 4000; i < 8000; ++i)
        samples[i] = noise (random);
    const auto in = folder / "burst.wav";
    testaudio::writeSamples (in, 48000.0, { samples, samples });

    for (const char* quality : { "Normal", "4x", "16x" })
    {
        const auto out = folder / (juce::String (quality) + ".wav");
        const auto r = render ({ "--float", "--set", juce::String ("quality=") + quality }, in, out);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        const auto result = testaudio::read (out);

        int bestLag = 0;
        // Lower than the sum a silent output gives. With silence each sum is 0, the first lag of
        // -300 wins, and the check for 0 fails as it should.
        double best = -1.0;
        // A positive lag means the output comes late: audio delayed by 3 samples would give its
        // largest sum at lag 3.
        for (int lag = -300; lag <= 300; ++lag)
        {
            double sum = 0.0;
            for (int i = 4000; i < 8000; ++i)
                sum += samples[(size_t) i] * result.audio.getSample (0, i + lag);
            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }
        EXPECT_EQ (bestLag, 0) << "quality " << quality;
    }
}

TEST_F (CliRender, SamplesThatAreNotNumbersOrInfiniteBecomeSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // Values planted in the input at samples 100, 200 and 300, in this order, as many as the
        // row lists.
        std::vector<float> broken;
        // The text after the program's prefix. The rows cover singular, plural and mixed wording,
        // and the counts must match the planted values.
        const char* note;
    };
    const Case cases[] = {
        { { nan, nan }, "broken.wav holds 2 samples that are not numbers; they were rendered as silence" },
        { { inf }, "broken.wav holds 1 infinite sample; it was rendered as silence" },
        { { -inf, inf }, "broken.wav holds 2 infinite samples; they were rendered as silence" },
        { { nan, inf, -inf }, "broken.wav holds 1 sample that is not a number and 2 infinite ones; they were rendered as silence" },
    };
    for (const auto& c : cases)
    {
        // A constant 0.1 makes the expected range plain: nothing near full scale belongs in the
        // output.
        std::vector<float> samples (9600, 0.1f);
        for (size_t i = 0; i < c.broken.size(); ++i)
            samples[100 * (i + 1)] = c.broken[i];
        testaudio::writeSamples (folder / "broken.wav", 48000.0, { samples });

        // Both sample formats are tried, because float can store a NaN or an infinity and so would
        // show one that integer output hides.
        for (const char* out : { "broken-out.wav", "broken-out-float.wav" })
        {
            const auto r = render (juce::String (out).contains ("float") ? juce::StringArray ("--float") : juce::StringArray(),
                                   folder / "broken.wav", folder / out);
            ASSERT_EQ (r.exitCode, 0) << r.output;
            EXPECT_TRUE (r.output.contains (juce::String ("veltrane-render: note: ") + c.note + "\n")) << r.output;
            const auto result = testaudio::read (folder / out);
            // Asserting stops at the first bad sample instead of printing thousands of failures.
            for (int i = 0; i < result.audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (result.audio.getSample (0, i))) << out << " sample " << i;
            // An infinity limited to full scale would be finite and pass the loop above; this
            // bound catches it.
            EXPECT_LT (result.audio.getMagnitude (0, 0, result.audio.getNumSamples()), 0.5f) << out;
            // The next row uses the same names, and the renderer refuses an output that exists
            // unless it is forced.
            ASSERT_TRUE ((folder / out).deleteFile());
        }
    }
}

TEST_F (CliRender, FloatKeepsPeaksThatTwentyFourBitsClip)
{
    const auto in = folder / "loud.wav";
    // 0.8 raised by 6 dB is about 1.6, clearly over full scale. 0.3 s at 48 kHz is the 14400
    // samples measured below, which leaves out the tail.
    testaudio::writeTones (in, 48000.0, 1, 0.3, { { 100.0, 0.8f } });
    const juce::StringArray louder { "--set", "output_gain=6" };

    // A copy, so that the second render still runs without the float option.
    auto floatOptions = louder;
    floatOptions.add ("--float");
    ASSERT_EQ (render (floatOptions, in, folder / "float.wav").exitCode, 0);
    EXPECT_GT (testaudio::read (folder / "float.wav").audio.getMagnitude (0, 0, 14400), 1.4f);

    // Clipping is reported in the text but is no failure: the exit code stays 0.
    const auto clipped = render (louder, in, folder / "int.wav");
    ASSERT_EQ (clipped.exitCode, 0);
    EXPECT_TRUE (clipped.output.contains ("clipped")) << clipped.output;
    EXPECT_LE (testaudio::read (folder / "int.wav").audio.getMagnitude (0, 0, 14400), 1.0f);
}

TEST_F (CliRender, SummaryReportsPeaksAndBatchTotals)
{
    testaudio::writeTones (folder / "a.wav", 48000.0, 2, 0.5, { { 1000.0, 0.5f } }); // -6.02 dBFS
    testaudio::writeTones (folder / "b.wav", 44100.0, 1, 0.5, { { 1000.0, 0.5f } });
    auto args = cleanBellAt1k;
    // With an output folder all file arguments are inputs, and each output takes its input's name
    // with the new extension: a.wav becomes out/a.flac.
    args.addArray ({ "--out-dir", folder.path ("out"), "--flac", folder.path ("a.wav"), folder.path ("b.wav") });
    const auto r = CliProcess::run (args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // A 0.5 sine (-6.02 dBFS) through a +6 dB bell at its own frequency ends near 0 dBFS.
    EXPECT_TRUE (r.output.contains ("a.flac: 0.50 s stereo at 48000 Hz, peak in -6.02 dBFS, out ")) << r.output;
    // Cuts the text down to the number after ", out " on a.flac's line; getDoubleValue ignores
    // what follows it. A missing label would leave an empty string, which reads as 0 and would
    // pass, so the check above that demands the label belongs with this one.
    const auto outPeak = r.output.fromFirstOccurrenceOf ("a.flac", false, false).fromFirstOccurrenceOf (", out ", false, false);
    EXPECT_NEAR (outPeak.getDoubleValue(), 0.0, 0.5) << r.output;
    EXPECT_TRUE (r.output.contains ("b.flac: 0.50 s mono at 44100 Hz")) << r.output;
    // Two inputs of 0.5 s make 1.00 s. The tails are not counted, or it would say 1.20.
    EXPECT_TRUE (r.output.contains ("2 of 2 files rendered, 1.00 s of audio")) << r.output;
    EXPECT_TRUE (r.output.contains ("output THD")) << r.output;
    EXPECT_TRUE (r.output.contains ("x real time")) << r.output;
    EXPECT_TRUE ((folder / "out/a.flac").existsAsFile());
    EXPECT_TRUE ((folder / "out/b.flac").existsAsFile());
}

// Each file has its own processor: renders running side by side must not
// leak into each other, so every copy matches a render made alone.
TEST_F (CliRender, ParallelRendersMatchASingleRender)
{
    const auto alone = folder / "alone.wav";
    testaudio::writeTones (folder / "src.wav", 48000.0, 2, 0.5, { { 1000.0, 0.3f }, { 70.0, 0.3f } });
    const juce::StringArray preset { "--preset", "Master Harmonic Excite", "--float" };
    ASSERT_EQ (render (preset, folder / "src.wav", alone).exitCode, 0);

    auto args = preset;
    // Four jobs for four inputs, so that all of them can be in progress at once.
    args.addArray ({ "--out-dir", folder.path ("batch"), "-j", "4" });
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE ((folder / "src.wav").copyFileTo (folder / ("copy" + juce::String (i) + ".wav")));
        args.add (folder.path ("copy" + juce::String (i) + ".wav"));
    }
    const auto r = CliProcess::run (args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto reference = testaudio::read (alone);
    for (int i = 0; i < 4; ++i)
    {
        const auto copy = testaudio::read (folder / ("batch/copy" + juce::String (i) + ".wav"));
        // Asserted, because the loop below uses the copy's length to index the reference too.
        ASSERT_EQ (copy.audio.getNumSamples(), reference.audio.getNumSamples());
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < copy.audio.getNumSamples(); ++n)
                largest = std::max (largest, std::abs (copy.audio.getSample (ch, n) - reference.audio.getSample (ch, n)));
        // Exactly zero, with no tolerance: the same samples through the same settings must give
        // the same floats, and any difference means shared state.
        EXPECT_EQ (largest, 0.0f) << "copy " << i;
    }
}

TEST_F (CliRender, MoreThanTwoChannelsUseTheFirstTwo)
{
    const double rate = 48000.0;
    // The first two tones differ so that a swap shows, and the last two channels share 5 kHz as a
    // marker that must not reach the output.
    const double frequencies[] = { 1000.0, 300.0, 5000.0, 5000.0 };
    std::vector<std::vector<float>> channels (4, std::vector<float> (24000));
    for (size_t ch = 0; ch < 4; ++ch)
        for (size_t i = 0; i < channels[ch].size(); ++i)
            channels[ch][i] = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * frequencies[ch] * (double) i / rate);
    testaudio::writeSamples (folder / "quad.wav", rate, channels);

    const auto r = render ({ "--float" }, folder / "quad.wav", folder / "out.wav");
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("quad.wav has 4 channels; using the first two")) << r.output;

    const auto result = testaudio::read (folder / "out.wav");
    ASSERT_EQ (result.audio.getNumChannels(), 2);
    // The window runs from 0.1 to 0.4 s. The tolerance of 0.03 on 0.25 is about 1 dB, as the
    // default settings may colour the sound a little.
    EXPECT_NEAR (toneAmplitude (result.audio, 0, rate, 1000.0, 4800, 14400), 0.25, 0.03);
    EXPECT_NEAR (toneAmplitude (result.audio, 1, rate, 300.0, 4800, 14400), 0.25, 0.03);
    // 0.01 is 28 dB below the tone's level. 5 kHz here would mean that the dropped channels were
    // mixed in, and 1 kHz in the second channel that the first leaked into it.
    EXPECT_LT (toneAmplitude (result.audio, 0, rate, 5000.0, 4800, 14400), 0.01);
    EXPECT_LT (toneAmplitude (result.audio, 1, rate, 1000.0, 4800, 14400), 0.01);
}

TEST_F (CliRender, ListingsDescribeEveryParameter)
{
    const auto r = CliProcess::run ({ "--list-params" });
    ASSERT_EQ (r.exitCode, 0);
    // Trimmed first, so that the final newline does not count as one more line. One line per
    // parameter makes index 48 the last of 49.
    const auto lines = juce::StringArray::fromLines (r.output.trimEnd());
    EXPECT_EQ (lines.size(), 49);
    EXPECT_TRUE (r.output.contains ("b3_gain")) << r.output;
    EXPECT_TRUE (lines[0].startsWith ("input_gain"));
    EXPECT_TRUE (lines[48].startsWith ("b5_listen"));
    EXPECT_TRUE (r.output.contains ("-12 to 18 dB; default 0 dB"));
    EXPECT_TRUE (r.output.contains ("Normal, 4x, 16x, or 0 to 2; default 4x"));
    // Declared defaults, not their round trip through the skewed range (640.0001).
    EXPECT_TRUE (r.output.contains ("Band 3 Freq             20 to 20000 Hz; default 640 Hz\n")) << r.output;
    EXPECT_TRUE (r.output.contains ("Band 4 Freq             20 to 20000 Hz; default 2500 Hz\n")) << r.output;
    // The newline in the expected text matters: it proves that nothing, such as further digits,
    // follows the default.
    EXPECT_TRUE (r.output.contains ("Band 1 Q                0.1 to 10; default 0.71\n")) << r.output;
    EXPECT_EQ (CliProcess::run ({ "--help" }).exitCode, 0);
}

// WAV and AIFF files as recorders and pipes leave them: a header whose sizes
// were never filled in (0, or a writer's placeholder) holds audio up to the end
// of the file, and is rendered so, with a note. Sizes that are real and larger
// than the file still mean an input cut short.

#include "CliProcess.h"
#include "TempFolder.h"
#include "TestAudio.h"

#include "tools/AudioFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace
{
constexpr int renderFailed = 1;
constexpr double sampleRate = 48000.0;
constexpr int channels = 2;
// Frames, not samples: a stereo file holds twice as many values. At 24 bits each frame takes 6
// bytes, so the audio fills 144000.
constexpr int frames = 24000; // 0.5 s
// The 0.1 s that the renderer adds after the input, at 48 kHz.
constexpr int tailFrames = 4800;

// Single quotes, because run() wraps the whole command in double ones.
juce::String quoted (const juce::File& file)
{
    return file.getFullPathName().quoted ('\'');
}

// The command passes through two shells: the one std::system starts, then bash. It must hold no
// double quotes, since quoted() does not escape them. True means an exit status of 0; error text
// is dropped.
bool run (const juce::String& command)
{
    return std::system (("bash -c " + command.quoted ('"') + " 2>/dev/null").toRawUTF8()) == 0;
}

// What sox reads from the file, reading to its end whatever the header says.
std::vector<float> soxSamples (const juce::File& file, const juce::File& scratch)
{
    // Asks for headerless 32-bit floats, so the bytes can be copied straight into the vector. A
    // failed command gives an empty result, which the size checks then report.
    if (! run ("sox --ignore-length " + quoted (file) + " -t f32 " + quoted (scratch)))
        return {};
    juce::MemoryBlock bytes;
    scratch.loadFileAsData (bytes);
    std::vector<float> samples (bytes.getSize() / sizeof (float));
    std::memcpy (samples.data(), bytes.getData(), samples.size() * sizeof (float));
    // Deleted at once, because the folder's listing is compared after each case.
    scratch.deleteFile();
    return samples;
}

// What the renderer's own reader makes of the file, interleaved as sox gives it.
std::vector<float> rendererSamples (const juce::File& file, bool& toEnd)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    veltrane::render::InputFile input;
    if (veltrane::render::openInput (formats, file, input).isNotEmpty())
        return {};
    const auto length = (int) input.reader->lengthInSamples;
    juce::AudioBuffer<float> audio ((int) input.reader->numChannels, length);
    input.reader->read (&audio, 0, length, 0, true, true);
    // Asked after the read, since only reading can show that samples were lacking.
    if (input.isCutShort())
        return {};
    toEnd = input.lengthFromFileEnd;
    std::vector<float> samples;
    // Frame by frame, left then right, so that index i means the same sample here and in sox's
    // output.
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            samples.push_back (audio.getSample (ch, i));
    return samples;
}

// A complete file in memory whose 32-bit fields can be read and changed in the file's own byte
// order: little-endian for WAV, big-endian for AIFF. The offsets are not checked, so they must lie
// within the bytes.
struct Header
{
    juce::MemoryBlock bytes;
    bool bigEndian;

    juce::uint32 get (juce::int64 offset) const
    {
        const auto* p = static_cast<const juce::uint8*> (bytes.getData()) + offset;
        return bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p);
    }

    void set (juce::int64 offset, juce::uint32 value)
    {
        auto* p = static_cast<juce::uint8*> (bytes.getData()) + offset;
        // Takes the value from its lowest byte up. For 0x12345678 the 0x78 goes to p[0] in a WAV
        // and to p[3] in an AIFF.
        for (int i = 0; i < 4; ++i)
            p[bigEndian ? 3 - i : i] = (juce::uint8) (value >> (8 * i));
    }

    // Where the chunk's id is, walking the chunks from the first.
    juce::int64 find (const char* id) const
    {
        // The first chunk follows 12 bytes: the outer id, its size and the form type. Each step is
        // the 8-byte chunk header, the size and a padding byte when the size is odd, so a chunk of
        // size 5 moves on by 14. The walk trusts the sizes, so chunks must be found before their
        // sizes are edited.
        for (juce::int64 at = 12; at + 8 <= (juce::int64) bytes.getSize(); at += 8 + get (at + 4) + (get (at + 4) & 1))
            if (std::memcmp (static_cast<const char*> (bytes.getData()) + at, id, 4) == 0)
                return at;
        ADD_FAILURE() << "no " << id << " chunk";
        return 0;
    }
};

// How a case damages the header of a complete file.
using Edit = std::function<void (Header&)>;

struct Case
{
    const char* what;
    const char* source; // "wav" or "aiff": written whole by JUCE, then edited; else a sox pipe command's output type
    Edit edit;
    // Cutting 4 bytes breaks the last 6-byte frame, so one whole frame is lost and the row expects
    // frames - 1.
    int cutBytes; // from the end of the file
    // The length must come from the end of the file, and the renderer must say so in a note.
    bool readsToEnd;
    // The render must fail and name the missing audio instead.
    bool cutShort;
    int audioFrames = frames; // what there is to read
};
} // namespace

TEST (CliUnfinishedHeader, AudioPresentIsReadToTheEndAsSoxReadsIt)
{
    TempFolder folder;
    const auto wavBase = folder / "base.wav";
    const auto aiffBase = folder / "base.aiff";
    testaudio::writeTones (wavBase, sampleRate, channels, (double) frames / sampleRate, { { 440.0, 0.25f }, { 3000.0, 0.1f } });
    testaudio::writeTones (aiffBase, sampleRate, channels, (double) frames / sampleRate, { { 440.0, 0.25f }, { 3000.0, 0.1f } });
    // Checked up front, as otherwise each case would fail with an empty sample list and no hint of
    // the cause.
    ASSERT_TRUE (run ("command -v sox >/dev/null")) << "sox is missing (scripts/install-deps installs it)";

    // WAV: RIFF size at 4, the data chunk's size after its id.
    const auto wav = [] (std::optional<juce::uint32> riff, std::optional<juce::uint32> data) -> Edit {
        // Captured by value, because the edit runs long after the arguments of the call that made
        // it are gone. A nullopt leaves its field untouched.
        return [=] (Header& h) {
            const auto chunk = h.find ("data");
            if (data)
                h.set (chunk + 4, *data);
            // The RIFF size counts from byte 8. With the data chunk at offset X its header ends at
            // X + 8, so a size that reaches just that far is X.
            if (riff)
                h.set (4, *riff == 0x12345678 ? (juce::uint32) chunk : *riff); // 0x12345678: up to the data only
        };
    };
    // AIFF: FORM size at 4, COMM's frame count, SSND's size (its offset and block size fields counted).
    const auto aiff = [] (juce::uint32 form, juce::uint32 count, juce::uint32 ssnd) -> Edit {
        return [=] (Header& h) {
            const auto comm = h.find ("COMM");
            const auto data = h.find ("SSND");
            // In COMM the frame count follows 8 bytes of chunk header and 2 of channel count. Both
            // chunks are located before this, because the new SSND size could mislead the walk.
            h.set (comm + 10, count);
            h.set (data + 4, ssnd);
            // Here 16 bytes come before the audio: the chunk header, the offset and the block
            // size. Less the 8 that FORM does not count, that is data + 8.
            h.set (4, form == 0x12345678 ? (juce::uint32) (data + 8) : form);
        };
    };
    // A declared data size of frames * 6 + 60000 claims 204000 bytes where 144000 exist. Cutting
    // frames * 2 removes 48000 of them and leaves 16000 frames, the 0.33 s expected in the error
    // text.
    const Case cases[] = {
        { "recorder stopped: data 0, RIFF up to the data", "wav", wav (0x12345678, 0), 0, true, false },
        { "recorder stopped: data 0, RIFF 0", "wav", wav (0, 0), 0, true, false },
        { "recorder stopped, then cut mid-frame", "wav", wav (0x12345678, 0), 4, true, false, frames - 1 },
        { "pipe: data and RIFF 0xFFFFFFFF", "wav", wav (0xFFFFFFFFu, 0xFFFFFFFFu), 0, true, false },
        { "pipe: data and RIFF 0x7FFFFFFF", "wav", wav (0x7FFFFFFFu, 0x7FFFFFFFu), 0, true, false },
        { "data runs past the end, RIFF 0xFFFFFFFF", "wav", wav (0xFFFFFFFFu, frames * 6 + 60000), 0, true, false },
        { "data runs past the end, RIFF 0", "wav", wav (0, frames * 6 + 60000), 0, true, false },
        { "RIFF 0, data size right", "wav", wav (0, std::nullopt), 0, false, false },
        { "sizes real, file cut to two thirds", "wav", wav (std::nullopt, std::nullopt), frames * 2, false, true },
        { "sox into a pipe", "-t wav", {}, 0, true, false },
        { "sox into a pipe, 32-bit float", "-e floating-point -b 32 -t wav", {}, 0, true, false },
        { "AIFF recorder stopped: no frames, SSND empty", "aiff", aiff (0x12345678, 0, 8), 0, true, false },
        { "AIFF pipe: 0xFFFFFFFF everywhere", "aiff", aiff (0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), 0, true, false },
        { "AIFF sizes real, file cut to two thirds", "aiff", {}, frames * 2, false, true },
        { "sox into a pipe, AIFF", "-t aiff", {}, 0, true, false },
        { "sox into a pipe, AIFF-C", "-t aifc", {}, 0, true, false },
    };

    // The reference comes from the undamaged WAV, so a case is also held to the right audio and
    // not just to agreement between two readers.
    const auto expected = soxSamples (wavBase, folder / "scratch.f32");
    ASSERT_EQ (expected.size(), (size_t) frames * channels);
    for (const auto& c : cases)
    {
        // Outputs of the case before would be refused as existing, and an input of the other type
        // would blur the listing.
        for (const char* name : { "in.wav", "in.aiff", "out.wav" })
            (folder / name).deleteFile();
        // An exact match means a base file to edit; a longer string holds options for sox.
        const bool edited = juce::String (c.source) == "wav" || juce::String (c.source) == "aiff";
        const bool isAiff = juce::String (c.source).contains ("aif");
        const auto in = folder / (juce::String ("in.") + (isAiff ? "aiff" : "wav"));
        if (edited)
        {
            Header header { {}, isAiff };
            ASSERT_TRUE ((isAiff ? aiffBase : wavBase).loadFileAsData (header.bytes));
            // Rows without an edit carry an empty function, and calling one throws.
            if (c.edit)
                c.edit (header);
            const auto size = (int) header.bytes.getSize() - c.cutBytes;
            ASSERT_TRUE (in.replaceWithData (header.bytes.getData(), (size_t) size));
        }
        else
        {
            // Through cat, so that sox writes into a pipe and cannot fix its header.
            ASSERT_TRUE (run ("sox " + quoted (wavBase) + " -t raw - | sox -t raw -r 48000 -e signed -b 24 -c 2 - "
                              + c.source + " - | cat > " + quoted (in)))
                << c.what;
        }
        // Taken before the render, so that the checks below can tell precisely what the run added.
        const auto inputs = folder.fileNames();
        const auto out = folder / "out.wav";

        const auto r = CliProcess::run ({ in.getFullPathName(), out.getFullPathName() });
        if (c.cutShort)
        {
            EXPECT_EQ (r.exitCode, renderFailed) << c.what << "\n"
                                                 << r.output;
            EXPECT_TRUE (r.output.startsWith ("veltrane-render: error: " + in.getFullPathName() + " is cut short: only 0.33 s of the 0.50 s"))
                << c.what << "\n"
                << r.output;
            EXPECT_EQ (r.output.trimEnd().indexOfChar ('\n'), -1) << c.what << ": one line only\n"
                                                                  << r.output;
            EXPECT_EQ (folder.fileNames(), inputs) << c.what << ": nothing left behind";
            continue;
        }

        const auto sox = soxSamples (in, folder / "scratch.f32");
        bool toEnd = false;
        const auto ours = rendererSamples (in, toEnd);
        // Shows that the test file itself holds the expected audio before the renderer is judged
        // by it.
        EXPECT_EQ (sox.size(), (size_t) c.audioFrames * channels) << c.what << ": the whole of the audio is in the file";
        EXPECT_EQ (ours.size(), sox.size()) << c.what;
        float worst = 0.0f;
        // Measures the renderer against sox and sox against the reference. The shorter length
        // bounds the loop, so a mismatch already reported above does not read past either vector.
        for (size_t i = 0; i < std::min (ours.size(), sox.size()); ++i)
            worst = std::max ({ worst, std::abs (ours[i] - sox[i]), std::abs (sox[i] - expected[i]) });
        // A 24-bit step is 2^-23, about 1.19e-7, so a sample that is off by a single step already
        // fails.
        EXPECT_LT (worst, 3.0e-8f) << c.what << ": a quarter of a 24-bit step";
        EXPECT_EQ (toEnd, c.readsToEnd) << c.what;

        EXPECT_EQ (r.exitCode, 0) << c.what << "\n"
                                  << r.output;
        // The figure stays 0.50 s for the row with one frame less, as 23999 / 48000 rounds to it.
        const auto note = "veltrane-render: note: " + in.getFileName()
                          + "'s header does not give the length of its audio (as a pipe or an unfinished recording leaves it); "
                            "rendered the 0.50 s it holds, up to the end of the file\n";
        const auto lines = juce::StringArray::fromLines (r.output.trimEnd());
        if (c.readsToEnd)
        {
            EXPECT_TRUE (r.output.startsWith (note)) << c.what << "\n"
                                                     << r.output;
            EXPECT_EQ (lines.size(), 2) << c.what << ": the note and the summary\n"
                                        << r.output;
        }
        else
        {
            EXPECT_EQ (lines.size(), 1) << c.what << ": the summary only\n"
                                        << r.output;
        }
        // 24000 + 4800 = 28800 frames, or 28799 for the input cut mid-frame.
        EXPECT_EQ (testaudio::read (out).audio.getNumSamples(), c.audioFrames + tailFrames) << c.what;
        auto rendered = inputs;
        rendered.add ("out.wav");
        rendered.sort (false);
        EXPECT_EQ (folder.fileNames(), rendered) << c.what << ": the output and nothing else";
    }
}

// Whatever the size fields say, a length taken from the end of the file is
// exactly what the file holds: reading it never runs short, and nothing past
// the end is made up.
TEST (CliUnfinishedHeader, LengthsFromTheFileEndNeverRunPastIt)
{
    TempFolder folder;
    // Seeded, so that a failing trial number points to the same header on the next run.
    juce::Random random (26);
    // Counts the trials that reach the checks, as many are skipped.
    int fromEnd = 0;
    for (const char* format : { "wav", "aiff" })
    {
        const auto base = folder / (juce::String ("base.") + format);
        testaudio::writeTones (base, sampleRate, channels, 0.05, { { 440.0, 0.25f } });
        Header whole { {}, juce::String (format) == "aiff" };
        ASSERT_TRUE (base.loadFileAsData (whole.bytes));
        const bool isAiff = whole.bigEndian;
        // Offsets are taken from the intact header; after the edits a walk could go astray.
        const auto data = whole.find (isAiff ? "SSND" : "data");
        std::vector<juce::int64> fields { 4, data + 4 };
        if (isAiff)
            fields.push_back (whole.find ("COMM") + 10);

        for (int trial = 0; trial < 300; ++trial)
        {
            auto header = whole;
            for (const auto field : fields)
            {
                // Mixes tiny sizes, large placeholders, the file's size, the true value and its
                // neighbours, and random numbers. True values are read from the intact copy.
                const juce::uint32 choices[] = { 0u, 1u, 8u, 0x7F000000u, 0x7FFFF000u, 0x7FFFFFFFu, 0xFFFFFFFFu,
                                                 (juce::uint32) header.bytes.getSize(), whole.get (field),
                                                 whole.get (field) + 1, whole.get (field) - 1, (juce::uint32) random.nextInt() };
                // Half of the fields on average stay right, which yields headers that are only
                // partly damaged.
                if (random.nextBool())
                    header.set (field, choices[random.nextInt ((int) std::size (choices))]);
            }
            // At most 1999 bytes go, out of 14400 of audio, so the header stays complete and some
            // audio is left.
            const auto cut = random.nextBool() ? random.nextInt (2000) : 0;
            const auto in = folder / (juce::String ("in.") + format);
            ASSERT_TRUE (in.replaceWithData (header.bytes.getData(), header.bytes.getSize() - (size_t) cut));

            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            veltrane::render::InputFile input;
            // Refused files and lengths taken from the header are outside this rule and are passed
            // over.
            if (veltrane::render::openInput (formats, in, input).isNotEmpty() || ! input.lengthFromFileEnd)
                continue;
            ++fromEnd;
            const auto length = (int) input.reader->lengthInSamples;
            // Keeps the buffer from having no samples when the length is 0.
            juce::AudioBuffer<float> audio ((int) input.reader->numChannels, std::max (1, length));
            input.reader->read (&audio, 0, length, 0, true, true);
            EXPECT_FALSE (input.isCutShort()) << format << " trial " << trial;
            const auto audioStart = data + (isAiff ? 16 : 8);
            // Counts whole 6-byte frames from the start of the audio to the end of the file, which
            // presumes that the audio chunk is the last. With 1000 bytes cut, 13400 / 6 gives 2233
            // and the 2 bytes over are dropped.
            EXPECT_EQ (length, (int) ((in.getSize() - audioStart) / (channels * 3))) << format << " trial " << trial;
        }
    }
    // Of 600 trials, so that a change that made them all skip could not pass unnoticed.
    EXPECT_GT (fromEnd, 100) << "the trials reach the repaired headers";
}

#include "CliProcess.h"
#include "TempFolder.h"
#include "TestAudio.h"

#include "tools/BatchRender.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

using veltrane::render::RenderProgress;

TEST (BatchProgress, WeighsFilesByTheirLength)
{
    struct Case
    {
        std::vector<std::pair<double, double>> filesSecondsAndDone;
        double expected;
    };
    const Case cases[] = {
        { { { 600.0, 0.0 }, { 8.0, 1.0 }, { 8.0, 1.0 } }, 16.0 / 616.0 }, // two short files done, the long one not begun
        { { { 600.0, 0.5 }, { 8.0, 0.0 }, { 8.0, 0.0 } }, 300.0 / 616.0 },
        { { { 10.0, 1.0 }, { 0.0, 0.0 } }, 1.0 }, // a file that failed or cannot be read weighs nothing
        { { { 0.0, 0.0 } }, 0.0 },
    };
    for (const auto& c : cases)
    {
        std::vector<RenderProgress> progress (c.filesSecondsAndDone.size());
        for (size_t i = 0; i < progress.size(); ++i)
        {
            progress[i].durationSeconds = c.filesSecondsAndDone[i].first;
            progress[i].fraction = c.filesSecondsAndDone[i].second;
        }
        EXPECT_NEAR (veltrane::render::overallFraction (progress), c.expected, 1.0e-9);
    }
}

namespace
{
// A pseudo-terminal for the renderer's stderr, so that it draws its progress bar.
class Terminal
{
public:
    Terminal()
    {
        ours = posix_openpt (O_RDWR | O_NOCTTY);
        if (ours >= 0 && grantpt (ours) == 0 && unlockpt (ours) == 0)
            theirs = open (ptsname (ours), O_RDWR | O_NOCTTY);
    }
    ~Terminal()
    {
        closeTheirs();
        if (ours >= 0)
            close (ours);
    }

    bool isOpen() const { return theirs >= 0; }
    int theirSide() const { return theirs; }
    void closeTheirs()
    {
        if (theirs >= 0)
            close (theirs);
        theirs = -1;
    }

    // Collects what arrives within the timeout; false once the other side is gone.
    bool readFor (int milliseconds)
    {
        pollfd p { ours, POLLIN, 0 };
        if (poll (&p, 1, milliseconds) <= 0)
            return true;
        char chunk[4096];
        const auto n = read (ours, chunk, sizeof (chunk));
        if (n <= 0)
            return false;
        text += juce::String::fromUTF8 (chunk, (int) n);
        return true;
    }

    juce::String text;

private:
    int ours = -1, theirs = -1;
};
} // namespace

// Stopped files are not done: the bar must not jump to 100 % on its way out,
// and the closing line names the file.
TEST (BatchProgress, InterruptedBarNeverShowsDone)
{
    TempFolder folder;
    testaudio::writeTones (folder / "long.wav", 48000.0, 2, 10.0, { { 440.0, 0.25f } });
    Terminal terminal;
    ASSERT_TRUE (terminal.isOpen());
    CliProcess render ({ "--block", "1", folder.path ("long.wav"), folder.path ("out.wav") }, terminal.theirSide());
    terminal.closeTheirs(); // the renderer holds it now: reading ends when it exits
    ASSERT_GT (render.pid(), 0);

    for (int i = 0; i < 200 && ! terminal.text.contains ("%  long.wav"); ++i)
        ASSERT_TRUE (terminal.readFor (50)) << terminal.text;
    ASSERT_TRUE (terminal.text.contains ("%  long.wav")) << "no bar drawn:\n"
                                                         << terminal.text;
    kill (render.pid(), SIGINT);

    while (terminal.readFor (1000))
    {
    }
    EXPECT_EQ (render.finish().exitCode, 130) << terminal.text;
    EXPECT_FALSE (terminal.text.contains ("100%")) << terminal.text;
    EXPECT_TRUE (terminal.text.contains ("error: interrupted while rendering " + folder.path ("long.wav"))) << terminal.text;
    EXPECT_EQ (folder.fileNames(), juce::StringArray ("long.wav"));
}

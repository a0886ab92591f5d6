// Where the renderer writes until a file is complete: an unnamed file (Linux,
// O_TMPFILE) that even SIGKILL cannot leave behind, or, where the filesystem
// has none, a hidden file named with the process id, which the next render into
// that folder removes once its process is gone. Both paths replace an output in
// one step and never write over the input.

#include "CliProcess.h"
#include "TempFolder.h"
#include "TestAudio.h"

#include "tools/PendingOutput.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Also the exit code when an output is refused because it exists or is the input.
constexpr int renderFailed = 1;
// SIGKILL is 9, so this is 137, the shell's convention for a process ended by a signal.
constexpr int killed = 128 + SIGKILL;

enum class Temporary
{
    unnamed,
    named
};

const char* describe (Temporary t)
{
    return t == Temporary::unnamed ? "unnamed temporary file" : "named temporary file";
}

// Asks by trying, since support depends on the filesystem as well as on the system. A file opened
// this way has no name, so closing it removes it and the probe leaves no trace in the folder.
bool unnamedFilesWorkIn (const juce::File& folder)
{
#ifdef O_TMPFILE
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // Whatever the reason for the failure, the cases that need unnamed files are then skipped.
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
#else
    return false;
#endif
}

// The renderers started while this lives write through named temporary files.
class ScopedTemporary
{
public:
    // The variable is set in the test's own process and inherited by the renderers it starts. For
    // an unnamed case nothing is set, and the renderer chooses by itself.
    explicit ScopedTemporary (Temporary t)
    {
        if (t == Temporary::named)
            setenv (veltrane::render::PendingOutput::namedOnlyVariable, "1", 1);
    }
    // Runs on an early return from a failed ASSERT too, so the setting does not reach later tests.
    // It clears the variable outright, so two of these must not overlap.
    ~ScopedTemporary() { unsetenv (veltrane::render::PendingOutput::namedOnlyVariable); }
};

juce::String hostName()
{
    // Zero-filled and passed one byte short, so the name stays terminated even if it is cut to
    // fit.
    char name[256] = {};
    gethostname (name, sizeof (name) - 1);
    return juce::String::fromUTF8 (name);
}

juce::String partName (const juce::String& output, pid_t pid, const juce::String& host = hostName())
{
    return "." + output + "." + juce::String ((int) pid) + "@" + host + ".part";
}

// The id of a process that has ended.
pid_t endedProcess()
{
    // The child leaves by _exit, so it runs none of the test program's exit handlers and flushes
    // no copied buffers. Waiting for it matters: until then it is a zombie whose id still counts
    // as existing.
    const pid_t child = fork();
    if (child == 0)
        _exit (0);
    waitpid (child, nullptr, 0);
    return child;
}

// Gives 0 when the file cannot be examined.
ino_t inodeOf (const juce::File& file)
{
    struct stat info
    {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

class CliTemporaryFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 20 s is 960000 frames, enough work to be interrupted. The short file serves the runs
        // that are meant to finish.
        testaudio::writeTones (folder / "long.wav", 48000.0, 2, 20.0, { { 440.0, 0.25f } });
        testaudio::writeTones (folder / "short.wav", 48000.0, 2, 0.1, { { 440.0, 0.25f } });
        // Taken after both are written: the baseline to which the listing checks add the names
        // they expect.
        inputs = folder.fileNames();
    }

    // Whether the path can be taken here; an unnamed file needs a filesystem that has them.
    bool available (Temporary t) const { return t == Temporary::named || unnamedFilesWorkIn (folder.dir); }

    // Folder listings are compared as whole arrays, so the order counts. The sort is
    // case-sensitive and puts hidden names beginning with a dot first.
    juce::StringArray inputsAnd (juce::StringArray more) const
    {
        more.addArray (inputs);
        more.sort (false);
        return more;
    }

    TempFolder folder;
    juce::StringArray inputs;
};
} // namespace

TEST_F (CliTemporaryFiles, AKilledRenderLeavesNothingOrWhatTheNextRunRemoves)
{
    struct Case
    {
        Temporary killedRun;
        Temporary nextRun;
    };
    // Unnamed followed by named is left out because an unnamed run leaves nothing for the next one
    // to remove.
    const Case cases[] = {
        { Temporary::unnamed, Temporary::unnamed },
        { Temporary::named, Temporary::named },
        { Temporary::named, Temporary::unnamed },
    };
    const auto out = folder / "out.wav";
    // Counts the rows that were really tried, so that skipping cannot pass for success.
    int ran = 0;
    for (const auto& c : cases)
    {
        if (! available (c.killedRun) || ! available (c.nextRun))
            continue;
        ++ran;
        const auto what = juce::String (describe (c.killedRun)) + ", then " + describe (c.nextRun);
        {
            const ScopedTemporary temporary (c.killedRun);
            // One-sample blocks keep the render busy long enough to be killed.
            CliProcess render ({ "--block", "1", folder.path ("long.wav"), out.getFullPathName() });
            // Needed before the kill below: an id of 0 would signal the test's own process group,
            // and -1 every process it may signal.
            ASSERT_GT (render.pid(), 0);
            ASSERT_TRUE (render.waitUntilWritingInto (folder.dir)) << what << ": the render never started writing";
            const auto part = partName ("out.wav", render.pid());
            if (c.killedRun == Temporary::unnamed)
                EXPECT_EQ (folder.fileNames(), inputs) << what << ": nothing has a name while it is written";
            else
                EXPECT_EQ (folder.fileNames(), inputsAnd ({ part })) << what;

            // SIGKILL cannot be caught, so no clean-up code in the renderer gets to run.
            kill (render.pid(), SIGKILL);
            // Besides checking the code, this waits until the process is gone; the next run
            // removes a part file only then.
            EXPECT_EQ (render.finish().exitCode, killed) << what;
            if (c.killedRun == Temporary::unnamed)
            {
                EXPECT_EQ (folder.fileNames(), inputs) << what << ": nothing left behind";
                continue;
            }
            EXPECT_EQ (folder.fileNames(), inputsAnd ({ part })) << what << ": what a killed process cannot remove";
        }

        // The first setting has gone with its block by now, so its destructor cannot clear this
        // one.
        const ScopedTemporary temporary (c.nextRun);
        const auto next = CliProcess::run ({ "-q", folder.path ("short.wav"), folder.path ("next.wav") });
        EXPECT_EQ (next.exitCode, 0) << what << "\n"
                                     << next.output;
        EXPECT_EQ (folder.fileNames(), inputsAnd ({ "next.wav" })) << what << ": the next run into the folder removed it";
        (folder / "next.wav").deleteFile();
    }
    EXPECT_GT (ran, 0);
}

TEST_F (CliTemporaryFiles, OnlyTheLeftoversOfEndedProcessesOnThisMachineAreRemoved)
{
    const auto ended = endedProcess();
    struct Leftover
    {
        juce::String name;
        bool stale;
    };
    // Stale rows must vanish. Each of the others breaks one condition for removal, and so shows
    // that the renderer does not delete on a loose match.
    const Leftover leftovers[] = {
        { partName ("out.wav", ended), true },
        { partName ("other take.flac", ended), true },
        { partName ("out.wav", getpid()), false },                                // this test runs
        { partName ("out.wav", ended, "elsewhere"), false },                      // another machine's, on a shared folder
        { ".out.wav.0123456789abcdef.part", false },                              // no process id
        { partName ("out.wav", ended).substring (1), false },                     // not hidden: not ours
        { "." + juce::String ((int) ended) + "@" + hostName() + ".part", false }, // no output's name
        { partName ("out.wav", ended) + ".txt", false },
    };
    for (const auto temporary : { Temporary::unnamed, Temporary::named })
    {
        if (! available (temporary))
            continue;
        juce::StringArray kept;
        for (const auto& leftover : leftovers)
        {
            // Written anew on each pass, because the render before it has removed the stale ones.
            ASSERT_TRUE ((folder / leftover.name).replaceWithText ("left over"));
            if (! leftover.stale)
                kept.add (leftover.name);
        }
        const ScopedTemporary scoped (temporary);
        const auto r = CliProcess::run ({ "-q", folder.path ("short.wav"), folder.path ("out.wav") });
        EXPECT_EQ (r.exitCode, 0) << describe (temporary) << "\n"
                                  << r.output;
        kept.add ("out.wav");
        EXPECT_EQ (folder.fileNames(), inputsAnd (kept)) << describe (temporary);
        // Leaves the folder with the inputs alone, as the next pass and its existing-output check
        // expect.
        for (const auto& name : kept)
            (folder / name).deleteFile();
    }
}

TEST_F (CliTemporaryFiles, AnOutputIsReplacedInOneStepAndTheInputNever)
{
    for (const auto temporary : { Temporary::unnamed, Temporary::named })
    {
        if (! available (temporary))
            continue;
        const ScopedTemporary scoped (temporary);
        const auto what = describe (temporary);
        const auto out = folder / "out.wav";
        ASSERT_TRUE (out.replaceWithText ("keep me"));
        // The inode identifies the file behind the name: writing over it would keep the number,
        // while renaming a new file into place changes it.
        const auto before = inodeOf (out);
        const juce::StringArray args { folder.path ("short.wav"), out.getFullPathName() };

        auto refused = CliProcess::run (args);
        EXPECT_EQ (refused.exitCode, renderFailed) << what << "\n"
                                                   << refused.output;
        EXPECT_EQ (out.loadFileAsString(), "keep me") << what;

        // A reader that has the old file open goes on reading the old file: it
        // was replaced, not written over.
        juce::FileInputStream reader (out);
        // The open stream also keeps the old inode in use, so its number cannot be given to the
        // new file and the comparison below stays meaningful.
        ASSERT_TRUE (reader.openedOk());
        auto forced = args;
        forced.insert (0, "--force");
        const auto r = CliProcess::run (forced);
        EXPECT_EQ (r.exitCode, 0) << what << "\n"
                                  << r.output;
        EXPECT_EQ (reader.readEntireStreamAsString(), "keep me") << what;
        EXPECT_NE (inodeOf (out), before) << what;
        EXPECT_EQ (testaudio::read (out).formatName, "WAV file") << what;

        // The input, under another name, is refused even when forced.
        const auto link = folder / "link.wav";
        // A symbolic link, so comparing the two paths as text would not reveal that they are the
        // same file.
        ASSERT_TRUE ((folder / "short.wav").createSymbolicLink (link, true));
        const auto inputBytes = (folder / "short.wav").getSize();
        const auto self = CliProcess::run ({ "--force", folder.path ("short.wav"), link.getFullPathName() });
        EXPECT_EQ (self.exitCode, renderFailed) << what << "\n"
                                                << self.output;
        EXPECT_TRUE (self.output.contains ("output is the input file")) << what << "\n"
                                                                        << self.output;
        // An input opened for writing would have been emptied or resized by now.
        EXPECT_EQ ((folder / "short.wav").getSize(), inputBytes) << what;

        EXPECT_EQ (folder.fileNames(), inputsAnd ({ "link.wav", "out.wav" })) << what << ": nothing else left";
        link.deleteFile();
        out.deleteFile();
    }
}

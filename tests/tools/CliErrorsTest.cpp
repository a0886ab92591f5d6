/*
 * Runs the renderer as a child process with arguments, files and permissions that it has to
 * refuse, and checks the exit code, the wording of the error line and what is left in the folder.
 * The fixture prepares a short valid input and two small text files that are not audio. Single
 * failures go through one shared check, while a batch with one bad input and an interrupted render
 * are checked piece by piece. Two tests compare the folder with a fixed list of names, so a file
 * added to the fixture has to be added there too.
 */
#include "CliProcess.h"
#include "TempFolder.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int renderFailed = 1;
constexpr int usage = 2;

class CliErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testaudio::writeTones (input, 48000.0, 2, 0.2, { { 440.0, 0.25f } });
        (folder / "not-audio.wav").replaceWithText ("this is not a WAV file\n");
        (folder / "a-file").replaceWithText ("x");
    }

    TempFolder folder;
    // Built from folder, so it has to stay declared after it: members are initialised in
    // declaration order.
    juce::File input = folder / "in.wav";
};

// Uses EXPECT throughout, so a mismatch is reported and the caller still goes on to its clean-up,
// such as restoring permissions. It does not look at the folder; callers check that themselves.
void expectOneLineError (const CliProcess::Result& r, int exitCode, const juce::String& message, const juce::String& what)
{
    EXPECT_EQ (r.exitCode, exitCode) << what << "\n"
                                     << r.output;
    EXPECT_TRUE (r.output.startsWith ("veltrane-render: error: ")) << what << "\n"
                                                                   << r.output;
    EXPECT_TRUE (r.output.contains (message)) << what << "\n"
                                              << r.output;
    EXPECT_EQ (r.output.trimEnd().indexOfChar ('\n'), -1) << what << ": one line only\n"
                                                          << r.output;
}
} // namespace

// Exit 2 for what is wrong with the command line or the settings it names
// (refused before any audio file is opened, creating nothing), 1 for what is
// wrong with an audio file or where its output would go.
TEST_F (CliErrors, EveryFailureIsOneLineAndNonZero)
{
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        juce::String message;
    };
    const auto in = input.getFullPathName();
    const auto out = folder.path ("out.wav");
    const auto rendered = folder.path ("rendered");
    ASSERT_TRUE ((folder / "presets.veltranepreset").createDirectory());
    // Some 29900 characters (23 times 1300) built from a real preset name. The expected reply is
    // the plain pointer to --list-presets, whereas the slightly misspelt "Master Harmonic Excit"
    // must bring a suggestion.
    const auto longName = juce::String::repeatedString ("Master Harmonic Excite ", 1300);
    // Some --out-dir cases name folders that do not exist yet, "rendered" and "new/deeper", so
    // that a folder created too early would show in the listing below.
    const std::vector<Case> cases = {
        { { folder.path ("missing.wav"), out }, renderFailed, "input not found: " + folder.path ("missing.wav") },
        { { folder.path ("not-audio.wav"), out }, renderFailed, "unsupported or damaged audio file" },
        { { folder.dir.getFullPathName(), out }, renderFailed, "input is a folder" },
        { { in, folder.path ("a-file/out.wav") }, renderFailed, "output folder does not exist" },
        { { in, folder.path ("nowhere/out.wav") }, renderFailed, "output folder does not exist" },
        { { in, in, "--force" }, renderFailed, "output is the input file" },
        { { "-q", "--out-dir", folder.path ("new/deeper"), folder.path ("missing.wav") }, renderFailed, "input not found: " },
        { { in, folder.path ("out.mp3") }, usage, "unsupported output format '.mp3' for " + folder.path ("out.mp3") },
        { { in, folder.path ("out") }, usage, "no output format: " + folder.path ("out") + " has no extension (use .wav or .flac)" },
        { { in, folder.path ("out.flac"), "--float" }, usage, "--float needs a .wav output" },
        { { "--out-dir", rendered, "--float", "--flac", in }, usage, "--float needs .wav outputs and cannot go with --flac" },
        { { "--out-dir", folder.path ("a-file"), in }, usage, "--out-dir is a file, not a folder: " + folder.path ("a-file") },
        { { "--out-dir", rendered, "--set", "b9_gain=3", in }, usage, "unknown parameter 'b9_gain'" },
        { { "--out-dir", rendered, "--preset", "No Such Preset", in }, usage, "unknown preset 'No Such Preset'" },
        { { "--bogus", in, out }, usage, "unknown option '--bogus'" },
        { { in }, usage, "missing OUTPUT" },
        { { "--set", "b9_gain=3", in, out }, usage, "unknown parameter 'b9_gain'" },
        { { "--set", "b3_gain=40", in, out }, usage, "b3_gain: 40 is out of range (-12 to 18 dB)" },
        { { "--set", "b3_type=Velvet", in, out }, usage, "b3_type: 'Velvet' is not a choice" },
        { { "--preset", "No Such Preset", in, out }, usage, "unknown preset 'No Such Preset'" },
        { { "--preset", "Master Harmonic Excit", in, out }, usage, "did you mean: \"Master Harmonic Excite\"" },
        { { "--preset", longName, in, out }, usage, "unknown preset '" + longName + "' (see --list-presets)" },
        { { "--preset", folder.path ("presets.veltranepreset"), in, out }, usage, "preset file is a folder, not a file: " + folder.path ("presets.veltranepreset") },
        { { "--state", folder.path ("a-file"), in, out }, usage, "not a Veltrane state file" },
        { { "--state", folder.dir.getFullPathName(), in, out }, usage, "state file is a folder, not a file: " + folder.dir.getFullPathName() },
        { { "--state", folder.path ("missing.state"), in, out }, usage, "state file not found: " + folder.path ("missing.state") },
        { { "--block", "0", in, out }, usage, "--block expects a whole number" },
        { { "--block", "many", in, out }, usage, "got 'many'" },
    };
    for (const auto& c : cases)
    {
        const auto what = c.args.joinIntoString (" ").substring (0, 200);
        expectOneLineError (CliProcess::run (c.args), c.exitCode, c.message, what);
        // The expected names include a folder, presets.veltranepreset, so the listing covers
        // folders as well as files and a stray output folder would be noticed.
        EXPECT_EQ (folder.fileNames(), juce::StringArray ("a-file", "in.wav", "not-audio.wav", "presets.veltranepreset"))
            << what << ": nothing left behind";
    }
}

TEST_F (CliErrors, ExistingOutputNeedsForce)
{
    const auto out = folder / "out.wav";
    out.replaceWithText ("keep me");
    expectOneLineError (CliProcess::run ({ input.getFullPathName(), out.getFullPathName() }), renderFailed,
                        "output exists: " + out.getFullPathName() + " (use --force to replace it)", "no --force");
    EXPECT_EQ (out.loadFileAsString(), "keep me");

    const auto forced = CliProcess::run ({ "--force", input.getFullPathName(), out.getFullPathName() });
    EXPECT_EQ (forced.exitCode, 0) << forced.output;
    EXPECT_EQ (testaudio::read (out).formatName, "WAV file");
}

TEST_F (CliErrors, RefusesToOverwriteTheInputThroughAnotherPath)
{
    const auto before = input.getSize();
    // The added "/./" makes the text of the two paths differ while both lead to the same file, so
    // comparing strings is not enough. --force is passed here and for the link, since otherwise
    // the output could be refused just for existing.
    const auto sameFile = input.getParentDirectory().getFullPathName() + "/./" + input.getFileName();
    expectOneLineError (CliProcess::run ({ "--force", input.getFullPathName(), sameFile }), renderFailed,
                        "output is the input file", "same file, other spelling");

    const auto link = folder / "link.wav";
    ASSERT_TRUE (input.createSymbolicLink (link, true));
    expectOneLineError (CliProcess::run ({ "--force", input.getFullPathName(), link.getFullPathName() }), renderFailed,
                        "output is the input file", "symbolic link to the input");
    EXPECT_EQ (input.getSize(), before);
}

TEST_F (CliErrors, BatchReportsEachFailureAndRendersTheRest)
{
    const auto outDir = folder / "rendered";
    const auto r = CliProcess::run ({ "--out-dir", outDir.getFullPathName(), input.getFullPathName(),
                                      folder.path ("missing.wav"), "-j", "2" });
    EXPECT_EQ (r.exitCode, renderFailed) << r.output;
    // Two jobs may run at once, so the order of the lines is not fixed and the output is searched
    // for each message.
    EXPECT_TRUE (r.output.contains ("veltrane-render: error: input not found: " + folder.path ("missing.wav"))) << r.output;
    EXPECT_TRUE (r.output.contains ("1 of 2 files rendered")) << r.output;
    EXPECT_TRUE (outDir.getChildFile ("in.wav").existsAsFile());
    EXPECT_FALSE (outDir.getChildFile ("missing.wav").exists());
}

TEST_F (CliErrors, BatchRefusesTwoInputsWithTheSameOutput)
{
    (folder / "sub").createDirectory();
    // Inputs in different folders but with the same file name would both become rendered/in.wav.
    // This counts as a command-line error, code 2, and not as a failed render, so the whole batch
    // is refused, the first input included.
    ASSERT_TRUE (input.copyFileTo (folder / "sub/in.wav"));
    expectOneLineError (CliProcess::run ({ "--out-dir", folder.path ("rendered"), input.getFullPathName(), folder.path ("sub/in.wav") }),
                        usage, "two inputs would both write", "same base name");
    EXPECT_FALSE ((folder / "rendered").exists()) << "a refused batch creates nothing";
}

// An interrupted render must leave neither the output nor its temporary file,
// whether stopped by Ctrl-C, by kill or by its terminal closing.
TEST_F (CliErrors, InterruptedRenderLeavesNoPartialFile)
{
    testaudio::writeTones (folder / "long.wav", 48000.0, 2, 20.0, { { 440.0, 0.25f } });
    const auto out = folder / "out.wav";
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        // One-sample blocks keep the render busy long enough to be interrupted.
        CliProcess render ({ "--block", "1", folder.path ("long.wav"), out.getFullPathName() });
        // kill() with -1 would signal every process this user may signal, so a failed spawn has to
        // stop the test here.
        ASSERT_GT (render.pid(), 0);
        // A signal sent before the output is open would find nothing to clean up and prove
        // nothing.
        ASSERT_TRUE (render.waitUntilWritingInto (folder.dir)) << "the render never started writing";
        kill (render.pid(), signal);

        const auto r = render.finish();
        // 130 is 128 plus SIGINT's 2, but it is expected for all three signals. A renderer simply
        // killed by SIGTERM would give 143 from finish() and by SIGHUP 129; for SIGINT, where both
        // ways give 130, the message checked next tells them apart.
        EXPECT_EQ (r.exitCode, 130) << "signal " << signal << "\n"
                                    << r.output;
        EXPECT_TRUE (r.output.contains ("interrupted while rendering " + folder.path ("long.wav") + "; nothing was written"))
            << r.output;
        EXPECT_EQ (folder.fileNames(), juce::StringArray ("a-file", "in.wav", "long.wav", "not-audio.wav")) << "signal " << signal;
    }
}

TEST_F (CliErrors, PermissionProblemsAreNamed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads and writes regardless of permissions";

    const auto locked = folder / "locked";
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (locked.setReadOnly (true));
    expectOneLineError (CliProcess::run ({ input.getFullPathName(), locked.getChildFile ("out.wav").getFullPathName() }),
                        renderFailed, "cannot write to " + locked.getFullPathName() + ": Permission denied", "read-only folder");
    locked.setReadOnly (false);

    // Mode 0 takes read permission from the owner too, while the file stays in place, so the
    // message must differ from "input not found".
    ASSERT_EQ (chmod (input.getFullPathName().toRawUTF8(), 0), 0);
    expectOneLineError (CliProcess::run ({ input.getFullPathName(), folder.path ("out.wav") }), renderFailed,
                        "cannot read input (permission denied)", "unreadable input");
    chmod (input.getFullPathName().toRawUTF8(), 0644);
}

TEST_F (CliErrors, ArgumentsThatAreNotUtf8AreRefused)
{
    // Straight to the shell: a juce::String cannot carry these bytes.
    const auto out = folder.path ("out.wav");
    // Bash expands the $'...' form into the raw bytes 0xff and 0xfe, which never occur in UTF-8.
    // The doubled backslashes are for C++ and leave single ones for bash. The outer double quotes
    // added below keep the shell that system() starts from touching the single quotes or the
    // backslashes.
    const auto command = juce::String ("'") + VELTRANE_RENDER_PATH + "' --set $'b3_gain=\\xff\\xfe' '"
                         + input.getFullPathName() + "' '" + out + "' 2>" + folder.path ("err.txt").quoted ('\'');
    const int status = std::system (("bash -c " + command.quoted ('"')).toRawUTF8());
    // system() returns a wait status, so the exit code has to be extracted; both shells pass on
    // the code of their last command, here the renderer.
    EXPECT_EQ (WEXITSTATUS (status), usage);
    // Counting starts after the program name: --set is argument 1, the bad value argument 2.
    EXPECT_EQ ((folder / "err.txt").loadFileAsString().trim(), "veltrane-render: error: argument 2 is not valid UTF-8");
    EXPECT_FALSE ((folder / "out.wav").exists());
}

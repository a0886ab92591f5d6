#include "CliProcess.h"
#include "TempFolder.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

namespace
{
constexpr int usage = 2;

// The inputs that once broke the state fuzz target, as it fed them to a restore:
// a first byte that is odd wraps the rest as XML text in a state block.
juce::MemoryBlock stateBlockOfFinding (const juce::File& finding)
{
    juce::MemoryBlock input;
    finding.loadFileAsData (input);
    const auto* bytes = static_cast<const char*> (input.getData());
    const auto size = input.getSize();
    if (size == 0 || (bytes[0] & 1) == 0)
        return juce::MemoryBlock (bytes + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt ((int) size - 1);
    block.write (bytes + 1, size - 1);
    block.writeByte (0);
    return block.getMemoryBlock();
}

// Runs the renderer, killing it if it has not finished after a generous while:
// a hang must fail the test, not stall the suite.
struct TimedResult
{
    CliProcess::Result result;
    bool hung = false;
};

TimedResult runWithDeadline (const juce::StringArray& args, std::chrono::seconds deadline)
{
    CliProcess render (args);
    std::atomic<bool> finished { false }, hung { false };
    std::thread watchdog ([&] {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (! finished.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (! finished.load())
        {
            hung.store (true);
            kill (render.pid(), SIGKILL);
        }
    });
    TimedResult timed;
    timed.result = render.finish();
    finished.store (true);
    watchdog.join();
    timed.hung = hung.load();
    return timed;
}
} // namespace

// Every recorded hostile state (tests/fuzz/findings/state-*, among them the
// "<a><?x?>b</a>" on which the renderer's own check once hung) given as --state:
// refused at once with the usage exit code and one clear line, nothing written;
// a finding that is a usable state renders.
TEST (CliStateFiles, HostileStatesAreRefusedQuickly)
{
    TempFolder folder;
    const auto input = folder / "in.wav";
    testaudio::writeTones (input, 48000.0, 2, 0.1, { { 440.0, 0.25f } });

    std::vector<std::pair<juce::String, juce::MemoryBlock>> states;
    const juce::File findings (VELTRANE_FUZZ_FINDINGS);
    for (const auto& finding : findings.findChildFiles (juce::File::findFiles, false, "state-*"))
        states.emplace_back (finding.getFileName(), stateBlockOfFinding (finding));
    ASSERT_GE (states.size(), 6u) << findings.getFullPathName();
    // Findings that are well-formed states of ours render; every other one is refused.
    const juce::StringArray usable { "state-foreign-child-binds-a-parameter" };
    for (const auto& [name, block] : states)
    {
        const auto stateFile = folder / "hostile.state";
        ASSERT_TRUE (stateFile.replaceWithData (block.getData(), block.getSize()));
        const auto out = folder / "out.wav";
        out.deleteFile();
        // A second is plenty; the deadline only tells a hang from a slow machine.
        const auto run = runWithDeadline ({ "--state", stateFile.getFullPathName(), input.getFullPathName(), out.getFullPathName() },
                                          std::chrono::seconds (20));
        ASSERT_FALSE (run.hung) << name << ": the renderer hung";
        if (usable.contains (name))
        {
            EXPECT_EQ (run.result.exitCode, 0) << name << "\n"
                                               << run.result.output;
            EXPECT_TRUE (out.existsAsFile()) << name;
            continue;
        }
        EXPECT_EQ (run.result.exitCode, usage) << name << "\n"
                                               << run.result.output;
        EXPECT_EQ (run.result.output.trim(), "veltrane-render: error: not a Veltrane state file: " + stateFile.getFullPathName()) << name;
        EXPECT_FALSE (out.exists()) << name;
    }
}

// The renderer's own UTF-8 check refuses overlong forms and surrogates, which
// JUCE's looser check lets through.
TEST (CliStateFiles, ArgumentsWithOverlongUtf8AreRefused)
{
    TempFolder folder;
    for (const char* bytes : { "\\xc0\\x80", "\\xe0\\x80\\xaf", "\\xed\\xa0\\x80", "\\xf4\\x90\\x80\\x80" })
    {
        const auto command = juce::String ("'") + VELTRANE_RENDER_PATH + "' --set $'b3_gain=6" + bytes + "' in.wav '"
                             + folder.path ("out.wav") + "' 2>" + folder.path ("err.txt").quoted ('\'');
        const int status = std::system (("bash -c " + command.quoted ('"')).toRawUTF8());
        EXPECT_EQ (WEXITSTATUS (status), usage) << bytes;
        EXPECT_EQ ((folder / "err.txt").loadFileAsString().trim(), "veltrane-render: error: argument 2 is not valid UTF-8") << bytes;
        EXPECT_FALSE ((folder / "out.wav").exists());
    }
}

#pragma once

#include <juce_core/juce_core.h>

namespace veltrane::render
{

// Where an output is written until it is complete, so that a failed,
// interrupted or killed render never leaves a partial file under the output's
// name. On Linux, where the folder's filesystem allows, it is an unnamed file
// in the output's folder (O_TMPFILE) that gets its name only when complete:
// even SIGKILL leaves nothing. Elsewhere it is a hidden file beside the output,
// ".NAME.PID@HOST.part"; those of processes on this machine that no longer run
// are removed the first time a render writes into their folder.
class PendingOutput
{
public:
    explicit PendingOutput (const juce::File& target);
    ~PendingOutput(); // closes it; a named temporary file is removed unless committed

    bool openedOk() const { return fd >= 0; }
    juce::String getError() const { return error; } // why it could not be created
    int getDescriptor() const { return fd; }        // for writing; stays owned here

    // Gives the written file the target's name, replacing the target in one
    // step: readers see the old file or the new one. Returns an empty string or
    // the reason it failed.
    juce::String commit();

    // Set in the environment (any value), temporary files are named even where
    // unnamed ones work: for tests of that path, not an option of the tools.
    static constexpr const char* namedOnlyVariable = "VELTRANE_TEST_NAMED_TEMPORARY_FILES";

private:
    bool openUnnamed();
    void openNamed();
    int linkInto (const juce::File& name) const; // 0 or the error number

    juce::File target, temporary;
    int fd = -1;
    bool unnamed = false, committed = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (PendingOutput)
};

} // namespace veltrane::render

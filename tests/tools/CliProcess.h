#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// Runs the veltrane-render binary with stdout and stderr captured together.
class CliProcess
{
public:
    struct Result
    {
        int exitCode = -1;
        juce::String output;
    };

    // stderrFd, when given, receives stderr instead (a terminal, say).
    explicit CliProcess (const juce::StringArray& args, int stderrFd = -1);
    ~CliProcess();

    pid_t pid() const { return child; }

    // Waits (a few seconds at most) until the renderer holds a file in folder
    // open for writing, named or unnamed; false if it never did.
    bool waitUntilWritingInto (const juce::File& folder) const;
    Result finish(); // waits for the exit and collects everything printed

    static Result run (const juce::StringArray& args) { return CliProcess (args).finish(); }

private:
    pid_t child = -1;
    int outputFd = -1;
};

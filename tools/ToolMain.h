#pragma once

// The frame every command-line tool runs in: JUCE set up with this thread as
// the message thread (the parameter state needs one), the arguments read as
// UTF-8, and one way to report an error.

#include <juce_core/juce_core.h>

namespace veltrane::render
{

inline constexpr int exitFailed = 1;
inline constexpr int exitUsage = 2;

class Tool
{
public:
    explicit Tool (const char* toolName) : name (toolName) {}

    // "<tool>: error: <message>" on stderr; returns `code`.
    int fail (const juce::String& message, int code) const;
    // "<tool>: note: <message>" on stderr.
    void note (const juce::String& message) const;
    static void print (const juce::String& text);

    // Runs `run` on the arguments after the program name; a command line that
    // is not valid UTF-8 exits with exitUsage.
    int main (int argc, char** argv, const std::function<int (const juce::StringArray&)>& run) const;

private:
    const char* name;
};

} // namespace veltrane::render

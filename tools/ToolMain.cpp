/*
 * Wraps a tool's run function with JUCE's setup and argument reading, and sends messages to stderr
 * and plain text to stdout, so that output can be piped without them.
 */
#include "tools/ToolMain.h"

#include "tools/Arguments.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace veltrane::render
{

int Tool::fail (const juce::String& message, int code) const
{
    std::fprintf (stderr, "%s: error: %s\n", name, message.toRawUTF8());
    return code;
}

void Tool::note (const juce::String& message) const
{
    std::fprintf (stderr, "%s: note: %s\n", name, message.toRawUTF8());
}

void Tool::print (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
}

int Tool::main (int argc, char** argv, const std::function<int (const juce::StringArray&)>& run) const
{
    // Stays alive until run has returned, so JUCE is up throughout.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto args = readArguments (argc, argv, name);
    if (! args)
        return exitUsage;
    return run (*args);
}

} // namespace veltrane::render

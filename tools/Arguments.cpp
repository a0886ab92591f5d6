/*
 * Converts a tool's command line to JUCE strings, checking each argument's bytes before converting
 * it and giving up at the first bad one.
 */
#include "tools/Arguments.h"

#include "plugin/UntrustedXml.h"

#include <cstdio>
#include <cstring>

namespace veltrane::render
{

std::optional<juce::StringArray> readArguments (int argc, char** argv, const char* tool)
{
    juce::StringArray args;
    // Skips the program name, so the numbers in the message count from 1.
    for (int i = 1; i < argc; ++i)
    {
        if (! veltrane::isValidUtf8 (argv[i], std::strlen (argv[i])))
        {
            std::fprintf (stderr, "%s: error: argument %d is not valid UTF-8\n", tool, i);
            return std::nullopt;
        }
        args.add (juce::String::fromUTF8 (argv[i]));
    }
    return args;
}

} // namespace veltrane::render

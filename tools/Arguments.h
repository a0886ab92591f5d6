#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace veltrane::render
{

// The command line as text, or nothing (after naming the argument on stderr)
// when one is not valid UTF-8: JUCE's strings read past the end of such text.
std::optional<juce::StringArray> readArguments (int argc, char** argv, const char* tool);

} // namespace veltrane::render

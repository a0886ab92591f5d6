#pragma once

// The command-line walk both tools share: positionals, "--", "--name VALUE",
// "--name=VALUE" and flags. Each tool says which options take a value and
// what each option does.

#include "tools/RenderOptions.h"

#include <functional>

namespace veltrane::render
{

struct OptionGrammar
{
    juce::StringArray valueOptions;
    // An option whose value may follow without a space ("-j8"); empty for none.
    juce::String joinedValueOption;
    std::function<juce::String (const juce::String& name, const juce::String& value)> applyValue;
    // Any other option; `hasValue` when it came as "--name=VALUE".
    std::function<juce::String (const juce::String& name, bool hasValue)> applyFlag;
};

// Walks `args`, collecting the positionals; an empty string, or the first problem.
juce::String walkOptions (const juce::StringArray& args, const OptionGrammar& grammar, juce::StringArray& positionals);

// --preset, --state and --set, which both tools take as the renderer does: true
// when `name` is one of them and `sound` now holds its value.
bool applySoundOption (const juce::String& name, const juce::String& value, RenderOptions& sound);

} // namespace veltrane::render

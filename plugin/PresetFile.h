#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace veltrane::presetfile
{

// A preset file is a few kilobytes; anything far larger is not one of ours and
// is refused before it is parsed.
inline constexpr juce::int64 maxFileBytes = 256 * 1024;

// A parsed preset file: its root element, and the parameter tree element inside it.
struct Document
{
    std::unique_ptr<juce::XmlElement> root;
    const juce::XmlElement* params = nullptr;
};

// Reads a "VeltranePreset" file whose root holds an element tagged `paramsTag`
// (tags compared ignoring case). Returns an empty Document (params == nullptr)
// for anything unreadable, too large, too deep, malformed (truncated included)
// or foreign.
Document read (const juce::File& file, const juce::String& paramsTag);

// The value of the first "PARAM" child with this id and a "value" attribute,
// read leniently ("abc" reads as 0); nothing when there is no such child or the
// number is not finite.
std::optional<float> findValue (const juce::XmlElement& params, const juce::String& id);

// The preset name a typed name stands for, which is also its file name without
// the extension: trimmed, made a legal file name, and with no leading dot, so
// that no preset is saved as a hidden file ("../x" becomes "x"). Empty when
// nothing usable is left.
juce::String nameForTyped (const juce::String& typed);

// Writes `tree` (a parameter tree already stripped of what must not be stored)
// as a preset named `name`, replacing the file if it exists.
bool write (const juce::File& file, const juce::ValueTree& tree, const juce::String& name);

} // namespace veltrane::presetfile

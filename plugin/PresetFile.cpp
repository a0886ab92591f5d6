#include "plugin/PresetFile.h"

#include "plugin/NumberText.h"
#include "plugin/UntrustedXml.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace veltrane::presetfile
{

namespace
{
const char* const rootTag = "VeltranePreset";

// Reads at most maxFileBytes + 1 bytes, so that a huge file, or a device that
// never ends, costs no more than that. Only regular files are opened: a fifo
// would block the message thread until someone writes to it.
std::optional<juce::MemoryBlock> readBoundedBytes (const juce::File& file)
{
    std::error_code error;
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return std::nullopt;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return std::nullopt;

    juce::MemoryBlock block;
    stream.readIntoMemoryBlock (block, (ssize_t) maxFileBytes + 1);
    if ((juce::int64) block.getSize() > maxFileBytes)
        return std::nullopt;
    return block;
}
} // namespace

Document read (const juce::File& file, const juce::String& paramsTag)
{
    // Truncated, unbalanced, too deep or not UTF-8: refused as a whole, so that
    // a damaged file never loads half of its values.
    const auto bytes = readBoundedBytes (file);
    if (! bytes.has_value())
        return {};
    auto root = parseUntrustedXml (static_cast<const char*> (bytes->getData()), bytes->getSize());
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return {};

    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (paramsTag))
            return { std::move (root), child };
    return {};
}

std::optional<float> findValue (const juce::XmlElement& params, const juce::String& id)
{
    for (auto* child : params.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("PARAM") || child->getStringAttribute ("id") != id
            || ! child->hasAttribute ("value"))
            continue;

        const double value = readLeadingNumber (child->getStringAttribute ("value"));
        if (! std::isfinite (value))
            return std::nullopt;
        // A finite number beyond float's reach is still just out of range: clamp
        // it rather than let the narrowing turn it into an infinity.
        constexpr double largest = std::numeric_limits<float>::max();
        return (float) juce::jlimit (-largest, largest, value);
    }
    return std::nullopt;
}

juce::String nameForTyped (const juce::String& typed)
{
    // Removing the dots can bare spaces that were behind them (". x").
    auto name = juce::File::createLegalFileName (typed.trim());
    while (name.startsWithChar ('.') || juce::CharacterFunctions::isWhitespace (name[0]))
        name = name.substring (1);
    return name;
}

bool write (const juce::File& file, const juce::ValueTree& tree, const juce::String& name)
{
    auto params = tree.createXml();
    if (params == nullptr)
        return false;

    juce::XmlElement root (rootTag);
    root.setAttribute ("name", name);
    root.setAttribute ("bank", "User");
    root.setAttribute ("version", "1");
    root.addChildElement (params.release());
    return root.writeTo (file);
}

} // namespace veltrane::presetfile

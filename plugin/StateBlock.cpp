#include "plugin/StateBlock.h"

#include "plugin/UntrustedXml.h"

#include <algorithm>

namespace veltrane
{

StateDocument readStateBlock (const void* data, size_t size)
{
    // Read by hand rather than with getXmlFromBinary: that hands the bytes to
    // JUCE's string and XML classes unscreened.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return {};

    StateDocument document;
    document.root = parseUntrustedXml (static_cast<const char*> (data) + 8, std::min (size - 8, (size_t) storedLength));
    if (document.root == nullptr)
        return {};

    const auto& tag = document.root->getTagName();
    document.wrapped = tag.equalsIgnoreCase ("VeltraneState");
    if (document.wrapped)
    {
        for (auto* child : document.root->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("PARAMS"))
            {
                document.params = child;
                break;
            }
    }
    else if (tag.equalsIgnoreCase ("PARAMS"))
    {
        document.params = document.root.get();
    }
    else
    {
        return {};
    }
    // The tree is saved wrapped in one more element, and must read back.
    if (document.params != nullptr && nestingOf (*document.params) > maxXmlNesting)
        return {};
    return document;
}

} // namespace veltrane

#include "plugin/PresetFile.h"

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
std::optional<juce::String> readBoundedText (const juce::File& file)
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
    return juce::String::createStringFromData (block.getData(), (int) block.getSize());
}

// The parser is lenient where a preset must not be: it takes any closing tag as
// the close of the open element, so a truncated file still yields its first
// values, and it recurses once per nesting level, so a deep file exhausts the
// stack. This walks the tags first: each must be closed by its own name, in
// order, within maxNestingDepth levels. Quoted values, comments, CDATA and
// declarations are stepped over so that text inside them cannot fake a tag.
bool hasSoundStructure (const juce::String& text)
{
    auto p = text.getCharPointer();
    juce::StringArray open;
    int elements = 0;

    auto skipPast = [&p] (const char* terminator) {
        const auto found = juce::CharacterFunctions::find (p, juce::CharPointer_ASCII (terminator));
        if (found.isEmpty())
            return false;
        p = found + (int) std::strlen (terminator);
        return true;
    };
    auto startsWith = [&p] (const char* prefix) {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
    };
    auto readName = [&p] {
        const auto start = p;
        while (! p.isEmpty() && ! p.isWhitespace() && *p != '>' && *p != '/')
            ++p;
        return juce::String (start, p);
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        if (startsWith ("!--"))
        {
            if (! skipPast ("-->"))
                return false;
        }
        else if (startsWith ("![CDATA["))
        {
            if (! skipPast ("]]>"))
                return false;
        }
        else if (*p == '!' || *p == '?')
        {
            if (! skipPast (">"))
                return false;
        }
        else if (*p == '/')
        {
            ++p;
            if (open.isEmpty() || readName() != open[open.size() - 1] || ! skipPast (">"))
                return false;
            open.remove (open.size() - 1);
        }
        else
        {
            const auto name = readName();
            if (name.isEmpty() || (open.isEmpty() && elements > 0))
                return false; // no name, or a second root
            ++elements;

            // Walk to the end of the tag, stepping over quoted values.
            juce::juce_wchar quote = 0, previous = 0;
            for (;; ++p)
            {
                if (p.isEmpty())
                    return false;
                const auto c = *p;
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
                previous = c;
            }
            ++p;
            if (previous != '/')
            {
                open.add (name);
                if (open.size() > maxNestingDepth)
                    return false;
            }
        }
    }
    return elements > 0 && open.isEmpty();
}
} // namespace

Document read (const juce::File& file, const juce::String& paramsTag)
{
    const auto text = readBoundedText (file);
    if (! text.has_value() || ! hasSoundStructure (*text))
        return {};

    // The parser also carries on past some errors of its own; only a clean parse counts.
    juce::XmlDocument parser (*text);
    auto root = parser.getDocumentElement();
    if (root == nullptr || parser.getLastParseError().isNotEmpty() || ! root->getTagName().equalsIgnoreCase (rootTag))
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

        const double value = child->getDoubleAttribute ("value");
        if (! std::isfinite (value))
            return std::nullopt;
        // A finite number beyond float's reach is still just out of range: clamp
        // it rather than let the narrowing turn it into an infinity.
        constexpr double largest = std::numeric_limits<float>::max();
        return (float) juce::jlimit (-largest, largest, value);
    }
    return std::nullopt;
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

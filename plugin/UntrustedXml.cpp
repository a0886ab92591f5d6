#include "plugin/UntrustedXml.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace veltrane
{

bool isValidUtf8 (const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    const auto* end = p + size;
    while (p < end && *p != 0)
    {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;

        int extra = 0;
        juce::uint32 code = 0, minimum = 0;
        if ((lead & 0xe0) == 0xc0) { extra = 1; code = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; code = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; code = lead & 0x07u; minimum = 0x10000; }
        else return false;

        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3fu);
        }
        p += extra;
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}

namespace
{
// Walks the tags without building anything: quoted values, comments and CDATA
// are stepped over so that text inside them cannot fake a tag.
bool hasSoundStructure (const char* text, size_t size)
{
    const char* p = text;
    const char* const end = text + size;
    std::vector<std::string_view> open;
    int elements = 0;

    auto startsWith = [&] (const char* prefix) {
        const auto n = std::strlen (prefix);
        return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
    };
    auto skipPast = [&] (const char* terminator) {
        const auto n = std::strlen (terminator);
        for (; (size_t) (end - p) >= n; ++p)
            if (std::memcmp (p, terminator, n) == 0)
            {
                p += n;
                return true;
            }
        return false;
    };
    auto isNameEnd = [] (char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto readName = [&] {
        const char* start = p;
        while (p < end && ! isNameEnd (*p))
            ++p;
        return std::string_view (start, (size_t) (p - start));
    };

    while (p < end)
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
            if (open.empty() || ! skipPast ("]]>"))
                return false;
        }
        else if (p < end && (*p == '!' || *p == '?'))
        {
            // Declarations belong before the root; the parser loops forever on
            // some of them inside an element.
            if (elements > 0 || ! skipPast (">"))
                return false;
        }
        else if (p < end && *p == '/')
        {
            ++p;
            if (open.empty() || readName() != open.back() || ! skipPast (">"))
                return false;
            open.pop_back();
        }
        else
        {
            const auto name = readName();
            if (name.empty() || (open.empty() && elements > 0))
                return false; // no name, or a second root
            ++elements;

            char quote = 0, previous = 0;
            for (;; ++p)
            {
                if (p >= end)
                    return false;
                const char c = *p;
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '<')
                    return false;
                else if (c == '>')
                    break;
                previous = c;
            }
            ++p;
            if (previous != '/')
            {
                open.push_back (name);
                if ((int) open.size() > maxXmlNesting)
                    return false;
            }
        }
    }
    return elements > 0 && open.empty();
}

bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    for (int i = 1; i < element.getNumAttributes(); ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;
    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* data, size_t size)
{
    if (data == nullptr || size > (size_t) std::numeric_limits<int>::max())
        return {};
    // The text ends at the first zero byte, as it does for the string classes.
    size = (size_t) (std::find (data, data + size, '\0') - data);
    if (size == 0 || ! isValidUtf8 (data, size) || ! hasSoundStructure (data, size))
        return {};

    juce::XmlDocument parser (juce::String::fromUTF8 (data, (int) size));
    auto root = parser.getDocumentElement();
    if (root == nullptr || parser.getLastParseError().isNotEmpty() || hasRepeatedAttribute (*root))
        return {};
    return root;
}

} // namespace veltrane

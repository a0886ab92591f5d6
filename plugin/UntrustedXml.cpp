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
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            code = lead & 0x1fu;
            minimum = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            code = lead & 0x0fu;
            minimum = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            code = lead & 0x07u;
            minimum = 0x10000;
        }
        else
            return false;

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
// The length of the character reference starting at p ("&amp;", "&#233;",
// "&#xE9;"), or 0 when it is none of those. The parser takes any other "&" as
// the start of a name that runs to the next ";" wherever that is, past quotes
// and tags, and so reads a different document from the one screened.
size_t entityLength (const char* p, const char* end)
{
    const auto rest = (size_t) (end - p);
    for (const char* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        if (const auto n = std::strlen (named); rest >= n && std::memcmp (p, named, n) == 0)
            return n;

    if (rest < 4 || p[1] != '#')
        return 0;
    const bool hex = p[2] == 'x' || p[2] == 'X';
    const char* q = p + (hex ? 3 : 2);
    juce::uint32 code = 0;
    int digits = 0;
    for (; q < end && *q != ';'; ++q, ++digits)
    {
        const int value = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *q)
                              : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
        if (value < 0 || digits >= (hex ? 6 : 7)) // U+10FFFF is 10FFFF, 1114111

            return 0;
        code = code * (hex ? 16u : 10u) + (juce::uint32) value;
    }
    // A character the text may hold: no zero, no surrogate, nothing above U+10FFFF.
    if (q >= end || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return (size_t) (q + 1 - p);
}

// Walks the document without building anything, more strictly than the parser
// reads it, so that nothing the parser would take differently gets through: an
// optional XML declaration first, then one root element; start tags made of
// name="value" pairs only, with no "<" inside a value; end tags naming the
// element they close; comments anywhere, CDATA inside elements; no other
// declarations or instructions (the parser loops forever on some); every "&"
// in text or a value the start of a character reference.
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
    auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto skipSpace = [&] {
        while (p < end && isSpace (*p))
            ++p;
    };
    auto readName = [&] {
        const char* start = p;
        while (p < end && ! isSpace (*p) && std::strchr ("<>/=\"'&?!", *p) == nullptr)
            ++p;
        return std::string_view (start, (size_t) (p - start));
    };
    // Past one character of text or of a value; false at an "&" that starts no reference.
    auto skipCharacter = [&] {
        const auto n = *p == '&' ? entityLength (p, end) : 1;
        p += n;
        return n > 0;
    };
    // After an element's name: attributes up to ">" or "/>"; true when self-closed.
    auto readAttributes = [&] (bool& selfClosed) {
        for (;;)
        {
            skipSpace();
            if (p >= end)
                return false;
            if (*p == '>' || (*p == '/' && p + 1 < end && p[1] == '>'))
            {
                selfClosed = *p == '/';
                p += selfClosed ? 2 : 1;
                return true;
            }
            if (readName().empty())
                return false;
            skipSpace();
            if (p >= end || *p != '=')
                return false;
            ++p;
            skipSpace();
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            while (p < end && *p != quote)
                if (*p == '<' || ! skipCharacter())
                    return false;
            if (p >= end)
                return false;
            ++p;
        }
    };

    skipSpace();
    if (startsWith ("<?xml") && ! skipPast ("?>"))
        return false;

    while (p < end)
    {
        if (*p != '<')
        {
            if (open.empty() && ! isSpace (*p))
                return false; // text outside the root
            if (! skipCharacter())
                return false;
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
        else if (p < end && *p == '/')
        {
            ++p;
            const auto name = readName();
            skipSpace();
            if (open.empty() || name != open.back() || p >= end || *p != '>')
                return false;
            ++p;
            open.pop_back();
        }
        else
        {
            const auto name = readName();
            if (name.empty() || (open.empty() && elements > 0))
                return false; // a declaration, an instruction, no name, or a second root
            ++elements;
            bool selfClosed = false;
            if (! readAttributes (selfClosed))
                return false;
            if (! selfClosed)
            {
                open.push_back (name);
                if ((int) open.size() > maxXmlNesting + 1)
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

int nestingOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        deepest = std::max (deepest, nestingOf (*child));
    return deepest + 1;
}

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

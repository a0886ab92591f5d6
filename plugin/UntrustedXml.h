#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace veltrane
{

// Text from outside (a host's saved block, a preset file, a command line) is
// screened before JUCE's string and XML classes see it: they assume valid
// UTF-8 and read past the end of a string that is not, and the XML parser
// never returns from some malformed documents.

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut off by the end. A zero byte ends the text.
bool isValidUtf8 (const char* data, size_t size);

// The deepest parameter tree read, far deeper than any of ours; the parser
// recurses once per level. Saved states and preset files wrap the tree in one
// more element, so a document may be one level deeper: whatever tree was read
// can be written and read back.
inline constexpr int maxXmlNesting = 32;

// Parses an XML document only when it is well formed in the ways the parser
// relies on: valid UTF-8, each element closed by its own name in order, one
// root, processing instructions and declarations only before the root, no
// element deeper than maxXmlNesting + 1, no attribute named twice on an element,
// and no error from the parser itself. Anything else gives nullptr.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* data, size_t size);

// Levels of elements from this one down: 1 for an element without children.
int nestingOf (const juce::XmlElement& element);

} // namespace veltrane

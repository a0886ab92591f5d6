#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace veltrane
{

// A saved processor state as a host or a file hands it over: the framework's
// wrapper (magic number, text length, text) around a "VeltraneState" document
// or a bare "PARAMS" tree. The processor's restore and the renderer's --state
// both read it here, so that both screen the bytes before JUCE parses them.
struct StateDocument
{
    std::unique_ptr<juce::XmlElement> root;   // nullptr: not a state of ours
    const juce::XmlElement* params = nullptr; // the parameter tree; nullptr when the wrapper has none
    bool wrapped = false;                     // the root is "VeltraneState" (tags compared ignoring case)
};

// Unwraps and screens a block (plugin/UntrustedXml). A parameter tree deeper
// than maxXmlNesting is refused, wrapped or bare, so that every tree read saves
// (one level deeper) and reads back.
StateDocument readStateBlock (const void* data, size_t size);

} // namespace veltrane

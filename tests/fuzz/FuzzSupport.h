#pragma once

// Shared by the fuzz targets: a private home folder (the preset manager scans
// the user's music folder), a message thread, and the invariants every input
// must leave intact. A broken invariant traps, which libFuzzer records as a crash.

#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace veltrane::fuzz
{

[[noreturn]] inline void fail (const juce::String& what)
{
    std::fprintf (stderr, "invariant broken: %s\n", what.toRawUTF8());
    std::fflush (stderr);
    __builtin_trap();
}

// Points HOME at a fresh temporary folder (removed at exit) and makes this
// thread the message thread. Call from LLVMFuzzerInitialize, before any processor exists.
inline void initialise()
{
    static char home[] = "/tmp/veltrane-fuzz-XXXXXX";
    if (mkdtemp (home) == nullptr)
        fail ("no temporary home folder");
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    std::atexit ([] { juce::File (home).deleteRecursively(); });
    juce::MessageManager::getInstance();
}

// scripts/fuzz --replay sets this: the recorded findings are fed unfiltered, so
// that they show whether the product still has the fault.
inline bool replayingFindings()
{
    static const bool replaying = std::getenv ("VELTRANE_FUZZ_REPLAY") != nullptr;
    return replaying;
}

// JUCE's XML parser never returns from a processing instruction followed by
// text inside an element ("<a><?x?>b</a>"): it rolls back to the instruction and
// skips it again forever (findings/*-processing-instruction-hang). Inputs of
// that kind are left out until the product screens them before parsing.
inline bool hasInstructionBeforeText (const char* text, size_t size)
{
    for (size_t i = 0; i + 1 < size; ++i)
    {
        if (text[i] != '?' || text[i + 1] != '>')
            continue;
        size_t j = i + 2;
        while (j < size && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n'))
            ++j;
        if (j < size && text[j] != '<' && text[j] != 0)
            return true;
    }
    return false;
}

// An element with the same attribute twice ("<PARAM id=\"link\" value=\"\" value=\"1\"/>")
// keeps both in the restored tree; the restore sanitises the first, the next
// save writes both, and that block brings back the other value
// (findings/state-duplicate-attribute-mismatch). Left out until the restore
// drops duplicates. Checked on the parsed document, as the product sees it.
inline bool hasDuplicateAttribute (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;
    for (auto* child : element.getChildIterator())
        if (hasDuplicateAttribute (*child))
            return true;
    return false;
}

// Every parameter finite and inside its range, solo and listen still as expected.
inline void checkParameters (VeltraneProcessor& p, const char* after, std::optional<float> expectedMonitoring = 0.0f)
{
    for (const auto& id : params::allIds())
    {
        auto* param = p.apvts.getParameter (id);
        const float value = p.apvts.getRawParameterValue (id)->load();
        const auto& range = param->getNormalisableRange();
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail (juce::String (after) + ": " + id + " = " + juce::String (value));
        const float normalised = param->getValue();
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail (juce::String (after) + ": " + id + " normalised " + juce::String (normalised));
        if (expectedMonitoring.has_value() && params::isMonitoringParam (id) && value != *expectedMonitoring)
            fail (juce::String (after) + ": monitoring " + id + " = " + juce::String (value));
    }
}

inline bool sameValues (VeltraneProcessor& a, VeltraneProcessor& b, juce::String& difference)
{
    for (const auto& id : params::allIds())
    {
        const float x = a.apvts.getRawParameterValue (id)->load();
        const float y = b.apvts.getRawParameterValue (id)->load();
        if (std::abs (x - y) > 1.0e-5f * std::max (1.0f, std::abs (x)))
        {
            difference = id + ": " + juce::String (x) + " vs " + juce::String (y);
            return false;
        }
    }
    return true;
}

} // namespace veltrane::fuzz

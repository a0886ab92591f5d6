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

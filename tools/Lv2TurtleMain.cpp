// veltrane-lv2-ttl BUNDLE: writes the LV2 bundle's Turtle files (build step).

#include "plugin/PluginProcessor.h"
#include "tools/Lv2Turtle.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs ("usage: veltrane-lv2-ttl BUNDLE\n", stderr);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (const auto error = veltrane::lv2::writeTurtleFiles (processor, bundle); error.isNotEmpty())
    {
        std::fprintf (stderr, "veltrane-lv2-ttl: error: %s\n", error.toRawUTF8());
        return 1;
    }
    return 0;
}

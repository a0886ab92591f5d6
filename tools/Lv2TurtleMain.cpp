// veltrane-lv2-ttl BUNDLE: writes the LV2 bundle's Turtle files (build step).

#include "plugin/PluginProcessor.h"
#include "tools/Lv2Turtle.h"
#include "tools/ToolMain.h"

#include <cstdio>

namespace
{
using namespace veltrane::render;

const Tool tool { "veltrane-lv2-ttl" };

int run (const juce::StringArray& args)
{
    if (args.size() != 1)
    {
        std::fputs ("usage: veltrane-lv2-ttl BUNDLE\n", stderr);
        return exitUsage;
    }
    // Nothing may change a parameter between here and the write: the values this object holds now
    // become the declared port defaults.
    VeltraneProcessor processor;
    // A relative BUNDLE is taken from the folder the tool is run in; an absolute one stands as
    // typed.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    if (const auto error = veltrane::lv2::writeTurtleFiles (processor, bundle); error.isNotEmpty())
        return tool.fail (error, exitFailed);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    return tool.main (argc, argv, run);
}

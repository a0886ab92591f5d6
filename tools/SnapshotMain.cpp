// veltrane-snapshot: draws the whole editor, alive, into a PNG.

#include "plugin/PluginProcessor.h"
#include "tools/Arguments.h"
#include "tools/PresetChoice.h"
#include "tools/Snapshot.h"
#include "tools/SnapshotOptions.h"
#include "tools/SnapshotSignal.h"

#include <cstdio>

namespace
{
using namespace veltrane::snapshot;

constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

int fail (const juce::String& message, int code)
{
    std::fprintf (stderr, "veltrane-snapshot: error: %s\n", message.toRawUTF8());
    return code;
}

int run (const juce::StringArray& args)
{
    SnapshotOptions options;
    if (const auto error = parseSnapshotCommandLine (args, options); error.isNotEmpty())
        return fail (error, exitUsage);
    if (options.help)
    {
        std::fputs (snapshotHelpText().toRawUTF8(), stdout);
        return 0;
    }

    VeltraneProcessor processor;
    if (const auto error = veltrane::render::configureRender (processor, options.sound); error.isNotEmpty())
        return fail (error, exitUsage);

    juce::String error;
    auto signal = makeSignal (options, error);
    if (signal == nullptr)
        return fail (error, exitFailed);

    const auto image = drawEditorSnapshot (processor, options, *signal);
    if (const auto writeError = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.output));
        writeError.isNotEmpty())
        return fail (writeError, exitFailed);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto args = veltrane::render::readArguments (argc, argv, "veltrane-snapshot");
    if (! args)
        return exitUsage;
    return run (*args);
}

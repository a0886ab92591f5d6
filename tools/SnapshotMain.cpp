// veltrane-snapshot: draws the whole editor, alive, into a PNG.

#include "plugin/PluginProcessor.h"
#include "tools/PresetChoice.h"
#include "tools/Snapshot.h"
#include "tools/SnapshotOptions.h"
#include "tools/SnapshotSignal.h"
#include "tools/ToolMain.h"

namespace
{
using namespace veltrane::snapshot;

using veltrane::render::exitFailed, veltrane::render::exitUsage;
const veltrane::render::Tool tool { "veltrane-snapshot" };

// Does the whole job in order and picks the exit status by cause: exitUsage for the command line
// and the sound settings, exitFailed for the signal and the picture. The first failure ends the
// run.
int run (const juce::StringArray& args)
{
    SnapshotOptions options;
    if (const auto error = parseSnapshotCommandLine (args, options); error.isNotEmpty())
        return tool.fail (error, exitUsage);
    // Answered before a processor is constructed, as help needs none.
    if (options.help)
    {
        veltrane::render::Tool::print (snapshotHelpText());
        return 0;
    }

    VeltraneProcessor processor;
    if (const auto error = veltrane::render::configureRender (processor, options.sound); error.isNotEmpty())
        return tool.fail (error, exitUsage);

    juce::String error;
    // Needed before drawing, since the signal's sample rate is what the processor gets prepared
    // with. A null pointer means error holds the reason.
    auto signal = makeSignal (options, error);
    if (signal == nullptr)
        return tool.fail (error, exitFailed);

    const auto image = drawEditorSnapshot (processor, options, *signal);
    if (const auto writeError = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.output));
        writeError.isNotEmpty())
        return tool.fail (writeError, exitFailed);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    return tool.main (argc, argv, run);
}

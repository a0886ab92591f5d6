// veltrane-render: runs the plug-in's own processor over audio files offline.

#include "plugin/PluginProcessor.h"
#include "tools/BatchRender.h"
#include "tools/ParamText.h"
#include "tools/PresetChoice.h"
#include "tools/ProgressBar.h"
#include "tools/RenderOptions.h"
#include "tools/Summary.h"
#include "tools/ToolMain.h"

#include <csignal>
#include <set>
#include <unistd.h>

namespace
{
using namespace veltrane::render;

const Tool tool { "veltrane-render" };

juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

RenderJob makeJob (const RenderOptions& options, const juce::File& input, const juce::File& output)
{
    return { input, output, options.blockSize, options.floatOutput, options.force };
}

// Batch mode: DIR/<input name>.wav (or .flac), one output per input. The folder
// is only planned here: a refused command creates nothing.
juce::String planBatch (const RenderOptions& options, std::vector<RenderJob>& jobs)
{
    const auto dir = resolve (options.outDir);
    if (dir.existsAsFile())
        return "--out-dir is a file, not a folder: " + dir.getFullPathName();

    std::set<juce::String> outputs;
    for (const auto& input : options.inputs)
    {
        const auto in = resolve (input);
        const auto out = dir.getChildFile (in.getFileNameWithoutExtension() + (options.flacOutput ? ".flac" : ".wav"));
        if (! outputs.insert (out.getFullPathName()).second)
            return "two inputs would both write " + out.getFullPathName();
        jobs.push_back (makeJob (options, in, out));
    }
    return {};
}

// The output folder of a batch that is about to run, made if missing; removed
// again when this made it and nothing was written into it.
class OutputFolder
{
public:
    explicit OutputFolder (const juce::File& d) : dir (d) {}
    ~OutputFolder()
    {
        // rmdir removes empty folders only.
        if (outermostMade != juce::File())
            for (auto folder = dir; ::rmdir (folder.getFullPathName().toRawUTF8()) == 0 && folder != outermostMade;)
                folder = folder.getParentDirectory();
    }

    juce::String create()
    {
        if (dir.isDirectory())
            return {};
        auto outermost = dir;
        while (! outermost.getParentDirectory().exists() && outermost.getParentDirectory() != outermost)
            outermost = outermost.getParentDirectory();
        const auto result = dir.createDirectory();
        if (result.failed())
            return "cannot create the output folder " + dir.getFullPathName() + ": " + result.getErrorMessage();
        outermostMade = outermost;
        return {};
    }

private:
    const juce::File dir;
    juce::File outermostMade; // the outermost of the folders made for it
};

extern "C" void onSignal (int)
{
    cancelRequested().store (true);
}

int listAndExit (const RenderOptions& options)
{
    VeltraneProcessor processor;
    if (options.listParams)
        Tool::print (listParameters (processor));
    if (options.listPresets)
        Tool::print (describePresets (processor));
    return 0;
}

int run (const juce::StringArray& args)
{
    RenderOptions options;
    if (const auto error = parseCommandLine (args, options); error.isNotEmpty())
        return tool.fail (error, exitUsage);
    if (options.help)
    {
        Tool::print (helpText());
        return 0;
    }
    if (options.listParams || options.listPresets)
        return listAndExit (options);

    std::vector<RenderJob> jobs;
    if (options.isBatch())
    {
        if (const auto error = planBatch (options, jobs); error.isNotEmpty())
            return tool.fail (error, exitUsage);
    }
    else
    {
        jobs.push_back (makeJob (options, resolve (options.inputs[0]), resolve (options.output)));
    }

    // Settings are checked once, before any file is opened: a typo stops the batch.
    auto first = std::make_unique<VeltraneProcessor>();
    if (const auto error = configureRender (*first, options); error.isNotEmpty())
        return tool.fail (error, exitUsage);

    OutputFolder outputFolder (resolve (options.outDir));
    if (options.isBatch())
        if (const auto error = outputFolder.create(); error.isNotEmpty())
            return tool.fail (error, exitFailed);

    const ProcessorFactory makeProcessor = [&] (juce::String& error) -> std::unique_ptr<VeltraneProcessor> {
        if (first != nullptr)
            return std::move (first);
        auto processor = std::make_unique<VeltraneProcessor>();
        error = configureRender (*processor, options);
        return error.isEmpty() ? std::move (processor) : nullptr;
    };

    // A closed terminal (SIGHUP) stops the render as Ctrl-C does. Past a file
    // size limit a write fails instead of killing the process unannounced.
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signal, onSignal);
    std::signal (SIGXFSZ, SIG_IGN);

    const int parallel = options.jobs > 0 ? options.jobs : usableCores();
    const bool showProgress = ! options.quiet && ProgressBar::stderrIsTerminal();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto reports = renderAll (jobs, parallel, makeProcessor, showProgress);
    const double wallSeconds = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;

    int failures = 0;
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        const auto& report = reports[i];
        for (const auto& note : report.notes)
            tool.note (note);
        if (! report.ok())
        {
            ++failures;
            tool.fail (report.error, exitFailed);
        }
        else if (! options.quiet)
        {
            Tool::print (describeReport (jobs[i], report) + "\n");
        }
    }
    if (options.isBatch() && ! options.quiet)
        Tool::print (describeBatch (reports, wallSeconds) + "\n");
    if (cancelRequested().load())
        return 130;
    return failures > 0 ? exitFailed : 0;
}
} // namespace

int main (int argc, char** argv)
{
    return tool.main (argc, argv, run);
}

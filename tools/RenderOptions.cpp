/*
 * Turns the command line into RenderOptions and holds the help text. parseCommandLine resets the
 * options, then walkOptions hands options with values to applyValueOption and the rest to
 * applyFlag, while file names collect in a separate list. That list is judged last by
 * checkPositionals, since its meaning depends on which options were given. Every step reports
 * through a message string, where empty means success; after a failure the options may be partly
 * filled and should not be used.
 */
#include "tools/RenderOptions.h"

#include "tools/AudioFiles.h"
#include "tools/OptionLoop.h"
#include "tools/ParamSetting.h"

namespace veltrane::render
{
namespace
{
// Writes result only after the range check, so a refused value leaves the option at its previous
// setting. The comparison is done in long long, which keeps a number too big for int from wrapping
// into the allowed range: 4294967297 for --block is refused, not taken as 1.
juce::String parseCount (const juce::String& option, const juce::String& text, int lowest, int highest, int& result)
{
    long long value = 0;
    if (! parseWholeNumber (text, value) || value < lowest || value > highest)
        return option + " expects a whole number from " + juce::String (lowest) + " to " + juce::String (highest)
               + ", got '" + text + "'";
    result = (int) value;
    return {};
}

juce::String applyValueOption (const juce::String& name, const juce::String& value, RenderOptions& options)
{
    // The numeric options return straight from parseCount, whose message also covers blank text.
    if (name == "--block")
        return parseCount (name, value, 1, maxBlockSize, options.blockSize);
    if (name == "--jobs" || name == "-j")
        return parseCount (name, value, 1, maxJobs, options.jobs);
    // The names reaching this function come from the grammar in parseCommandLine, so what is left
    // for applySoundOption is --preset, --state and --set. An option added to that list needs its
    // own branch here.
    if (name == "--out-dir")
        options.outDir = value;
    else
        applySoundOption (name, value, options);

    // Runs after the value has been stored, which does no harm because the caller gives up on any
    // message.
    if (value.trim().isEmpty())
        return name + " needs a value";
    return {};
}

juce::String applyFlag (const juce::String& name, bool hasValue, RenderOptions& options)
{
    // Comes before the name is looked at, so the flags below never need to consider a value.
    if (hasValue)
        return "option " + name + " takes no value";
    if (name == "--float")
        options.floatOutput = true;
    else if (name == "--flac")
        options.flacOutput = true;
    else if (name == "--force" || name == "-f")
        options.force = true;
    else if (name == "--quiet" || name == "-q")
        options.quiet = true;
    else if (name == "--list-presets")
        options.listPresets = true;
    else if (name == "--list-params")
        options.listParams = true;
    else if (name == "--help" || name == "-h")
        options.help = true;
    else
        return "unknown option '" + name + "' (see --help)";
    return {};
}

// Decides what the plain arguments mean. Batch mode takes all of them as inputs, while single-file
// mode needs exactly two, INPUT then OUTPUT.
juce::String checkPositionals (const juce::StringArray& positionals, RenderOptions& options)
{
    // These requests print something and render no file, so missing or surplus file names are not
    // an error.
    if (options.help || options.listPresets || options.listParams)
        return {};

    if (options.isBatch())
    {
        if (positionals.isEmpty())
            return "no input files given";
        // Only this pairing needs a check in batch mode, because the outputs are .wav unless
        // --flac is given.
        if (options.floatOutput && options.flacOutput)
            return "--float needs .wav outputs and cannot go with --flac (FLAC stores whole numbers only)";
        options.inputs = positionals;
        return {};
    }
    // Refused rather than ignored, since the output name alone selects the format in this mode.
    if (options.flacOutput)
        return "--flac applies to --out-dir only (otherwise the output's extension decides)";
    if (positionals.isEmpty())
        return "missing INPUT and OUTPUT (see --help)";
    if (positionals.size() == 1)
        return "missing OUTPUT after '" + positionals[0] + "'";
    // Three names without --out-dir, as in "a.wav b.wav c.wav", end here instead of having the
    // third dropped.
    if (positionals.size() > 2)
        return "too many files: several inputs need --out-dir DIR";
    options.inputs.add (positionals[0]);
    options.output = positionals[1];
    // A folder given as OUTPUT is a problem of the files, reported as such.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (options.output);
    // A folder passes with an empty message; any other path has its format checked together with
    // --float, so an unsuitable choice is reported before rendering starts.
    return output.isDirectory() ? juce::String() : checkOutputFormat (output, options.floatOutput);
}
} // namespace

juce::String parseCommandLine (const juce::StringArray& args, RenderOptions& options)
{
    // Clears whatever the caller's struct held, so leftovers from an earlier parse cannot mix in,
    // above all in the lists that grow by adding.
    options = {};
    // The first list names the options that take a value, and the second entry is the one whose
    // value may be attached directly. Both lambdas hold options by reference, which is fine
    // because the grammar lives no longer than this call.
    const OptionGrammar grammar {
        { "--preset", "--state", "--set", "--block", "--out-dir", "--jobs", "-j" },
        "-j", // -j8
        [&options] (const juce::String& name, const juce::String& value) { return applyValueOption (name, value, options); },
        [&options] (const juce::String& name, bool hasValue) { return applyFlag (name, hasValue, options); },
    };
    juce::StringArray positionals;
    if (const auto error = walkOptions (args, grammar, positionals); error.isNotEmpty())
        return error;
    // Has to follow the walk: --out-dir or --help may stand after the file names and changes how
    // they are judged.
    return checkPositionals (positionals, options);
}

// The numbers in this text are typed by hand. The default of 512 and the upper limit of 65536
// repeat RenderOptions::blockSize and maxBlockSize, so change them together. A closing parenthesis
// directly followed by a double quote would end the raw string early.
juce::String helpText()
{
    return R"(Usage: veltrane-render [options] INPUT OUTPUT
       veltrane-render [options] --out-dir DIR INPUT...
       veltrane-render --list-presets | --list-params | --help

Renders audio files through the Veltrane harmonic EQ, offline and without an
audio device. Reads WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo (of a file
with more channels the first two are used). Processes at the file's own
sample rate and renders the effect's 0.1 s tail; the output is aligned with
the input (the processing latency is removed). The output format follows
OUTPUT's extension: .wav (24-bit, or 32-bit float with --float) or .flac
(24-bit). The output has the input's channel count: a mono file is processed
as a stereo pair of itself and written back as the mid, (L + R) / 2.

Settings, applied in this order:
  --preset NAME      start from a factory or user preset (exact name; "Init"
                     is the default sound). "factory:NAME" picks the factory
                     preset when a user preset has the same name; a path
                     ending in .veltranepreset loads that file
  --state FILE       then restore a saved processor state (as the standalone
                     application saves it)
  --set ID=VALUE     then set one parameter, in its own units; repeatable.
                     Numbers may carry their unit (6, 6dB, 2.5kHz, 40%),
                     choices take a name or an index (b3_type=Tape or 3),
                     switches 0/1, on/off, true/false, yes/no.
                     Example: --set b3_gain=6 --set b3_type=Tape
  --list-presets     list the presets and exit (user presets are the
                     .veltranepreset files in Veltrane/Presets in your
                     music folder, usually ~/Music)
  --list-params      list every parameter id, name, range and default and exit

Output:
  --float            write 32-bit float WAV (keeps peaks above 0 dBFS)
  --force, -f        replace an existing OUTPUT
  --out-dir DIR      batch mode: render every INPUT to DIR/<name>.wav
                     (created if missing)
  --flac             batch mode: write DIR/<name>.flac instead
  -j N, --jobs N     batch mode: render N files at once (default: one per
                     core this process may run on)

Processing:
  --block N          process in blocks of N samples (default 512, 1 to 65536)
  --quiet, -q        no progress bar and no summary
  --help, -h         show this text

A file is never left half-written: rendering goes to a temporary file in
OUTPUT's folder, which gets OUTPUT's name when complete. INPUT is never
overwritten. A WAV or AIFF file whose header gives no length for its audio (a
pipe's or an unfinished recording's) is read to its end, with a note.

Exit status: 0 on success, 1 when a file could not be rendered, 2 for a bad
command line, setting, preset or state file (nothing is created), 130 when
interrupted.
)";
}

} // namespace veltrane::render

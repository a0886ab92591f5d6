/*
 * Parses the snapshot tool's command line and holds its help text. Options with a value pass
 * through applyValueOption, which first offers them to the sound options shared with the renderer
 * and then handles the snapshot's own. Numbers are range-checked here, whereas a signal file name
 * is merely stored and gets opened later by makeSignal. The single output name is checked last,
 * and not at all when help was asked for.
 */
#include "tools/SnapshotOptions.h"

#include "plugin/ParamTable.h"
#include "tools/OptionLoop.h"
#include "tools/ParamSetting.h"

#include <cmath>

namespace veltrane::snapshot
{
namespace
{
// Accepts a bare number or one followed by the given unit in either case, so "2" and "2S" both
// work for seconds. Both limits are included. The result is written only on success, which keeps
// the default otherwise.
juce::String parseNumber (const juce::String& option, const juce::String& text, double lowest, double highest,
                          const juce::String& unit, double& result)
{
    double value = 0.0;
    juce::String suffix;
    const bool ok = render::parseNumberWithUnit (text, value, suffix)
                    && (suffix.isEmpty() || suffix.equalsIgnoreCase (unit)) && value >= lowest && value <= highest;
    if (! ok)
        return option + " expects a number from " + juce::String (lowest) + " to " + juce::String (highest) + ", got '"
               + text + "'";
    result = value;
    return {};
}

// Keeps the full text, because makeSignal chooses the source from it, and additionally extracts
// the frequency of a sine: "sine:440" stores 440 in sineHz. The upper limit of 24000 Hz is half
// the rate at which sines are generated. Other text is taken as it is, so a misspelt "pink" later
// counts as a file name.
juce::String parseSignal (const juce::String& text, SnapshotOptions& options)
{
    options.signal = text;
    if (! text.startsWith ("sine:"))
        return {};
    return parseNumber ("--signal sine:FREQ", text.fromFirstOccurrenceOf (":", false, false), 1.0, 24000.0, "Hz",
                        options.sineHz);
}

juce::String applyValueOption (const juce::String& name, const juce::String& value, SnapshotOptions& options)
{
    if (value.trim().isEmpty())
        return name + " needs a value";

    // A true result means the name was one of the sound options and has been dealt with. The
    // preset and state it names are looked up later, in configureRender.
    if (render::applySoundOption (name, value, options.sound))
        return {};
    if (name == "--signal")
        return parseSignal (value, options);
    else if (name == "--seconds")
        return parseNumber (name, value, 0.0, maxSeconds, "s", options.seconds);
    else if (name == "--scale")
    {
        // 1.25 or 125%
        double scale = 0.0;
        juce::String unit;
        // "125%" becomes 1.25 and a plain 1.25 stays. Any other unit sets -1, which the range
        // check below then refuses.
        if (render::parseNumberWithUnit (value, scale, unit) && unit == "%")
            scale /= 100.0;
        else if (! unit.isEmpty())
            scale = -1.0;
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (! (scale >= 0.5 && scale <= 2.0))
            return "--scale expects a scale from 0.5 to 2 (or 50% to 200%), got '" + value + "'";
        options.scale = (float) scale;
    }
    else if (name == "--band")
    {
        long long band = 0;
        if (! render::parseWholeNumber (value, band) || band < 1 || band > params::numBands)
            return "--band expects a band number from 1 to " + juce::String (params::numBands) + ", got '" + value + "'";
        // Stays counted from 1 here; drawEditorSnapshot converts it.
        options.band = (int) band;
    }
    else if (value == "collapsed" || value == "expanded")
        options.orbitCollapsed = value == "collapsed";
    else
        return "--orbit expects collapsed or expanded, got '" + value + "'";
    // The last branches test the value and not the name, relying on --orbit being the one option
    // left from the grammar's list. A new option needs its branch before them.
    return {};
}
} // namespace

juce::String parseSnapshotCommandLine (const juce::StringArray& args, SnapshotOptions& options)
{
    options = {};
    const render::OptionGrammar grammar {
        { "--preset", "--state", "--set", "--scale", "--signal", "--seconds", "--band", "--orbit" },
        {},
        [&options] (const juce::String& name, const juce::String& value) { return applyValueOption (name, value, options); },
        [&options] (const juce::String& name, bool hasValue) {
            // Help is the only flag, so any other name, or help with a value attached, falls
            // through to the unknown-option message.
            if (! hasValue && (name == "--help" || name == "-h"))
            {
                options.help = true;
                return juce::String();
            }
            // Cuts an attached value off, so "--foo=1" is reported as '--foo'.
            return "unknown option '" + name.upToFirstOccurrenceOf ("=", false, false) + "' (see --help)";
        },
    };
    juce::StringArray positionals;
    if (const auto error = render::walkOptions (args, grammar, positionals); error.isNotEmpty())
        return error;

    // Lets --help work without an output name.
    if (options.help)
        return {};
    if (positionals.isEmpty())
        return "missing OUT.png (see --help)";
    if (positionals.size() > 1)
        return "too many arguments: only one OUT.png";
    options.output = positionals[0];
    // The name may be relative, which the ordinary File constructor is not meant for. Only the
    // extension is examined, and case does not matter, so "OUT.PNG" passes.
    if (! juce::File::createFileWithoutCheckingPath (options.output).hasFileExtension ("png"))
        return "the output must be a .png file, got '" + options.output + "'";
    return {};
}

// Limits and defaults are written out by hand, such as 600 seconds for maxSeconds and 0.5 to 2 for
// the scale, so they must be updated along with the code.
juce::String snapshotHelpText()
{
    return R"(Usage: veltrane-snapshot [options] OUT.png
       veltrane-snapshot --help

Draws the whole Veltrane editor into a PNG after feeding a signal through the
real processor for a while, so that meters, spectrum, heat and particles are
alive. Without options: the default sound, in silence, at 100 % (1200 x 900).

Sound, applied in this order (as veltrane-render takes them):
  --preset NAME        start from a factory or user preset
  --state FILE         then restore a saved processor state
  --set ID=VALUE       then set one parameter in its own units; repeatable

Signal:
  --signal SIGNAL      sine:FREQ (a sine at -12 dBFS, e.g. sine:440), pink
                       (pink noise around -18 dBFS RMS), or an audio file
                       (looped when shorter than --seconds)
  --seconds S          seconds of signal before drawing (default 2, up to 600)

Editor:
  --scale S            1.25 or 125%, from 0.5 to 2 (default 1)
  --band N             selected band, 1 to 5 (default 1)
  --orbit STATE        collapsed or expanded (default expanded)
  --help, -h           show this text

Exit status: 0 on success, 1 when the picture or the signal file could not be
read or written, 2 for a bad command line, setting, preset or state file.
)";
}

} // namespace veltrane::snapshot

/*
 * Walks the arguments once from left to right, sorting them into positionals and options, and
 * hands each option to the callbacks of the grammar it was given. The walk itself knows only the
 * spelling of options, not their meaning, and stops at the first callback that returns a message.
 * Whatever was applied before that point stays applied.
 */
#include "tools/OptionLoop.h"

namespace veltrane::render
{

juce::String walkOptions (const juce::StringArray& args, const OptionGrammar& grammar, juce::StringArray& positionals)
{
    bool onlyFiles = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (onlyFiles || ! arg.startsWith ("-") || arg == "-")
        {
            positionals.add (arg);
            continue;
        }
        if (arg == "--")
        {
            onlyFiles = true;
            continue;
        }

        auto name = arg;
        juce::String value;
        bool hasValue = false;
        const auto& joined = grammar.joinedValueOption;
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            // With "--name=" the value is empty but counts as given, so the next argument is not
            // swallowed.
            name = arg.upToFirstOccurrenceOf ("=", false, false);
            value = arg.fromFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }
        else if (joined.isNotEmpty() && arg.startsWith (joined) && arg.length() > joined.length())
        {
            // With "-j" as the joined option, "-j8" becomes name "-j" and value "8"; a bare "-j"
            // fails the length test and takes the next argument.
            name = joined;
            value = arg.substring (joined.length());
            hasValue = true;
        }

        juce::String error;
        if (grammar.valueOptions.contains (name))
        {
            if (! hasValue)
            {
                if (i + 1 >= args.size())
                    return name + " needs a value";
                // Taken as it stands, even when it begins with a dash, so negative numbers work.
                value = args[++i];
            }
            error = grammar.applyValue (name, value);
        }
        else
        {
            error = grammar.applyFlag (name, hasValue);
        }
        if (error.isNotEmpty())
            return error;
    }
    return {};
}

bool applySoundOption (const juce::String& name, const juce::String& value, RenderOptions& sound)
{
    if (name == "--preset")
        sound.preset = value;
    else if (name == "--state")
        sound.stateFile = value;
    else if (name == "--set")
        sound.settings.add (value);
    else
        return false;
    return true;
}

} // namespace veltrane::render

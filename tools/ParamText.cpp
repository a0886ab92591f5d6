/*
 * Produces the text people read about parameters: numbers, ranges, defaults and the full listing.
 * The other functions build on formatNumber, and range and default are worded according to the
 * parameter's type. The range text also ends up in the messages for refused settings.
 */
#include "tools/ParamText.h"

#include "plugin/ParamTable.h"

namespace veltrane::render
{
namespace
{
juce::String withUnit (double value, const juce::String& label)
{
    return formatNumber (value) + (label.isNotEmpty() ? " " + label : juce::String());
}
} // namespace

juce::String formatNumber (double value)
{
    auto text = juce::String (value, 4);
    // Zeros go only when there is a point, so that a whole 100 cannot shrink to 1. "640.0000"
    // loses its zeros, then the point, and ends as "640".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A tiny negative such as -0.00001 rounds to "-0.0000" and would otherwise print as "-0".
    return text == "-0" ? juce::String ("0") : text;
}

juce::String describeRange (juce::RangedAudioParameter& parameter)
{
    if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
        return formatNumber (f->range.start) + " to " + withUnit (f->range.end, f->getLabel());
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return c->choices.joinIntoString (", ") + ", or 0 to " + juce::String (c->choices.size() - 1);
    return "on or off";
}

juce::String describeDefault (juce::RangedAudioParameter& parameter)
{
    // From the table: the parameter keeps its default only normalised, and
    // converting that back is off in the last digits (640.0001 Hz).
    const float value = params::defaultOf (parameter.getParameterIndex());
    // For a choice the table's default is its index, used here to fetch the name.
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return c->choices[(int) value];
    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        return value >= 0.5f ? "on" : "off";
    return withUnit (value, parameter.getLabel());
}

juce::String listParameters (juce::AudioProcessor& processor)
{
    juce::String text;
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        // Padding only widens: a longer ID or name pushes its line to the right instead of being
        // cut at the column.
        text << parameter->getParameterID().paddedRight (' ', 12) << "  "
             << parameter->getName (64).paddedRight (' ', 22) << "  "
             << describeRange (*parameter) << "; default " << describeDefault (*parameter) << "\n";
    }
    return text;
}

} // namespace veltrane::render

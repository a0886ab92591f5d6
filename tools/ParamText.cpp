#include "tools/ParamText.h"

#include <cmath>

namespace veltrane::render
{
namespace
{
juce::String withUnit (double value, const juce::String& label)
{
    return formatNumber (value) + (label.isNotEmpty() ? " " + label : juce::String());
}

// A float parameter keeps its default only normalised, and converting it back
// is off in the last digits (640.0001 Hz). The declared default is the
// shortest number that normalises to the same value.
double declaredDefault (juce::RangedAudioParameter& parameter)
{
    const float normalised = parameter.getDefaultValue();
    const double plain = parameter.convertFrom0to1 (normalised);
    if (plain == 0.0)
        return 0.0;
    for (int digits = 1; digits <= 9; ++digits)
    {
        const double scale = std::pow (10.0, digits - 1 - (int) std::floor (std::log10 (std::abs (plain))));
        const double candidate = std::round (plain * scale) / scale;
        if (parameter.convertTo0to1 ((float) candidate) == normalised)
            return candidate;
    }
    return plain;
}
} // namespace

juce::String formatNumber (double value)
{
    auto text = juce::String (value, 4);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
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
    if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
        return withUnit (declaredDefault (*f), f->getLabel());
    const float plain = parameter.convertFrom0to1 (parameter.getDefaultValue());
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return c->choices[juce::roundToInt (plain)];
    return plain >= 0.5f ? "on" : "off";
}

juce::String listParameters (juce::AudioProcessor& processor)
{
    juce::String text;
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        text << parameter->getParameterID().paddedRight (' ', 12) << "  "
             << parameter->getName (64).paddedRight (' ', 22) << "  "
             << describeRange (*parameter) << "; default " << describeDefault (*parameter) << "\n";
    }
    return text;
}

} // namespace veltrane::render

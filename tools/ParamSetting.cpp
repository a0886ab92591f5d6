/*
 * Turns the text of one ID=VALUE setting into a parameter and a number in that parameter's own
 * units, then applies it as a separate step. Parsing splits at the equals sign, looks the ID up in
 * the state tree and picks a reader by the parameter's type; the readers return an empty string or
 * a message. Nothing in the processor changes until applySetting runs, so a bad setting can be
 * refused first.
 */
#include "tools/ParamSetting.h"

#include "plugin/NumberText.h"
#include "tools/CloseMatches.h"
#include "tools/ParamText.h"

#include <charconv>
#include <cmath>

namespace veltrane::render
{
namespace
{
juce::String parseFloatValue (juce::AudioParameterFloat& parameter, const juce::String& text, float& value)
{
    double number = 0.0;
    juce::String unit;
    if (! parseNumberWithUnit (text, number, unit))
        return "expects a number, got '" + text + "'";

    const auto label = parameter.getLabel();
    // "2.5 kHz" arrives as 2.5 with unit "kHz", equal to "k" plus the label "Hz", and becomes
    // 2500. The label test keeps a lone "k" from passing on a parameter without a unit.
    if (unit.equalsIgnoreCase ("k" + label) && label.isNotEmpty())
        number *= 1000.0; // "2.5 kHz"
    else if (unit.isNotEmpty() && ! unit.equalsIgnoreCase (label))
        return "unexpected unit '" + unit + "' in '" + text + "'" + (label.isNotEmpty() ? " (the unit is " + label + ")" : juce::String());

    const auto& range = parameter.range;
    // The ends are floats while the typed number is a double: 0.1 typed for a start of 0.1f lies
    // just below it. For -12 to 18 the slack is 0.00003, so 18.00001 passes and is clamped to 18
    // below, while 18.001 is refused.
    const double slack = 1.0e-6 * (range.end - range.start);
    if (number < range.start - slack || number > range.end + slack)
        // A number too long to print reads better as typed.
        return (std::abs (number) < 1.0e15 ? formatNumber (number) : text) + " is out of range (" + describeRange (parameter) + ")";

    value = range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, number));
    return {};
}

juce::String parseChoiceValue (juce::AudioParameterChoice& parameter, const juce::String& text, float& value)
{
    const auto& choices = parameter.choices;
    for (int i = 0; i < choices.size(); ++i)
    {
        // Names are tried before indices, so a choice whose name is itself a number wins over the
        // position of that number.
        if (choices[i].equalsIgnoreCase (text))
        {
            value = (float) i;
            return {};
        }
    }

    long long index = 0;
    // The bounds are checked on the wide integer, before the cast to float.
    if (parseWholeNumber (text, index) && index >= 0 && index < choices.size())
    {
        value = (float) index;
        return {};
    }
    return "'" + text + "' is not a choice (" + describeRange (parameter) + ")";
}

juce::String parseBoolValue (const juce::String& text, float& value)
{
    static const juce::StringArray on { "1", "on", "true", "yes" };
    static const juce::StringArray off { "0", "off", "false", "no" };
    if (on.contains (text, true))
        value = 1.0f;
    else if (off.contains (text, true))
        value = 0.0f;
    else
        return "expects on or off (1/0, true/false, yes/no), got '" + text + "'";
    return {};
}
} // namespace

// The whole trimmed text must be consumed, so "12x" fails, as does a number too large for the
// type. The value may have been written even then, so use it only after true. A leading plus is
// skipped by hand because from_chars does not accept one.
bool parseWholeNumber (const juce::String& text, long long& value)
{
    const auto utf8 = text.trim().toStdString();
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars (first, last, value);
    return error == std::errc() && end == last && first != last;
}

bool parseNumberWithUnit (const juce::String& text, double& value, juce::String& unit)
{
    const auto utf8 = text.trim().toStdString();
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    if (first != last && *first == '+')
        ++first;
    // from_chars also reads "inf" and "nan": only plain decimal numbers are wanted.
    if (first == last || ! (juce::CharacterFunctions::isDigit (*first) || *first == '-' || *first == '.'))
        return false;
    // Any exponent reads: beyond double's range as the largest double, which the
    // range check then refuses; below it as 0.
    const char* end = veltrane::readNumber (first, last, value);
    // A minus sign gets "-inf" past the first-character test, so the result is checked for being
    // finite as well.
    if (end == first || ! std::isfinite (value))
        return false;
    unit = juce::String::fromUTF8 (end, (int) (last - end)).trim();
    return true;
}

// Trims once for the three readers, which compare or quote the text as they get it. A parameter of
// another type is refused.
juce::String parseValue (juce::RangedAudioParameter& parameter, const juce::String& text, float& value)
{
    const auto trimmed = text.trim();
    if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (&parameter))
        return parseFloatValue (*f, trimmed, value);
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return parseChoiceValue (*c, trimmed, value);
    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        return parseBoolValue (trimmed, value);
    return "cannot be set from the command line";
}

juce::String parseSetting (const juce::String& text, juce::AudioProcessorValueTreeState& state, ParamSetting& result)
{
    const int equals = text.indexOfChar ('=');
    // Covers both a missing sign (-1) and an empty ID (0). Only the first sign splits, so the
    // value may contain more.
    if (equals <= 0)
        return "--set expects ID=VALUE, got '" + text + "'";

    const auto id = text.substring (0, equals).trim();
    const auto valueText = text.substring (equals + 1);
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
    {
        juce::StringArray ids;
        for (auto* p : state.processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                ids.add (withId->getParameterID());
        const auto similar = closeMatches (id, ids);
        return "unknown parameter '" + id + "'"
               + (similar.isEmpty() ? juce::String (" (see --list-params)") : " (did you mean " + similar.joinIntoString (", ") + "?)");
    }
    if (valueText.trim().isEmpty())
        return "--set " + id + " needs a value";

    // Parsed into a local first, so that the caller's result stays untouched on an error.
    float value = 0.0f;
    if (const auto error = parseValue (*parameter, valueText, value); error.isNotEmpty())
        return id + ": " + error;

    result.parameter = parameter;
    result.value = value;
    return {};
}

void applySetting (const ParamSetting& setting)
{
    // Hosts deal in 0 to 1, so the value is converted here: choice index 3 in a range of 0 to 10
    // is sent as 0.3.
    if (setting.parameter != nullptr)
        setting.parameter->setValueNotifyingHost (setting.parameter->convertTo0to1 (setting.value));
}

} // namespace veltrane::render

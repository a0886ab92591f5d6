/*
 * Builds the framework's parameters from the table rows and formats their values as text.
 * createLayout walks the table by index, and makeParameter picks the parameter class from the
 * row's kind, taking id, name, default and text function from the helpers. The id list and the
 * choice lists come from the same rows, so one index means the same parameter in all of them.
 */
#include "plugin/Params.h"

#include <cmath>

namespace veltrane::params
{

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using ToText = std::function<juce::String (float, int)>;

// Plain rows get an empty function, which leaves the text to JUCE's own formatting.
ToText textFunction (Text text)
{
    switch (text)
    {
        case Text::decibels: return decibels;
        case Text::hertz: return hertz;
        case Text::percent: return percent;
        case Text::twoDecimals: return twoDecimals;
        case Text::plain: break;
    }
    return {};
}

// Index 19 is 10 past firstBand: 10 / 8 gives band index 1 and 10 % 8 gives the gain row, so the
// name is "Band 2 Gain".
juce::String nameOf (int index)
{
    const auto& row = rowOf (index);
    return isBandParam (index) ? "Band " + juce::String (bandOf (index) + 1) + " " + row.name : juce::String (row.name);
}

juce::StringArray toStrings (std::span<const char* const> texts)
{
    juce::StringArray list;
    for (auto* text : texts)
        list.add (text);
    return list;
}

std::unique_ptr<juce::AudioParameterFloat> floatParam (const juce::String& id, const juce::String& name,
                                                       juce::NormalisableRange<float> range, float defaultValue,
                                                       const juce::String& unit, ToText toText)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (unit).withStringFromValueFunction (std::move (toText)));
}

// The order of the cases matters little, but the kind decides how the float default is read: as an
// index for a choice, against 0.5 for a toggle, unchanged for a number.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (int index)
{
    const auto& row = rowOf (index);
    const juce::String id = idOf (index);
    const auto name = nameOf (index);
    const float value = defaultOf (index);
    switch (row.kind)
    {
        case Kind::choice:
            return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, toStrings (row.choices),
                                                                 (int) value);
        case Kind::toggle: return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, value >= 0.5f);
        case Kind::number: break;
    }
    // Each float parameter gets its own copy of its text function.
    const auto& r = row.range;
    // Frequency and Q have an interval of 0, which means no snapping to steps.
    return floatParam (id, name, { r.start, r.end, r.interval, r.skew }, value, row.unit, textFunction (row.text));
}
} // namespace

juce::String decibels (float value, int)
{
    // Tiny magnitudes read as 0 so that "-0.00 dB" never shows.
    if (std::abs (value) < 0.005f)
        value = 0.0f;
    return juce::String (value, 2) + " dB";
}

// 640 reads as "640.0 Hz" and 2500 as "2.50 kHz".
juce::String hertz (float value, int)
{
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 2) + " kHz";
    return juce::String (value, 1) + " Hz";
}

juce::String percent (float value, int)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return juce::String (static_cast<int> (std::nearbyint (value))) + " %";
}

juce::String twoDecimals (float value, int)
{
    return juce::String (value, 2);
}

juce::String bandId (int band, const char* suffix)
{
    return "b" + juce::String (band + 1) + "_" + suffix;
}

// Goes by the spelling of the id, so a new band parameter whose suffix ends the same way would
// count as monitoring too.
bool isMonitoringParam (const juce::String& id)
{
    return id.startsWithChar ('b') && (id.endsWith ("_solo") || id.endsWith ("_listen"));
}

// Built once on the first call, and the reference stays valid afterwards. Position i holds the id
// of table index i.
const juce::StringArray& allIds()
{
    static const juce::StringArray ids = [] {
        juce::StringArray list;
        for (int i = 0; i < numParams; ++i)
            list.add (idOf (i));
        return list;
    }();
    return ids;
}

// Empty for a row without choices, toggles included.
juce::StringArray choiceNames (int index)
{
    return toStrings (rowOf (index).choices);
}

// De-emphasis has labels but no choices, so it gives "Off" and "On" here; the saturation type has
// no labels and gives its full names.
juce::StringArray choiceLabels (int index)
{
    const auto& row = rowOf (index);
    return toStrings (row.labels.empty() ? row.choices : row.labels);
}

// Hosts see the parameters in the order they are added, so reordering the table changes that
// order.
Layout createLayout()
{
    Layout layout;
    for (int i = 0; i < numParams; ++i)
        layout.add (makeParameter (i));
    return layout;
}

} // namespace veltrane::params

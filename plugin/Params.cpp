#include "plugin/Params.h"

#include "dsp/SaturationTypes.h"

#include <cmath>

namespace veltrane::params
{

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using ToText = std::function<juce::String (float, int)>;

// Skews that put 632 Hz and Q 0.71 at the middle of their normalised ranges.
constexpr float kFrequencySkew = 0.19885139f;
constexpr float kQSkew = 0.24872234f;

std::unique_ptr<juce::AudioParameterFloat> floatParam (const juce::String& id, const juce::String& name,
                                                       juce::NormalisableRange<float> range, float defaultValue,
                                                       const juce::String& unit, ToText toText)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (unit).withStringFromValueFunction (std::move (toText)));
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, defaultIndex));
}

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
}

juce::StringArray saturationNames()
{
    juce::StringArray names;
    for (const auto& type : kSaturationTypes)
        names.add (type.name);
    return names;
}
} // namespace

juce::String decibels (float value, int)
{
    // Tiny magnitudes read as 0 so that "-0.00 dB" never shows.
    if (std::abs (value) < 0.005f)
        value = 0.0f;
    return juce::String (value, 2) + " dB";
}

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

bool isMonitoringParam (const juce::String& id)
{
    return id.startsWithChar ('b') && (id.endsWith ("_solo") || id.endsWith ("_listen"));
}

const juce::StringArray& allIds()
{
    static const juce::StringArray ids = [] {
        juce::StringArray list { "input_gain", "output_gain", "link", "mix", "drive_mode",
                                 "de_emphasis", "quality", "air_mid", "air_high" };
        for (int band = 0; band < numBands; ++band)
            for (auto* suffix : kBandSuffixes)
                list.add (bandId (band, suffix));
        return list;
    }();
    return ids;
}

Layout createLayout()
{
    Layout layout;
    const juce::NormalisableRange<float> gainRange { -24.0f, 24.0f, 0.01f, 1.0f };
    const juce::NormalisableRange<float> percentRange { 0.0f, 100.0f, 0.1f, 1.0f };

    // Each percent parameter gets its own copy of the text function.
    layout.add (floatParam ("input_gain", "Input", gainRange, 0.0f, "dB", decibels));
    layout.add (floatParam ("output_gain", "Output", gainRange, 0.0f, "dB", decibels));
    addBool (layout, "link", "Link", false);
    layout.add (floatParam ("mix", "Mix", percentRange, 50.0f, "%", percent));
    addChoice (layout, "drive_mode", "Mode", { "Subtle", "Medium", "Aggressive" }, 0);
    addBool (layout, "de_emphasis", "De-Emphasis", false);
    addChoice (layout, "quality", "Quality", { "Normal", "4x", "16x" }, 1);
    layout.add (floatParam ("air_mid", "Mid Air", percentRange, 0.0f, "%", percent));
    layout.add (floatParam ("air_high", "High Air", percentRange, 0.0f, "%", percent));

    const auto types = saturationNames();
    for (int band = 0; band < numBands; ++band)
    {
        const auto name = [band] (const char* suffix) { return "Band " + juce::String (band + 1) + " " + suffix; };
        addBool (layout, bandId (band, "on"), name ("On"), true);
        layout.add (floatParam (bandId (band, "freq"), name ("Freq"), { 20.0f, 20000.0f, 0.0f, kFrequencySkew },
                                kDefaultFrequencies[band], "Hz", hertz));
        layout.add (floatParam (bandId (band, "gain"), name ("Gain"), { -12.0f, 18.0f, 0.01f, 1.0f }, 0.0f, "dB",
                                decibels));
        layout.add (floatParam (bandId (band, "q"), name ("Q"), { 0.1f, 10.0f, 0.0f, kQSkew }, 0.71f, "", twoDecimals));
        addChoice (layout, bandId (band, "type"), name ("Saturation"), types, 2);
        addChoice (layout, bandId (band, "channel"), name ("Channel"), { "Stereo", "Left", "Right", "Mid", "Side" }, 0);
        addBool (layout, bandId (band, "solo"), name ("Solo"), false);
        addBool (layout, bandId (band, "listen"), name ("Harmonics Only"), false);
    }
    return layout;
}

} // namespace veltrane::params

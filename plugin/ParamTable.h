#pragma once

// The parameter set as one table of rows: id, name, range, default, unit and
// choices. The layout, the engine mapping, the presets, the tools and the editor
// all read it. Plain C++ without JUCE, so that it sits beside the engine's enums
// and any target can read it.

#include "dsp/HarmonicEq.h"
#include "dsp/Saturation.h"
#include "dsp/SaturationTypes.h"

#include <array>
#include <span>

namespace veltrane::params
{

using dsp::numBands;

enum class Kind
{
    number,
    choice,
    toggle
};

// How a number's value reads as text (the layout's value-to-text functions).
enum class Text
{
    plain,
    decibels,
    hertz,
    percent,
    twoDecimals
};

// A normalisable range as the framework takes it.
struct Range
{
    float start;
    float end;
    float interval;
    float skew;

    // By comparison, so that a NaN passes through unchanged.
    constexpr float clamp (float v) const noexcept { return v < start ? start : (v > end ? end : v); }
};

struct ParamRow
{
    const char* key;  // the id, or for a band row the suffix after "bN_"
    const char* name; // the name, or for a band row what follows "Band N "
    Kind kind;
    Range range; // a choice runs 0 to its last index, a toggle 0 to 1
    float defaultValue;
    const char* unit = "";
    Text text = Text::plain;
    std::span<const char* const> choices = {}; // choice names by index
    std::span<const char* const> labels = {};  // the editor's shorter labels, where it has them
    std::span<const float> bandDefaults = {};  // per band, in place of defaultValue
};

// Host order: nine globals, then eight parameters for each band in turn.
enum Index : int
{
    inputGain,
    outputGain,
    link,
    mix,
    driveMode,
    deEmphasis,
    quality,
    airMid,
    airHigh,
    firstBand
};

enum BandOffset : int
{
    bandOn,
    bandFreq,
    bandGain,
    bandQ,
    bandType,
    bandChannel,
    bandSolo,
    bandListen,
    paramsPerBand
};

inline constexpr int numGlobals = firstBand;
inline constexpr int numParams = numGlobals + numBands * paramsPerBand;

// Default band frequencies in Hz, bands 1 to 5.
inline constexpr float kDefaultFrequencies[numBands] = { 42.0f, 165.0f, 640.0f, 2500.0f, 9600.0f };

// Choice names in the order of the engine's enums.
inline constexpr const char* kDriveModeNames[] = { "Subtle", "Medium", "Aggressive" };
inline constexpr const char* kDriveModeLabels[] = { "Subtle", "Medium", "Aggr." };
inline constexpr const char* kQualityNames[] = { "Normal", "4x", "16x" };
inline constexpr const char* kQualityLabels[] = { "1x", "4x", "16x" };
inline constexpr const char* kChannelNames[] = { "Stereo", "Left", "Right", "Mid", "Side" };
inline constexpr const char* kChannelLabels[] = { "ST", "L", "R", "M", "S" };
inline constexpr const char* kSwitchLabels[] = { "Off", "On" };
inline constexpr auto kSaturationNames = [] {
    std::array<const char*, std::size (kSaturationTypes)> names {};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = kSaturationTypes[i].name;
    return names;
}();

static_assert (std::size (kDriveModeNames) == dsp::kAggressive + 1);
static_assert (std::size (kQualityNames) == dsp::numQualities);
static_assert (std::size (kChannelNames) == dsp::kSide + 1);
static_assert (kSaturationNames.size() == dsp::kNumSaturationTypes);

constexpr Range choiceRange (std::span<const char* const> choices)
{
    return { 0.0f, (float) choices.size() - 1.0f, 1.0f, 1.0f };
}

inline constexpr Range kToggleRange { 0.0f, 1.0f, 1.0f, 1.0f };
inline constexpr Range kGainRange { -24.0f, 24.0f, 0.01f, 1.0f };
inline constexpr Range kPercentRange { 0.0f, 100.0f, 0.1f, 1.0f };

// Skews that put 632 Hz and Q 0.71 at the middle of their normalised ranges.
inline constexpr float kFrequencySkew = 0.19885139f;
inline constexpr float kQSkew = 0.24872234f;

inline constexpr ParamRow kGlobalRows[numGlobals] = {
    { "input_gain", "Input", Kind::number, kGainRange, 0.0f, "dB", Text::decibels },
    { "output_gain", "Output", Kind::number, kGainRange, 0.0f, "dB", Text::decibels },
    { "link", "Link", Kind::toggle, kToggleRange, 0.0f },
    { "mix", "Mix", Kind::number, kPercentRange, 50.0f, "%", Text::percent },
    { "drive_mode", "Mode", Kind::choice, choiceRange (kDriveModeNames), dsp::kSubtle, "", Text::plain, kDriveModeNames,
      kDriveModeLabels },
    { "de_emphasis", "De-Emphasis", Kind::toggle, kToggleRange, 0.0f, "", Text::plain, {}, kSwitchLabels },
    { "quality", "Quality", Kind::choice, choiceRange (kQualityNames), dsp::kQuality4x, "", Text::plain, kQualityNames,
      kQualityLabels },
    { "air_mid", "Mid Air", Kind::number, kPercentRange, 0.0f, "%", Text::percent },
    { "air_high", "High Air", Kind::number, kPercentRange, 0.0f, "%", Text::percent },
};

inline constexpr ParamRow kBandRows[paramsPerBand] = {
    { "on", "On", Kind::toggle, kToggleRange, 1.0f },
    { "freq", "Freq", Kind::number, { 20.0f, 20000.0f, 0.0f, kFrequencySkew }, 1000.0f, "Hz", Text::hertz, {}, {}, kDefaultFrequencies },
    { "gain", "Gain", Kind::number, { -12.0f, 18.0f, 0.01f, 1.0f }, 0.0f, "dB", Text::decibels },
    { "q", "Q", Kind::number, { 0.1f, 10.0f, 0.0f, kQSkew }, 0.71f, "", Text::twoDecimals },
    { "type", "Saturation", Kind::choice, choiceRange (kSaturationNames), dsp::kSolid, "", Text::plain, kSaturationNames },
    { "channel", "Channel", Kind::choice, choiceRange (kChannelNames), dsp::kStereo, "", Text::plain, kChannelNames,
      kChannelLabels },
    { "solo", "Solo", Kind::toggle, kToggleRange, 0.0f },
    { "listen", "Harmonics Only", Kind::toggle, kToggleRange, 0.0f },
};

// Parameter `offset` of band index `band` (0-based).
constexpr int bandIndex (int band, int offset)
{
    return firstBand + band * paramsPerBand + offset;
}

constexpr bool isBandParam (int index)
{
    return index >= firstBand;
}

constexpr int bandOf (int index)
{
    return (index - firstBand) / paramsPerBand;
}

constexpr const ParamRow& rowOf (int index)
{
    return isBandParam (index) ? kBandRows[(index - firstBand) % paramsPerBand] : kGlobalRows[index];
}

constexpr float defaultOf (int index)
{
    const auto& row = rowOf (index);
    return row.bandDefaults.empty() ? row.defaultValue : row.bandDefaults[(size_t) bandOf (index)];
}

constexpr const Range& rangeOf (int index)
{
    return rowOf (index).range;
}

// The last index of a choice, 1 for a toggle.
constexpr int lastChoice (int index)
{
    return (int) rangeOf (index).end;
}

namespace detail
{
struct IdText
{
    char text[16] {};
};

// "b" + (band + 1) + "_" + suffix for a band row, the key otherwise.
constexpr IdText makeId (int index)
{
    IdText id;
    int n = 0;
    if (isBandParam (index))
    {
        id.text[n++] = 'b';
        id.text[n++] = (char) ('1' + bandOf (index));
        id.text[n++] = '_';
    }
    for (const char* c = rowOf (index).key; *c != 0; ++c)
        id.text[n++] = *c;
    return id;
}

inline constexpr auto kIds = [] {
    std::array<IdText, numParams> ids {};
    for (int i = 0; i < numParams; ++i)
        ids[(size_t) i] = makeId (i);
    return ids;
}();
} // namespace detail

static_assert (numBands < 10, "band ids hold one digit");

// The id of parameter `index`, in static storage: "input_gain", "b3_gain".
constexpr const char* idOf (int index)
{
    return detail::kIds[(size_t) index].text;
}

} // namespace veltrane::params

/*
 * Gives the names and descriptions of the eleven saturation curves as compile-time data, indexed
 * by the same numbers as SaturationIndex in dsp/Saturation.h, so a reordering has to be made in
 * both: entry 6, "Digital", must match kDigital.
 */
#pragma once

namespace veltrane
{

// The table points these at string literals, so nothing has to free them.
struct SaturationType
{
    const char* name;
    const char* description;
};

// In the order of each band's "type" choice: the index is what the engine receives.
inline constexpr SaturationType kSaturationTypes[11] = {
    { "Tube", "Valve-style symmetric soft clip, odd harmonics. Safe on anything" },
    { "Warm Tube", "Darker tube, best below a few kHz" },
    { "Solid", "Transistor-style asymmetric soft clip, even and odd harmonics" },
    { "Tape", "Punchy, rounded, slightly muffled. Great on bass and kick" },
    { "Class B", "Crossover distortion. Bite on drums and percussion" },
    { "Diode", "Soft symmetric clip with more top-end than Tube" },
    { "Digital", "Hard digital clipping" },
    { "Bit", "Bit crusher, grittier on quiet material" },
    { "Rectify", "Full-wave rectifier, adds an octave up" },
    { "Half Rectify", "Half-wave rectifier, even harmonics and grit" },
    { "Clean", "No distortion: a parallel boosting EQ" },
};

} // namespace veltrane

#pragma once

// The LV2 plug-in's port numbering, shared by the wrapper and the tool that
// writes its Turtle description, so that the two can never disagree.

#include "plugin/Params.h"

#include <cstdint>

namespace veltrane::lv2
{

inline constexpr const char* kPluginUri = "https://veltrane.example/plugins/veltrane";
inline constexpr const char* kUiUri = "https://veltrane.example/plugins/veltrane#ui";
// The saved processor state, in the same bytes the app and the VST3 save.
inline constexpr const char* kStateKey = "https://veltrane.example/plugins/veltrane#state";
// A factory preset's name, in the presets' own state: the header shows it.
inline constexpr const char* kPresetNameKey = "https://veltrane.example/plugins/veltrane#presetName";
inline constexpr const char* kBinaryName = "Veltrane.so";

enum Port : std::uint32_t
{
    audioInLeft,
    audioInRight,
    audioOutLeft,
    audioOutRight,
    latency, // output: the processor's latency in samples
    enabled, // the host's bypass switch (lv2:enabled): 0 runs the bypass path
    firstParam,
    numPorts = firstParam + params::numParams
};

// Parameter i (creation order) is port firstParam + i.
inline constexpr std::uint32_t portOfParam (int index) { return firstParam + (std::uint32_t) index; }

} // namespace veltrane::lv2

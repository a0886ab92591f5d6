#pragma once

#include <utility>
#include <vector>

namespace veltrane
{

// One compiled-in preset. `values` lists only what differs from the parameter
// defaults, in the parameters' own units (Hz, dB, %, choice index, 0 or 1).
struct FactoryPreset
{
    const char* name;
    const char* bank;
    std::vector<std::pair<const char*, float>> values;
};

// The 76 factory presets in bank order; built once on first use, never changed.
const std::vector<FactoryPreset>& getFactoryPresets();

} // namespace veltrane

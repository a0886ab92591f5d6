#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace veltrane::ui
{

// The spectrum's glow: a path filled with a horizontal gradient and then with
// a vertical one over the same rectangle. Two translucent passes over most of
// the graph are its dearest layer, so both gradients are composed once into a
// picture at device resolution, pixel by pixel with the renderer's own blend
// (rows of the one times columns of the other), and the path is filled from
// it in a single pass. Returns false where it cannot (not the software
// renderer, or a rectangle not aligned to device pixels): the caller then
// fills twice.
class SpectrumFill
{
public:
    // `edge` (inside `area`) is where the path's outline crosses whole pixel
    // columns at partial coverage; there the two fills are made as they stand.
    bool draw (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, juce::Rectangle<float> edge,
               const juce::ColourGradient& across, std::uint64_t acrossKey, const juce::ColourGradient& down);

    void invalidate() noexcept { valid = false; }

private:
    juce::Image row, column, picture;
    juce::AffineTransform imageTransform;
    std::uint64_t cachedKey = 0;
    bool valid = false;
};

} // namespace veltrane::ui

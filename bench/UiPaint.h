#pragma once

// Paint cost of editor components: what one repaint costs into a software image,
// the way a host window without GPU backing draws it.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::bench
{

// Paints `component` and its children once per iteration at `scale` into one
// reused software image (design units x scale pixels).
inline void paintLoop (benchmark::State& state, juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = (double) image.getWidth() * image.getHeight();
}

// Scale in percent as the benchmark's argument: ->Arg (100)->Arg (200).
inline float scaleOf (const benchmark::State& state)
{
    return (float) state.range (0) / 100.0f;
}

} // namespace veltrane::bench

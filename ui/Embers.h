#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace veltrane::ui
{

// A spark rising from where the graph is hottest, in plot units.
struct Ember
{
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;    // units per second
    float age = 0.0f, life = 0.0f; // seconds
    float size = 0.0f;             // radius
    float heat = 0.0f;             // 0..1
    bool active = false;
};

// Fixed store of 96 embers and their seeded generator; emitting never allocates.
class EmberField
{
public:
    static constexpr int capacity = 96;
    static constexpr std::int64_t seed = 58291;
    static constexpr int profileSize = 112;

    // What emission reads from the graph.
    struct Source
    {
        const std::array<float, profileSize>* heatProfile = nullptr;
        float hottestHeat = 0.0f;
        const juce::Point<float>* spectrumPoints = nullptr; // null without a live spectrum
        int numSpectrumPoints = 0;
        float zeroDbY = 0.0f; // y of 0 dB with the current range
    };

    // Emits what the heat has earned and moves the embers; returns false when
    // nothing is alive or can be emitted (the step did not run).
    bool advance (float dt, const Source& source);

    const std::array<Ember, capacity>& slots() const noexcept { return embers; }
    int live() const noexcept { return liveEmbers; }
    float credit() const noexcept { return emberCredit; }

private:
    void emit (const Source& source);

    std::array<Ember, capacity> embers {};
    juce::Random random { seed };
    float emberCredit = 0.0f;
    int liveEmbers = 0;
};

} // namespace veltrane::ui

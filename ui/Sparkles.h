#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>

namespace veltrane::ui
{

// One air sparkle, in the graph's plot units.
struct Sparkle
{
    juce::Point<float> position;
    juce::Point<float> velocity; // units per second
    float age = 0.0f;            // seconds
    float life = 0.0f;           // seconds
    float size = 0.0f;           // radius
    float phase = 0.0f;          // twinkle phase, radians
    float brightness = 0.0f;     // 0..1
    juce::Colour colour;
    bool active = false;
};

// Fixed store of sparkles that rise over the graph while the air exciter works.
// Emitting never allocates; the generator is seeded so a session replays alike.
class SparkleField
{
public:
    static constexpr int capacity = 220;
    static constexpr std::int64_t seed = 24301;

    // Emits one sparkle into the first free slot; with every slot busy nothing
    // happens and no random number is drawn.
    void spawn (juce::Rectangle<float> area, float amount, float level, juce::Colour colour, bool highAir);

    // Ages and moves every active sparkle; returns how many are still alive.
    int update (float dt);

    const std::array<Sparkle, capacity>& slots() const noexcept { return sparkles; }
    int countActive() const noexcept;

private:
    std::array<Sparkle, capacity> sparkles {};
    juce::Random random { seed };
};

} // namespace veltrane::ui

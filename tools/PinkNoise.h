#pragma once

#include <juce_core/juce_core.h>

namespace veltrane
{

// Pink noise from white noise through a sum of three one-pole filters (Paul
// Kellet's economy set), around -18 dBFS RMS. Seeded, so every run replays alike.
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed) : random (seed) {}

    float next() noexcept
    {
        const float white = random.nextFloat() * 2.0f - 1.0f;
        s0 = 0.99765f * s0 + white * 0.0990460f;
        s1 = 0.96300f * s1 + white * 0.2965164f;
        s2 = 0.57000f * s2 + white * 1.0526913f;
        return 0.05f * (s0 + s1 + s2 + white * 0.1848f);
    }

private:
    juce::Random random;
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f;
};

} // namespace veltrane

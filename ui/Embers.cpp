/*
 * Turns the graph's heat into rising sparks. advance adds fractional credit in proportion to the
 * hottest heat, spends whole credits in emit, then ages, moves and recounts the active embers.
 * emit picks a hot profile point and a free slot, and starts the ember near the spectrum line when
 * there is one.
 */
#include "ui/Embers.h"

#include "ui/Sparkles.h"

namespace veltrane::ui
{

namespace
{
constexpr float kEmbersPerSecond = 26.0f; // at full heat
constexpr float kMinHeat = 0.2f;
constexpr float kTopMargin = 30.0f;
} // namespace

bool EmberField::advance (float dt, const Source& source)
{
    if (source.hottestHeat <= kMinHeat && liveEmbers < 1)
        return false;

    // At full heat a 0.05 s step adds 1.3: one ember now and 0.3 carried over.
    if (source.hottestHeat > kMinHeat)
        emberCredit += dt * kEmbersPerSecond * source.hottestHeat;
    while (emberCredit >= 1.0f)
    {
        // The credit is spent even when emit finds no hot point or free slot, so missed embers do
        // not pile up into a burst.
        emberCredit -= 1.0f;
        emit (source);
    }

    liveEmbers = 0;
    for (auto& e : embers)
    {
        if (! e.active)
            continue;
        e.age += dt;
        if (e.age >= e.life || e.y < kTopMargin)
        {
            e.active = false;
            continue;
        }
        e.x += e.vx * dt;
        e.y += e.vy * dt;
        ++liveEmbers;
    }
    return true;
}

void EmberField::emit (const Source& source)
{
    // Hotter profile points are picked more often; a cold profile emits nothing.
    int point = -1;
    float w = 0.0f;
    for (int attempt = 0; attempt < 8 && point < 0; ++attempt)
    {
        const int v = random.nextInt (profileSize);
        w = (*source.heatProfile)[(size_t) v];
        if (w >= 0.3f && random.nextFloat() < w)
            point = v;
    }
    if (point < 0)
        return;

    Ember* slot = nullptr;
    for (auto& e : embers)
        if (! e.active)
        {
            slot = &e;
            break;
        }
    if (slot == nullptr)
        return;

    float r[6];
    for (auto& v : r)
        v = random.nextFloat();

    const float width = 1168.0f;
    const float x = width * ((float) point + r[0] - 0.5f) / (float) (profileSize - 1);
    float y0 = source.zeroDbY - 30.0f;
    if (source.spectrumPoints != nullptr && source.numSpectrumPoints > 0)
    {
        const int n = source.numSpectrumPoints;
        // The half-cell jitter can push x just outside the plot, hence the clamped index.
        const int index = juce::jlimit (0, n - 1, juce::roundToInt (x / width * (float) (n - 1)));
        y0 = source.spectrumPoints[index].y;
    }
    *slot = { x, y0 + (r[1] - 0.5f) * 26.0f, (r[2] - 0.5f) * 8.0f, -(26.0f * r[3] + 10.0f),
              0.0f, 1.0f + 1.6f * r[4], 0.8f + 1.6f * r[5], w, true };
}

} // namespace veltrane::ui

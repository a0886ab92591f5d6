/*
 * Runs a fixed pool of short-lived particles. spawn fills a free slot with randomised motion, life
 * and look; update ages and moves the live ones and frees a slot by clearing its active flag, so
 * that spawn can reuse it. Particles keep their place in the array, so a reader has to skip the
 * inactive slots.
 */
#include "ui/Sparkles.h"

#include <cmath>

namespace veltrane::ui
{

void SparkleField::spawn (juce::Rectangle<float> area, float amount, float level, juce::Colour colour, bool highAir)
{
    Sparkle* slot = nullptr;
    for (auto& s : sparkles)
        if (! s.active)
        {
            slot = &s;
            break;
        }
    if (slot == nullptr)
        return;

    // Drawn up front, so each emitted sparkle advances the generator by nine whatever highAir is.
    float r[9];
    for (auto& v : r)
        v = random.nextFloat();

    // High air sparkles hug the right edge harder, live shorter and stay smaller.
    const float exponent = highAir ? 0.7f : 0.9f;
    const float lifeSpread = highAir ? 0.9f : 1.3f;
    const float sizeBase = highAir ? 2.2f : 3.0f;
    const float sizeSpread = highAir ? 3.6f : 4.6f;

    // An exponent below 1 pushes x to the right: r[0] = 0.25 lands at about 0.38 of the width with
    // 0.7. The 1.4 pulls y towards the top.
    slot->position = { area.getX() + area.getWidth() * std::pow (r[0], exponent),
                       area.getY() + area.getHeight() * std::pow (r[1], 1.4f) };
    // Negative y is upwards; at level 0 the rise is 2.4 to 10.8 units per second.
    slot->velocity = { 10.0f * (r[2] - 0.5f), -(4.0f + 14.0f * r[3]) * (level + 0.6f) };
    slot->age = 0.0f;
    slot->life = 0.45f + lifeSpread * r[4];
    slot->size = sizeBase + (0.55f + 0.45f * amount) * sizeSpread * r[5];
    slot->phase = juce::MathConstants<float>::twoPi * r[6];
    slot->brightness = (0.6f + 0.4f * r[7]) * juce::jlimit (0.25f, 1.0f, 0.35f + 0.4f * amount + 0.45f * level);
    slot->colour = colour.interpolatedWith (juce::Colours::white, 0.35f + 0.5f * r[8]);
    slot->active = true;
}

int SparkleField::update (float dt)
{
    int live = 0;
    for (auto& s : sparkles)
    {
        if (! s.active)
            continue;
        s.age += dt;
        // A sparkle that expires in this step is neither moved nor counted.
        if (s.age >= s.life)
        {
            s.active = false;
            continue;
        }
        s.position += s.velocity * dt;
        s.velocity.y *= 0.985f;
        s.phase += 14.0f * dt;
        ++live;
    }
    return live;
}

int SparkleField::countActive() const noexcept
{
    int n = 0;
    for (auto& s : sparkles)
        n += s.active ? 1 : 0;
    return n;
}

} // namespace veltrane::ui

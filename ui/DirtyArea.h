#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace veltrane::ui
{

// The few rectangles one animation tick asks to repaint. The software renderer
// pays for every rectangle of a clip region on each row of every fill, so many
// thin pieces cost more than the pixels they save: the pieces are merged,
// cheapest union first, down to a handful. Fixed storage, nothing allocated.
class DirtyArea
{
public:
    static constexpr int capacity = 48;
    static constexpr int maxRectangles = 4;

    void add (juce::Rectangle<float> r) noexcept
    {
        if (r.isEmpty())
            return;
        if (count == capacity)
            merge (capacity - 1);
        rects[(size_t) count++] = r;
    }

    // Merges until at most `limit` rectangles are left, always the pair whose
    // union adds the least area.
    void merge (int limit = maxRectangles) noexcept
    {
        while (count > limit)
        {
            int bestA = 0, bestB = 1;
            float bestCost = std::numeric_limits<float>::max();
            for (int a = 0; a < count; ++a)
                for (int b = a + 1; b < count; ++b)
                {
                    const auto& ra = rects[(size_t) a];
                    const auto& rb = rects[(size_t) b];
                    const float cost = area (ra.getUnion (rb)) - area (ra) - area (rb);
                    if (cost < bestCost)
                    {
                        bestCost = cost;
                        bestA = a;
                        bestB = b;
                    }
                }
            rects[(size_t) bestA] = rects[(size_t) bestA].getUnion (rects[(size_t) bestB]);
            rects[(size_t) bestB] = rects[(size_t) --count];
        }
    }

    int size() const noexcept { return count; }
    juce::Rectangle<float> operator[] (int i) const noexcept { return rects[(size_t) i]; }
    void clear() noexcept { count = 0; }

private:
    static float area (juce::Rectangle<float> r) noexcept { return r.getWidth() * r.getHeight(); }

    std::array<juce::Rectangle<float>, capacity> rects {};
    int count = 0;
};

} // namespace veltrane::ui

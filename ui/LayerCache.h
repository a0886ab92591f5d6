#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>

namespace veltrane::ui
{

// A picture of a layer (a tower's ground, the graph's back layer) that changes
// only with size, scale or a few values (the key), kept at device resolution and
// blitted pixel for pixel. It is rendered with the same sub-pixel placement as
// the target, so it looks exactly like painting the layer directly. Contexts other than the software renderer
// (which the editor always uses on this platform) are painted directly.
class LayerCache
{
public:
    // Paints `area` (component units) of what `paintContent` draws, from the
    // picture when `key` and the device placement are unchanged. An opaque
    // layer that covers whole device pixels is kept without alpha, which
    // makes drawing it a plain copy.
    template <typename Painter>
    void draw (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key, bool opaque, Painter&& paintContent)
    {
        if (! enabled || ! prepare (g, area, key, opaque))
        {
            paintContent (g);
            return;
        }
        if (stale)
        {
            juce::Graphics target (image);
            target.addTransform (imageTransform);
            paintContent (target);
            stale = false;
        }
        blit (g);
    }

    void setEnabled (bool shouldBeEnabled) noexcept
    {
        enabled = shouldBeEnabled;
        invalidate();
    }
    void invalidate() noexcept { validKey = false; }

private:
    bool prepare (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key, bool opaque);
    void blit (juce::Graphics& g);

    juce::Image image;
    juce::AffineTransform imageTransform; // component units to image pixels
    juce::Rectangle<float> clipArea;      // the cached area, component units
    juce::Point<int> deviceOrigin;        // image pixel (0, 0) on the device
    std::uint64_t cachedKey = 0;
    bool validKey = false, stale = true, enabled = true;
};

// The software renderer's device transform, or null for other contexts. Assigning
// to it moves drawing into device pixels until the state is restored.
juce::RenderingHelpers::TranslationOrTransform* deviceTransformOf (juce::Graphics& g);

inline bool sameTransform (const juce::AffineTransform& a, const juce::AffineTransform& b) noexcept
{
    return a.mat00 == b.mat00 && a.mat01 == b.mat01 && a.mat02 == b.mat02 && a.mat10 == b.mat10
           && a.mat11 == b.mat11 && a.mat12 == b.mat12;
}

// A 64-bit key from the values a cached layer depends on (FNV-1a of their bits).
class CacheKey
{
public:
    CacheKey& add (float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        return addBits (bits);
    }
    CacheKey& add (int v) noexcept { return addBits ((std::uint32_t) v); }
    CacheKey& add (juce::Rectangle<float> r) noexcept { return add (r.getX()).add (r.getY()).add (r.getWidth()).add (r.getHeight()); }
    operator std::uint64_t() const noexcept { return hash; }

private:
    CacheKey& addBits (std::uint32_t bits) noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
        return *this;
    }
    std::uint64_t hash = 14695981039346656037ull;
};

} // namespace veltrane::ui

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltrane::ui
{

// A panel's ground that changes only with its size and pixel scale: painted
// once into an image at the device's pixel scale and drawn from it. Gradient
// fills are most of a tower's paint cost in the software renderer, and the
// ground is soft content, so resampling at fractional scales cannot show.
class GroundCache
{
public:
    void invalidate() { image = {}; }

    // paintGround (g) draws the ground in design units over w x h.
    template <typename PaintGround>
    void draw (juce::Graphics& g, float w, float h, PaintGround&& paintGround)
    {
        if (! (w > 0.0f && h > 0.0f))
            return;
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto pixelWidth = juce::jmax (1, juce::roundToInt (w * scale));
        const auto pixelHeight = juce::jmax (1, juce::roundToInt (h * scale));
        if (image.getWidth() != pixelWidth || image.getHeight() != pixelHeight)
        {
            image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
            juce::Graphics ground (image);
            ground.addTransform (juce::AffineTransform::scale ((float) pixelWidth / w, (float) pixelHeight / h));
            paintGround (ground);
        }
        g.drawImageTransformed (image, juce::AffineTransform::scale (w / (float) pixelWidth, h / (float) pixelHeight));
    }

private:
    juce::Image image;
};

} // namespace veltrane::ui

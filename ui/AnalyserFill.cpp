/*
 * Fills a path with two gradients, one over the other, by copying a cached picture of their blend
 * through the path as a clip. The picture is composed from a one-pixel row and a one-pixel column,
 * and is rebuilt when the size, the transform or the key changes. The part from the left of the
 * edge rectangle onwards is filled with the live gradients instead. When draw returns false it has
 * painted nothing, and the caller still has the fill to do.
 */
#include "ui/AnalyserFill.h"

#include "ui/LayerCache.h"

namespace veltrane::ui
{

namespace
{

// One gradient painted into a one-pixel strip: the rectangle is pixel-aligned
// and the gradient runs along the strip, so every row (or column) is alike.
void paintStrip (juce::Image& strip, const juce::AffineTransform& toImage, juce::Rectangle<float> area,
                 const juce::ColourGradient& gradient)
{
    // The strips are reused, and a translucent gradient would otherwise blend with the colours of
    // the last one.
    strip.clear (strip.getBounds());
    juce::Graphics g (strip);
    g.addTransform (toImage);
    g.setGradientFill (gradient);
    g.fillRect (area);
}
} // namespace

// Just one row and one column are sampled, so across may vary along x alone and down along y
// alone. A new across must come with a new acrossKey; a new down is noticed only together with a
// change of size or transform.
bool AnalyserFill::draw (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area,
                         juce::Rectangle<float> edge, const juce::ColourGradient& across, std::uint64_t acrossKey, const juce::ColourGradient& down)
{
    auto* transform = deviceTransformOf (g);
    if (transform == nullptr || transform->isRotated)
        return false;
    const auto device = transform->getTransform();
    const auto exactArea = area.transformedBy (device);
    const auto deviceArea = exactArea.getSmallestIntegerContainer();
    // A rectangle edge that cuts through pixels is drawn partly covered by each
    // fill in turn; only a pixel-aligned rectangle composes exactly.
    if (deviceArea.isEmpty() || exactArea != deviceArea.toFloat())
        return false;
    // Puts the area's device corner at 0, 0. A move by whole device pixels cancels out here, so
    // the cached picture stays usable.
    const auto toImage = device.translated ((float) -deviceArea.getX(), (float) -deviceArea.getY());
    const int w = deviceArea.getWidth(), h = deviceArea.getHeight();

    const bool resized = ! picture.isValid() || picture.getWidth() != w || picture.getHeight() != h;
    const bool moved = resized || ! sameTransform (toImage, imageTransform);
    if (resized)
    {
        row = juce::Image (juce::Image::ARGB, w, 1, true, juce::SoftwareImageType());
        column = juce::Image (juce::Image::ARGB, 1, h, true, juce::SoftwareImageType());
        picture = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    }
    if (moved)
    {
        imageTransform = toImage;
        paintStrip (column, toImage, area, down);
        valid = false;
    }
    // A new key alone repaints the row and reuses the column.
    if (! valid || acrossKey != cachedKey)
    {
        paintStrip (row, toImage, area, across);
        const juce::Image::BitmapData rowData (row, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData columnData (column, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (picture, juce::Image::BitmapData::writeOnly);
        const auto* across0 = reinterpret_cast<const juce::PixelARGB*> (rowData.getLinePointer (0));
        for (int y = 0; y < h; ++y)
        {
            const auto downPixel = *reinterpret_cast<const juce::PixelARGB*> (columnData.getLinePointer (y));
            auto* line = reinterpret_cast<juce::PixelARGB*> (out.getLinePointer (y));
            for (int x = 0; x < w; ++x)
            {
                auto p = across0[x]; // the first fill over nothing is its own colour
                // Source-over blending, as a second fill would do: two layers of 50% alpha give
                // about 75%.
                p.blend (downPixel);
                line[x] = p;
            }
        }
        cachedKey = acrossKey;
        valid = true;
    }

    // Device pixel columns of the picture and of the edge strip, from the picture's origin.
    const auto edgeColumns = edge.transformedBy (toImage).getSmallestIntegerContainer();
    // With w = 1000 and the edge starting at column 970, the picture covers 970 columns and the
    // strip the other 30. The limits leave one part empty if the edge starts outside the picture.
    const juce::Rectangle<int> inner { 0, 0, juce::jlimit (0, w, edgeColumns.getX()), h };
    const juce::Rectangle<int> strip { inner.getRight(), 0, w - inner.getRight(), h };

    auto& context = g.getInternalContext();
    // Copied by value, because the context's own transform is overwritten below.
    const auto userTransform = *transform;
    context.saveState();
    *deviceTransformOf (g) = juce::RenderingHelpers::TranslationOrTransform (deviceArea.getPosition());
    context.clipToRectangle (inner);
    context.clipToPath (path, toImage);
    context.setOpacity (1.0f);
    context.drawImage (picture, {});
    context.restoreState();

    if (! strip.isEmpty())
    {
        context.saveState();
        *deviceTransformOf (g) = juce::RenderingHelpers::TranslationOrTransform (deviceArea.getPosition());
        // Clipped in device pixels before the caller's transform returns, so the strip meets the
        // picture without a gap or overlap.
        context.clipToRectangle (strip);
        *deviceTransformOf (g) = userTransform;
        context.clipToPath (path, {});
        context.setFill (across);
        context.fillRect (area);
        context.setFill (down);
        context.fillRect (area);
        context.restoreState();
    }
    return true;
}

} // namespace veltrane::ui

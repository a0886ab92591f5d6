#include "ui/LayerCache.h"

namespace veltrane::ui
{

namespace
{
// The software renderer keeps its transform in a protected state stack; this
// names it through a derived class, the only way JUCE 7 offers.
struct RendererAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::RenderingHelpers::TranslationOrTransform* transformOf (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (renderer == nullptr)
            return nullptr;
        auto stackMember = &RendererAccess::stack;
        return &((renderer->*stackMember)->transform);
    }
};

} // namespace

juce::RenderingHelpers::TranslationOrTransform* deviceTransformOf (juce::Graphics& g)
{
    return RendererAccess::transformOf (g);
}

namespace
{
} // namespace

bool LayerCache::prepare (juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key, bool opaque)
{
    auto* transform = RendererAccess::transformOf (g);
    if (transform == nullptr || transform->isRotated)
        return false;

    const auto device = transform->getTransform();
    const auto exactArea = area.transformedBy (device);
    const auto deviceArea = exactArea.getSmallestIntegerContainer();
    if (deviceArea.isEmpty())
        return false;
    const auto toImage = device.translated ((float) -deviceArea.getX(), (float) -deviceArea.getY());
    // Edge pixels only partly covered must keep their alpha.
    const auto format = opaque && exactArea == deviceArea.toFloat() ? juce::Image::RGB : juce::Image::ARGB;

    const bool sizeChanged = ! image.isValid() || image.getWidth() != deviceArea.getWidth()
                             || image.getHeight() != deviceArea.getHeight() || image.getFormat() != format;
    if (sizeChanged)
        image = juce::Image (format, deviceArea.getWidth(), deviceArea.getHeight(), true, juce::SoftwareImageType());
    if (sizeChanged || ! validKey || key != cachedKey || ! sameTransform (toImage, imageTransform) || clipArea != area)
    {
        if (! sizeChanged)
            image.clear (image.getBounds());
        imageTransform = toImage;
        clipArea = area;
        cachedKey = key;
        validKey = true;
        stale = true;
    }
    deviceOrigin = deviceArea.getPosition();
    return true;
}

void LayerCache::blit (juce::Graphics& g)
{
    // Draw in device pixels: an integer translation takes JUCE's exact blit path.
    // The low-level context saves at once (Graphics::saveState is deferred).
    auto& context = g.getInternalContext();
    context.saveState();
    if (auto* transform = RendererAccess::transformOf (g))
        *transform = juce::RenderingHelpers::TranslationOrTransform (deviceOrigin);
    context.setOpacity (1.0f);
    context.drawImage (image, {});
    context.restoreState();
}

} // namespace veltrane::ui

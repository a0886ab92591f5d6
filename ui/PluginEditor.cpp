#include "ui/PluginEditor.h"

#include "plugin/EditorFace.h"
#include "ui/DisplayScale.h"
#include "ui/Settings.h"

#include <cmath>

namespace editorScale = veltrane::ui::editorScale;

namespace
{
constexpr int tooltipDelayMs = 700;

double storedDefaultScale()
{
    juce::PropertiesFile file (veltrane::ui::settings::options());
    return file.getDoubleValue ("uiScaleB2", 1.0);
}

void setSizeForScale (juce::Component& editor, float scale)
{
    const auto size = veltrane::ui::editorScale::windowSize (scale);
    editor.setSize (size.x, size.y);
}
} // namespace

VeltraneEditor::VeltraneEditor (juce::AudioProcessor& p, veltrane::EditorFace& editorFace)
    : juce::AudioProcessorEditor (p),
      face (editorFace),
      view (editorFace),
      tooltipWindow (this, tooltipDelayMs),
      keepsWindowOnScreen (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    setLookAndFeel (&lookAndFeel);
    tooltipWindow.setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (view);
    addKeyListener (&view.keyboard); // a host sends keys here while nothing is focused
    view.onScaleChosen = [this] (float scale) { chooseScale (scale); };

    setResizable (true, true);
    const auto smallest = editorScale::windowSize (editorScale::minScale);
    const auto largest = editorScale::windowSize (editorScale::maxScale);
    setResizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / designHeight);

    const float processorScale = face.getStoredScale();
    const float scale = editorScale::startingScale (processorScale, processorScale > 0.0f ? 0.0 : storedDefaultScale(),
                                                    veltrane::ui::usableAreaFor (*this));
    setSizeForScale (*this, scale);

    if (! (processorScale > 0.0f))
        face.storeScale ((float) getWidth() / designWidth);
    ready = true;
}

VeltraneEditor::~VeltraneEditor()
{
    if (scaleDirty)
        saveDefaultScale ((float) getWidth() / designWidth);
    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void VeltraneEditor::paint (juce::Graphics& g)
{
    // The scaled view covers the window up to the rounding of a fractional
    // scale; only what it leaves uncovered needs the fill (this runs under every
    // repaint of a scaled view, which hides nothing as an opaque child would).
    const float scale = (float) getWidth() / designWidth;
    g.excludeClipRegion ({ (int) std::floor ((float) designWidth * scale), (int) std::floor ((float) designHeight * scale) });
    if (! g.isClipEmpty())
        g.fillAll (veltrane::ui::colours::frameMid);
}

void VeltraneEditor::resized()
{
    const float scale = (float) getWidth() / designWidth;
    view.setTransform (juce::AffineTransform::scale (scale));
    view.setBounds (0, 0, designWidth, designHeight);
    view.uiScale = scale;
    view.header.setScale (scale);

    if (ready)
    {
        face.storeScale (scale);
        scaleDirty = true;
    }
}

void VeltraneEditor::saveDefaultScale (float scale)
{
    veltrane::ui::settings::save ("uiScaleB2", juce::String (scale, 3));
}

void VeltraneEditor::chooseScale (float scale)
{
    // Limited to the display the window is on, as the starting scale is: a 200 %
    // window on a small screen would put the header's buttons out of reach. The
    // menus offer only the sizes that fit, so this limit is a safety net.
    const auto area = veltrane::ui::usableAreaFor (*this);
    scale = veltrane::ui::limitScaleToArea (scale, area);
    setSizeForScale (*this, scale);
    if (keepsWindowOnScreen)
        keepWindowInside (area);
    saveDefaultScale ((float) getWidth() / designWidth);
    scaleDirty = false;
}

void VeltraneEditor::keepWindowInside (juce::Rectangle<int> area)
{
    // The window has grown to the right and down from where it was; it moves back
    // so that all of it, frame and title bar included, stays on its display.
    auto* window = getTopLevelComponent();
    if (window == nullptr || ! window->isOnDesktop() || area.isEmpty())
        return;
    juce::BorderSize<int> frame;
    if (auto* peer = window->getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;
    const auto outer = frame.addedTo (window->getScreenBounds());
    const auto placed = veltrane::ui::keepInside (outer, area);
    if (placed != outer)
        window->setTopLeftPosition (window->getPosition() + (placed.getPosition() - outer.getPosition()));
}

/*
 * Connects the processor to the header's parts. The constructor fills in the parts' callbacks:
 * loading a preset, switching or copying a slot acts on the processor and then calls refresh(),
 * while saving, scaling and the main menu go out through the header's own callbacks. refresh()
 * pulls the preset, active slot and output THD from the processor and pushes them into the parts.
 * Positions come from layout(), which depends on the readout's current text width, so a refresh
 * can trigger a new layout.
 */
#include "ui/Header.h"

#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"

#include <BinaryData.h>

namespace veltrane::ui
{

namespace
{
std::unique_ptr<juce::Drawable> createLogo()
{
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (BinaryData::veltranecolor_svg, BinaryData::veltranecolor_svgSize)))
        return juce::Drawable::createFromSVG (*xml);
    // Null when the SVG does not parse; paint() then draws no logo.
    return {};
}
} // namespace

Header::Header (VeltraneProcessor& p) : processor (p), logo (createLogo())
{
    // Builds the listing on each call, so the browser gets the presets as they are at that moment.
    presetBrowser.listing = [this] {
        const auto& presets = *processor.presetManager;
        return PresetBrowser::Listing { presets.presets, presets.currentIndex, presets.getCurrentName() };
    };
    presetBrowser.onLoadPreset = [this] (int index) {
        processor.presetManager->loadPreset (index);
        refresh();
    };
    presetBrowser.onLoadInit = [this] {
        processor.presetManager->loadInit();
        refresh();
    };
    // The outer callback is tested on each call, so it may be assigned after construction or left
    // empty.
    presetBrowser.onSavePreset = [this] {
        if (onSavePreset != nullptr)
            onSavePreset();
    };
    slotSwitch.onSwitch = [this] {
        processor.switchSlot();
        refresh();
    };
    slotSwitch.onCopy = [this] {
        processor.copyToOtherSlot();
        refresh();
    };
    sizeButton.onScaleChosen = [this] (float scale) {
        if (onScaleChosen != nullptr)
            onScaleChosen (scale);
    };
    menuButton.onMenu = [this] (juce::Rectangle<int> area) {
        if (onMenu != nullptr)
            onMenu (area);
    };

    addAndMakeVisible (presetBrowser);
    addAndMakeVisible (slotSwitch);
    addAndMakeVisible (heatReadout);
    addAndMakeVisible (sizeButton);
    addAndMakeVisible (menuButton);
    refresh();
}

void Header::setScale (float scale)
{
    sizeButton.setScale (scale);
}

Header::Layout Header::layout() const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Centres the 34-unit pills vertically: a height of 50 puts their top at 8.
    const float c = (H - 34.0f) / 2.0f;
    const float readout = heatReadout.widthNeeded();

    Layout areas;
    areas.logoArea = { 0.0f, (H - 17.0f) / 2.0f, 150.0f, 17.0f };
    areas.presetArea = { 180.0f, c, 223.0f, 34.0f };
    areas.slotArea = { 417.0f, c, 69.0f, 34.0f };
    // The right-hand group is anchored to the right edge. At a width of 1000 the menu starts at
    // 962 and the size pill at 872, and the readout ends at 860, growing to the left as its text
    // widens.
    areas.sizeArea = { W - 38.0f - 12.0f - 78.0f, c, 78.0f, 34.0f };
    areas.thdArea = { areas.sizeArea.getX() - 12.0f - readout, c, readout, 34.0f };
    areas.menuArea = { W - 38.0f, c, 38.0f, 34.0f };
    return areas;
}

void Header::resized()
{
    const auto areas = layout();
    presetBrowser.setPill (areas.presetArea);
    slotSwitch.setPill (areas.slotArea);
    heatReadout.setPill (areas.thdArea);
    sizeButton.setPill (areas.sizeArea);
    menuButton.setPill (areas.menuArea);
}

std::array<const HeaderPart*, 5> Header::allParts() const
{
    return { &presetBrowser, &slotSwitch, &heatReadout, &sizeButton, &menuButton };
}

int Header::locate (juce::Point<float> p) const
{
    // Component positions are whole units, so subtracting one gives the part's own coordinates, in
    // which its pill keeps its fractional offset.
    for (const auto* part : allParts())
        if (const int region = part->regionAt (p - part->getPosition().toFloat()); region != none)
            return region;
    return none;
}

int Header::getHover() const
{
    for (const auto* part : allParts())
        if (part->getHover() != none)
            return part->getHover();
    return none;
}

void Header::refresh()
{
    const auto& presets = *processor.presetManager;
    const int index = presets.currentIndex;
    // The current index may lie outside the list; the bank is then shown as empty instead of
    // indexing past the end.
    presetBrowser.setShown (presets.getCurrentName(), juce::isPositiveAndBelow (index, (int) presets.presets.size())
                                                          ? presets.presets[(size_t) index].bank
                                                          : juce::String());
    slotSwitch.setActive (processor.activeSlot);

    // Each call moves the readout one smoothing step towards the meter, so the rate of refresh()
    // sets how fast it settles.
    heatReadout.takeReading (Meters::read (processor.meters.outputThd));
    // A longer or shorter value text moves the readout's left edge.
    if (heatReadout.getPill().getWidth() != heatReadout.widthNeeded() && ! getBounds().isEmpty())
        resized();
}

void Header::paint (juce::Graphics& g)
{
    if (logo == nullptr)
        return;
    // A drawable without an extent cannot be fitted into the logo area, so it is drawn
    // untransformed.
    const auto bounds = logo->getDrawableBounds();
    if (bounds.isEmpty())
        logo->draw (g, 1.0f);
    else
        logo->drawWithin (g, layout().logoArea, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
}

} // namespace veltrane::ui

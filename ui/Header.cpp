#include "ui/Header.h"

#include "plugin/PluginProcessor.h"
#include "ui/DisplayScale.h"
#include "ui/Heat.h"
#include "ui/LookAndFeel.h"
#include "ui/TextLine.h"
#include "ui/VisualOrder.h"

#include <BinaryData.h>

#include <cmath>

namespace veltrane::ui
{

namespace
{
constexpr float arrowWidth = 28.0f; // the clickable ends of the preset pill
const juce::String outputHeat ("Output heat");

std::unique_ptr<juce::Drawable> createLogo()
{
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (BinaryData::veltranecolor_svg, BinaryData::veltranecolor_svgSize)))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

bool halfOpenContains (juce::Rectangle<float> area, juce::Point<float> p)
{
    return area.getX() <= p.x && p.x < area.getRight() && area.getY() <= p.y && p.y < area.getBottom();
}
} // namespace

Header::Header (VeltraneProcessor& p)
    : processor (p),
      logo (createLogo()),
      nameFont (uiFont (13.5f, Weight::bold)),
      bankFont (uiFont (13.0f, Weight::medium)),
      labelFont (uiFont (13.0f, Weight::medium)),
      valueFont (monoFont (13.0f, true)),
      sizeFont (monoFont (13.0f, false)),
      slotFont (uiFont (13.0f, Weight::bold))
{
    labelWidth = labelFont.getStringWidthFloat (outputHeat);
    setValueText (0.0f);
    refresh();
}

juce::String Header::thdValueText (float value)
{
    return (value >= 10.0f ? juce::String (juce::roundToInt (value)) : juce::String (value, 1)) + "% THD";
}

juce::String Header::tooltipFor (int region)
{
    switch (region)
    {
        case previous: return "Previous preset";
        case presetName: return "Presets: click for the list, arrows step through them";
        case next: return "Next preset";
        case slotA:
        case slotB: return "Two settings to compare. Right-click to copy one onto the other";
        case thd: return "Total harmonic distortion the plugin adds at its output";
        case size: return "Window size. You can also drag the bottom-right corner";
        case menu: return "Menu";
        default: return {};
    }
}

juce::String Header::presetTooltip (const juce::String& name, const juce::String& bank)
{
    const auto shownName = visualOrder (name);
    const auto shown = bank.isEmpty() ? shownName : shownName + " (" + bank + ")";
    return shown + ". " + tooltipFor (presetName);
}

Header::Layout Header::layout() const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const float c = (H - 34.0f) / 2.0f;
    const float readout = labelWidth + shownValueWidth + 32.0f + 8.0f + 14.0f;

    Layout areas;
    areas.logoArea = { 0.0f, (H - 17.0f) / 2.0f, 150.0f, 17.0f };
    areas.presetArea = { 180.0f, c, 223.0f, 34.0f };
    areas.slotArea = { 417.0f, c, 69.0f, 34.0f };
    areas.sizeArea = { W - 38.0f - 12.0f - 78.0f, c, 78.0f, 34.0f };
    areas.thdArea = { areas.sizeArea.getX() - 12.0f - readout, c, readout, 34.0f };
    areas.menuArea = { W - 38.0f, c, 38.0f, 34.0f };
    return areas;
}

Header::PresetText Header::presetText() const
{
    constexpr float gap = 10.0f; // between the name and the bank
    const auto pill = layout().presetArea;
    const float available = std::max (0.0f, pill.getWidth() - 60.0f);
    const float namePart = std::min (nameFont.getStringWidthFloat (shownName) + 2.0f, available);

    PresetText text;
    const float room = available - namePart - gap;
    if (bankFont.getStringWidthFloat (shownBank) <= room)
        text.bank = shownBank;
    else
        // The longest start that fits with three dots, ending on a letter or digit;
        // less than three of those says nothing, and the bank goes.
        for (int length = shownBank.length() - 1; length >= 3 && text.bank.isEmpty(); --length)
        {
            auto start = shownBank.substring (0, length);
            while (start.isNotEmpty() && ! juce::CharacterFunctions::isLetterOrDigit (start.getLastCharacter()))
                start = start.dropLastCharacters (1);
            if (start.length() >= 3 && bankFont.getStringWidthFloat (start + "...") <= room)
                text.bank = start + "...";
        }

    const float bankWidth = text.bank.isEmpty() ? 0.0f : bankFont.getStringWidthFloat (text.bank);
    const float bankPart = text.bank.isEmpty() ? 0.0f : bankWidth + gap;
    const float start = pill.getX() + 30.0f + (available - namePart - bankPart) / 2.0f;
    text.nameBox = { start, pill.getY(), namePart, pill.getHeight() };
    if (text.bank.isNotEmpty())
        text.bankBox = { start + namePart + gap, pill.getY(), bankWidth, pill.getHeight() };
    return text;
}

int Header::locate (juce::Point<float> p) const
{
    const auto areas = layout();
    if (halfOpenContains (areas.presetArea, p))
    {
        if (p.x < areas.presetArea.getX() + arrowWidth)
            return previous;
        if (p.x > areas.presetArea.getRight() - arrowWidth)
            return next;
        return presetName;
    }
    if (halfOpenContains (areas.slotArea, p))
        return p.x < areas.slotArea.getCentreX() ? slotA : slotB;
    if (halfOpenContains (areas.thdArea, p))
        return thd;
    if (halfOpenContains (areas.sizeArea, p))
        return size;
    if (halfOpenContains (areas.menuArea, p))
        return menu;
    return none;
}

void Header::refresh()
{
    const auto& presets = *processor.presetManager;
    const auto name = presets.getCurrentName();
    const int index = presets.currentIndex;
    const auto bank = juce::isPositiveAndBelow (index, (int) presets.presets.size()) ? presets.presets[(size_t) index].bank
                                                                                     : juce::String();
    const int slot = processor.activeSlot;

    float target = Meters::read (processor.meters.outputThd);
    if (! std::isfinite (target) || target < 0.0f)
        target = 0.0f;
    target = std::min (target, 999.0f);

    // Fast rise, slow fall, per tick.
    const float old = shownThd;
    float value = old + (target - old) * (target > old ? 0.5f : 0.12f);
    if (value < 0.01f)
        value = 0.0f;
    shownThd = value;
    setValueText (value);

    if (name == shownName && bank == shownBank && slot == shownSlot
        && juce::roundToInt (10.0f * value) == juce::roundToInt (10.0f * old))
        return;

    shownName = name;
    shownBank = bank;
    shownSlot = slot;
    if (hover == presetName)
        setTooltip (presetTooltip (shownName, shownBank));
    repaint();
}

void Header::setValueText (float value)
{
    // The text (and with it the readout's width) always matches shownThd, also when
    // the change was too small to repaint for; it is rebuilt only when it changes.
    const int key = value >= 10.0f ? -1 - juce::roundToInt (value) : juce::roundToInt (10.0f * value);
    if (key == shownValueKey)
        return;
    shownValueKey = key;
    shownValue = thdValueText (value);
    shownValueWidth = valueFont.getStringWidthFloat (shownValue);
}

int Header::stepTarget (const std::vector<PresetInfo>& presets, int currentIndex, const juce::String& currentName,
                        int direction)
{
    const int n = (int) presets.size();
    if (n == 0)
        return -1;

    int from = -1;
    if (juce::isPositiveAndBelow (currentIndex, n) && presets[(size_t) currentIndex].name == currentName)
        from = currentIndex;
    else
        for (int i = 0; i < n && from < 0; ++i)
            if (presets[(size_t) i].name == currentName)
                from = i;

    if (from < 0)
        return direction < 0 ? n - 1 : 0;
    return direction < 0 ? (from - 1 + n) % n : (from + 1) % n;
}

void Header::step (int direction)
{
    auto& presets = *processor.presetManager;
    const int target = stepTarget (presets.presets, presets.currentIndex, presets.getCurrentName(), direction);
    if (target >= 0)
        presets.loadPreset (target);
}

juce::Rectangle<int> Header::toScreen (juce::Rectangle<float> area) const
{
    return localAreaToGlobal (area).toNearestInt();
}

juce::PopupMenu Header::buildPresetMenu() const
{
    const auto& manager = *processor.presetManager;
    const auto& presets = manager.presets;
    const int current = manager.currentIndex;

    juce::PopupMenu menu;
    menu.addItem (initId, "Init", true, current < 0);
    menu.addItem (saveId, "Save preset...");
    menu.addSeparator();

    // One submenu per bank, in the order the banks first appear.
    juce::StringArray banks;
    for (const auto& preset : presets)
        banks.addIfNotAlreadyThere (preset.bank);

    for (const auto& bank : banks)
    {
        juce::PopupMenu submenu;
        bool holdsCurrent = false;
        for (int i = 0; i < (int) presets.size(); ++i)
        {
            if (presets[(size_t) i].bank != bank)
                continue;
            submenu.addItem (i + 1, visualOrder (presets[(size_t) i].name), true, i == current);
            holdsCurrent = holdsCurrent || i == current;
        }
        if (submenu.getNumItems() > 0)
            menu.addSubMenu (bank, submenu, true, nullptr, holdsCurrent);
    }
    return menu;
}

void Header::handlePresetMenuResult (int result)
{
    if (result == 0)
        return;
    if (result == saveId)
    {
        // The save dialog refreshes once it has saved.
        if (onSavePreset != nullptr)
            onSavePreset();
        return;
    }
    if (result == initId)
        processor.presetManager->loadInit();
    else
        processor.presetManager->loadPreset (result - 1);
    refresh();
}

juce::PopupMenu Header::buildSlotMenu() const
{
    const bool aActive = processor.activeSlot == 0;
    juce::PopupMenu menu;
    menu.addItem (1, aActive ? "Switch to B" : "Switch to A");
    menu.addItem (2, aActive ? "Copy A to B" : "Copy B to A");
    return menu;
}

void Header::handleSlotMenuResult (int result)
{
    if (result == 1)
        processor.switchSlot();
    else if (result == 2)
        processor.copyToOtherSlot();
    refresh();
}

juce::PopupMenu Header::buildSizeMenu() const
{
    return buildSizeMenu (usableAreaFor (*this));
}

juce::PopupMenu Header::buildSizeMenu (juce::Rectangle<int> userArea) const
{
    juce::PopupMenu menu;
    addSizeItems (menu, 0, scale, userArea);
    return menu;
}

void Header::handleSizeMenuResult (int result)
{
    if (result >= 1 && onScaleChosen != nullptr)
        onScaleChosen ((float) result / 100.0f);
}

void Header::showMenu (juce::PopupMenu menu, juce::Rectangle<float> area, bool atLeastAreaWide, void (Header::*handle) (int))
{
    menu.setLookAndFeel (&getLookAndFeel());
    const auto screenArea = toScreen (area);
    auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (screenArea);
    // The menu scales itself with the header, so its minimum width is counted
    // in header units: screen pixels would make it scale times too wide.
    if (atLeastAreaWide)
        options = options.withMinimumWidth (juce::roundToInt (area.getWidth()));
    juce::Component::SafePointer<Header> safe (this);
    menu.showMenuAsync (options, [safe, handle] (int result) {
        if (safe != nullptr)
            (safe.getComponent()->*handle) (result);
    });
}

void Header::showPresetMenu()
{
    showMenu (buildPresetMenu(), layout().presetArea, true, &Header::handlePresetMenuResult);
}

void Header::showSlotMenu()
{
    showMenu (buildSlotMenu(), layout().slotArea, false, &Header::handleSlotMenuResult);
}

void Header::showSizeMenu()
{
    showMenu (buildSizeMenu(), layout().sizeArea, true, &Header::handleSizeMenuResult);
}

void Header::mouseMove (const juce::MouseEvent& e)
{
    const int region = locate (e.position);
    if (region == hover)
        return;
    hover = region;
    setMouseCursor (region == none || region == thd ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    setTooltip (region == presetName ? presetTooltip (shownName, shownBank) : tooltipFor (region));
    repaint();
}

void Header::mouseExit (const juce::MouseEvent&)
{
    if (hover == none)
        return;
    hover = none;
    repaint();
}

void Header::mouseDown (const juce::MouseEvent& e)
{
    const int region = locate (e.position);
    const bool popupClick = e.mods.isPopupMenu() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown());

    switch (region)
    {
        case previous: step (-1); break;
        case next: step (1); break;
        case presetName: showPresetMenu(); break;
        case slotA:
        case slotB:
            if (popupClick)
                showSlotMenu();
            else if (region - slotA != processor.activeSlot)
                processor.switchSlot();
            break;
        case size: showSizeMenu(); break;
        case menu:
            if (onMenu != nullptr)
                onMenu (toScreen (layout().menuArea));
            break;
        default: break;
    }
    refresh();
}

void Header::updateTexts (const Layout& areas, float pixelScale)
{
    const int percent = juce::roundToInt (scale * 100.0f);
    if (texts.name == shownName && texts.bank == shownBank && texts.value == shownValue && texts.scalePercent == percent
        && texts.bounds == getLocalBounds() && texts.pixelScale == pixelScale)
        return;
    texts.name = shownName;
    texts.bank = shownBank;
    texts.value = shownValue;
    texts.scalePercent = percent;
    texts.bounds = getLocalBounds();
    texts.pixelScale = pixelScale;

    // Strokes flattened for the pixel scale, as Graphics::strokePath would.
    const auto stroke = [pixelScale] (juce::Path& path, const juce::PathStrokeType& type) {
        juce::Path outline;
        type.createStrokedPath (outline, path, {}, pixelScale);
        path.swapWithPath (outline);
    };
    const juce::PathStrokeType roundLine (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Each pill: a capsule, outlined on the area inset by half the line.
    texts.pills.clear();
    texts.outlines.clear();
    for (const auto& area : { areas.presetArea, areas.slotArea, areas.thdArea, areas.sizeArea, areas.menuArea })
    {
        texts.pills.addRoundedRectangle (area, 17.0f);
        juce::Path edge;
        edge.addRoundedRectangle (area.reduced (0.5f), 17.0f);
        stroke (edge, juce::PathStrokeType (1.0f));
        texts.outlines.addPath (edge);
    }

    // Preset name and bank: one group centred between the arrows. A name too long
    // for the whole room is squeezed, then cut; the bank gets what the name leaves.
    const auto pill = areas.presetArea;
    const auto placed = presetText();
    const auto& nameBox = placed.nameBox;
    texts.nameGlyphs.clear();
    texts.nameGlyphs.addFittedText (nameFont, visualOrder (shownName), nameBox.getX(), nameBox.getY(), nameBox.getWidth(),
                                    nameBox.getHeight(), juce::Justification::centredLeft, 1, 0.85f);
    layoutLine (texts.bankGlyphs, bankFont, placed.bank, placed.bankBox, juce::Justification::centredLeft);

    // The next arrow mirrors the previous one about right - 18.
    const float cy = pill.getCentreY();
    for (int i = 0; i < 2; ++i)
    {
        const float tip = i == 0 ? pill.getX() + 16.0f : pill.getRight() - 16.0f;
        const float arms = i == 0 ? pill.getX() + 20.0f : pill.getRight() - 20.0f;
        auto& chevron = texts.chevrons[i];
        chevron.clear();
        chevron.startNewSubPath (arms, cy - 4.0f);
        chevron.lineTo (tip, cy);
        chevron.lineTo (arms, cy + 4.0f);
        stroke (chevron, roundLine);
    }

    const auto slots = areas.slotArea;
    for (int i = 0; i < 2; ++i)
    {
        const juce::Rectangle<float> cell (slots.getX() + (i == 0 ? 3.0f : 36.0f), slots.getY() + 4.0f, 30.0f, 26.0f);
        layoutLine (texts.slotGlyphs[i], slotFont, i == 0 ? "A" : "B", cell, juce::Justification::centred);
        texts.activeCell[i].clear();
        texts.activeCell[i].addRoundedRectangle (cell, 13.0f);
    }

    const auto readout = areas.thdArea;
    layoutLine (texts.labelGlyphs, labelFont, outputHeat, { readout.getX() + 30.0f, readout.getY(), labelWidth + 2.0f, readout.getHeight() },
                juce::Justification::centredLeft);
    layoutLine (texts.valueGlyphs, valueFont, shownValue, { readout.getX() + 30.0f + labelWidth + 2.0f + 8.0f, readout.getY(), 120.0f, readout.getHeight() },
                juce::Justification::centredLeft);

    const auto sizePill = areas.sizeArea;
    const float x = sizePill.getX(), sy = sizePill.getCentreY();
    auto& icon = texts.sizeIcon;
    icon.clear();
    icon.startNewSubPath (x + 18.0f, sy + 4.0f);
    icon.lineTo (x + 26.0f, sy - 4.0f);
    icon.startNewSubPath (x + 22.5f, sy - 4.0f);
    icon.lineTo (x + 26.0f, sy - 4.0f);
    icon.lineTo (x + 26.0f, sy - 0.5f);
    icon.startNewSubPath (x + 18.0f, sy + 0.5f);
    icon.lineTo (x + 18.0f, sy + 4.0f);
    icon.lineTo (x + 21.5f, sy + 4.0f);
    stroke (icon, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    layoutLine (texts.sizeGlyphs, sizeFont, juce::String (percent) + "%",
                { sizePill.getX() + 34.0f, sizePill.getY(), std::max (0.0f, sizePill.getWidth() - 44.0f), sizePill.getHeight() },
                juce::Justification::centredLeft);

    const auto menuPill = areas.menuArea;
    texts.menuBars.clear();
    for (const float offset : { -4.0f, 0.0f, 4.0f })
        texts.menuBars.addRoundedRectangle (menuPill.getCentreX() - 6.0f, menuPill.getCentreY() + offset - 0.8f, 12.0f, 1.6f, 0.8f);
}

void Header::paintPreset (juce::Graphics& g) const
{
    g.setColour (hover == previous ? colours::text : colours::label);
    g.fillPath (texts.chevrons[0]);
    g.setColour (hover == next ? colours::text : colours::label);
    g.fillPath (texts.chevrons[1]);
    g.setColour (hover == presetName ? juce::Colours::white : colours::text);
    texts.nameGlyphs.draw (g);
    g.setColour (colours::label);
    texts.bankGlyphs.draw (g);
}

void Header::paintSlots (juce::Graphics& g, juce::Rectangle<float> area) const
{
    for (int slot = 0; slot < 2; ++slot)
    {
        if (slot == shownSlot)
        {
            const juce::Rectangle<float> cell (area.getX() + (slot == 0 ? 3.0f : 36.0f), area.getY() + 4.0f, 30.0f, 26.0f);
            g.setGradientFill (juce::ColourGradient (colours::accentA, cell.getTopLeft(), colours::accentB, cell.getBottomRight(), false));
            g.fillPath (texts.activeCell[slot]);
            g.setColour (juce::Colours::white);
        }
        else
        {
            g.setColour (hover == slotA + slot ? colours::text : colours::label);
        }
        texts.slotGlyphs[slot].draw (g);
    }
}

void Header::paintThd (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const juce::Point<float> dot (area.getX() + 18.0f, area.getCentreY());
    const bool hot = shownThd > 0.05f;
    const auto colour = hot ? colours::heat (std::max (heatFromThd (shownThd), 0.42f)) : colours::label;
    if (hot)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x4C));
        g.fillEllipse (dot.x - 8.0f, dot.y - 8.0f, 16.0f, 16.0f);
    }
    g.setColour (colour);
    g.fillEllipse (dot.x - 4.0f, dot.y - 4.0f, 8.0f, 8.0f);

    g.setColour (colours::textSoft);
    texts.labelGlyphs.draw (g);
    g.setColour (hot ? colour.interpolatedWith (colours::amber, 0.35f) : colours::label);
    texts.valueGlyphs.draw (g);
}

void Header::paintSize (juce::Graphics& g) const
{
    g.setColour (hover == size ? colours::text : colours::textSoft);
    g.fillPath (texts.sizeIcon);
    texts.sizeGlyphs.draw (g);
}

void Header::paintMenu (juce::Graphics& g) const
{
    g.setColour (hover == menu ? colours::text : colours::textSoft);
    g.fillPath (texts.menuBars);
}

void Header::paint (juce::Graphics& g)
{
    const auto areas = layout();
    updateTexts (areas, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (logo != nullptr)
    {
        const auto bounds = logo->getDrawableBounds();
        if (bounds.isEmpty())
            logo->draw (g, 1.0f);
        else
            logo->drawWithin (g, areas.logoArea, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

    // Every item sits on a pill, outlined at about 14 %.
    g.setColour (colours::pill);
    g.fillPath (texts.pills);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x24));
    g.fillPath (texts.outlines);

    paintPreset (g);
    paintSlots (g, areas.slotArea);
    paintThd (g, areas.thdArea);
    paintSize (g);
    paintMenu (g);
}

} // namespace veltrane::ui

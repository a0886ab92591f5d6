/*
 * Shows which of two slots is active and asks the owner to switch between them or copy one onto
 * the other. Slots are numbered 0 for A and 1 for B. Mouse, keys and menu all end in onSwitch or
 * onCopy, neither of which is told a slot; the highlight moves when setActive is called.
 */
#include "ui/SlotSwitch.h"

#include "ui/LookAndFeel.h"
#include "ui/TextLine.h"

namespace veltrane::ui
{

SlotSwitch::SlotSwitch() : HeaderPart (true), slotFont (uiFont (13.0f, Weight::bold))
{
    setTitle ("A/B slot");
}

bool SlotSwitch::act (KeyAction action, const juce::ModifierKeys& mods)
{
    // Tested before the plain activate below, which would otherwise switch instead of opening the
    // menu.
    if (action == KeyAction::activate && mods.isShiftDown())
        showSlotMenu();
    else if (action == KeyAction::activate || (action == KeyAction::raise && shownSlot == 0)
             || (action == KeyAction::lower && shownSlot == 1))
    {
        if (onSwitch != nullptr)
            onSwitch();
    }
    else if (action != KeyAction::raise && action != KeyAction::lower)
        return false;
    return true;
}

void SlotSwitch::setActive (int slot)
{
    if (slot == shownSlot)
        return;
    shownSlot = slot;
    repaint();
}

// The halves meet at the centre, which itself belongs to B, so the gap between the cells is
// clickable too.
int SlotSwitch::regionAt (juce::Point<float> p) const
{
    const auto pill = getPill();
    if (! halfOpenContains (pill, p))
        return none;
    return p.x < pill.getCentreX() ? slotA : slotB;
}

juce::String SlotSwitch::tooltipFor (int region) const
{
    return region == slotA || region == slotB ? "Two settings to compare. Right-click to copy one onto the other" : "";
}

// The labels depend on the active slot but the ids don't: 1 switches and 2 copies from the active
// slot to the other.
juce::PopupMenu SlotSwitch::buildMenu() const
{
    const bool aActive = shownSlot == 0;
    juce::PopupMenu menu;
    menu.addItem (1, aActive ? "Switch to B" : "Switch to A");
    menu.addItem (2, aActive ? "Copy A to B" : "Copy B to A");
    return menu;
}

void SlotSwitch::handleMenuResult (int result)
{
    // This picks onCopy for everything except 1, so the range test below is what stops a dismissed
    // menu, result 0, from copying.
    const auto& action = result == 1 ? onSwitch : onCopy;
    if ((result == 1 || result == 2) && action != nullptr)
        action();
}

void SlotSwitch::showSlotMenu()
{
    showMenu (buildMenu(), false, [this] (int result) { handleMenuResult (result); });
}

void SlotSwitch::mouseDown (const juce::MouseEvent& e)
{
    const int region = regionAt (e.position);
    if (region == none)
        return;
    // Ctrl with the left button opens the menu on every platform, whether or not JUCE counts it as
    // a popup click there.
    if (e.mods.isPopupMenu() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown()))
        showSlotMenu();
    else if (region - slotA != shownSlot && onSwitch != nullptr)
        onSwitch();
}

// A covers 3 to 33 and B 36 to 66 from the pill's left edge, whatever its width.
juce::Rectangle<float> SlotSwitch::cellArea (int slot) const
{
    const auto pill = getPill();
    return { pill.getX() + (slot == 0 ? 3.0f : 36.0f), pill.getY() + 4.0f, 30.0f, 26.0f };
}

void SlotSwitch::updateCache (float pixelScale)
{
    // The active slot is not part of the key: both cells are prepared, so switching needs just a
    // repaint.
    if (cache.pill == getPill() && cache.pixelScale == pixelScale)
        return;
    cache.pill = getPill();
    cache.pixelScale = pixelScale;
    for (int i = 0; i < 2; ++i)
    {
        layoutLine (cache.glyphs[i], slotFont, i == 0 ? "A" : "B", cellArea (i), juce::Justification::centred);
        cache.cells[i].clear();
        // A radius of half the cell's height of 26 gives fully round ends.
        cache.cells[i].addRoundedRectangle (cellArea (i), 13.0f);
    }
}

void SlotSwitch::paint (juce::Graphics& g)
{
    paintPill (g);
    updateCache (g.getInternalContext().getPhysicalPixelScaleFactor());
    for (int slot = 0; slot < 2; ++slot)
    {
        // The active cell is filled before its letter is drawn on top, and it ignores hover.
        if (slot == shownSlot)
        {
            const auto cell = cellArea (slot);
            g.setGradientFill (juce::ColourGradient (colours::accentA, cell.getTopLeft(), colours::accentB, cell.getBottomRight(), false));
            g.fillPath (cache.cells[slot]);
            g.setColour (juce::Colours::white);
        }
        else
        {
            g.setColour (getHover() == slotA + slot ? colours::text : colours::label);
        }
        cache.glyphs[slot].draw (g);
    }
}

} // namespace veltrane::ui

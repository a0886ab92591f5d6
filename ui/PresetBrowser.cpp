/*
 * Turns clicks and keys on the preset pill into requests, and draws the name and bank it was last
 * given. Nothing here loads or saves a preset itself: step and handleMenuResult call the owner's
 * callbacks, and the shown text changes when setShown is called. Pointer input goes through
 * regionAt, whose regions also select the tooltip and the hover colour. Painting goes through
 * updateCache, which takes the layout from presetText and keeps the glyphs and arrow shapes until
 * one of their inputs changes.
 */
#include "ui/PresetBrowser.h"

#include "ui/LookAndFeel.h"
#include "ui/TextLine.h"
#include "ui/VisualOrder.h"

namespace veltrane::ui
{

namespace
{
constexpr float arrowWidth = 28.0f; // the clickable ends of the pill
}

PresetBrowser::PresetBrowser()
    : HeaderPart (true), nameFont (uiFont (13.5f, Weight::bold)), bankFont (uiFont (13.0f, Weight::medium))
{
    setTitle ("Preset");
}

// Raise moves forward in the list and lower moves back. The result is true for a handled action
// even when no callback is set and nothing happens.
bool PresetBrowser::act (KeyAction action, const juce::ModifierKeys&)
{
    if (action == KeyAction::raise || action == KeyAction::lower)
        step (action == KeyAction::raise ? 1 : -1);
    else if (action == KeyAction::activate)
        showPresetMenu();
    else
        return false;
    return true;
}

juce::String PresetBrowser::accessibleValue() const
{
    return shownBank.isEmpty() ? shownName : shownName + " (" + shownBank + ")";
}

void PresetBrowser::setShown (const juce::String& name, const juce::String& bank)
{
    if (name == shownName && bank == shownBank)
        return;
    shownName = name;
    shownBank = bank;
    // The arrows' tooltips don't contain the name, so a refresh is needed just while the pointer
    // is over the name.
    if (getHover() == presetName)
        updateTooltip();
    repaint();
}

juce::String PresetBrowser::presetTooltip (const juce::String& name, const juce::String& bank)
{
    const auto shownName = visualOrder (name);
    const auto shown = bank.isEmpty() ? shownName : shownName + " (" + bank + ")";
    return shown + ". Presets: click for the list, arrows step through them";
}

juce::String PresetBrowser::tooltipFor (int region) const
{
    switch (region)
    {
        case previous: return "Previous preset";
        case presetName: return presetTooltip (shownName, shownBank);
        case next: return "Next preset";
        default: return {};
    }
}

// The outer 28 units at each end are the arrows: in a pill from 100 to 300, x below 128 is
// previous, x above 272 is next, and both limits belong to the name. The left end is tested first,
// so it wins where a narrow pill makes the ends overlap.
int PresetBrowser::regionAt (juce::Point<float> p) const
{
    const auto pill = getPill();
    if (! halfOpenContains (pill, p))
        return none;
    if (p.x < pill.getX() + arrowWidth)
        return previous;
    if (p.x > pill.getRight() - arrowWidth)
        return next;
    return presetName;
}

// Keeps 30 units free at each end and centres name, gap and bank in the rest. With a pill 260
// wide, a name measuring 100 and a bank of 50, available is 200, the name takes 102 and room is
// 88, so the bank fits. The group is 162 wide and starts 49 units in, leaving 49 on the right.
PresetBrowser::PresetText PresetBrowser::presetText() const
{
    constexpr float gap = 10.0f; // between the name and the bank
    const auto pill = getPill();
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
            // Trimming can shorten the start well below length, so it is measured against the
            // minimum again afterwards. "Keys & Pads" cut to 7 characters loses its space and
            // ampersand and is tried as "Keys...".
            auto start = shownBank.substring (0, length);
            while (start.isNotEmpty() && ! juce::CharacterFunctions::isLetterOrDigit (start.getLastCharacter()))
                start = start.dropLastCharacters (1);
            if (start.length() >= 3 && bankFont.getStringWidthFloat (start + "...") <= room)
                text.bank = start + "...";
        }

    // Without a bank the gap goes too, otherwise the name alone would sit left of the centre.
    const float bankWidth = text.bank.isEmpty() ? 0.0f : bankFont.getStringWidthFloat (text.bank);
    const float bankPart = text.bank.isEmpty() ? 0.0f : bankWidth + gap;
    const float start = pill.getX() + 30.0f + (available - namePart - bankPart) / 2.0f;
    text.nameBox = { start, pill.getY(), namePart, pill.getHeight() };
    if (text.bank.isNotEmpty())
        text.bankBox = { start + namePart + gap, pill.getY(), bankWidth, pill.getHeight() };
    return text;
}

// The index counts only while the preset there still has the current name; this tells duplicates
// of a name apart and catches a list that has changed. Otherwise the first preset of that name is
// the starting point.
int PresetBrowser::stepTarget (const std::vector<PresetInfo>& presets, int currentIndex, const juce::String& currentName,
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

    // The current sound is not in the list: stepping forward enters at the first preset, stepping
    // back at the last.
    if (from < 0)
        return direction < 0 ? n - 1 : 0;
    // Wraps at both ends. Adding n keeps the left operand of % from going negative: with 5
    // presets, back from 0 gives (0 - 1 + 5) % 5 = 4.
    return direction < 0 ? (from - 1 + n) % n : (from + 1) % n;
}

void PresetBrowser::step (int direction)
{
    if (listing == nullptr || onLoadPreset == nullptr)
        return;
    // Fetched anew for each step, so the target index belongs to the list as it is now.
    const auto list = listing();
    const int target = stepTarget (list.presets, list.currentIndex, list.currentName, direction);
    if (target >= 0)
        onLoadPreset (target);
}

juce::PopupMenu PresetBrowser::buildMenu() const
{
    const auto list = listing != nullptr ? listing() : Listing();
    const auto& presets = list.presets;
    const int current = list.currentIndex;

    juce::PopupMenu menu;
    // Init carries the tick when the listing has no current index. Its id and that of the save
    // item lie far above the preset ids, which start at 1.
    menu.addItem (initId, "Init", true, current < 0);
    menu.addItem (saveId, "Save preset...");
    menu.addSeparator();

    // One submenu per bank, in the order the banks first appear.
    juce::StringArray banks;
    for (const auto& preset : presets)
        banks.addIfNotAlreadyThere (preset.bank);

    // The whole list is searched for each bank, so a bank's presets need not stand next to each
    // other.
    for (const auto& bank : banks)
    {
        juce::PopupMenu submenu;
        bool holdsCurrent = false;
        for (int i = 0; i < (int) presets.size(); ++i)
        {
            if (presets[(size_t) i].bank != bank)
                continue;
            // Ids are the index plus one, since a popup menu reports 0 when it is closed without a
            // choice. handleMenuResult takes the one off again.
            submenu.addItem (i + 1, visualOrder (presets[(size_t) i].name), true, i == current);
            holdsCurrent = holdsCurrent || i == current;
        }
        if (submenu.getNumItems() > 0)
            menu.addSubMenu (bank, submenu, true, nullptr, holdsCurrent);
    }
    return menu;
}

// The two fixed ids must be ruled out before the rest is read as a preset: 7 loads index 6.
void PresetBrowser::handleMenuResult (int result)
{
    if (result == 0)
        return;
    if (result == saveId)
    {
        // The save dialog refreshes once it has saved.
        if (onSavePreset != nullptr)
            onSavePreset();
    }
    else if (result == initId)
    {
        if (onLoadInit != nullptr)
            onLoadInit();
    }
    else if (onLoadPreset != nullptr)
        onLoadPreset (result - 1);
}

void PresetBrowser::showPresetMenu()
{
    showMenu (buildMenu(), true, [this] (int result) { handleMenuResult (result); });
}

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    switch (regionAt (e.position))
    {
        case previous: step (-1); break;
        case next: step (1); break;
        case presetName: showPresetMenu(); break;
        default: break;
    }
}

// Called from paint, so an unchanged pill costs one comparison. The pixel scale is part of the key
// because the arrow outlines are made for it.
void PresetBrowser::updateCache (float pixelScale)
{
    const auto pill = getPill();
    if (cache.name == shownName && cache.bank == shownBank && cache.pill == pill && cache.pixelScale == pixelScale)
        return;
    cache.name = shownName;
    cache.bank = shownBank;
    cache.pill = pill;
    cache.pixelScale = pixelScale;

    // Name and bank: one group centred between the arrows. A name too long for
    // the whole room is squeezed, then cut; the bank gets what the name leaves.
    const auto placed = presetText();
    const auto& nameBox = placed.nameBox;
    cache.nameGlyphs.clear();
    cache.nameGlyphs.addFittedText (nameFont, visualOrder (shownName), nameBox.getX(), nameBox.getY(), nameBox.getWidth(),
                                    nameBox.getHeight(), juce::Justification::centredLeft, 1, 0.85f);
    layoutLine (cache.bankGlyphs, bankFont, placed.bank, placed.bankBox, juce::Justification::centredLeft);

    // The next arrow mirrors the previous one about right - 18.
    const juce::PathStrokeType roundLine (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const float cy = pill.getCentreY();
    for (int i = 0; i < 2; ++i)
    {
        // Each chevron is 4 units wide and 8 high, its tip towards the pill's end. The stroke
        // becomes part of the path itself, which is why paint fills the chevrons.
        const float tip = i == 0 ? pill.getX() + 16.0f : pill.getRight() - 16.0f;
        const float arms = i == 0 ? pill.getX() + 20.0f : pill.getRight() - 20.0f;
        auto& chevron = cache.chevrons[i];
        chevron.clear();
        chevron.startNewSubPath (arms, cy - 4.0f);
        chevron.lineTo (tip, cy);
        chevron.lineTo (arms, cy + 4.0f);
        strokeInPlace (chevron, roundLine, pixelScale);
    }
}

void PresetBrowser::paint (juce::Graphics& g)
{
    paintPill (g);
    // Must come before the cached shapes are drawn. Colours stay out of the cache, so a hover
    // change needs no new layout.
    updateCache (g.getInternalContext().getPhysicalPixelScaleFactor());
    const int hover = getHover();
    g.setColour (hover == previous ? colours::text : colours::label);
    g.fillPath (cache.chevrons[0]);
    g.setColour (hover == next ? colours::text : colours::label);
    g.fillPath (cache.chevrons[1]);
    g.setColour (hover == presetName ? juce::Colours::white : colours::text);
    cache.nameGlyphs.draw (g);
    g.setColour (colours::label);
    cache.bankGlyphs.draw (g);
}

} // namespace veltrane::ui

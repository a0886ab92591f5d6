#pragma once

#include "plugin/EditorFace.h"
#include "ui/HeaderPart.h"

#include <functional>
#include <vector>

namespace veltrane::ui
{

// The preset pill: arrows that step through the list, and the shown name and
// bank, which open the preset menu. It shows what it is told and asks for the
// list only when a click needs it.
class PresetBrowser : public HeaderPart
{
public:
    using Listing = PresetListing;

    PresetBrowser();

    std::function<Listing()> listing;
    std::function<void (int)> onLoadPreset; // an index into the listing
    std::function<void()> onLoadInit;
    std::function<void()> onSavePreset;

    void setShown (const juce::String& name, const juce::String& bank);
    const juce::String& getShownName() const noexcept { return shownName; }
    const juce::String& getShownBank() const noexcept { return shownBank; }

    // Where the pill puts the shown name and bank. The name takes the room
    // first; the bank follows in full, shortened ("Keys..."), or not at all (empty
    // text and box) when too little is left for it.
    struct PresetText
    {
        juce::Rectangle<float> nameBox, bankBox;
        juce::String bank;
    };
    PresetText presetText() const;

    // The preset to step to from the current one, or -1 when the list is empty.
    static int stepTarget (const std::vector<PresetInfo>& presets, int currentIndex, const juce::String& currentName,
                           int direction);
    // The name pill's tooltip: the whole name and bank, then what a click does.
    static juce::String presetTooltip (const juce::String& name, const juce::String& bank);

    juce::PopupMenu buildMenu() const;
    void handleMenuResult (int result);
    void showPresetMenu();
    void step (int direction);

    static constexpr int initId = 1000000;
    static constexpr int saveId = 1000001;

    int regionAt (juce::Point<float> point) const override;
    juce::String tooltipFor (int region) const override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    // Arrows step through the presets, Space and Return open the menu.
    bool act (KeyAction action, const juce::ModifierKeys&) override;
    juce::String accessibleValue() const override;
    juce::String shownName, shownBank;
    const juce::Font nameFont, bankFont;

    // Laid out again only when the texts, the pill or the pixel scale change.
    struct Cache
    {
        juce::String name, bank;
        juce::Rectangle<float> pill;
        float pixelScale = 0.0f;
        juce::GlyphArrangement nameGlyphs, bankGlyphs;
        juce::Path chevrons[2];
    } cache;
    void updateCache (float pixelScale);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

} // namespace veltrane::ui

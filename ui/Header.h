#pragma once

#include "plugin/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VeltraneProcessor;

namespace veltrane::ui
{

// The strip across the top: wordmark, preset browser, A/B slots, output THD,
// window size and the main-menu button. A passive view: refresh() pulls the
// processor's state; actions go to the preset manager and the slots, or out
// through the callbacks.
class Header : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum Region
    {
        none = 0,
        previous = 1,
        presetName = 2,
        next = 3,
        slotA = 4,
        slotB = 5,
        thd = 6,
        size = 7,
        menu = 8
    };

    struct Layout
    {
        juce::Rectangle<float> logoArea, presetArea, slotArea, thdArea, sizeArea, menuArea;
    };

    explicit Header (VeltraneProcessor& processor);

    // The menu button's area in screen coordinates.
    std::function<void (juce::Rectangle<int>)> onMenu;
    std::function<void()> onSavePreset;
    // A scale from the size menu, which offers only the sizes that fit the
    // display the window is on.
    std::function<void (float)> onScaleChosen;

    // Current editor scale; written by the editor when it resizes.
    float scale = 1.0f;

    Layout layout() const;

    // Where the preset pill puts the shown name and bank. The name takes the room
    // first; the bank follows in full, shortened ("Keys..."), or not at all (empty
    // text and box) when too little is left for it.
    struct PresetText
    {
        juce::Rectangle<float> nameBox, bankBox;
        juce::String bank;
    };
    PresetText presetText() const;
    int locate (juce::Point<float> point) const;
    void refresh();

    // The preset to step to from the current one, or -1 when the list is empty.
    static int stepTarget (const std::vector<PresetInfo>& presets, int currentIndex, const juce::String& currentName,
                           int direction);
    // "0.0% THD", "3.4% THD", "12% THD".
    static juce::String thdValueText (float thd);
    static juce::String tooltipFor (int region);
    // The name pill's tooltip: the whole name and bank, then what a click does.
    static juce::String presetTooltip (const juce::String& name, const juce::String& bank);

    // The three menus and what their results do, apart from showing them.
    juce::PopupMenu buildPresetMenu() const;
    void handlePresetMenuResult (int result);
    juce::PopupMenu buildSlotMenu() const;
    void handleSlotMenuResult (int result);
    juce::PopupMenu buildSizeMenu() const; // for the display the header is on
    juce::PopupMenu buildSizeMenu (juce::Rectangle<int> userArea) const;
    void handleSizeMenuResult (int result);

    void showPresetMenu();
    void showSlotMenu();
    void showSizeMenu();

    const juce::String& getShownName() const { return shownName; }
    const juce::String& getShownBank() const { return shownBank; }
    int getShownSlot() const { return shownSlot; }
    float getShownThd() const { return shownThd; }
    int getHover() const { return hover; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    static constexpr int initId = 1000000;
    static constexpr int saveId = 1000001;

private:
    VeltraneProcessor& processor;
    std::unique_ptr<juce::Drawable> logo;
    juce::String shownName, shownBank;
    int shownSlot = 0;
    float shownThd = 0.0f;
    int hover = 0;

    juce::String shownValue; // the THD text, which sets the readout's width
    float shownValueWidth = 0.0f;
    int shownValueKey = -1; // what shownValue was made from: tenths below 10 %, else -1 - percent

    // Fonts and measured widths are made once; the texts, the pills and the stroked
    // icons are made again only when the texts, the size or the pixel scale change,
    // so a paint lays out and strokes nothing.
    const juce::Font nameFont, bankFont, labelFont, valueFont, sizeFont, slotFont;
    float labelWidth = 0.0f;
    struct TextCache
    {
        juce::String name, bank, value;
        int scalePercent = -1;
        float pixelScale = 0.0f;
        juce::Rectangle<int> bounds;
        juce::GlyphArrangement nameGlyphs, bankGlyphs, labelGlyphs, valueGlyphs, sizeGlyphs, slotGlyphs[2];
        juce::Path pills, outlines; // all five pills in one path each: they never overlap
        juce::Path chevrons[2], sizeIcon, menuBars, activeCell[2];
    };
    TextCache texts;

    void setValueText (float value);
    void updateTexts (const Layout& areas, float pixelScale);
    void step (int direction);
    void showMenu (juce::PopupMenu menu, juce::Rectangle<float> area, bool atLeastAreaWide, void (Header::*handle) (int));
    juce::Rectangle<int> toScreen (juce::Rectangle<float> area) const;

    void paintPreset (juce::Graphics& g) const;
    void paintSlots (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintThd (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintSize (juce::Graphics& g) const;
    void paintMenu (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

} // namespace veltrane::ui

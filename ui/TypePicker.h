#pragma once

#include "dsp/Saturation.h"
#include "ui/KeyControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace veltrane::ui
{

// Two-word character of each saturation curve, by type index (UTF-8).
inline constexpr const char* kTags[dsp::kNumSaturationTypes] = {
    "smooth \xc2\xb7 odd",
    "dark \xc2\xb7 odd",
    "punch \xc2\xb7 even",
    "glue \xc2\xb7 comp",
    "grit \xc2\xb7 crossover",
    "bright \xc2\xb7 odd+",
    "hard \xc2\xb7 clip",
    "crush \xc2\xb7 lo-fi",
    "octave \xc2\xb7 fuzz",
    "buzzy \xc2\xb7 even",
    "pure \xc2\xb7 none",
};

inline constexpr int kCleanType = dsp::kClean;

// a + " · " + b
juce::String dotted (const juce::String& a, const juce::String& b);

// The tag of a type; out-of-range indices take the nearest type's tag.
juce::String tagFor (int type);

// One row of the type menu: glyph tile, name and tag.
class TypeItem : public juce::PopupMenu::CustomComponent
{
public:
    TypeItem (int type, juce::Colour bandColour, bool selected);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;

    const int type;
    const juce::Colour bandColour;
    const bool selected;
};

// The band's saturation curve as a button; a click (or Space or Return) opens
// the menu of all eleven, and choosing with Shift, Alt or Command applies it to
// every band. Up and Down step through the types as the wheel does (up is the
// previous type), Left and Right as the menu reads, Home and End go to the
// first and last, Delete and Backspace to the default.
class TypePicker : public KeyControl
{
public:
    TypePicker (juce::AudioProcessorValueTreeState& state, int bandIndex);

    // Sets this band's type, or every band's: one complete gesture each.
    void apply (int type, bool allBands);

    // Opens the type menu asynchronously below the picker.
    void showMenu();

    // The menu as showMenu opens it (section header and eleven rows).
    juce::PopupMenu buildMenu() const;

    // What a menu result does; showMenu passes the modifiers held on arrival.
    void menuResult (int result, juce::ModifierKeys modifiers);

    int getType() const noexcept { return type; }
    // Boosting through a curve that adds harmonics: drawn warm.
    bool isHot() const noexcept;
    // The line under the name: the tag, or "cut · clean" while cutting.
    const juce::String& secondLine() const noexcept;

    // Band gain in dB, written by the tower on every tick.
    float gain = 0.0f;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    bool act (KeyAction action, const juce::ModifierKeys&) override;
    float focusCornerRadius() const override { return 10.0f; }
    void typeChanged (float value);
    void step (int direction); // one type towards the end (+1) or the start (-1)

    juce::AudioProcessorValueTreeState& state;
    const int bandIndex;
    const juce::Colour bandColour;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int type = 0;
    bool hovered = false;
    juce::String name, tag;
    juce::Path arrow;
    const juce::Font nameFont, tagFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypePicker)
};

} // namespace veltrane::ui

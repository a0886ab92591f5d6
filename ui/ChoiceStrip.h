#pragma once

#include "ui/KeyControl.h"
#include "ui/ParameterGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace veltrane::ui
{

// A row of labelled cells, one per choice of a choice or boolean parameter. From
// the keyboard: arrows pick the neighbouring choice, Home and End the first and
// last, Delete and Backspace the default, Space and Return the next (wrapping).
class ChoiceStrip : public KeyControl
{
public:
    enum class Style
    {
        accent,
        hot,
        segmented
    };

    ChoiceStrip (juce::RangedAudioParameter& parameter, const juce::StringArray& labels, Style style,
                 juce::Colour colour);

    juce::Rectangle<float> cell (int index) const;
    int selectedIndex() const { return selected; }
    int hoveredIndex() const { return hovered; }

    float textHeight = 12.0f;
    bool filledBackground = false;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool act (KeyAction action, const juce::ModifierKeys&) override;
    void choose (int index);
    int hitCell (juce::Point<float> p) const;
    float labelWidth (int index) const;

    juce::StringArray labels;
    Style style;
    juce::Colour colour;
    int selected = 0;
    int hovered = -1;
    mutable float measuredHeight = -1.0f; // label widths depend on textHeight only
    mutable juce::Array<float> measuredWidths;
    ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceStrip)
};

} // namespace veltrane::ui

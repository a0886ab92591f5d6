#pragma once

#include "ui/KeyButton.h"

namespace veltrane::ui
{

// A small rounded square with a short text, for a boolean parameter.
class SquareToggle : public KeyButton
{
public:
    SquareToggle (const juce::String& text, juce::Colour colour);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Colour colour;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquareToggle)
};

// The input/output link: a pill with a chain-link glyph and "Link".
class LinkButton : public KeyButton
{
public:
    LinkButton();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;

private:
    // Both change with the size only.
    juce::Path links;
    juce::Rectangle<float> wordArea;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkButton)
};

} // namespace veltrane::ui

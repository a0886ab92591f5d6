#pragma once

#include "ui/GestureControl.h"

#include <functional>

namespace veltrane::ui
{

// Caption, a short horizontal track with a thumb, and the value.
class RailSlider : public GestureControl
{
public:
    RailSlider (juce::RangedAudioParameter& parameter, const juce::String& caption, float trackWidth,
                std::function<juce::String (float)> formatter);

    juce::Rectangle<float> trackBounds() const;
    juce::Rectangle<float> valueBounds() const;

    void paint (juce::Graphics&) override;

private:
    float dragged (float from, juce::Point<float> movement, float fine) const override;
    float stepped (float from, float steps, float fine) const override;
    float focusCornerRadius() const override { return 12.0f; }
    void valueChanged (float newValue);
    juce::String textFor (float value) const;

    juce::String caption; // upper case, as drawn
    float captionWidth;
    float trackWidth;
    std::function<juce::String (float)> formatter;
    juce::Font valueFont;
    juce::String valueText;
    float widestValue = 0.0f; // of every text the range can show

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RailSlider)
};

} // namespace veltrane::ui

#pragma once

#include "ui/Controls.h"
#include "ui/GestureControl.h"
#include "ui/LayerCache.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// A four-pointed star of radius r around centre, filled in colour.
void drawStar (juce::Graphics& g, juce::Point<float> centre, float r, juce::Colour colour);

// One air amount (0..100 %) as a vertical column that fills with a gradient
// and shows more, brighter, twinkling stars as it rises.
class AirColumn : public GestureControl
{
public:
    AirColumn (juce::RangedAudioParameter& parameter, const juce::String& name, const juce::String& frequencyText,
               juce::Colour bottomColour, juce::Colour topColour, juce::Colour nameColour, int seed);

    // Twinkle phase in radians, written by the main view while there is air.
    float twinkle = 0.0f;

    float getValue() const noexcept { return value; }

    void paint (juce::Graphics& g) override;

private:
    float dragged (float from, juce::Point<float> movement, float fine) const override;
    float stepped (float from, float steps, float fine) const override;
    // Press, release and hover leave painting to the value callback.
    void dragStateChanged() override {}
    void hoverChanged() override {}
    juce::Rectangle<float> focusArea() const override;
    float focusCornerRadius() const override { return 14.0f; }

    const juce::String name, frequencyText;
    const juce::Colour bottomColour, topColour, nameColour;
    const int seed;
    // Made once: the column repaints on every tick while it twinkles.
    const juce::Font valueFont, nameFont, frequencyFont;
    juce::String valueText; // "42%", rebuilt only when the value changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AirColumn)
};

// The air exciter's panel: title, a fixed star field, the MID AIR and HIGH
// AIR columns and the measured shimmer level.
class AirTower : public juce::Component
{
public:
    explicit AirTower (juce::AudioProcessorValueTreeState& state);

    // Air level in dB; below -70 it reads as a dash.
    float shimmerDb = -100.0f;
    float twinkle = 0.0f;
    // One tick: shows the measured level, and while it is audible moves the
    // columns' twinkle on by dt seconds.
    void showShimmer (float db, float dt);

    AirColumn mid, high;

    // The level beside "SHIMMER": whole dB, or an en dash at -70 dB and below.
    juce::String shimmerText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintGround (juce::Graphics& g);
    void paintShimmer (juce::Graphics& g);

    juce::Path roundedBounds;
    LayerCache ground; // tower gradient and glows
    // Made once: the tower paints behind its columns on every tick while they twinkle.
    const juce::Font titleFont, exciterFont, captionFont, shimmerFont;
    const juce::String title { "AIR" }, exciter { "exciter" }, caption { "SHIMMER" };
    const float captionWidth;
    // The shimmer text and its width, rebuilt only when the whole-dB reading changes.
    int shownShimmer = 0;
    juce::String shimmer;
    float shimmerWidth = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AirTower)
};

} // namespace veltrane::ui

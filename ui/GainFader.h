#pragma once

#include "ui/BandReadout.h"
#include "ui/GestureControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// The band gain fader with its dB scale, a heat-coloured bar from 0 dB to the
// thumb, sparks when the band runs hot, and the band's gain, H2..H5 and heat
// readouts beside it.
class GainFader : public GestureControl
{
public:
    GainFader (juce::RangedAudioParameter& gainParameter, int bandIndex);

    // Drawn with the band-coloured outline; set by the main view with the tower's flag.
    bool selected = false;
    // Band on, type not "Clean", gain above 0; written by the tower with the readout.
    bool active = false;
    BandReadout readout;

    // Sets `selected` and repaints when it changed.
    void setSelected (bool shouldBeSelected);

    float getValue() const noexcept { return value; }

    // The heat amount A: the readout's heat while active, else 0.
    float heatAmount() const noexcept;

    // Track position of a gain: +18 dB at 11, 0 dB at 101, -12 dB at 161.
    static float yFor (float decibels) noexcept;
    // Top of the drag bubble: beside the thumb, but never outside the fader.
    static float bubbleTop (float thumbY, float faderHeight) noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    float dragged (float from, juce::Point<float> movement, float fine) const override;
    float stepped (float from, float steps, float fine) const override;
    void doubleClicked() override { gesture.setOnce (0.0f); } // exactly 0 dB, whatever the default
    void hoverChanged() override {}
    juce::Rectangle<float> focusArea() const override { return { 2.0f, 2.0f, 58.0f, 170.0f }; }
    float focusCornerRadius() const override { return 12.0f; }
    void paintScale (juce::Graphics& g);
    void paintBar (juce::Graphics& g, float thumbY, float heatA);
    void paintThumb (juce::Graphics& g, float thumbY);
    void paintReadouts (juce::Graphics& g, float heatA);
    void paintBubble (juce::Graphics& g, float thumbY);

    const int bandIndex;
    const juce::Colour bandColour;
    // Made once: a font built in paint is looked up again on every draw.
    const juce::Font scaleFont, readoutFont, captionFont, smallFont, heatLabelFont, heatValueFont, bubbleFont;
    juce::String valueText; // the readout, rebuilt only when the value changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainFader)
};

} // namespace veltrane::ui

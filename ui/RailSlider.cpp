// The small horizontal sliders of the bottom bar.

#include "ui/RailSlider.h"

#include "ui/Controls.h"
#include "ui/LookAndFeel.h"

#include <cmath>

namespace veltrane::ui
{

RailSlider::RailSlider (juce::RangedAudioParameter& p, const juce::String& captionText, float track,
                        std::function<juce::String (float)> format)
    : GestureControl (p, [this] (float v) { valueChanged (v); }), caption (captionText.toUpperCase()),
      captionWidth (uiFont (10.5f, Weight::demiBold, 0.16f).getStringWidthFloat (caption)),
      trackWidth (track), formatter (std::move (format)), valueFont (monoFont (13.0f, true))
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    // The widest text the range can show, so that no value ever reaches the thumb.
    const auto& range = p.getNormalisableRange();
    for (int i = 0; i <= 8; ++i)
        widestValue = std::max (widestValue, valueFont.getStringWidthFloat (textFor (range.convertFrom0to1 ((float) i / 8.0f))));
    gesture.sendInitialUpdate();
}

juce::String RailSlider::textFor (float v) const
{
    return formatter != nullptr ? formatter (v) : juce::String (v);
}

void RailSlider::valueChanged (float newValue)
{
    valueText = textFor (newValue);
    repaint();
}

// The thumb reaches 2 units past either end of the track; the value keeps
// 3 more clear of it (2, and 1 for the antialiased edges at any scale).
constexpr float kThumbReach = 2.0f, kValueGap = 3.0f, kRightMargin = 10.0f;

juce::Rectangle<float> RailSlider::trackBounds() const
{
    // Where the widest value would not fit beside a full-length track, the track gives way.
    const float x = captionWidth + 18.0f;
    const float room = (float) getWidth() - kRightMargin - widestValue - kValueGap - kThumbReach - x;
    return { x, (float) getHeight() / 2.0f - 3.0f, juce::jlimit (0.0f, trackWidth, room), 6.0f };
}

juce::Rectangle<float> RailSlider::valueBounds() const
{
    const float left = trackBounds().getRight() + kThumbReach + kValueGap;
    return { left, 0.0f, juce::jmax (0.0f, (float) getWidth() - kRightMargin - left), (float) getHeight() };
}

void RailSlider::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float h = bounds.getHeight();
    g.setColour (colours::stage);
    g.fillRoundedRectangle (bounds, 12.0f);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) (dragging || hover ? 0x3D : 0x1F)));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);

    drawLabel (g, caption, { 10.0f, 0.0f, captionWidth + 4.0f, h }, colours::label, 10.5f,
               juce::Justification::centredLeft, 0.16f);

    const auto track = trackBounds();
    g.setColour (colours::miniTrack);
    g.fillRoundedRectangle (track, 3.0f);

    const float range = gesture.end() - gesture.start();
    const float p = range > 0.0f ? juce::jlimit (0.0f, 1.0f, (value - gesture.start()) / range) : 0.0f;
    if (p > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (colours::accentA, track.getX(), 0.0f, colours::accentB,
                                                 track.getRight(), 0.0f, false));
        g.fillRoundedRectangle (track.withWidth (p * track.getWidth()), 3.0f);
    }
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (track.getX() + p * track.getWidth() - kThumbReach, h / 2.0f - 9.0f, 2.0f * kThumbReach,
                            18.0f, 2.0f);

    g.setFont (valueFont);
    g.drawText (valueText, valueBounds(), juce::Justification::centredRight, false);
}

// Right or up raises; 300 pixels cover the whole range.
float RailSlider::dragged (float from, juce::Point<float> d, float fine) const
{
    return from + (gesture.end() - gesture.start()) * (d.x - d.y) / 300.0f * fine;
}

float RailSlider::stepped (float from, float steps, float fine) const
{
    return from + (gesture.end() - gesture.start()) / 96.0f * steps * fine;
}

} // namespace veltrane::ui

// The square on/off toggles and the input/output link pill.

#include "ui/Controls.h"
#include "ui/LookAndFeel.h"

namespace veltrane::ui
{

SquareToggle::SquareToggle (const juce::String& text, juce::Colour c) : KeyButton (text, 8.0f), colour (c)
{
    // A click flips the toggle state by itself; paintButton reads that state back, so the class
    // keeps no copy.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SquareToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Half a pixel in, so that the 1-pixel outline fills whole pixels and is not cut off at the
    // component's edge.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    juce::Colour ink;
    // While on, hover and press change nothing here; the off branch is the one that reacts to
    // them.
    if (getToggleState())
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0xBF));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
        ink = colour.brighter (0.4f);
    }
    else
    {
        g.setColour (down ? colours::well.brighter (0.2f) : colours::well);
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) (highlighted ? 0x52 : 0x29)));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
        ink = highlighted ? colours::text : colours::textDim;
    }
    g.setColour (ink);
    g.setFont (uiFont (12.0f, Weight::bold));
    g.drawText (getButtonText(), r, juce::Justification::centred, false);
}

//==============================================================================
LinkButton::LinkButton() : KeyButton ("Link", 12.0f)
{
    setClickingTogglesState (true);
}

// Lays out the glyph and the word once per size; paintButton only draws the stored results.
void LinkButton::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // This has to be the font paintButton sets, or the measured width would not fit the drawn
    // word.
    const float t = uiFont (14.0f, Weight::medium).getStringWidthFloat ("Link");
    // With w = 100 and t = 28 the group is 50 wide, so the glyph starts at 25 and the word at 47.
    const float x0 = w / 2.0f - (22.0f + t) / 2.0f; // glyph and word centred as one group
    links.clear();
    // The two 9 by 6 links overlap by 3 and share the centre (x0 + 7, h / 2), which is the pivot
    // of the 45 degree turn below.
    links.addRoundedRectangle (x0 - 0.5f, h / 2.0f - 3.0f, 9.0f, 6.0f, 3.0f);
    links.addRoundedRectangle (x0 + 5.5f, h / 2.0f - 3.0f, 9.0f, 6.0f, 3.0f);
    links.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f, x0 + 7.0f, h / 2.0f));
    // The extra 4 units are slack, so that rounding does not curtail the word.
    wordArea = { x0 + 22.0f, 0.0f, t + 4.0f, h };
}

void LinkButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    g.setColour (on ? colours::accentA.withAlpha ((juce::uint8) 0x1F) : colours::stage);
    g.fillRoundedRectangle (bounds, 12.0f);
    g.setColour (on ? colours::accentA.withAlpha ((juce::uint8) 0x73)
                    : colours::edgeBase.withAlpha ((juce::uint8) (highlighted ? 0x3D : 0x1F)));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);

    g.setColour (on ? juce::Colour (0xFFBFA6FF) : colours::textDim.withAlpha ((juce::uint8) (highlighted ? 0xF2 : 0xB2)));
    g.strokePath (links, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setFont (uiFont (14.0f, Weight::medium));
    g.drawText ("Link", wordArea, juce::Justification::centredLeft, false);
}

} // namespace veltrane::ui

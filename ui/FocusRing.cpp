// The keyboard focus ring every control draws.

#include "ui/FocusRing.h"

#include "ui/LookAndFeel.h"

namespace veltrane::ui
{

void takeFocusFromKeyboardOnly (juce::Component& c)
{
    c.setWantsKeyboardFocus (true);
    c.setMouseClickGrabsKeyboardFocus (false);
}

void paintFocusRing (juce::Graphics& g, const juce::Component& c, float cornerRadius)
{
    paintFocusRing (g, c, c.getLocalBounds().toFloat(), cornerRadius);
}

void paintFocusRing (juce::Graphics& g, const juce::Component& c, juce::Rectangle<float> area, float cornerRadius)
{
    if (! c.hasKeyboardFocus (false))
        return;
    // Inside the bounds: a ring outside them would be clipped away.
    g.setColour (colours::accentA);
    g.drawRoundedRectangle (area.reduced (1.0f), juce::jmax (0.0f, cornerRadius - 1.0f), 2.0f);
}

} // namespace veltrane::ui

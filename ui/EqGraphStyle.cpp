/*
 * Hands out shared line strokes by thickness and rewrites two-stop gradients in place, so repeated
 * painting need not build either again.
 */
#include "ui/EqGraphStyle.h"

namespace veltrane::ui::graphstyle
{

const juce::PathStrokeType& stroke (float thickness)
{
    static const juce::PathStrokeType strokes[] = {
        { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 2.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 4.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
    };
    for (auto& s : strokes)
        if (s.getStrokeThickness() == thickness)
            return s;
    jassertfalse;
    return strokes[0];
}

void setTwoStops (juce::ColourGradient& g, juce::Colour c1, juce::Point<float> p1, juce::Colour c2, juce::Point<float> p2,
                  bool radial)
{
    // The setters below replace stops 0 and 1 by index, so a gradient with any other number of
    // stops is first rebuilt with two.
    if (g.getNumColours() != 2)
        g = juce::ColourGradient (c1, p1, c2, p2, radial);
    g.setColour (0, c1);
    g.setColour (1, c2);
    g.point1 = p1;
    g.point2 = p2;
    g.isRadial = radial;
}

} // namespace veltrane::ui::graphstyle

// The graph's node painter and its readout bubble.

#include "ui/EqGraph.h"

#include "dsp/SaturationTypes.h"
#include "ui/Controls.h"
#include "ui/EqGraphStyle.h"

namespace veltrane::ui
{

using namespace graphstyle;

namespace
{
// A rounded rectangle with a triangular pointer on its top or bottom edge, as one outline.
void makeBubble (juce::Path& path, juce::Rectangle<float> r, float pointerX, bool pointerBelow)
{
    // The outline runs clockwise from the top left, and the pointer is inserted into the top or
    // bottom edge on the way. The caller keeps pointerX at least radius + halfBase = 20 units from
    // the sides, or the base would run into a corner.
    constexpr float radius = 12.0f, halfBase = 8.0f, tip = 10.0f;
    constexpr float k = 0.55228475f * radius; // cubic handle of a quarter circle
    const float x = r.getX(), y = r.getY(), right = r.getRight(), bottom = r.getBottom();
    path.clear();
    path.startNewSubPath (x + radius, y);
    if (! pointerBelow)
    {
        path.lineTo (pointerX - halfBase, y);
        path.lineTo (pointerX, y - tip);
        path.lineTo (pointerX + halfBase, y);
    }
    path.lineTo (right - radius, y);
    path.cubicTo (right - radius + k, y, right, y + radius - k, right, y + radius);
    path.lineTo (right, bottom - radius);
    path.cubicTo (right, bottom - radius + k, right - radius + k, bottom, right - radius, bottom);
    if (pointerBelow)
    {
        path.lineTo (pointerX + halfBase, bottom);
        path.lineTo (pointerX, bottom + tip);
        path.lineTo (pointerX - halfBase, bottom);
    }
    path.lineTo (x + radius, bottom);
    path.cubicTo (x + radius - k, bottom, x, bottom - radius + k, x, bottom - radius);
    path.lineTo (x, y + radius);
    path.cubicTo (x, y + radius - k, x + radius - k, y, x + radius, y);
    path.closeSubPath();
}
} // namespace

// Draws one node from back to front: handles and glow or hover halo, then disc, then number. It
// sets no font, so the caller has to select the node font first.
void EqGraph::paintNodes (juce::Graphics& g, int band)
{
    const auto colour = bandColour (band);
    const bool on = isOn (band), selected = band == selectedBand;
    const auto centre = nodePosition (band);

    if (selected && on)
    {
        const auto left = handlePosition (band, false), right = handlePosition (band, true);
        g.setColour (colour.withAlpha ((juce::uint8) 0xCC));
        // Dashes of 2 units every 5 between the two handles, drawn first so that the diamonds
        // cover their ends.
        for (float x = left.x; x < right.x; x += 5.0f)
            g.fillRect (x, centre.y - 0.6f, 2.0f, 1.0f);
        for (int part : { (int) leftHandle, (int) rightHandle })
        {
            const auto h = part == leftHandle ? left : right;
            // A handle lights up when it is hovered or dragged on this band; a drag counts even
            // after the mouse has left the handle.
            const bool active = (hoverBand == band && hoverPart == part) || (dragBand == band && dragPart == part);
            constexpr float half = 7.0710678f; // half the diagonal of a 10 x 10 square
            scratchPath.clear();
            scratchPath.startNewSubPath (h.x, h.y - half);
            scratchPath.lineTo (h.x + half, h.y);
            scratchPath.lineTo (h.x, h.y + half);
            scratchPath.lineTo (h.x - half, h.y);
            scratchPath.closeSubPath();
            g.setColour (active ? colour.withAlpha ((juce::uint8) 0x80) : kHandleFill);
            g.fillPath (scratchPath);
            g.setColour (colour);
            g.strokePath (scratchPath, juce::PathStrokeType (1.6f));
        }
        // The gradient ends fully transparent at radius 30, which is the edge of the 60 unit
        // circle, so the glow shows no rim.
        setTwoStops (twoStopGradient, colour.withAlpha ((juce::uint8) 0x52), centre, colour.withAlpha (0.0f),
                     centre.translated (30.0f, 0.0f), true);
        g.setGradientFill (twoStopGradient);
        g.fillEllipse (juce::Rectangle<float> (60.0f, 60.0f).withCentre (centre));
        g.setColour (colour.withAlpha ((juce::uint8) 0x80));
        g.drawEllipse (juce::Rectangle<float> (38.0f, 38.0f).withCentre (centre), 1.2f);
    }
    else if (hoverBand == band || dragBand == band)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x4C));
        g.fillEllipse (juce::Rectangle<float> (32.0f, 32.0f).withCentre (centre));
    }

    const float diameter = selected ? 26.0f : 22.0f;
    const auto disc = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    // The body takes the band colour when the node is both selected and on. A selected node that
    // is off keeps the larger disc but has the plain fill and a faded ring.
    g.setColour (selected && on ? colour : kNodeFill);
    g.fillEllipse (disc);
    g.setColour (on ? colour : colour.withAlpha ((juce::uint8) 0x59));
    g.drawEllipse (disc.reduced (0.2f), 2.4f);

    g.setColour (selected && on ? juce::Colours::white
                 : on           ? colour.interpolatedWith (juce::Colours::white, 0.13f)
                                : colours::label.withAlpha ((juce::uint8) 0x99));
    // Indexed directly with the band, so this list has to hold a label for each band up to
    // numBands.
    static const juce::String numbers[] = { "1", "2", "3", "4", "5" };
    g.drawText (numbers[band], disc.translated (0.0f, 0.5f), juce::Justification::centred, false);
}

// The dragged band goes before the hovered one, so the bubble stays with its node when a drag
// passes over others. With neither, nothing is drawn.
void EqGraph::paintBubble (juce::Graphics& g)
{
    const int band = dragBand >= 0 ? dragBand : hoverBand;
    if (band < 0)
        return;
    constexpr float width = 184.0f, height = 58.0f;
    const auto node = nodePosition (band);
    // Centres the box on the node by half its width, limited so that its right edge ends at 978 +
    // 184 = 1162 at most.
    const float x = juce::jlimit (6.0f, 978.0f, node.x - 92.0f);
    // The box normally sits above, its tip ending 24 units over the node's centre (92 - 58 - 10).
    // For a node at y 90 the box would start at -2, so it flips below to y 124, again with 24
    // units to the tip.
    const bool below = node.y - 92.0f < 4.0f;
    const float y = below ? node.y + 34.0f : node.y - 92.0f;
    const juce::Rectangle<float> box { x, y, width, height };
    // The pointer's base keeps clear of the rounded corners.
    const float pointerX = juce::jlimit (x + 24.0f, x + width - 24.0f, node.x);

    makeBubble (scratchPath, box, pointerX, ! below);
    g.setColour (kBubbleFill);
    g.fillPath (scratchPath);
    g.setColour (bandColour (band).withAlpha ((juce::uint8) 0xB2));
    g.strokePath (scratchPath, juce::PathStrokeType (1.0f));

    const float gain = value (band, gainSlot);
    g.setColour (juce::Colours::white);
    g.setFont (fonts.bubbleValue);
    g.drawText (formatFrequency (value (band, freqSlot)), juce::Rectangle<float> (x + 14.0f, y + 10.0f, 100.0f, 18.0f),
                juce::Justification::centredLeft, false);
    g.setColour (gain > 0.0f ? colours::heat (0.55f) : colours::textSoft);
    g.drawText (formatSigned (gain, 1) + " dB", juce::Rectangle<float> (box.getRight() - 114.0f, y + 10.0f, 100.0f, 18.0f),
                juce::Justification::centredRight, false);

    // The value is an index into kSaturationTypes, so it is rounded and limited to 0 to 10 before
    // use.
    const int type = juce::jlimit (0, 10, juce::roundToInt (value (band, typeSlot)));
    g.setColour (colours::textDim);
    g.setFont (fonts.axis);
    // The middle dot is two bytes of UTF-8, which a plain char string would not decode as one
    // character.
    g.drawText ("Q " + juce::String (value (band, qSlot), 2) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + kSaturationTypes[type].name,
                juce::Rectangle<float> (x + 14.0f, y + 34.0f, 110.0f, 15.0f), juce::Justification::centredLeft, false);

    // The hint turns white while this band is in a fine drag, which confirms that the modifier has
    // taken effect.
    const auto hintColour = fineDrag && dragBand == band ? juce::Colours::white : colours::fine;
    const auto& hintFont = fonts.hint;
    static const juce::String hint ("fine 0.1 dB");
    // The text is measured so that it can end 12 units from the right edge and the arrow can sit 7
    // units before its start, whatever the font's width.
    const float hintWidth = hintFont.getStringWidthFloat (hint) + 2.0f;
    const float hintX = box.getRight() - 12.0f - hintWidth;
    g.setColour (hintColour);
    g.setFont (hintFont);
    g.drawText (hint, juce::Rectangle<float> (hintX, y + 34.0f, hintWidth, 15.0f), juce::Justification::centredRight, false);
    drawShiftArrow (g, { hintX - 7.0f, y + 41.5f }, hintColour);
}

} // namespace veltrane::ui

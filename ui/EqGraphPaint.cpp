// The graph's painting, in layers from the panel up to the readout bubble
// (the nodes and the bubble are in EqGraphNodes.cpp).

#include "ui/EqGraph.h"

#include "dsp/HarmonicEq.h"
#include "dsp/Saturation.h"
#include "ui/Controls.h"
#include "ui/EqGraphStyle.h"
#include "ui/LookAndFeel.h"

#include <cmath>

namespace veltrane::ui
{

using namespace graphstyle;

// Switches the stored back, sum and spectrum pictures together. The spectrum fill is also
// invalidated, so a picture from before the switch is not used after it.
void EqGraph::setCachesEnabled (bool enabled)
{
    for (auto* cache : { &backCache, &sumCache })
        cache->setEnabled (enabled);
    picturesEnabled = enabled;
    spectrumFill.invalidate();
}

// Writes the heat profile into a horizontal gradient over the plot's width. A gradient that
// already has one colour per profile value keeps its stops and only gets new colours, which avoids
// rebuilding the list on each repaint.
void EqGraph::fillHeatGradient (juce::ColourGradient& gradient, float y, float alpha, float gain) const
{
    gradient.point1 = { 0.0f, y };
    gradient.point2 = { plotWidth, y };
    gradient.isRadial = false;
    const int n = HeatProfile::size;
    const bool build = gradient.getNumColours() != n;
    if (build)
        gradient.clearColours();
    for (int i = 0; i < n; ++i)
    {
        const float v = std::min (1.0f, profile.values[(size_t) i] * gain);
        // A gain above 1 also fades the cold parts. With gain 1.2 a profile value of 0.5 becomes v
        // = 0.6 and keeps 0.22 + 0.78 x 0.6 = 69 % of alpha; a value of 0 keeps 22 %.
        const float a = gain > 1.0f ? alpha * (0.22f + 0.78f * v) : alpha;
        const auto colour = colours::heat (v).withMultipliedAlpha (a);
        // Dividing by n - 1 puts the first colour at exactly 0 and the last at exactly 1.
        if (build)
            gradient.addColour ((double) i / (double) (n - 1), colour);
        else
            gradient.setColour (i, colour);
    }
}

juce::ColourGradient EqGraph::heatGradient (float y, float alpha, float gain) const
{
    juce::ColourGradient gradient;
    fillHeatGradient (gradient, y, alpha, gain);
    return gradient;
}

namespace
{
// A tick's repaint often misses the labels: laying out text nobody sees costs
// more than drawing it. Four units of margin hold any glyph's overhang.
void drawTextIfVisible (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    if (g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (4)))
        g.drawText (text, area, justification, false);
}
} // namespace

bool EqGraph::reachesCorner (juce::Rectangle<float> extent) const
{
    // Only the four corner squares lie partly outside the rounded panel.
    const float w = (float) getWidth(), h = (float) getHeight();
    for (auto corner : { juce::Rectangle<float> (0.0f, 0.0f, kCorner, kCorner), { w - kCorner, 0.0f, kCorner, kCorner }, { 0.0f, h - kCorner, kCorner, kCorner }, { w - kCorner, h - kCorner, kCorner, kCorner } })
        if (corner.intersects (extent))
            return true;
    return false;
}

// Rebuilds the rounded outline when the bounds change. Both painting entry points call it before
// they clip to the path.
void EqGraph::updateClipPath()
{
    const auto bounds = getLocalBounds().toFloat();
    if (clipBounds != bounds)
    {
        clipBounds = bounds;
        clipPath.clear();
        clipPath.addRoundedRectangle (bounds, kCorner);
    }
}

// While this is set, paint leaves out the nodes and the bubble, and paintNodesAndBubble has to be
// called to draw them over the graph.
void EqGraph::setNodesPaintedAbove (bool above)
{
    nodesPaintedAbove = above;
    repaint();
}

// Later nodes cover earlier ones, so the selected band comes after the others and topBand comes
// last. Pass -1 for no top band. When the selected band is also the top band, it is drawn once.
void EqGraph::paintAllNodes (juce::Graphics& g, int topBand)
{
    // Set here once because paintNodes draws its number with whatever font is current.
    g.setFont (fonts.node);
    for (int band = 0; band < numBands; ++band)
        if (band != selectedBand && band != topBand)
            paintNodes (g, band);
    if (selectedBand != topBand)
        paintNodes (g, selectedBand);
    if (topBand >= 0)
        paintNodes (g, topBand);
}

// The counterpart of the node and bubble steps in paint, for when they are drawn above the graph.
// It applies the same rounded clip and layer switches.
void EqGraph::paintNodesAndBubble (juce::Graphics& g)
{
    updateClipPath();
    g.saveState();
    g.reduceClipRegion (clipPath);
    if ((paintedLayers & nodeLayer) != 0)
    {
        // In the graph's own order the heat strip covers whatever of a node reaches below its top.
        g.saveState();
        g.reduceClipRegion (juce::Rectangle<int> (0, 0, getWidth(), (int) kStripTop));
        paintAllNodes (g, liftedBand());
        // Drops the strip's limit before the bubble, which lies over the heat strip in paint as
        // well.
        g.restoreState();
    }
    if ((paintedLayers & bubbleLayer) != 0)
        paintBubble (g);
    g.restoreState();
}

// Draws the enabled layers from back to front; the order of the blocks is the stacking order. Each
// bit of paintedLayers switches one layer, so a subset can be drawn alone.
void EqGraph::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto layer = [this] (std::uint32_t l) { return (paintedLayers & l) != 0; };
    updateClipPath();
    // Everything after the flash is clipped to the rounded panel. Clipping to a
    // path makes every later fill pay for it, so layers that can reach a corner
    // square are clipped, and the others are drawn as they are (the same pixels).
    const auto clipped = [&g, this] (bool needed, auto&& paintLayer) {
        if (! needed)
            return paintLayer (g);
        g.saveState();
        g.reduceClipRegion (clipPath);
        paintLayer (g);
        g.restoreState();
    };

    // Entered when either of the two bits is set; the lambda below then draws just the enabled
    // ones.
    if (layer (panelLayer | flashLayer))
    {
        // Panel and flash as one opaque picture: the flash can only sit at a
        // heat-profile frequency and its alpha is a byte, so the key is exact.
        const bool flash = layer (flashLayer) && profile.hottestHeat > 0.02f;
        const float flashX = flash ? xForFrequency (profile.hottestFrequency) : 0.0f;
        // With no flash the alpha entry is -1, which no real alpha byte can equal.
        const int flashAlpha = flash ? (int) flashColour().getAlpha() : -1;
        // getY is part of the key because paintPanel passes it to fillFrame, so the panel's
        // picture depends on where the graph sits in its parent.
        const auto key = CacheKey().add (getY()).add (bounds).add (flashX).add (flashAlpha).add ((int) paintedLayers & 3);
        backCache.draw (g, bounds, key, layer (panelLayer),
                        [this, layer] (juce::Graphics& c) {
                            if (layer (panelLayer))
                                paintPanel (c);
                            if (layer (flashLayer))
                                paintFlash (c);
                        });
    }

    const bool spectrum = analyser.isActive();
    // Five units around the line hold its widest glow stroke. The same answer serves the fill and
    // the line.
    const bool spectrumAtCorner = spectrum && reachesCorner (analyser.line().getBounds().expanded (5.0f));
    if (layer (spectrumFillLayer) && spectrum)
        clipped (spectrumAtCorner, [this] (juce::Graphics& c) { paintAnalyserFill (c); });
    if (layer (gridLayer))
        paintGrid (g);
    // Drawn directly: the five translucent fills and outlines overlap, and
    // composing them in a picture first rounds differently (3 levels off).
    if (layer (bandAreaLayer))
        paintBandAreas (g);
    if (layer (spectrumLineLayer) && spectrum)
        clipped (spectrumAtCorner, [this] (juce::Graphics& c) { paintSpectrumLine (c); });
    if (layer (emberLayer))
        paintEmbers (g);
    if (layer (sparkleLayer))
        clipped (sparklesReachCorner(), [this] (juce::Graphics& c) { paintSparkles (c); });
    if (layer (waveLayer))
        paintWave (g);
    // The picture is keyed on pathsVersion, so a change to sumPath has to come with a new version
    // or the old curve stays on screen. The 5 units hold the 3.5 that the widest stroke adds.
    if (layer (sumLayer))
        sumCache.draw (g, sumPath.getBounds().expanded (5.0f).getIntersection (bounds),
                       CacheKey().add ((int) pathsVersion), false, [this] (juce::Graphics& c) { paintSum (c); });
    // One clip for three layers. The strip is painted after the nodes and covers what hangs below
    // its top, and the bubble comes last so that nothing hides it.
    clipped (true,
             [this, layer] (juce::Graphics& c) {
                 if (layer (nodeLayer) && ! nodesPaintedAbove)
                     paintAllNodes (c, -1);
                 if (layer (heatStripLayer))
                     paintHeatStrip (c);
                 if (layer (bubbleLayer) && ! nodesPaintedAbove)
                     paintBubble (c);
             });

    if (layer (outlineLayer))
    {
        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x1C));
        // The inset of half a unit keeps the one unit stroke inside the bounds.
        g.drawRoundedRectangle (bounds.reduced (0.5f), kCorner, 1.0f);
    }
}

// Tests a box of 3 x size, a little more than the glow's 2.6 x: size 10 gives 30 units against 26.
// One sparkle at a corner is enough to clip the whole layer.
bool EqGraph::sparklesReachCorner() const
{
    for (auto& sp : sparkles.slots())
        if (sp.active && reachesCorner (juce::Rectangle<float> (3.0f * sp.size, 3.0f * sp.size).withCentre (sp.position)))
            return true;
    return false;
}

// Shared by the picture's key and paintFlash, so both see the same alpha. Heat 0.5 gives 0.7 x
// 0.16 = 0.112, and from about 0.71 upwards it stays at 0.16.
juce::Colour EqGraph::flashColour() const
{
    return kFlash.withAlpha (std::min (1.4f * profile.hottestHeat, 1.0f) * 0.16f);
}

void EqGraph::paintPanel (juce::Graphics& g)
{
    fillFrame (g, getLocalBounds().toFloat(), (float) getY());
}

void EqGraph::paintFlash (juce::Graphics& g)
{
    const float h = profile.hottestHeat;
    // Uses the same threshold as the key in paint, so a key without a flash belongs to a picture
    // without one. Written as a negation, it also turns away NaN.
    if (! (h > 0.02f))
        return;
    constexpr float radius = 408.8f;
    const juce::Point<float> centre { xForFrequency (profile.hottestFrequency), 191.4f };
    // The colour runs out to zero alpha at the ellipse's radius, so the flash has no visible edge.
    g.setGradientFill (juce::ColourGradient (flashColour(), centre,
                                             kFlash.withAlpha (0.0f), centre.translated (radius, 0.0f), true));
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

// Colours the area under the spectrum by heat, then lays a second gradient over it that sinks into
// the stage colour towards the heat strip. Uses the stored picture when it can and otherwise draws
// directly.
void EqGraph::paintAnalyserFill (juce::Graphics& g)
{
    fillHeatGradient (heatFillGradient, 0.0f, 0.42f, 1.0f);
    // Built on the first use and then kept, since its colours and positions are fixed. That is
    // also why it has no part in the picture's key.
    if (sinkGradient.getNumColours() == 0)
    {
        sinkGradient = juce::ColourGradient (colours::stage.withAlpha (0.0f), 0.0f, 0.0f, colours::stage, 0.0f,
                                             kStripTop, false);
        sinkGradient.addColour (0.7, colours::stage.withAlpha ((juce::uint8) 0xC2));
    }
    const juce::Rectangle<float> area { 0.0f, 0.0f, plotWidth, 322.0f };
    if (picturesEnabled)
    {
        CacheKey key;
        // Every colour of the heat gradient goes into the key, so a change of heat at one
        // frequency makes a new picture.
        for (int i = 0; i < heatFillGradient.getNumColours(); ++i)
            key.add ((int) heatFillGradient.getColour (i).getARGB());
        // The fill's outline closes down its last unit diagonally.
        const juce::Rectangle<float> closingEdge { plotWidth - 1.0f, 0.0f, 1.0f, 322.0f };
        // A false result means that nothing usable was drawn, and the direct way below takes over.
        if (spectrumFill.draw (g, analyser.fill(), area, closingEdge, heatFillGradient, key, sinkGradient))
            return;
    }
    g.saveState();
    // Clipping to the outline lets both gradients fill a plain rectangle and still end on exactly
    // the same edge.
    g.reduceClipRegion (analyser.fill());
    g.setGradientFill (heatFillGradient);
    g.fillRect (area);
    g.setGradientFill (sinkGradient);
    g.fillRect (area);
    g.restoreState();
}

void EqGraph::paintGrid (juce::Graphics& g)
{
    const auto drawText = [&g] (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification) {
        drawTextIfVisible (g, text, area, justification);
    };
    for (float decade : { 10.0f, 100.0f, 1000.0f, 10000.0f })
        for (int k = 1; k <= 9; ++k)
        {
            const float f = decade * (float) k;
            // The decades produce 10 Hz to 90 kHz, and this keeps the lines from 20 Hz to 20 kHz.
            // The first line of each decade is drawn stronger.
            if (f < 20.0f || f > 20000.0f)
                continue;
            g.setColour (kGrid.withAlpha ((juce::uint8) (k == 1 ? 0x1A : 0x0A)));
            g.fillRect (xForFrequency (f), kCurveTop, 1.0f, kCurveHeight);
        }

    // dB lines from +18 down to -12, every 3 dB, or 6 dB when the range is wide.
    static const juce::String dbLabels[] = { "+18", "+15", "+12", "+9", "+6", "+3", "0", "-3", "-6", "-9", "-12" };
    // A range from +12 to -12 spans 24 dB, so every second entry is used: +18, +12, +6, 0, -6,
    // -12. The step of 2 still meets 0 dB, which has index 6.
    const int step = view.top - view.bottom <= 18.5f ? 1 : 2;
    // The dashes are kept as one path until the view range moves, since building them takes many
    // small rectangles per line. The step depends on the same two values, so they are enough to
    // compare.
    if (gridDashesTop != view.top || gridDashesBottom != view.bottom)
    {
        gridDashesTop = view.top;
        gridDashesBottom = view.bottom;
        gridDashes.clear();
        // The 0 dB line is left out here because the loop below draws it solid. The tolerance of
        // 0.01 dB matches the one used for the labels, so a line and its label appear together.
        for (int i = 0; i < 11; i += step)
            if (const float db = 18.0f - 3.0f * (float) i; db != 0.0f && db <= view.top + 0.01f && db >= view.bottom - 0.01f)
                for (float x = 0.0f; x < plotWidth; x += 6.0f)
                    gridDashes.addRectangle (x, yForDb (db), 2.0f, 1.0f);
    }
    g.setFont (fonts.axis);
    for (int i = 0; i < 11; i += step)
    {
        const float db = 18.0f - 3.0f * (float) i;
        if (db > view.top + 0.01f || db < view.bottom - 0.01f)
            continue;
        const float y = yForDb (db);
        if (db == 0.0f)
        {
            g.setColour (kGrid.withAlpha ((juce::uint8) 0x29));
            g.fillRect (0.0f, y, plotWidth, 1.0f);
        }
        g.setColour (colours::axis);
        drawText (dbLabels[i], juce::Rectangle<float> (1118.0f, y - 16.0f, 40.0f, 13.0f), juce::Justification::bottomRight);
    }
    g.setColour (kGrid.withAlpha ((juce::uint8) 0x0D));
    g.fillPath (gridDashes);

    static const std::pair<float, juce::String> labels[] = {
        { 20.0f, "20" },
        { 50.0f, "50" },
        { 100.0f, "100" },
        { 200.0f, "200" },
        { 500.0f, "500" },
        { 1000.0f, "1k" },
        { 2000.0f, "2k" },
        { 5000.0f, "5k" },
        { 10000.0f, "10k" },
        { 20000.0f, "20k" },
    };
    g.setColour (colours::axis);
    for (auto& [f, text] : labels)
    {
        const float x = xForFrequency (f);
        // Each box is 50 units wide and centred on its line, but the centre is held between 12 and
        // 1154 (-13 + 25 and 1129 + 25), which keeps 20 and 20k inside the plot.
        const float left = x < 12.0f ? -13.0f : x > 1154.0f ? 1129.0f
                                                            : x - 25.0f;
        drawText (text, juce::Rectangle<float> (left, 330.0f, 50.0f, 14.0f), juce::Justification::centred);
    }

    // The title as drawLabel draws it, with fonts made once.
    static const juce::String eq ("EQ"), spectrum (juce::CharPointer_UTF8 ("\xc2\xb7 SPECTRUM"));
    // The second part of the title starts after the measured width of the first, so the gap
    // between them does not depend on the font.
    const float eqWidth = fonts.title.getStringWidthFloat (eq);
    g.setFont (fonts.title);
    g.setColour (colours::textSoft);
    drawText (eq, juce::Rectangle<float> (14.0f, 10.0f, eqWidth + 4.0f, 14.0f), juce::Justification::centredLeft);
    g.setColour (colours::label);
    drawText (spectrum, juce::Rectangle<float> (eqWidth + 24.0f, 10.0f, 120.0f, 14.0f), juce::Justification::centredLeft);
}

void EqGraph::paintBandAreas (juce::Graphics& g)
{
    // The outlines' strokes, made as strokePath makes them, are kept until the
    // curves, the selection or the device scale change: most ticks repaint only
    // the spectrum, and stroking five full-width curves was most of their cost.
    const float accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The version is added as two 32 bit halves because the key takes an int here. The selected
    // band is included since its stroke is wider, and the scale since it sets how finely the
    // curves are flattened.
    const auto key = CacheKey().add ((int) pathsVersion).add ((int) (pathsVersion >> 32)).add (selectedBand).add (accuracy);
    if (! outlineStrokesValid || key != outlineStrokesKey)
    {
        // Strokes are made for bands that are off too, so switching a band on needs no entry of
        // its own in the key.
        for (int band = 0; band < numBands; ++band)
            stroke (band == selectedBand ? 1.6f : 1.0f)
                .createStrokedPath (outlineStrokes[(size_t) band], bandOutlines[(size_t) band], {}, accuracy);
        outlineStrokesKey = key;
        outlineStrokesValid = true;
    }
    for (int band = 0; band < numBands; ++band)
    {
        if (! isOn (band))
            continue;
        const auto colour = bandColour (band);
        const bool selected = band == selectedBand;
        const float s = selected ? 1.0f : 0.7f;
        const auto area = bandFills[(size_t) band].getBounds();
        // A flat curve has bounds of no height; the extra unit keeps the gradient's two ends
        // apart.
        const float top = area.getY(), bottom = std::max (area.getBottom(), top + 1.0f);
        // A boost glows at its crest, a cut at its trough.
        const bool boost = value (band, gainSlot) >= 0.0f;
        // A selected boost runs from alpha 0.42 at the top to 0.05 at the bottom, an unselected
        // one from 0.29 to 0.035. A cut swaps the two ends, and a gain of 0 counts as a boost.
        const float topAlpha = (boost ? 0.42f : 0.05f) * s, bottomAlpha = (boost ? 0.05f : 0.42f) * s;
        setTwoStops (twoStopGradient, colour.withAlpha (topAlpha), { 0.0f, top }, colour.withAlpha (bottomAlpha),
                     { 0.0f, bottom }, false);
        g.setGradientFill (twoStopGradient);
        g.fillPath (bandFills[(size_t) band]);
        g.setColour (colour.withAlpha ((juce::uint8) (selected ? 0xE6 : 0x8C)));
        g.fillPath (outlineStrokes[(size_t) band]);
    }
}

// Three passes from wide and faint to narrow and opaque make the glow. Their order matters,
// because the solid core has to lie on top.
void EqGraph::paintSpectrumLine (juce::Graphics& g)
{
    static constexpr std::pair<float, float> passes[] = { { 0.12f, 7.0f }, { 0.28f, 3.6f }, { 1.0f, 1.8f } };
    for (auto [alpha, thickness] : passes)
    {
        fillHeatGradient (heatLineGradient, 0.0f, alpha, 1.0f);
        g.setGradientFill (heatLineGradient);
        g.strokePath (analyser.line(), stroke (thickness));
    }
}

void EqGraph::paintEmbers (juce::Graphics& g)
{
    for (auto& e : embers.slots())
    {
        if (! e.active)
            continue;
        const float r = e.age / e.life;
        // The ember starts at 0, swells quickly and dims with age: at half its life this is sin
        // (0.7 pi) x 0.5 x 1.3 = 0.53. From r = 0.71 the sine stays at pi, so the ember is dark
        // for the rest of its life.
        const float fade = juce::jlimit (0.0f, 1.0f, std::sin (juce::MathConstants<float>::pi * std::min (1.4f * r, 1.0f)) * (1.0f - r) * 1.3f);
        g.setColour (colours::heat (e.heat).withAlpha (fade * 0.85f));
        g.fillEllipse (e.x - e.size, e.y - e.size, 2.0f * e.size, 2.0f * e.size);
    }
}

void EqGraph::paintSparkles (juce::Graphics& g)
{
    for (auto& sp : sparkles.slots())
    {
        if (! sp.active)
            continue;
        const float s = std::sin (juce::MathConstants<float>::pi * sp.age / sp.life);
        // s swells from 0 to 1 and back over the sparkle's life, and the phase makes it twinkle
        // between 0.4 and 1 of that brightness.
        const float u = juce::jlimit (0.0f, 1.0f, (0.7f + 0.3f * std::sin (sp.phase)) * s * sp.brightness);
        if (u < 0.02f)
            continue;
        // The star grows from 0.6 of its size to the full size at mid-life and shrinks again.
        // sparkleArea relies on it not going beyond that.
        const float R = (0.6f + 0.4f * s) * sp.size;
        const auto c = sp.position;
        g.setColour (sp.colour.withAlpha (0.16f * u));
        g.fillEllipse (juce::Rectangle<float> (2.6f * R, 2.6f * R).withCentre (c));

        // The control points sit close to the centre, at 0.16 R, which bends the four sides
        // inwards into a star with sharp tips.
        const float k = 0.16f * R;
        scratchPath.clear();
        scratchPath.startNewSubPath (c.x, c.y - R);
        scratchPath.quadraticTo (c.x + k, c.y - k, c.x + R, c.y);
        scratchPath.quadraticTo (c.x + k, c.y + k, c.x, c.y + R);
        scratchPath.quadraticTo (c.x - k, c.y + k, c.x - R, c.y);
        scratchPath.quadraticTo (c.x - k, c.y - k, c.x, c.y - R);
        scratchPath.closeSubPath();
        g.setColour (sp.colour.withAlpha (u));
        g.fillPath (scratchPath);
        g.setColour (juce::Colours::white.withAlpha (u));
        g.fillEllipse (juce::Rectangle<float> (2.4f * k, 2.4f * k).withCentre (c));
    }
}

// Places the selected band's wave for both waveArea and paintWave, so the repainted area matches
// what is drawn. Returns false, with wave left as it was, when the band is off or has no level.
bool EqGraph::waveGeometry (WaveGeometry& wave) const
{
    const int band = selectedBand;
    const float level = waveLevel[(size_t) band];
    if (! isOn (band) || ! (level > 0.0f))
        return false;

    const float q = value (band, qSlot);
    const float gain = value (band, gainSlot);
    // Turns Q into a bandwidth in octaves: Q 1 gives asinh (0.5) x 2 / ln 2 = 1.39. A little over
    // half of that width goes to each side of the centre, within 40 to 120 units.
    wave.span = juce::jlimit (40.0f, 120.0f, std::asinh (1.0f / (2.0f * q)) * 2.0f / std::log (2.0f) * octaveWidth * 0.55f);
    wave.node = nodePosition (band);
    // Holds the whole wave at least 6 units inside the plot, so near the edges it is no longer
    // centred on its node.
    wave.centreX = juce::jlimit (6.0f + wave.span, plotWidth - wave.span - 6.0f, wave.node.x);
    const float z = yForDb (0.0f), d = std::abs (wave.node.y - z);
    wave.height = std::max (0.42f * d, 12.0f);
    // The wave lies about halfway between the node and the 0 dB line, its centre at least half the
    // height away from that line. For a boost with the node at y 100 and 0 dB at y 200, the height
    // is 42 and the centre min (179, 155) = 155. With no gain it sits just above the line.
    wave.centreY = gain > 0.0f   ? std::min (z - 0.5f * wave.height, 0.5f * (wave.node.y + z) + 0.05f * d)
                   : gain < 0.0f ? std::max (z + 0.5f * wave.height, 0.5f * (wave.node.y + z))
                                 : z - wave.height - 6.0f;
    return true;
}

juce::Rectangle<float> EqGraph::waveArea() const
{
    WaveGeometry wave;
    if (! waveGeometry (wave))
        return {};
    // Every point lies within height x level of the centre line; the widest stroke adds 2.5.
    const float reach = wave.height * waveLevel[(size_t) selectedBand] + 4.0f;
    return { wave.centreX - wave.span - 4.0f, wave.centreY - reach, 2.0f * wave.span + 8.0f, 2.0f * reach };
}

// Draws a few cycles of a sine as the band's saturation would shape it. The points are computed in
// a first pass because the second needs their peak to scale them.
void EqGraph::paintWave (juce::Graphics& g)
{
    WaveGeometry wave;
    if (! waveGeometry (wave))
        return;
    const int band = selectedBand;
    const float level = waveLevel[(size_t) band];
    const float gain = value (band, gainSlot);
    const float span = wave.span, centreX = wave.centreX, centreY = wave.centreY, H = wave.height;

    const int type = juce::roundToInt (value (band, typeSlot));
    // Only a boost with a type other than kClean bends the wave; otherwise the output is the plain
    // sine.
    const bool saturated = gain > 0.0f && type != dsp::kClean;
    const float drive = dsp::HarmonicEq::driveForMode (juce::roundToInt (driveModeParam->convertFrom0to1 (driveModeParam->getValue())))
                        * dsp::HarmonicEq::boostFactor (gain);
    const float amplitude = waveAmplitude[(size_t) band];

    float peakOut = 0.0f, peakIn = 0.0f;
    constexpr int n = (int) std::tuple_size_v<decltype (wavePoints)>;
    for (int i = 0; i < n; ++i)
    {
        const float t = (float) i / (float) (n - 1);
        // Shows 4.5 cycles over the width. Subtracting the phase makes the wave travel to the
        // right as advanceWaves raises it.
        const float in = std::sin (juce::MathConstants<float>::twoPi * 4.5f * t - wavePhase) * amplitude;
        float out = saturated ? dsp::saturate (type, in, drive) : in;
        if (! std::isfinite (out))
            out = 0.0f;
        wavePoints[(size_t) i] = { t, out };
        peakOut = std::max (peakOut, std::abs (out));
        peakIn = std::max (peakIn, std::abs (in));
    }
    // Dividing by the peak leaves the shape to the saturation and the height to the level. The
    // floor stops a nearly silent output from being blown up: with an input peak of 1 and an
    // output peak of 0.01, the divisor is 0.05 and the wave reaches a fifth of its height.
    const float peak = std::max (peakOut, 0.05f * peakIn);
    // An all-zero wave has no peak to divide by, so nothing is drawn.
    if (! (peak > 0.0f))
        return;

    scratchPath.clear();
    for (int i = 0; i < n; ++i)
    {
        const float t = wavePoints[(size_t) i].x;
        // sin (pi) is a hair below 0 in float: a negative base would make the end point NaN.
        const float taper = std::pow (std::max (0.0f, std::sin (juce::MathConstants<float>::pi * t)), 0.7f);
        const juce::Point<float> p { centreX - span + 2.0f * span * t,
                                     centreY - H * taper * level * wavePoints[(size_t) i].y / peak };
        if (i == 0)
            scratchPath.startNewSubPath (p);
        else
            scratchPath.lineTo (p);
    }

    const auto pale = saturated ? colours::heat (0.75f) : bandColour (band).interpolatedWith (juce::Colours::white, 0.71f);
    g.setColour (pale.withAlpha ((juce::uint8) 0x24));
    g.strokePath (scratchPath, stroke (5.0f));
    g.setColour (pale.withAlpha ((juce::uint8) 0x38));
    g.strokePath (scratchPath, stroke (2.8f));
    g.setColour (pale.interpolatedWith (juce::Colours::white, 0.5f).withAlpha ((juce::uint8) 0xD9));
    g.strokePath (scratchPath, stroke (1.3f));
}

// Two wide translucent strokes form the glow below the coloured core. This runs when the stored
// picture is renewed, so it should depend on nothing but sumPath and fixed colours.
void EqGraph::paintSum (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0F));
    g.strokePath (sumPath, stroke (7.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    g.strokePath (sumPath, stroke (4.2f));
    // Made on the first call and then reused; no stop depends on the curve.
    if (sumGradient.getNumColours() == 0)
    {
        sumGradient = juce::ColourGradient (juce::Colour (0xFFF0D8FF), 0.0f, 0.0f, juce::Colour (0xFFD8F2FF), plotWidth, 0.0f, false);
        sumGradient.addColour (0.5, juce::Colours::white);
    }
    g.setGradientFill (sumGradient);
    g.strokePath (sumPath, stroke (2.4f));
}

void EqGraph::paintHeatStrip (juce::Graphics& g)
{
    g.setColour (colours::stage);
    // The opaque base comes first, since it hides the parts of nodes that reach below kStripTop.
    g.fillRect (0.0f, kStripTop, plotWidth, 34.0f);
    // The same gradient object is filled twice: faint for a bar of 14 units, then strong for one
    // of 8. Both are centred on y 364, so the wider one reads as a halo.
    fillHeatGradient (heatStripGradient, kStripTop, 0.22f, 1.2f);
    g.setGradientFill (heatStripGradient);
    g.fillRect (0.0f, 357.0f, plotWidth, 14.0f);
    fillHeatGradient (heatStripGradient, kStripTop, 1.0f, 1.2f);
    g.setGradientFill (heatStripGradient);
    g.fillRect (0.0f, 360.0f, plotWidth, 8.0f);

    for (int band = 0; band < numBands; ++band)
    {
        const float x = xForFrequency (value (band, freqSlot));
        scratchPath.clear();
        // A small marker per band, pointing down at the strip from the band's frequency. Bands
        // that are off keep theirs, but faded.
        scratchPath.addTriangle (x - 5.0f, 350.0f, x + 5.0f, 350.0f, x, 356.0f);
        g.setColour (isOn (band) ? bandColour (band) : bandColour (band).withAlpha ((juce::uint8) 0x4C));
        g.fillPath (scratchPath);
    }

    static const juce::String heatText ("HEAT");
    g.setFont (fonts.strip);
    g.setColour (colours::axis);
    drawTextIfVisible (g, heatText, juce::Rectangle<float> (10.0f, 370.0f, 60.0f, 12.0f), juce::Justification::centredLeft);
    if (profile.hottestHeat > 0.08f)
    {
        // The text is formatted and measured again when the hottest frequency changes, not on each
        // repaint.
        if (hottestText.isEmpty() || hottestTextFrequency != profile.hottestFrequency)
        {
            hottestTextFrequency = profile.hottestFrequency;
            hottestText = "HOTTEST " + formatFrequency (profile.hottestFrequency);
            hottestTextWidth = fonts.strip.getStringWidthFloat (hottestText) + 2.0f;
        }
        // Centres the text on its frequency, but starts it at 70 or later, where the box of the
        // HEAT label ends. The inner max keeps the upper limit from falling below the lower one,
        // which jlimit requires.
        const float x = juce::jlimit (70.0f, std::max (70.0f, plotWidth - hottestTextWidth - 10.0f),
                                      xForFrequency (profile.hottestFrequency) - 0.5f * hottestTextWidth);
        g.setColour (colours::amber);
        drawTextIfVisible (g, hottestText, juce::Rectangle<float> (x, 370.0f, hottestTextWidth, 12.0f), juce::Justification::centredLeft);
    }
}

} // namespace veltrane::ui

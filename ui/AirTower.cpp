/*
 * Draws the air panel and its two draggable columns, whose fill, star count and percentage follow
 * a parameter. Each tick enters through showShimmer, which stores the level, moves the twinkle
 * phase on, copies it to both columns and repaints just what changed. Star positions are not
 * stored: each paint restarts a random generator from a fixed seed, so the order and number of
 * draws decide where stars land. The background comes from a cached layer that resized()
 * invalidates, and the shimmer text is measured again only when its reading changes.
 */
#include "ui/AirTower.h"

#include "ui/LookAndFeel.h"
#include "ui/TickMath.h"

#include <limits>

namespace veltrane::ui
{

namespace
{
// Equal to the height of the column's track, so at a fine factor of 1 the fill's top moves as far
// as the pointer.
constexpr float kColumnTravel = 206.0f; // pixels of drag over the whole 0..100 % range
const juce::Colour kStarBlue { 0xFFBFE9FF };
const juce::Colour kStarRose { 0xFFE6C8FF };

// The star outline at radius 1 around the origin, built once and scaled per star.
const juce::Path& unitStar()
{
    static const juce::Path star = [] {
        // How far the control points sit from the centre on each axis. A smaller value pulls the
        // sides further in and makes the points slimmer.
        constexpr float c = 0.28f;
        juce::Path p;
        p.startNewSubPath (0.0f, -1.0f);
        p.quadraticTo (c, -c, 1.0f, 0.0f);
        p.quadraticTo (c, c, 0.0f, 1.0f);
        p.quadraticTo (-c, c, -1.0f, 0.0f);
        p.quadraticTo (-c, -c, 0.0f, -1.0f);
        p.closeSubPath();
        return p;
    }();
    return star;
}

juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& state, const char* id)
{
    // The result is a reference, so id must name a parameter that state already holds.
    auto* p = state.getParameter (id);
    jassert (p != nullptr);
    return *p;
}
} // namespace

void drawStar (juce::Graphics& g, juce::Point<float> centre, float r, juce::Colour colour)
{
    g.setColour (colour);
    // Scaling comes first, while the star is still around the origin. The other order would scale
    // the centre's coordinates too.
    g.fillPath (unitStar(), juce::AffineTransform::scale (r).translated (centre));
}

//==============================================================================
AirColumn::AirColumn (juce::RangedAudioParameter& p, const juce::String& n, const juce::String& f, juce::Colour bottom,
                      juce::Colour top, juce::Colour nameCol, int starSeed)
    : GestureControl (p, [this] (float v) {
          valueText = juce::String (juce::roundToInt (v)) + "%";
          repaint();
      }),
      name (n), frequencyText (f), bottomColour (bottom), topColour (top), nameColour (nameCol), seed (starSeed), valueFont (monoFont (17.0f, true)), nameFont (uiFont (10.5f, Weight::demiBold, 0.16f)), frequencyFont (uiFont (11.0f, Weight::medium))
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // Left to the constructor's body because the value callback writes valueText, a member that
    // does not exist yet while the base class is being built.
    gesture.sendInitialUpdate();
}

float AirColumn::dragged (float from, juce::Point<float> movement, float fine) const
{
    // Screen y grows downwards, so an upward drag has a negative y and raises the value: 103 px up
    // with fine at 1 adds 50 %.
    return from - movement.y * (100.0f / kColumnTravel) * fine;
}

float AirColumn::stepped (float from, float steps, float fine) const
{
    return from + steps * fine; // one percent per step
}

juce::Rectangle<float> AirColumn::focusArea() const
{
    // The 52 by 206 track with a margin of 3 px on each side. Its position and size repeat the
    // numbers in paint(), so the two must change together.
    return { ((float) getWidth() - 52.0f) / 2.0f - 3.0f, 3.0f, 58.0f, 212.0f };
}

void AirColumn::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto x0 = (w - 52.0f) / 2.0f;
    const auto d = juce::jlimit (0.0f, 1.0f, value / 100.0f);
    // The track runs from y = 6 to y = 212: 100 % puts the fill's top at 6, 50 % at 109 and 0 % at
    // 212.
    const auto e = 6.0f + 206.0f * (1.0f - d); // fill top
    // The fill ends at y = 207, 5 px above the track's bottom. At 50 % it is 98 px high; near zero
    // the difference turns negative and is clamped to 0.
    const auto f = std::max (0.0f, 207.0f - e);

    g.setColour (colours::deep);
    g.fillRoundedRectangle (x0, 6.0f, 52.0f, 206.0f, 14.0f);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x24));
    g.drawRoundedRectangle (x0 + 0.5f, 6.5f, 51.0f, 205.0f, 14.0f, 1.0f);

    // False below about 3 %, where the fill would be a sliver too low for its rounded corners.
    if (f > 1.0f)
    {
        juce::ColourGradient fill (bottomColour, 0.0f, 212.0f, topColour, 0.0f, 6.0f, false);
        // Copied before fill is dimmed, so that each opacity applies to the full colours and the
        // two do not multiply.
        auto glow = fill;
        glow.multiplyOpacity (0.3f);
        fill.multiplyOpacity (0.85f);
        g.setGradientFill (glow);
        g.fillRoundedRectangle (x0 + 2.0f, e - 3.0f, 48.0f, f + 6.0f, 12.0f);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (x0 + 5.0f, e, 42.0f, f, 10.0f);
    }

    // Five draws per star, skipped or not, so that every star keeps its place.
    juce::Random random (seed);
    // The two cases meet without a jump, as 26 times 0.15 rounds to 4. Half way up there are 13
    // stars, at the top 26. A rising count adds stars at the end of the sequence and leaves the
    // earlier ones' random numbers unchanged.
    const int count = d > 0.15f ? juce::roundToInt (26.0f * d) : 4;
    const auto dim = d > 0.0f ? 1.0f : 0.35f;
    for (int i = 0; i < count; ++i)
    {
        const auto r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat();
        const auto r4 = random.nextFloat(), r5 = random.nextFloat();
        // Stars spread from 60 px above the fill's top down to y = 192, so the field climbs with
        // the value. On a full column that range starts at -54, and the check below drops what
        // falls outside the track.
        const juce::Point<float> centre { x0 + 4.0f + 44.0f * r1, e - 60.0f + (252.0f - e) * r2 };
        // The cube keeps most stars small: a draw of 0.5 gives 1.75, and only draws above about
        // 0.75 pass the 3.5 needed for a star shape.
        const auto s = 1.0f + 6.0f * r3 * r3 * r3;
        if (centre.y < 10.0f || centre.y > 208.0f)
            continue;
        // The sine term swings between 0.3 and 1, so no star goes out completely. r5 gives each
        // star its own speed and the index its own starting phase, which keeps them from pulsing
        // together.
        const auto opacity = (0.3f + 0.6f * r4) * (0.65f + 0.35f * std::sin ((1.0f + r5) * twinkle + (float) i)) * dim;
        if (s > 3.5f)
        {
            drawStar (g, centre, s, juce::Colours::white.withAlpha (opacity));
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.8f * opacity));
            // Here s is the dot's diameter, whereas drawStar takes it as a radius.
            g.fillEllipse (centre.x - s / 2.0f, centre.y - s / 2.0f, s, s);
        }
    }

    g.setColour (colours::thumb);
    // Centred on the fill's top, except at the ends: at 100 % the limit moves it from -2 to 0, and
    // at 0 % from 204 to 202, clear of the percentage below.
    g.fillRoundedRectangle (x0 - 4.0f, juce::jlimit (0.0f, 202.0f, e - 8.0f), 60.0f, 16.0f, 6.0f);

    g.setColour (juce::Colours::white);
    g.setFont (valueFont);
    g.drawText (valueText, juce::Rectangle<float> (0.0f, 222.0f, w, 20.0f), juce::Justification::centred, false);
    // The name as drawLabel draws it (demi-bold, 10.5, kerning 0.16).
    g.setColour (nameColour);
    g.setFont (nameFont);
    g.drawText (name, juce::Rectangle<float> (0.0f, 243.0f, w, 13.0f), juce::Justification::centred, false);
    g.setColour (colours::label);
    g.setFont (frequencyFont);
    g.drawText (frequencyText, juce::Rectangle<float> (0.0f, 258.0f, w, 14.0f), juce::Justification::centred, false);
}

//==============================================================================
AirTower::AirTower (juce::AudioProcessorValueTreeState& state)
    : mid (parameterOf (state, "air_mid"), "MID AIR", "5 kHz+", colours::accentA, juce::Colour (0xFFF08CFF),
           juce::Colour (0xFFE7A6FF), 3),
      high (parameterOf (state, "air_high"), "HIGH AIR", "10 kHz+", colours::accentB, juce::Colour (0xFFB6ECFF),
            juce::Colour (0xFFBFE9FF), 12),
      titleFont (uiFont (13.0f, Weight::demiBold, 0.3f)), exciterFont (uiFont (11.0f, Weight::medium)),
      captionFont (uiFont (10.0f, Weight::demiBold, 0.14f)), shimmerFont (monoFont (11.0f, true)),
      captionWidth (captionFont.getStringWidthFloat (caption))
{
    mid.setTooltip ("Mid Air: presence sparkle from about 5 kHz. Drag, scroll, double-click: reset");
    high.setTooltip ("High Air: silky top end from about 10 kHz. Drag, scroll, double-click: reset");
    addAndMakeVisible (mid);
    addAndMakeVisible (high);
}

void AirTower::showShimmer (float db, float dt)
{
    // The text is drawn 44 px above the bottom edge, so repainting the lowest 48 px covers it
    // without redrawing the rest of the panel.
    if (tick::shimmerChanged (shimmerDb, db))
    {
        shimmerDb = db;
        repaint (0, getHeight() - 48, getWidth(), 48);
    }
    // Comes after the update above, so that a level falling to silence still gets its dash. From
    // then on the phase stands still and the stars freeze where they are.
    if (db <= -70.0f)
        return;

    twinkle = tick::advancePhase (twinkle, 3.0f, dt);
    for (auto* column : { &mid, &high })
    {
        // Set even on a column that is not repainted, so that one raised from zero joins in step
        // with the other.
        column->twinkle = twinkle;
        // The value is in percent, so a column at or below half a percent is left unpainted and
        // its few dim stars stay still.
        if (column->getValue() > 0.5f)
            column->repaint();
    }
}

void AirTower::resized()
{
    const auto w = (float) getWidth();
    // The two fractions add up to 1, which places the columns symmetrically. Subtracting 40, half
    // their width, centres them: a 340 px panel puts them at x = 60 and x = 200.
    mid.setBounds (juce::roundToInt (0.294f * w) - 40, 48, 80, 280);
    high.setBounds (juce::roundToInt (0.706f * w) - 40, 48, 80, 280);
    // Adding a rectangle appends to the path, so the outline of the previous size has to go first.
    roundedBounds.clear();
    roundedBounds.addRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    ground.invalidate();
}

void AirTower::paintGround (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (colours::towerTop, 0.0f, 0.0f, colours::towerBottom, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 16.0f);

    // The glows are painted as full rectangles and would otherwise spill into the rounded corners.
    g.reduceClipRegion (roundedBounds);
    // Each glow fades to its own colour at zero alpha, so the tint holds to the edge. The centres
    // scale with the panel, but the radii stay at 150 and 120 px.
    const juce::Colour blueGlow (0x293CB2F2), roseGlow (0x1FD43CF0);
    g.setGradientFill (juce::ColourGradient (blueGlow, 0.5f * w, 0.3f * h, blueGlow.withAlpha (0.0f), 0.5f * w + 150.0f,
                                             0.3f * h, true));
    g.fillRect (0.0f, 0.0f, w, h);
    g.setGradientFill (juce::ColourGradient (roseGlow, 0.2f * w, 0.7f * h, roseGlow.withAlpha (0.0f), 0.2f * w + 120.0f,
                                             0.7f * h, true));
    g.fillRect (0.0f, 0.0f, w, h);
}

void AirTower::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();

    // The ground and its two glows change only with size and scale, and the glows'
    // radial gradients are most of the panel's cost.
    ground.draw (g, bounds, 0, false, [this] (juce::Graphics& gg) { paintGround (gg); });

    {
        // Confined to this block: the clip rounds the ends of the square 4 px strip to the panel's
        // corners, and the drawing that follows is free of it.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (roundedBounds);

        g.setGradientFill (juce::ColourGradient (colours::gradientAt (0.0f), 0.0f, 0.0f, colours::gradientAt (1.0f),
                                                 w, 0.0f, false));
        g.fillRect (0.0f, 0.0f, w, 4.0f);

        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x1A));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 16.0f, 1.0f);
    }

    drawStar (g, { 22.0f, 27.0f }, 9.0f, kStarBlue);
    // "AIR" as drawLabel draws it (demi-bold, 13, kerning 0.3).
    g.setColour (colours::text);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<float> (38.0f, 12.0f, 60.0f, 30.0f), juce::Justification::centredLeft, false);
    g.setColour (colours::label);
    g.setFont (exciterFont);
    g.drawText (exciter, juce::Rectangle<float> (w - 80.0f, 12.0f, 70.0f, 30.0f), juce::Justification::centredRight,
                false);

    // Re-seeded on every paint: the field never moves and never covers a column.
    const auto midArea = mid.getBounds().toFloat().reduced (8.0f, 0.0f);
    // Trimming 8 px from each side leaves 64 px, just wider than the 60 px thumb, so stars may
    // come close to the column.
    const auto highArea = high.getBounds().toFloat().reduced (8.0f, 0.0f);
    juce::Random random (42);
    for (int i = 0; i < 34; ++i)
    {
        // All four numbers are drawn before the skip below, even where r4 goes unused. Drawing
        // fewer for some stars would shift every later one.
        const auto r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat(), r4 = random.nextFloat();
        const juce::Point<float> centre { w * r1, 58.0f + 200.0f * r2 };
        if (midArea.contains (centre) || highArea.contains (centre))
            continue;
        // With the fourth power large stars are rare: s passes 3 only for draws above about 0.81.
        const auto s = 0.8f + 5.0f * r3 * r3 * r3 * r3;
        // Chosen by index, not by how many were drawn, so a skipped star does not swap the colours
        // of those after it.
        const auto colour = i % 2 == 0 ? kStarBlue : kStarRose;
        if (s > 3.0f)
        {
            drawStar (g, centre, s, colour.withAlpha ((juce::uint8) 0xB2));
        }
        else
        {
            g.setColour (colour.withAlpha (0.2f + 0.5f * r4));
            g.fillEllipse (centre.x - 0.6f * s, centre.y - 0.6f * s, 1.2f * s, 1.2f * s);
        }
    }

    paintShimmer (g);
}

juce::String AirTower::shimmerText() const
{
    // The level is compared before rounding: -69.6 shows as -70 dB, while exactly -70 gives the
    // dash.
    if (shimmerDb > -70.0f)
        return formatSigned ((float) juce::roundToInt (shimmerDb), 0) + " dB";
    // The dash is not ASCII, so its bytes have to be decoded explicitly as UTF-8.
    return juce::String::fromUTF8 ("\xe2\x80\x93");
}

void AirTower::paintShimmer (juce::Graphics& g)
{
    // One reading per whole dB, and one for every level at or below -70 dB.
    const int reading = shimmerDb > -70.0f ? juce::roundToInt (shimmerDb) : std::numeric_limits<int>::min();
    // The width starts at -1 to force a measurement on the first paint, even if the first reading
    // equals shownShimmer's initial 0. Afterwards a move from -12.4 to -11.6 changes nothing, as
    // both round to -12.
    if (shimmerWidth < 0.0f || reading != shownShimmer)
    {
        shownShimmer = reading;
        shimmer = shimmerText();
        shimmerWidth = shimmerFont.getStringWidthFloat (shimmer);
    }

    // Centres caption, 6 px gap and reading as one group. With widths of 60 and 40 in a 340 px
    // panel, x is 117.
    const auto x = ((float) getWidth() - (captionWidth + 6.0f + shimmerWidth)) / 2.0f;
    const auto y = (float) getHeight() - 44.0f;

    // "SHIMMER" as drawLabel draws it (demi-bold, 10, kerning 0.14).
    g.setColour (colours::label);
    g.setFont (captionFont);
    // The 4 px to spare keep the last letter from being cut off, and do not move the text because
    // it is left-aligned.
    g.drawText (caption, juce::Rectangle<float> (x, y, captionWidth + 4.0f, 16.0f), juce::Justification::centredLeft,
                false);
    g.setColour (kStarBlue);
    g.setFont (shimmerFont);
    g.drawText (shimmer, juce::Rectangle<float> (x + captionWidth + 6.0f, y, shimmerWidth + 4.0f, 16.0f),
                juce::Justification::centredLeft, false);
}

} // namespace veltrane::ui

/*
 * Draws one band's gain as a vertical fader with readouts beside it, and turns input into gain
 * changes. The base class handles mouse, wheel and keys and asks dragged and stepped how far a
 * movement goes. Each new value comes back through the lambda given to the base constructor, which
 * rebuilds valueText and requests a repaint. Painting combines that value with the drag flags and
 * the public selected, active and readout fields; writing those fields directly requests no
 * repaint. Positions are fixed design units, with only the right-hand column stretching with the
 * width.
 */
#include "ui/GainFader.h"

#include "plugin/EditorFace.h"
#include "ui/Controls.h"
#include "ui/LookAndFeel.h"
#include "ui/TowerColours.h"

namespace veltrane::ui
{

namespace
{
// The thumb reaches 11 above its centre and its shadow 13 below: its travel
// (+18 dB at 11, -12 dB at 161) keeps the whole thumb inside the 174-unit fader.
constexpr float kTopY = 11.0f, kBottomY = 161.0f;
constexpr auto kGainRange = params::kBandRows[params::bandGain].range;
constexpr float kZeroY = kTopY + (kBottomY - kTopY) * kGainRange.end / (kGainRange.end - kGainRange.start); // 101, the y of 0 dB
// The track gives a dB only 5 units (150 over 30 dB), so the thumb moves more slowly than the
// mouse: 18 pixels of drag move it 5 units.
constexpr float kPixelsPerDb = 18.0f;                                                                       // drag speed; fine mode is five times slower

// Fixed texts, built once so that painting builds no strings.
struct Texts
{
    juce::String scale[6] { "+18", "+12", "+6", "0", juce::String::fromUTF8 ("\xe2\x88\x92"
                                                                             "6"),
                            juce::String::fromUTF8 ("\xe2\x88\x92"
                                                    "12") };
    juce::String harmonics[4] { "H2", "H3", "H4", "H5" };
    juce::String dbGain { "dB gain" }, heat { "HEAT" }, fineHint { juce::String::fromUTF8 ("fine \xc2\xb7 0.01 dB") };
};

const Texts& texts()
{
    static const Texts t;
    return t;
}
} // namespace

// The callback writes valueText, a member constructed only after the base class, so the initial
// update is sent from the constructor body, when the text and the fonts exist.
GainFader::GainFader (juce::RangedAudioParameter& gainParameter, int band)
    : GestureControl (gainParameter,
                      [this] (float v) {
                          valueText = formatSigned (v, 1);
                          repaint();
                      }),
      bandIndex (band), bandColour (colours::gradientAt ((float) band * 0.25f)),
      scaleFont (uiFont (9.5f, Weight::medium)), readoutFont (monoFont (20.0f, true)),
      captionFont (uiFont (11.0f, Weight::medium)), smallFont (uiFont (10.5f, Weight::medium)),
      heatLabelFont (uiFont (10.0f, Weight::demiBold, 0.14f)), heatValueFont (monoFont (12.0f, true)),
      bubbleFont (monoFont (15.0f, true))
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTooltip ("Gain: boosts add harmonics, cuts stay clean. Drag, scroll, Shift/Ctrl: fine, double-click: 0 dB");
    gesture.sendInitialUpdate();
}

void GainFader::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

// An inactive band, NaN and infinity all give 0, and a heat of 1.4 gives 1, so the painting code
// can use the result as a fraction without checking it again.
float GainFader::heatAmount() const noexcept
{
    return active && std::isfinite (readout.heat) ? juce::jlimit (0.0f, 1.0f, readout.heat) : 0.0f;
}

// Gains outside the range land on an end of the track, and a non-finite gain is drawn at 0 dB. For
// +6 dB the result is 11 + 150 * 12 / 30 = 71.
float GainFader::yFor (float decibels) noexcept
{
    const auto v = std::isfinite (decibels) ? kGainRange.clamp (decibels) : 0.0f;
    return kTopY + (kBottomY - kTopY) * (kGainRange.end - v) / (kGainRange.end - kGainRange.start);
}

float GainFader::bubbleTop (float thumbY, float faderHeight) noexcept
{
    // The bubble is 44 high and centred on the thumb until an edge stops it: in a 174-high fader a
    // thumb at 161 asks for 139 and gets 130. The inner max keeps the upper limit from falling
    // below 0 when the fader is shorter than the bubble, as jlimit needs ordered limits.
    return juce::jlimit (0.0f, std::max (0.0f, faderHeight - 44.0f), thumbY - 22.0f);
}

//==============================================================================
float GainFader::dragged (float from, juce::Point<float> movement, float fine) const
{
    // Screen y grows downwards, hence the minus: 36 pixels up add 2 dB, or 0.4 dB at a fine factor
    // of 0.2. The caller clamps the result.
    return from - movement.y / kPixelsPerDb * fine;
}

float GainFader::stepped (float from, float steps, float fine) const
{
    // One step is half a dB, so three steps give 1.5 dB. The range is not applied here.
    return from + steps * 0.5f * fine;
}

// The drag bubble follows every move, the fine hint included.
void GainFader::mouseDrag (const juce::MouseEvent& e)
{
    // The base goes first because it updates the value and the fine flag that the bubble shows.
    GestureControl::mouseDrag (e);
    if (dragging)
        repaint();
}

//==============================================================================
void GainFader::paint (juce::Graphics& g)
{
    const auto thumbY = yFor (value);
    const auto heatA = heatAmount();

    g.setColour (colours::deep);
    g.fillRoundedRectangle (8.0f, 6.0f, 46.0f, 162.0f, 10.0f);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x1F));
    g.drawRoundedRectangle (8.5f, 6.5f, 45.0f, 161.0f, 10.0f, 1.0f);

    paintScale (g);
    paintBar (g, thumbY, heatA);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    // Drawn after the bar, so the 0 dB line stays visible across the bar's end.
    g.fillRect (8.0f, kZeroY, 46.0f, 1.0f);

    paintThumb (g, thumbY);
    paintReadouts (g, heatA);
    // The bubble comes last because it covers part of the readout column.
    if (dragging)
        paintBubble (g, thumbY);
}

void GainFader::paintScale (juce::Graphics& g)
{
    g.setFont (scaleFont);
    for (int i = 0; i < 6; ++i)
    {
        // Counts down from +18 in steps of 6, the same order as texts().scale: i = 3 is 0 dB, at y
        // 101.
        const auto y = yFor (18.0f - 6.0f * (float) i);
        g.setColour (juce::Colour (0x4CA0AAFF));
        g.fillRect (58.0f, y, i % 2 == 1 ? 8.0f : 4.0f, 1.0f); // long ticks at +12, 0 and -12
        g.setColour (colours::axis);
        g.drawText (texts().scale[i], juce::Rectangle<float> (69.0f, y - 6.0f, 26.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }
}

// The bar spans 0 dB to the thumb. Within 0.01 dB of zero there is no bar, a boost gets the heat
// gradient and a cut the plain band colour.
void GainFader::paintBar (juce::Graphics& g, float thumbY, float heatA)
{
    // A boost puts the thumb above the zero line and a cut below it, so the smaller y is the top
    // in both cases.
    const auto top = std::min (kZeroY, thumbY);
    const auto height = std::abs (kZeroY - thumbY);

    if (value > 0.01f)
    {
        // A floor of 0.08 keeps a silent boost visibly warm.
        const auto a = std::min (1.0f, 1.3f * std::max (heatA, 0.08f));
        // The gradient runs from the zero line to the thumb, so its hot end follows the thumb. A
        // heat of 0.8 already gives the full colour, since 1.3 * 0.8 is capped at 1.
        juce::ColourGradient gradient (colours::heat (0.0f), 0.0f, kZeroY, colours::heat (a), 0.0f, thumbY, false);
        // At 45 % of the way the colour is already at 60 % of the final heat, so the bar warms
        // faster near 0 dB than a straight blend.
        gradient.addColour (0.45, colours::heat (0.6f * a));

        auto glow = gradient;
        glow.multiplyOpacity (0.25f);
        g.setGradientFill (glow);
        g.fillRoundedRectangle (9.0f, top - 3.0f, 44.0f, height + 6.0f, 8.0f);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (12.0f, top, 36.0f, height, 6.0f);
    }
    else if (value < -0.01f)
    {
        g.setColour (bandColour.withAlpha ((juce::uint8) 0x8C));
        g.fillRoundedRectangle (12.0f, top, 36.0f, height, 6.0f);
    }

    if (heatA > 0.05f)
    {
        // Seeded per band on every paint: the sparks stand still between repaints.
        juce::Random random (bandIndex * 13 + 7);
        const int count = juce::roundToInt (10.0f * heatA);
        const auto colour = colours::heat (heatA);
        for (int i = 0; i < count; ++i)
        {
            // All four numbers are drawn before the height test, so a skipped spark does not shift
            // the ones after it. As heat rises, sparks are added while the earlier ones keep their
            // places relative to the thumb.
            const auto r1 = random.nextFloat(), r2 = random.nextFloat();
            const auto r3 = random.nextFloat(), r4 = random.nextFloat();
            const auto cx = 16.0f + 30.0f * r1, cy = thumbY - 4.0f - 26.0f * r2;
            const auto radius = 0.8f + 1.3f * r3;
            // Drops sparks too near the top of the track. With the thumb at 31 (+14 dB), cy is 27
            // - 26 * r2, so those with r2 above about 0.73 are left out.
            if (cy > 8.0f)
            {
                g.setColour (colour.withAlpha (0.3f + 0.6f * r4));
                g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
            }
        }
    }
}

void GainFader::paintThumb (juce::Graphics& g, float thumbY)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
    g.fillRoundedRectangle (4.0f, thumbY - 9.0f, 54.0f, 22.0f, 7.0f);
    g.setColour (colours::thumb);
    g.fillRoundedRectangle (4.0f, thumbY - 11.0f, 54.0f, 22.0f, 7.0f);
    if (selected)
    {
        g.setColour (bandColour);
        // A stroke is centred on its path: the 2-unit outline is inset by 1 and the 1-unit one
        // below by 0.5, so both stay within the thumb's body.
        g.drawRoundedRectangle (5.0f, thumbY - 10.0f, 52.0f, 20.0f, 7.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (4.5f, thumbY - 10.5f, 53.0f, 21.0f, 7.0f, 1.0f);
    }
    g.setColour (colours::thumbLine);
    g.fillRoundedRectangle (16.0f, thumbY - 1.0f, 30.0f, 2.0f, 1.0f);
}

void GainFader::paintReadouts (juce::Graphics& g, float heatA)
{
    const auto w = (float) getWidth();
    const bool boosted = value > 0.01f;

    g.setColour (boosted ? (active ? colours::heat (std::max (heatA, 0.3f)) : colours::text) : colours::textSoft);
    g.setFont (readoutFont);
    g.drawText (valueText, juce::Rectangle<float> (w - 110.0f, 5.0f, 110.0f, 22.0f),
                juce::Justification::centredRight, false);
    g.setColour (colours::label);
    g.setFont (captionFont);
    g.drawText (texts().dbGain, juce::Rectangle<float> (w - 110.0f, 27.0f, 110.0f, 13.0f),
                juce::Justification::centredRight, false);

    const auto& h = readout.harmonics;
    // Harmonics count as present when either the THD or their sum passes a small threshold.
    // Otherwise the bars turn to grey stubs.
    const bool shown = active && (readout.thd > 0.005f || h[0] + h[1] + h[2] + h[3] > 0.00001f);
    const auto trackWidth = w - 116.0f;
    g.setFont (smallFont);
    for (int i = 0; i < 4; ++i)
    {
        const auto y = 56.0f + 17.0f * (float) i;
        g.setColour (colours::label);
        g.drawText (texts().harmonics[i], juce::Rectangle<float> (94.0f, y - 1.0f, 22.0f, 13.0f),
                    juce::Justification::centredLeft, false);
        g.setColour (colours::barBack);
        g.fillRoundedRectangle (116.0f, y + 1.0f, trackWidth, 9.0f, 3.0f);

        const auto n = shown ? harmonicDisplayLevel (h[i]) : 0.0f;
        // The bar's own level adds up to a fifth per unit to the band's heat: n = 0.5 with heat
        // 0.3 gives 0.4. The floor of 0.12 keeps a weak harmonic tinted.
        g.setColour (shown ? colours::heat (juce::jlimit (0.12f, 1.0f, 0.2f * n + heatA))
                           : colours::edgeBase.withAlpha ((juce::uint8) 0x2E));
        // At least 3 units wide, so a bar at level 0 still leaves a mark.
        g.fillRoundedRectangle (116.0f, y + 1.0f, std::max (3.0f, n * trackWidth), 9.0f, 3.0f);
    }

    // Half a percent is where the rounded number leaves 0, so number and bar light up together:
    // 0.004 prints 0 with no bar, 0.006 prints 1 with one.
    const bool warm = heatA > 0.005f;
    // As drawLabel draws it (demi-bold, 10, kerning 0.14), with the font made once.
    g.setColour (colours::label);
    g.setFont (heatLabelFont);
    g.drawText (texts().heat, juce::Rectangle<float> (94.0f, 131.0f, 50.0f, 12.0f), juce::Justification::centredLeft,
                false);
    g.setColour (warm ? colours::heat (heatA) : colours::label);
    g.setFont (heatValueFont);
    g.drawText (juce::String (juce::roundToInt (100.0f * heatA)), juce::Rectangle<float> (w - 40.0f, 130.0f, 40.0f, 14.0f),
                juce::Justification::centredRight, false);
    g.setColour (colours::barBack);
    g.fillRoundedRectangle (94.0f, 146.0f, w - 94.0f, 6.0f, 3.0f);
    if (warm)
    {
        g.setColour (colours::heat (heatA));
        g.fillRoundedRectangle (94.0f, 146.0f, std::max (6.0f, (w - 94.0f) * heatA), 6.0f, 3.0f);
    }
}

void GainFader::paintBubble (juce::Graphics& g, float thumbY)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The bubble stays inside the fader; its pointer follows the thumb within the bubble's height.
    const auto top = bubbleTop (thumbY, h);
    // The pointer reaches 7 units either side of its tip, so limits 8 from the bubble's edges keep
    // it within them. At +18 dB the top is 0 and the tip 11, still level with the thumb.
    const auto tip = juce::jlimit (top + 8.0f, top + 36.0f, thumbY);

    juce::Path pointer;
    pointer.addTriangle (64.0f, tip, 72.0f, tip - 7.0f, 72.0f, tip + 7.0f);
    g.setColour (kBubble);
    g.fillPath (pointer);
    g.fillRoundedRectangle (71.0f, top, w - 71.0f, 44.0f, 9.0f);
    g.setColour (bandColour);
    g.drawRoundedRectangle (71.5f, top + 0.5f, w - 72.0f, 43.0f, 9.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (bubbleFont);
    // Formatted here because valueText has one decimal, too coarse to show fine drags.
    g.drawText (formatSigned (value, 2), juce::Rectangle<float> (80.0f, top + 5.0f, w - 83.0f, 18.0f),
                juce::Justification::centredLeft, false);

    const auto hint = fine ? juce::Colours::white : colours::fine;
    drawShiftArrow (g, { 85.0f, top + 31.0f }, hint);
    g.setColour (hint);
    g.setFont (smallFont);
    g.drawText (texts().fineHint, juce::Rectangle<float> (92.0f, top + 24.0f, w - 93.0f, 14.0f),
                juce::Justification::centredLeft, false);
}

} // namespace veltrane::ui

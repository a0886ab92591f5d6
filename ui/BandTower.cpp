/*
 * Builds one band's column of controls and keeps its moving parts up to date. On each tick refresh
 * reads the band's parameters, advances the wave's phase and passes the results to the scope, the
 * picker and the fader, repainting a part when its change would show. Edits go the other way, from
 * the controls to the parameters they were built with. Mouse and keyboard selection both end in
 * onSelect, which reports the band; the outline changes when setSelected is called.
 */
#include "ui/BandTower.h"

#include "dsp/HarmonicEq.h"
#include "dsp/Saturation.h"
#include "plugin/EditorFace.h"
#include "ui/LookAndFeel.h"
#include "ui/TowerColours.h"

namespace veltrane::ui
{

namespace
{
constexpr float kDimmed = 0.4f;
constexpr int kScopeSamples = 97; // two periods across the width, both ends included

juce::Colour bandColourOf (int band) { return colours::gradientAt ((float) band * 0.25f); }

// The parameter must exist: the assertion is checked in debug builds alone, and the reference
// cannot express a missing one.
juce::RangedAudioParameter& bandParameter (juce::AudioProcessorValueTreeState& state, int band, const char* suffix)
{
    auto* p = state.getParameter (params::bandId (band, suffix));
    jassert (p != nullptr);
    return *p;
}

// The atomic belongs to the state, which therefore has to outlive whoever keeps this pointer.
std::atomic<float>* bandValue (juce::AudioProcessorValueTreeState& state, int band, const char* suffix)
{
    auto* v = state.getRawParameterValue (params::bandId (band, suffix));
    jassert (v != nullptr);
    return v;
}

// The filter-shape icons, in tower coordinates.
juce::Path shapeIconFor (int shape)
{
    juce::Path p;
    if (shape == 0) // low shelf
    {
        p.startNewSubPath (47.0f, 24.0f);
        p.lineTo (53.0f, 24.0f);
        p.quadraticTo (56.0f, 24.0f, 58.0f, 30.0f);
        p.lineTo (67.0f, 30.0f);
    }
    else if (shape == 2) // high shelf
    {
        p.startNewSubPath (47.0f, 30.0f);
        p.lineTo (56.0f, 30.0f);
        p.quadraticTo (59.0f, 30.0f, 61.0f, 24.0f);
        p.lineTo (67.0f, 24.0f);
    }
    else // bell
    {
        p.startNewSubPath (47.0f, 32.0f);
        p.quadraticTo (53.0f, 32.0f, 55.0f, 27.0f);
        p.quadraticTo (57.0f, 21.0f, 59.0f, 27.0f);
        p.quadraticTo (61.0f, 32.0f, 67.0f, 32.0f);
    }
    return p;
}

// Shapes other than 0 and 2 count as a bell, as in shapeIconFor, so the name and the icon agree.
const char* shapeNameFor (int shape)
{
    return shape == 0 ? "Low" : (shape == 2 ? "High" : "Bell");
}
} // namespace

//==============================================================================
BandBadge::BandBadge (int band)
    : KeyButton ("Band " + juce::String (band + 1), 8.0f), bandIndex (band), bandColour (bandColourOf (band)),
      numberFont (uiFont (13.0f, Weight::bold)), number (band + 1)
{
    // A click flips the button's own state; BandTower's onAttachment links that state to the
    // parameter.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Band on/off");
}

void BandBadge::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Half of the 1.5 pixel outline, so the stroke stays inside the component.
    const auto bounds = getLocalBounds().toFloat().reduced (0.75f);
    const bool isOn = getToggleState();

    g.setColour (isOn ? bandColour.withAlpha ((juce::uint8) (highlighted ? 0x3D : 0x21)) : colours::well);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (isOn ? bandColour : colours::edgeBase.withAlpha ((juce::uint8) (highlighted ? 0x66 : 0x38)));
    g.drawRoundedRectangle (bounds, 8.0f, 1.5f);

    g.setColour (isOn ? bandColour.brighter (0.1f) : colours::label);
    g.setFont (numberFont);
    g.drawText (number, bounds.translated (0.0f, 0.5f), juce::Justification::centred, false);
}

//==============================================================================
bool BandScope::Values::differsVisibly (const Values& o) const noexcept
{
    // Type and colour must match exactly, while the numbers have tolerances. A running phase moves
    // about 0.04 per tick at 60 ticks a second, far above its 0.0001, so a moving wave repaints
    // every tick and a resting one can stay as it is.
    return type != o.type || colour != o.colour
           || std::abs (drive - o.drive) > 0.001f || std::abs (gain - o.gain) > 0.001f
           || std::abs (amplitude - o.amplitude) > 0.0001f || std::abs (level - o.level) > 0.0001f
           || std::abs (phase - o.phase) > 0.0001f || std::abs (heat - o.heat) > 0.002f;
}

BandScope::BandScope()
{
    // Clicks fall through to the tower behind.
    setInterceptsMouseClicks (false, false);
    // A path stores three floats per line point, a marker with x and y, so paint can refill these
    // without growing them.
    input.preallocateSpace (3 * kScopeSamples + 3);
    output.preallocateSpace (3 * kScopeSamples + 3);
}

bool BandScope::setValues (const Values& newValues) noexcept
{
    const bool visible = newValues.differsVisibly (values);
    // Stored even when the difference is too small to show, so a repaint from another cause uses
    // the newest values.
    values = newValues;
    return visible;
}

void BandScope::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cy = h / 2.0f;
    const auto& v = values;

    g.setColour (colours::deep);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x14));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 10.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    g.fillRect (1.0f, cy, w - 2.0f, 1.0f);

    // Without positive gain, or with the clean type, the output is the plain sine and the dashed
    // input is left out, since the two curves would coincide.
    const bool saturating = v.gain > 0.0f && v.type != kCleanType;
    // A silent or switched-off band has level 0 and is drawn with a fixed 0.8. Otherwise the
    // measured amplitude is kept in 0.05..2, and a non-finite one becomes 0.05.
    const auto a = v.level > 0.0f ? juce::jlimit (0.05f, 2.0f, std::isfinite (v.amplitude) ? v.amplitude : 0.0f) : 0.8f;

    float in[kScopeSamples], out[kScopeSamples];
    // Starts above zero because the output is divided by it.
    float peak = 0.000001f;
    for (int i = 0; i < kScopeSamples; ++i)
    {
        // i = 96 gives 4 pi, two full periods. Subtracting the phase makes the wave travel to the
        // right as the phase grows.
        in[i] = std::sin (4.0f * juce::MathConstants<float>::pi * (float) i / 96.0f - v.phase);
        auto o = saturating ? dsp::saturate (v.type, a * in[i], v.drive) : a * in[i];
        out[i] = std::isfinite (o) ? o : 0.0f;
        peak = std::max (peak, std::abs (out[i]));
    }

    // Leaves a margin above and below: at a height of 40 the wave reaches 12.88 pixels from the
    // centre.
    const auto k = (h / 2.0f - 6.0f) * 0.92f;
    input.clear();
    output.clear();
    for (int i = 0; i < kScopeSamples; ++i)
    {
        const auto x = (float) i * w / 96.0f;
        // Dividing by the peak makes the output fill the same height at any level, so the curve
        // shows the shape of the distortion and not its loudness.
        const juce::Point<float> pi { x, cy - in[i] * k }, po { x, cy - out[i] / peak * k };
        if (i == 0)
        {
            input.startNewSubPath (pi);
            output.startNewSubPath (po);
        }
        else
        {
            input.lineTo (pi);
            output.lineTo (po);
        }
    }

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (juce::Rectangle<float> (1.0f, 1.0f, w - 2.0f, h - 2.0f).toNearestInt());

    auto colour = v.colour;
    if (saturating)
    {
        static constexpr float dashes[] = { 3.0f, 3.0f };
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, input, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
        g.fillPath (dashed);
        // The lower limit of 0.2 keeps a cold band's curve from taking the colours at the bottom
        // of the heat scale.
        colour = colours::heat (std::max (v.heat, 0.2f));
    }

    const juce::PathStrokeType wide (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType thin (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // A wide stroke at a quarter of full alpha lies under the thin solid one and gives it a soft
    // glow.
    g.setColour (colour.withAlpha ((juce::uint8) 0x40));
    g.strokePath (output, wide);
    g.setColour (colour);
    g.strokePath (output, thin);
}

//==============================================================================
void BandTower::SelectListener::mouseDown (const juce::MouseEvent&)
{
    if (tower.onSelect)
        tower.onSelect (tower.bandIndex);
}

// bandIndex is limited first and the later members use it instead of the raw argument, so this
// relies on the order of declaration in the class. The attachments are declared after their
// buttons and are therefore destroyed before them.
BandTower::BandTower (juce::AudioProcessorValueTreeState& state, int band)
    : bandIndex (juce::jlimit (0, params::numBands - 1, band)),
      bandColour (bandColourOf (bandIndex)),
      badge (bandIndex),
      solo ("S", bandColour.brighter (0.3f)),
      listen (juce::String::fromUTF8 ("\xce\x94"), kHotEdge),
      picker (state, bandIndex),
      fader (bandParameter (state, bandIndex, "gain"), bandIndex),
      frequency (bandParameter (state, bandIndex, "freq"), DragField::Kind::frequency, bandColour),
      q (bandParameter (state, bandIndex, "q"), DragField::Kind::q, bandColour),
      channel (bandParameter (state, bandIndex, "channel"),
               params::choiceLabels (params::bandIndex (bandIndex, params::bandChannel)), ChoiceStrip::Style::segmented,
               bandColour),
      onValue (bandValue (state, bandIndex, "on")),
      typeValue (bandValue (state, bandIndex, "type")),
      gainValue (bandValue (state, bandIndex, "gain")),
      onAttachment (state, params::bandId (bandIndex, "on"), badge),
      soloAttachment (state, params::bandId (bandIndex, "solo"), solo),
      listenAttachment (state, params::bandId (bandIndex, "listen"), listen),
      shapeIcon (shapeIconFor (dsp::HarmonicEq::shapeOfBand (bandIndex))),
      shapeName (shapeNameFor (dsp::HarmonicEq::shapeOfBand (bandIndex))),
      shapeFont (uiFont (13.5f, Weight::demiBold))
{
    solo.setTooltip ("Solo: hear only this band");
    listen.setTooltip (juce::String::fromUTF8 ("\xce\x94 listen: hear only the harmonics this band adds"));
    channel.textHeight = 11.5f;
    channel.setTooltip ("Channel: Stereo, Left, Right, Mid or Side");

    // Has to come before applyDimming, which walks the list of children. The casts give the braced
    // list a single element type.
    for (juce::Component* child : { (juce::Component*) &badge, (juce::Component*) &solo, (juce::Component*) &listen,
                                    (juce::Component*) &scope, (juce::Component*) &picker, (juce::Component*) &fader,
                                    (juce::Component*) &frequency, (juce::Component*) &q, (juce::Component*) &channel })
        addAndMakeVisible (child);

    // Tab walks the tower from the top; the switches are named after their parameters.
    int order = 0;
    // The numbers start at 1, since 0 means that no order is set. The scope is left out because it
    // takes no input.
    for (juce::Component* child : { (juce::Component*) &badge, (juce::Component*) &solo, (juce::Component*) &listen,
                                    (juce::Component*) &picker, (juce::Component*) &fader, (juce::Component*) &frequency,
                                    (juce::Component*) &q, (juce::Component*) &channel })
        child->setExplicitFocusOrder (++order);
    badge.setTitle (bandParameter (state, bandIndex, "on").getName (100));
    solo.setTitle (bandParameter (state, bandIndex, "solo").getName (100));
    listen.setTitle (bandParameter (state, bandIndex, "listen").getName (100));

    // The true argument also delivers mouse events from nested children, so pressing the fader or
    // a field selects the band as well.
    addMouseListener (&selectListener, true);
    // refresh dims only when the on state changes, so the first state has to be applied here.
    on = onValue->load() > 0.5f;
    applyDimming();
}

BandTower::~BandTower()
{
    // selectListener is a member and is destroyed before the Component base, which must not be
    // left holding a pointer to it.
    removeMouseListener (&selectListener);
}

void BandTower::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

// The badge is skipped because it paints its own off state. Alpha changes the look alone: a dimmed
// control still takes mouse and keyboard input.
void BandTower::applyDimming()
{
    const auto alpha = on ? 1.0f : kDimmed;
    for (auto* child : getChildren())
        if (child != &badge)
            child->setAlpha (alpha);
}

void BandTower::resized()
{
    // Only the widths adapt; the rows sit at fixed heights down to y = 380. The 26 pixels are two
    // margins of 10 and a gap of 6, and the rest is shared 1 to 0.7. With w = 196, frequency gets
    // 100 pixels and q starts at 116 with 70, ending at the right margin.
    const int w = getWidth();
    const int f = juce::roundToInt ((float) (w - 26) / 1.7f);
    badge.setBounds (10, 13, 28, 28);
    listen.setBounds (w - 38, 13, 28, 28);
    solo.setBounds (w - 38 - 32, 13, 28, 28);
    scope.setBounds (10, 48, w - 20, 40);
    picker.setBounds (10, 94, w - 20, 36);
    fader.setBounds (10, 136, w - 20, 174);
    frequency.setBounds (10, 316, f, 30);
    q.setBounds (f + 16, 316, w - f - 26, 30);
    channel.setBounds (10, 352, w - 20, 28);

    roundedBounds.clear();
    roundedBounds.addRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    // The cached gradient was painted for the old size.
    ground.invalidate();
}

// This is also called when focus leaves the tower, which hasKeyboardFocus (true) rules out. Mouse
// clicks are passed over because selectListener reports them, and onSelect would otherwise run
// twice.
void BandTower::focusOfChildComponentChanged (FocusChangeType cause)
{
    // A control reached from the keyboard selects its band, as a click on it does.
    if (cause != focusChangedByMouseClick && hasKeyboardFocus (true) && onSelect != nullptr)
        onSelect (bandIndex);
}

void BandTower::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();

    // Behind every scope and fader repaint; the gradient fill is most of a paint's cost.
    ground.draw (g, bounds, 0, false, [&] (juce::Graphics& gg) {
        gg.setGradientFill (juce::ColourGradient (colours::towerTop, 0.0f, 0.0f, colours::towerBottom, 0.0f,
                                                  bounds.getHeight(), false));
        gg.fillRoundedRectangle (bounds, 16.0f);
    });

    {
        juce::Graphics::ScopedSaveState clip (g);
        // The clip cuts the straight four-pixel bar to the tower's rounded top corners, and ends
        // with this block so that the outline is drawn whole.
        g.reduceClipRegion (roundedBounds);
        g.setColour (on ? bandColour : bandColour.withAlpha ((juce::uint8) 0x59));
        g.fillRect (0.0f, 0.0f, w, 4.0f);
    }

    if (selected)
    {
        g.setColour (bandColour);
        // Both outlines are inset by half their stroke width, which keeps them within the bounds.
        g.drawRoundedRectangle (bounds.reduced (1.0f), 15.0f, 2.0f);
    }
    else
    {
        g.setColour (colours::edgeBase.withAlpha ((juce::uint8) 0x1A));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 16.0f, 1.0f);
    }

    g.setColour (on ? bandColour : colours::label);
    g.strokePath (shapeIcon, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (on ? colours::text : colours::label);
    g.setFont (shapeFont);
    g.drawText (shapeName, juce::Rectangle<float> (76.0f, 12.0f, 50.0f, 30.0f), juce::Justification::centredLeft, false);
}

//==============================================================================
void BandTower::refresh (const BandReadout& readout, float drive, float dt)
{
    // Read on every tick, so a change by automation is picked up the same way as a click on the
    // badge.
    const bool nowOn = onValue->load() > 0.5f;
    if (nowOn != on)
    {
        on = nowOn;
        applyDimming();
        repaint();
    }

    // The parameter arrives as a float, so it is rounded to an index and held within 0..kCleanType
    // before it selects a curve.
    const int type = juce::jlimit (0, kCleanType, juce::roundToInt (typeValue->load()));
    const float gain = gainValue->load();

    // The wave moves while the band is on and has signal, at 2.4 radians per second or one period
    // in about 2.6 seconds. It wraps after 64 whole periods, so the picture does not jump and the
    // float keeps its precision. A non-finite dt is skipped because it would stay in the phase for
    // good.
    if (on && readout.level > 0.0f && std::isfinite (dt))
        phase = std::fmod (phase + 2.4f * dt, 128.0f * juce::MathConstants<float>::pi);

    BandScope::Values values;
    values.type = type;
    values.drive = drive;
    values.gain = gain;
    values.amplitude = readout.amplitude;
    values.level = on ? readout.level : 0.0f;
    values.heat = readout.heat;
    values.phase = phase;
    values.colour = bandColour;
    if (scope.setValues (values))
        scope.repaint();

    const auto oldGain = picker.gain;
    picker.gain = gain;
    // Gain falls into three ranges here: above 0, from -0.05 to 0, and below -0.05. Moving from 3
    // to 6 repaints nothing, while moving from 1 to 0 does.
    if ((oldGain > 0.0f) != (gain > 0.0f) || (oldGain < -0.05f) != (gain < -0.05f))
        picker.repaint();

    const bool active = on && type < kCleanType && gain > 0.0f;
    // A reference into the fader, so the comparisons must finish before the new readout is
    // assigned.
    const auto& old = fader.readout;
    // The rounded percentage is compared as well: heat going from 0.504 to 0.506 is a small step,
    // but it turns 50 into 51.
    bool visible = active != fader.active || std::abs (readout.heat - old.heat) > 0.006f
                   || juce::roundToInt (readout.heat * 100.0f) != juce::roundToInt (old.heat * 100.0f);
    // Compared on the display scale, where 0.006 is about a third of a decibel, so changes that
    // stay below -60 dB count as none. The loop ends at the first visible difference.
    for (int i = 0; i < 4 && ! visible; ++i)
        visible = std::abs (harmonicDisplayLevel (readout.harmonics[i]) - harmonicDisplayLevel (old.harmonics[i])) > 0.006f;
    fader.readout = readout;
    fader.active = active;
    if (visible)
        fader.repaint();
}

} // namespace veltrane::ui

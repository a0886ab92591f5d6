/*
 * Converts between band parameters and plot positions, computes the response curves and turns
 * mouse input into parameter changes. rebuildCurves evaluates the bands' filters, sums the enabled
 * ones, updates the view targets and has rebuildPaths draw the result at the current view range. A
 * press opens host gestures and records what is held in dragBand and dragPart; drag events write
 * inside those gestures and endDrag closes them. Handlers that change what is hovered or held
 * finish with noteLift, which reports the lifted area when it differs from the last one.
 */
#include "ui/EqGraph.h"

#include "dsp/HarmonicEq.h"
#include "plugin/EditorFace.h"
#include "ui/Heat.h"
#include "ui/LookAndFeel.h"

#include <cmath>
#include <complex>

namespace veltrane::ui
{

namespace
{
constexpr float kLn1000 = 6.9077554f; // ln of the axis span, 20 Hz to 20 kHz
constexpr auto kAxis = params::kBandRows[params::bandFreq].range;
constexpr auto kGains = params::kBandRows[params::bandGain].range;
constexpr float kClickRadius = 16.0f;
constexpr float kWheelRadius = 70.0f;
constexpr float kHandleRadius = 9.0f;
constexpr float kSelectedBias = 2.0f; // the selected node wins near-ties
constexpr float kFineRate = 0.2f;
// Indexed by ParamSlot: the order must match that enum, or parameters land in the wrong slots.
constexpr const char* kSuffixes[] = { "on", "freq", "gain", "q", "type", "channel" };

bool fineModifier (const juce::ModifierKeys& mods)
{
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
}

bool isShelf (int band)
{
    return dsp::HarmonicEq::shapeOfBand (band) != 1;
}

// Audio-EQ-cookbook biquad of a band in double precision: same magnitude as
// the engine's filters, so the drawn curve is what is heard.
struct Biquad
{
    double b0, b1, b2, a0, a1, a2;
};

// Shape 1 gives a bell, 0 a low shelf and other values a high shelf. The limits on frequency and Q
// keep alpha finite and positive. Coefficients are not divided by a0, since magnitudeDb takes a
// ratio. At 0 dB gain A is 1, numerator and denominator are equal, and the curve is flat.
Biquad designBand (int shape, double f, double gainDb, double q, double rate)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = f < 10.0 ? juce::MathConstants<double>::twoPi * 10.0 / rate
                               : juce::MathConstants<double>::twoPi * std::min (f, 0.49 * rate) / rate;
    const double alpha = std::sin (w0) / (q > 0.05 ? 2.0 * q : 0.1);
    const double c = std::cos (w0);
    const double s = 2.0 * std::sqrt (A) * alpha;

    if (shape == 1)
        return { 1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A };
    if (shape == 0)
        return { A * ((A + 1.0) - (A - 1.0) * c + s), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                 A * ((A + 1.0) - (A - 1.0) * c - s), (A + 1.0) + (A - 1.0) * c + s,
                 -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - s };
    return { A * ((A + 1.0) + (A - 1.0) * c + s), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
             A * ((A + 1.0) + (A - 1.0) * c - s), (A + 1.0) - (A - 1.0) * c + s,
             2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - s };
}

// w is in radians per sample. std::norm returns the squared magnitude, hence 10 rather than 20
// times the logarithm. The floors prevent a division by zero and a log of zero; the lowest result
// is -240 dB.
double magnitudeDb (const Biquad& bq, double w)
{
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const double num = std::norm (bq.b0 + bq.b1 * z1 + bq.b2 * z2);
    const double den = std::max (std::norm (bq.a0 + bq.a1 * z1 + bq.a2 * z2), 1e-24);
    return 10.0 * std::log10 (std::max (num / den, 1e-24));
}
} // namespace

EqGraph::EqGraph (EditorFace& f) : face (f)
{
    for (int band = 0; band < numBands; ++band)
        for (int slot = 0; slot < slotsPerBand; ++slot)
        {
            auto* parameter = face.parameters().getParameter (params::bandId (band, kSuffixes[slot]));
            jassert (parameter != nullptr);
            bandParams[(size_t) band][(size_t) slot] = parameter;
            watched[(size_t) (band * slotsPerBand + slot)] = parameter;
        }
    driveModeParam = face.parameters().getParameter ("drive_mode");
    watched.back() = driveModeParam;
    airMidValue = face.parameters().getRawParameterValue ("air_mid");
    airHighValue = face.parameters().getRawParameterValue ("air_high");
    for (size_t i = 0; i < watched.size(); ++i)
        paramCache[i] = watched[i]->getValue();

    // While no editor was open the ring filled up and the audio thread stopped
    // writing: what it holds is stale, so a new graph starts from now.
    face.skipAnalysis();

    fonts = { uiFont (11.0f, Weight::medium), uiFont (10.5f, Weight::demiBold, 0.16f),
              uiFont (11.5f, Weight::bold), uiFont (9.0f, Weight::demiBold, 0.14f),
              monoFont (14.0f, true), uiFont (10.5f, Weight::medium) };

    // rebuildCurves reads the parameter pointers and this rate, so both must be set before it
    // runs.
    curveSampleRate = currentSampleRate();
    rebuildCurves();
    setOpaque (true);
    setSize ((int) plotWidth, (int) plotHeight);
}

EqGraph::~EqGraph() = default;

//==============================================================================
float EqGraph::xForFrequency (float hz) noexcept
{
    return plotWidth * std::log (juce::jlimit (1.0f, kAxis.end / kAxis.start, hz / kAxis.start)) / kLn1000;
}

float EqGraph::frequencyForX (float x) noexcept
{
    // Not clamped: an x beyond the plot yields a frequency beyond the axis, which dragging a Q
    // handle past the edge relies on.
    return kAxis.start * std::pow (kAxis.end / kAxis.start, x / plotWidth);
}

float EqGraph::dbScale() const noexcept
{
    // Units per dB over the 282-unit curve area: the initial 9 to -6 dB gives 282 / 15 = 18.8.
    // Spans of 1 dB or less count as 1.
    const float span = view.top - view.bottom;
    return span > 1.0f ? 282.0f / span : 282.0f;
}

float EqGraph::yForDb (float db) const noexcept
{
    return 40.0f + (view.top - db) * dbScale();
}

float EqGraph::value (int band, ParamSlot slot) const
{
    auto& p = param (band, slot);
    return p.convertFrom0to1 (p.getValue());
}

float EqGraph::nodeGain (int band) const
{
    const float gain = value (band, gainSlot);
    // A shelf reaches half its dB gain at its corner frequency, so halving puts the node on the
    // band's curve. applyAbsoluteDrag and dragTo double it again when writing.
    return isShelf (band) ? 0.5f * gain : gain;
}

double EqGraph::currentSampleRate() const
{
    const double rate = face.getAnalysisRate();
    return rate > 0.0 ? rate : 48000.0;
}

//==============================================================================
void EqGraph::rebuildCurves()
{
    const double rate = curveSampleRate > 0.0 ? curveSampleRate : 48000.0;
    sumCurve.fill (0.0f);
    for (int band = 0; band < numBands; ++band)
    {
        const auto bq = designBand (dsp::HarmonicEq::shapeOfBand (band), value (band, freqSlot),
                                    value (band, gainSlot), value (band, qSlot), rate);
        auto& curve = bandCurves[(size_t) band];
        for (int j = 0; j < numPoints; ++j)
        {
            // One point every 2 units: j = 584 lands on 1168, the right edge, and the last point,
            // 585, is clamped to the same place.
            const double fj = 20.0 * std::pow (1000.0, std::min (2.0 * j / plotWidth, 1.0));
            const double w = juce::MathConstants<double>::twoPi * fj / rate;
            curve[(size_t) j] = w >= juce::MathConstants<double>::pi ? 0.0f : (float) magnitudeDb (bq, w);
        }
        if (isOn (band))
            for (int j = 0; j < numPoints; ++j)
                sumCurve[(size_t) j] += curve[(size_t) j];
    }
    updateViewTarget();
    rebuildPaths();
}

void EqGraph::rebuildPaths()
{
    const auto clampedY = [this] (float db) { return juce::jlimit (20.0f, 348.0f, yForDb (db)); };
    const float baseline = clampedY (0.0f);
    const auto pointX = [] (int j) { return std::min (2.0f * (float) j, plotWidth); };

    for (int band = 0; band < numBands; ++band)
    {
        auto& fill = bandFills[(size_t) band];
        auto& outline = bandOutlines[(size_t) band];
        const auto& curve = bandCurves[(size_t) band];
        fill.clear();
        outline.clear();
        // The fill starts and ends on the 0 dB line, so closing it encloses the area between curve
        // and line.
        fill.startNewSubPath (0.0f, baseline);
        for (int j = 0; j < numPoints; ++j)
        {
            const juce::Point<float> p { pointX (j), clampedY (curve[(size_t) j]) };
            fill.lineTo (p);
            if (j == 0)
                outline.startNewSubPath (p);
            else
                outline.lineTo (p);
        }
        fill.lineTo (plotWidth, baseline);
        fill.closeSubPath();
    }

    sumPath.clear();
    sumPath.startNewSubPath (0.0f, clampedY (sumCurve[0]));
    for (int j = 1; j < numPoints; ++j)
        sumPath.lineTo (pointX (j), clampedY (sumCurve[(size_t) j]));
    ++pathsVersion;
}

void EqGraph::updateViewTarget()
{
    // While a band is held the targets are left alone here. endDrag clears dragBand before calling
    // this, so they catch up on release.
    if (dragBand >= 0)
        return;
    float lo = 0.0f, hi = 0.0f;
    for (int band = 0; band < numBands; ++band)
        if (isOn (band))
        {
            const float gain = value (band, gainSlot);
            lo = std::min (lo, gain);
            hi = std::max (hi, gain);
        }
    for (auto v : sumCurve)
    {
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }
    // Adds 2 dB of room, then rounds outward to a multiple of 3: a peak of 7.5 gives ceil (9.5 /
    // 3) * 3 = 12. The limits keep at least 9 to -6 dB in the target.
    view.targetTop = juce::jlimit (9.0f, kGains.end, 3.0f * std::ceil ((hi + 2.0f) / 3.0f));
    view.targetBottom = juce::jlimit (kGains.start, -6.0f, 3.0f * std::floor ((lo - 2.0f) / 3.0f));
}

//==============================================================================
float EqGraph::nodeY (int band) const
{
    // The range follows the enabled bands only: a band switched off with a gain
    // beyond it sits on the plot's nearest edge, where it can be seen and grabbed.
    return juce::jlimit (yForDb (view.top), yForDb (view.bottom), yForDb (nodeGain (band)));
}

juce::Point<float> EqGraph::nodePosition (int band) const
{
    return { xForFrequency (value (band, freqSlot)), nodeY (band) };
}

juce::Point<float> EqGraph::handlePosition (int band, bool right) const
{
    const float q = value (band, qSlot);
    // Half the bandwidth in octaves: a Q of 1 puts each handle 0.55 octaves, about 64 units, from
    // the node. At 0.1 and below it stays at 5.5, the value for 0.1. dragTo inverts this.
    const float halfWidth = q > 0.1f ? 1.1f / (2.0f * q) : 5.5f;
    const float f = value (band, freqSlot) * std::exp2 (right ? halfWidth : -halfWidth);
    return { juce::jlimit (6.0f, plotWidth - 6.0f, xForFrequency (f)), nodeY (band) };
}

juce::Rectangle<float> EqGraph::liftedArea() const
{
    const int band = liftedBand();
    if (band < 0)
        return {};
    const int part = dragBand >= 0 ? dragPart : hoverPart;
    const auto centre = part == leftHandle || part == rightHandle ? handlePosition (band, part == rightHandle)
                                                                  : nodePosition (band);
    return juce::Rectangle<float> (26.0f, 26.0f).withCentre (centre); // the selected disc's size
}

void EqGraph::noteLift()
{
    const auto area = liftedArea();
    if (area == lastLiftArea)
        return;
    // Stored before the callback, so a callback that leads back here finds no change and does not
    // recurse.
    lastLiftArea = area;
    if (onLiftMoved)
        onLiftMoved (area);
}

// Finds the nearest node, disabled bands included, or -1. The selected band's distance counts 2
// less: at 10 units it beats another at 8.5, and it can be hit slightly beyond the radius. Exact
// ties go to the higher band, tested first.
int EqGraph::nodeAt (juce::Point<float> position, float radius) const
{
    int hit = -1;
    float best = radius;
    for (int band = numBands - 1; band >= 0; --band)
    {
        const float d = nodePosition (band).getDistanceFrom (position) - (band == selectedBand ? kSelectedBias : 0.0f);
        if (d < best)
        {
            best = d;
            hit = band;
        }
    }
    return hit;
}

// Handles can be grabbed on the selected band, and only while it is on. Where both are in reach,
// the left one wins.
int EqGraph::handleNear (juce::Point<float> position) const
{
    if (! isOn (selectedBand))
        return 0;
    if (handlePosition (selectedBand, false).getDistanceFrom (position) < kHandleRadius)
        return leftHandle;
    if (handlePosition (selectedBand, true).getDistanceFrom (position) < kHandleRadius)
        return rightHandle;
    return 0;
}

float EqGraph::heatTarget (int band) const
{
    if (! isOn (band))
        return 0.0f;
    const auto& m = face.readMeters();
    const float d = Meters::read (m.bandDistortion[band]);
    const float l = Meters::read (m.bandLevel[band]);
    if (! std::isfinite (d) || ! std::isfinite (l) || d <= 0.0f)
        return 0.0f;
    const auto peak = [&m] (int ch) {
        const float v = Meters::read (m.outputPeak[ch]);
        return std::isfinite (v) ? v : 0.0f;
    };
    // The loudest level is the reference, floored at 1e-4 so that near silence does not divide by
    // almost nothing.
    const float reference = std::max ({ l, peak (1), 1.0e-4f, peak (0) });
    // Fades in between -80 and -56 dB of distortion: 0.001 is -60 dB and gives 20 / 24, about
    // 0.83.
    const float fade = juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (d) + 80.0f) / 24.0f);
    return heatFromThd (300.0f * d / reference) * fade;
}

// Does not call onSelect, unlike a press, so a caller can set the selection without hearing it
// back.
void EqGraph::setSelectedBand (int band)
{
    band = juce::jlimit (0, numBands - 1, band);
    if (band != selectedBand)
    {
        selectedBand = band;
        repaint();
    }
}

//==============================================================================
void EqGraph::writeValue (juce::RangedAudioParameter& p, float plainValue)
{
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

void EqGraph::writeInGesture (juce::RangedAudioParameter& p, float plainValue)
{
    p.beginChangeGesture();
    writeValue (p, plainValue);
    p.endChangeGesture();
}

// Puts the held node at the pointer plus the offset at which it was grabbed. It works from the
// stored lastMouse, not an event, so it can run again for a still mouse after the view range has
// moved.
void EqGraph::applyAbsoluteDrag()
{
    if (dragBand < 0 || dragPart != nodePart)
        return;
    const auto p = lastMouse + grabOffset;
    auto& freq = param (dragBand, freqSlot);
    auto& gain = param (dragBand, gainSlot);
    const float f = freq.getNormalisableRange().getRange().clipValue (
        20.0f * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, p.x / plotWidth)));
    // The inverse of yForDb, kept inside the visible range. A shelf node shows half the gain, so
    // one placed at 4 dB writes 8.
    float g = juce::jlimit (view.bottom, view.top, view.top - (p.y - 40.0f) / dbScale());
    if (isShelf (dragBand))
        g *= 2.0f;
    g = gain.getNormalisableRange().getRange().clipValue (g);

    // Compares with the last value written, so changes under 0.01 percent here, or 0.0001 dB for
    // gain, are not sent to the host.
    if (std::abs (f - dragFrequency) > 1.0e-4f * dragFrequency)
    {
        dragFrequency = f;
        writeValue (freq, f);
    }
    if (std::abs (g - dragGain) > 1.0e-4f)
    {
        dragGain = g;
        writeValue (gain, g);
    }
}

void EqGraph::endDrag()
{
    if (dragBand < 0)
        return;
    // The gestures opened in press must be closed once, on the same parameters: frequency and gain
    // for a node, Q for a handle.
    if (dragPart == nodePart)
    {
        param (dragBand, freqSlot).endChangeGesture();
        param (dragBand, gainSlot).endChangeGesture();
    }
    else
    {
        param (dragBand, qSlot).endChangeGesture();
    }
    dragBand = -1;
    dragPart = 0;
    fineDrag = false;
    updateViewTarget();
}

void EqGraph::updateHover (juce::Point<float> position)
{
    int band = -1, part = 0;
    // Handles are tested before nodes, as in press, so the cursor matches what a click would grab.
    // A hovered node leaves part at 0, not nodePart.
    if (const int handle = handleNear (position); handle != 0)
    {
        band = selectedBand;
        part = handle;
    }
    else
    {
        band = nodeAt (position, kClickRadius);
    }
    if (band == hoverBand && part == hoverPart)
        return;
    hoverBand = band;
    hoverPart = part;
    setMouseCursor (band < 0    ? juce::MouseCursor::NormalCursor
                    : part == 0 ? juce::MouseCursor::DraggingHandCursor
                                : juce::MouseCursor::LeftRightResizeCursor);
    repaint();
}

void EqGraph::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
    noteLift();
}

void EqGraph::mouseExit (const juce::MouseEvent&)
{
    if (dragBand >= 0 || (hoverBand < 0 && hoverPart == 0))
        return;
    hoverBand = -1;
    hoverPart = 0;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
    noteLift();
}

void EqGraph::mouseDown (const juce::MouseEvent& e)
{
    press (e);
    noteLift();
}

void EqGraph::press (const juce::MouseEvent& e)
{
    // Closes a gesture still open, for example when a second button goes down mid-drag.
    endDrag();
    if (const int handle = handleNear (e.position); handle != 0)
    {
        dragBand = selectedBand;
        dragPart = handle;
        lastMouse = e.position;
        param (dragBand, qSlot).beginChangeGesture();
        return;
    }

    const int band = nodeAt (e.position, kClickRadius);
    if (band < 0)
        return;
    if (band != selectedBand)
    {
        selectedBand = band;
        repaint();
    }
    if (onSelect)
        onSelect (band);

    if (e.mods.isAltDown())
    {
        for (auto slot : { freqSlot, gainSlot, qSlot })
        {
            auto& p = param (band, slot);
            p.beginChangeGesture();
            p.setValueNotifyingHost (p.getDefaultValue());
            p.endChangeGesture();
        }
        return;
    }

    dragBand = band;
    dragPart = nodePart;
    fineDrag = fineModifier (e.mods);
    lastMouse = e.position;
    dragFrequency = value (band, freqSlot);
    dragGain = value (band, gainSlot);
    // Keeps the distance from pointer to node centre, so the node does not jump to the pointer on
    // the first drag event.
    grabOffset = nodePosition (band) - e.position;
    param (band, freqSlot).beginChangeGesture();
    param (band, gainSlot).beginChangeGesture();
}

void EqGraph::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e);
    noteLift();
}

void EqGraph::dragTo (const juce::MouseEvent& e)
{
    if (dragBand < 0)
        return;

    if (dragPart != nodePart)
    {
        // The inverse of handlePosition: one octave from the node gives 1.1 / 2 = 0.55. The
        // absolute value lets a handle cross its node, and the cap matches the value at 0.02
        // octaves, 1.1 / 0.04 = 27.5.
        auto& q = param (dragBand, qSlot);
        // Beyond the plot's edges the mouse keeps widening the band.
        const float octaves = std::log2 (frequencyForX (e.position.x) / value (dragBand, freqSlot));
        // A handle dropped onto its node would mean an infinitely narrow band.
        const float newQ = std::abs (octaves) > 0.02f ? 1.1f / (2.0f * std::abs (octaves)) : 27.500002f;
        writeValue (q, q.getNormalisableRange().getRange().clipValue (newQ));
        lastMouse = e.position;
        return;
    }

    // The fine mode follows the modifiers of each event, so that the range push
    // (plain drags only) never moves a node that is being fine-tuned.
    fineDrag = fineModifier (e.mods);
    if (! fineDrag)
    {
        lastMouse = e.position;
        applyAbsoluteDrag();
        return;
    }

    // Fine mode moves by a fifth of the pointer's travel since the last event: 117 units to the
    // right raise the frequency by 0.2 octaves, not 1. Steps add up in dragFrequency and dragGain
    // instead of being read back from the parameters.
    const auto delta = e.position - lastMouse;
    lastMouse = e.position;
    auto& freq = param (dragBand, freqSlot);
    auto& gain = param (dragBand, gainSlot);
    const float shelfFactor = isShelf (dragBand) ? 2.0f : 1.0f;
    dragFrequency = freq.getNormalisableRange().getRange().clipValue (
        dragFrequency * std::exp2 (kFineRate * delta.x / octaveWidth));
    dragGain = gain.getNormalisableRange().getRange().clipValue (
        dragGain - kFineRate * delta.y / dbScale() * shelfFactor);
    writeValue (freq, dragFrequency);
    writeValue (gain, dragGain);
    // Re-anchors the grab at the new node position, so letting go of the modifier mid-drag
    // continues from here instead of jumping.
    const juce::Point<float> node { xForFrequency (dragFrequency), yForDb (dragGain / shelfFactor) };
    grabOffset = node - e.position;
}

void EqGraph::mouseUp (const juce::MouseEvent& e)
{
    // The drag ends first; hover is not tracked while dragging, so it is looked up again at the
    // release point.
    endDrag();
    updateHover (e.position);
    repaint();
    noteLift();
}

void EqGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        return;
    const int band = nodeAt (e.position, kClickRadius);
    if (band < 0)
        return;
    auto& gain = param (band, gainSlot);
    // If this node is held, its gain gesture is already open: the value is written inside it and
    // the grab re-anchored at 0 dB. Otherwise the write needs a gesture of its own.
    if (band == dragBand && dragPart == nodePart)
    {
        dragGain = 0.0f;
        writeValue (gain, 0.0f);
        grabOffset = juce::Point<float> { xForFrequency (dragFrequency), yForDb (0.0f) } - lastMouse;
        return;
    }
    writeInGesture (gain, 0.0f);
}

void EqGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int band = dragBand >= 0 ? dragBand : hoverBand >= 0 ? hoverBand
                                                               : nodeAt (e.position, kWheelRadius);
    if (band < 0)
        return;
    float v = wheel.deltaY / 0.47f * (wheel.isReversed ? -1.0f : 1.0f);
    if (std::abs (v) < 1.0e-4f)
        return;
    // One unit changes Q by a factor of 2^0.25, about 1.19, or 2^0.05 with a fine modifier. The
    // limit of 3 keeps one event under a factor of 1.7.
    v = juce::jlimit (-3.0f, 3.0f, v) * (fineModifier (e.mods) ? 0.05f : 0.25f);

    auto& q = param (band, qSlot);
    const float newQ = q.getNormalisableRange().getRange().clipValue (value (band, qSlot) * std::exp2 (v));
    // During a handle drag the Q gesture is already open. A node drag has opened frequency and
    // gain but not Q, so Q needs its own.
    if (band == dragBand && dragPart != nodePart)
        writeValue (q, newQ);
    else
        writeInGesture (q, newQ);
    // A handle hovered on another band must not carry over to this one. Marking the band as
    // hovered keeps further wheel steps on it until the mouse moves.
    if (hoverBand != band)
        hoverPart = 0;
    hoverBand = band;
    repaint();
    noteLift();
}

} // namespace veltrane::ui

// The graph's share of the main view's animation tick.

#include "ui/EqGraph.h"

#include "plugin/EditorFace.h"

#include "ui/EqGraphStyle.h"

#include <cmath>
#include <limits>

namespace veltrane::ui
{

namespace
{
constexpr float kRangePushDbPerSecond = 14.0f;
constexpr float kRangeSmoothing = 0.09f; // seconds
constexpr float kHeatFall = 0.3f;        // seconds
constexpr float kWavePhaseRate = 2.4f;   // radians per second
// 128 pi is 64 whole turns, so wrapping the phase does not shift the sine in paintWave, while the
// number stays small enough for float precision.
constexpr float kPhaseWrap = 128.0f * juce::MathConstants<float>::pi;

// NaN fails both comparisons in jlimit and would come out unchanged, then stick in the smoothed
// values, so readings pass through here before they are limited.
float finiteOr0 (float v)
{
    return std::isfinite (v) ? v : 0.0f;
}
} // namespace

// Runs one tick in dependency order: parameters and curves, then the view range, heat, spectrum,
// heat profile and finally the moving effects that read them. The result is either one full
// repaint or a set of small dirty rectangles.
void EqGraph::advance (float dt)
{
    // A tick that comes half a second late moves things by 0.1 s, and a zero dt counts as 1 ms, so
    // no animation jumps or divides its progress away.
    dt = juce::jlimit (0.001f, 0.1f, dt);
    bool needsRepaint = false;

    const bool changed = watchParameters();
    bool rebuilt = false;
    // A new sample rate rebuilds the curves even when no parameter moved. Differences up to 0.5 Hz
    // count as the same rate.
    if (const double rate = currentSampleRate(); std::abs (rate - curveSampleRate) > 0.5)
    {
        curveSampleRate = rate;
        rebuilt = true;
    }
    if (rebuilt || changed)
    {
        rebuildCurves();
        rebuilt = needsRepaint = true;
    }

    // A plain node drag held at the top or bottom edge widens the range under it.
    if (dragBand >= 0 && dragPart == nodePart && ! fineDrag)
    {
        // The pushed target starts from the current edge, not from the old target, which holds the
        // speed at 14 dB per second: a tick of 0.02 s adds 0.28 dB. While a band is dragged,
        // moveViewRange takes that whole step in the same tick. The band gain range is the outer
        // limit.
        const float y = lastMouse.y + grabOffset.y;
        const auto& gains = params::kBandRows[params::bandGain].range;
        if (y < 42.0f && view.top < gains.end)
            view.targetTop = std::min (view.top + kRangePushDbPerSecond * dt, gains.end);
        else if (y > 320.0f && view.bottom > gains.start)
            view.targetBottom = std::max (view.bottom - kRangePushDbPerSecond * dt, gains.start);
    }
    // The compound assignment calls moveViewRange even when a repaint is already due; a
    // short-circuiting || would stall the range.
    needsRepaint |= moveViewRange (dt);
    const bool heatChanged = advanceHeat (dt);

    // The heat colours the spectrum, the flash and the strip: a change repaints everything.
    needsRepaint |= heatChanged;

    const double analysisRate = currentSampleRate();
    // Read before drain, so the tick on which the analyser goes inactive still counts as movement
    // and the last line drawn is cleared.
    const bool wasActive = analyser.isActive();
    analyser.drain (face);
    const bool spectrumMoved = analyser.isActive() || wasActive;
    if (spectrumMoved)
        analyser.buildPath (analysisRate);

    // The profile is built from frequency and Q as well as heat, so a rebuild of the curves
    // refreshes it too. It has to be current before the embers take it as their source.
    if (rebuilt || heatChanged)
        updateHeatProfile();
    const bool waveMoved = advanceWaves (dt);
    const bool sparklesMoved = advanceSparkles (dt);

    EmberField::Source source;
    source.heatProfile = &profile.values;
    source.hottestHeat = profile.hottestHeat;
    if (analyser.isActive() && ! analyser.points().empty())
    {
        source.spectrumPoints = analyser.points().data();
        source.numSpectrumPoints = (int) analyser.points().size();
    }
    // The y of the 0 dB line: view.top decibels, scaled to units, below y 40.
    source.zeroDbY = 40.0f + view.top * dbScale();
    const bool embersMoved = embers.advance (dt, source);

    noteLift(); // parameters and the view range move nodes too

    // Each extent is kept current on every tick, so that the next partial
    // repaint also clears what a full one drew.
    spectrumArea (spectrumScratch);
    if (needsRepaint)
    {
        repaint();
        spectrumExtent = spectrumScratch;
        waveExtent = waveArea();
        sparkleExtent = sparkleArea();
        emberExtent = emberArea();
        return;
    }
    DirtyArea dirty;
    if (spectrumMoved)
        for (size_t s = 0; s < spectrumExtent.size(); ++s)
            addMoved (dirty, spectrumExtent[s], spectrumScratch[s]);
    // The area is compared as well because the wave can vanish or move without waveMoved, for
    // example when its level drops to 0 or another band is selected. The old area then still needs
    // clearing.
    if (const auto wave = waveArea(); waveMoved || wave != waveExtent)
        addMoved (dirty, waveExtent, wave);
    if (sparklesMoved)
        addMoved (dirty, sparkleExtent, sparkleArea());
    if (embersMoved)
        addMoved (dirty, emberExtent, emberArea());
    dirty.merge();
    // Rounding outwards includes the pixels that a fractional edge covers partly.
    for (int i = 0; i < dirty.size(); ++i)
        repaint (dirty[i].getSmallestIntegerContainer());
}

// Marks where something was and where it is now, then stores the new place as the old one for the
// next tick. If one of the two is empty, the other is taken alone.
void EqGraph::addMoved (DirtyArea& dirty, juce::Rectangle<float>& before, juce::Rectangle<float> now)
{
    dirty.add (before.isEmpty() ? now : now.isEmpty() ? before
                                                      : before.getUnion (now));
    before = now;
}

// Fills numLineStrips vertical strips across the plot plus two narrow ones for its ends, so a
// change at one frequency does not repaint the full width. Strips stay empty while the analyser is
// inactive or has fewer than three points.
void EqGraph::spectrumArea (SpectrumExtents& strips) const
{
    strips.fill ({});
    const auto& points = analyser.points();
    if (! analyser.isActive() || points.size() < 3)
        return;
    // Below the line the fill is a fixed picture, so only the line's own height
    // in each strip changes. A quadratic segment stays within its control
    // points, and the widest glow stroke with its antialiasing reaches 4.5 units
    // around the curve: a strip holds what points up to 8 units beyond its sides draw.
    constexpr float stripWidth = plotWidth / (float) numLineStrips;
    // The widest pass in paintSpectrumLine is 7 units, so 3.5 on each side and one for
    // antialiasing make the 4.5 that the margin of 5 covers.
    constexpr float reach = 8.0f, margin = 5.0f;
    // The highest and lowest point (smallest and largest y) drawn between left and right.
    const auto heightOf = [&points] (float left, float right) {
        // With no point in reach, top stays at the largest float and bottom at the smallest, so
        // top > bottom is the sign for an empty strip.
        float top = std::numeric_limits<float>::max(), bottom = -top;
        for (auto& p : points)
            if (p.x >= left - reach && p.x <= right + reach)
            {
                top = std::min (top, p.y);
                bottom = std::max (bottom, p.y);
            }
        return std::pair { top, bottom };
    };
    // The parameter lowest pulls the bottom edge down to at least that y; the line strips pass 0
    // and the two end strips pass the bottom of the fill.
    const auto area = [&] (float left, float right, float lowest) {
        const auto [top, bottom] = heightOf (left, right);
        return top > bottom ? juce::Rectangle<float>()
                            : juce::Rectangle<float>::leftTopRightBottom (left, top - margin, right, std::max (bottom + margin, lowest));
    };
    for (int s = 0; s < numLineStrips; ++s)
        strips[(size_t) s] = area ((float) s * stripWidth, (float) (s + 1) * stripWidth, 0.0f);
    // The fill's ends run from the line down to the bottom of the curve area
    // (the last unit closes diagonally), so they change down to there.
    const float fillBottom = graphstyle::kCurveTop + graphstyle::kCurveHeight + margin;
    strips[numLineStrips] = area (0.0f, 2.0f, fillBottom);
    strips[numLineStrips + 1] = area (plotWidth - 2.0f, plotWidth, fillBottom);
}

// Uses the full size, not the current one, since paintSparkles scales it by 0.6 to 1. A sparkle of
// size 10 gets a box of 28 units.
juce::Rectangle<float> EqGraph::sparkleArea() const
{
    juce::Rectangle<float> area;
    for (auto& sp : sparkles.slots())
        if (sp.active)
        {
            // The glow's diameter is 2.6 x at most the size; one unit more for antialiasing.
            const auto r = juce::Rectangle<float> (2.6f * sp.size + 2.0f, 2.6f * sp.size + 2.0f).withCentre (sp.position);
            area = area.isEmpty() ? r : area.getUnion (r);
        }
    return area;
}

// An ember is a circle with radius e.size plus one unit for antialiasing: size 3 gives a box of 8
// units.
juce::Rectangle<float> EqGraph::emberArea() const
{
    juce::Rectangle<float> area;
    for (auto& e : embers.slots())
        if (e.active)
        {
            const juce::Rectangle<float> r { e.x - e.size - 1.0f, e.y - e.size - 1.0f, 2.0f * e.size + 2.0f, 2.0f * e.size + 2.0f };
            area = area.isEmpty() ? r : area.getUnion (r);
        }
    return area;
}

// Goes through the whole list without stopping at the first change. Otherwise a second change in
// the same tick would be reported one tick later and cause another rebuild.
bool EqGraph::watchParameters()
{
    bool changed = false;
    for (size_t i = 0; i < watched.size(); ++i)
    {
        const float v = watched[i]->getValue();
        if (std::abs (v - paramCache[i]) > 1.0e-7f)
        {
            paramCache[i] = v;
            changed = true;
        }
    }
    return changed;
}

// Returns true when the range moved and the paths were rebuilt for it.
bool EqGraph::moveViewRange (float dt)
{
    const float dTop = view.targetTop - view.top, dBottom = view.targetBottom - view.bottom;
    if (std::abs (dTop) <= 0.01f && std::abs (dBottom) <= 0.01f)
    {
        // Gaps of 0.01 dB or less are closed in one step, because the exponential approach would
        // keep creeping and repainting. Below a millionth the range counts as at rest.
        if (std::abs (dTop) <= 1.0e-6f && std::abs (dBottom) <= 1.0e-6f)
            return false;
        view.top = view.targetTop;
        view.bottom = view.targetBottom;
    }
    else
    {
        // The exponential makes the speed independent of the tick rate: a tick of 1/60 s covers
        // about 17 % of the gap. During a drag k is 1, so the range follows at once.
        const float k = dragBand >= 0 ? 1.0f : 1.0f - std::exp (-dt / kRangeSmoothing);
        view.top += k * dTop;
        view.bottom += k * dBottom;
    }
    // The scale has just moved under a mouse that may be still, so the drag is applied again. This
    // has to follow the new top and bottom.
    if (dragBand >= 0 && dragPart == nodePart && ! fineDrag)
        applyAbsoluteDrag();
    rebuildPaths();
    return true;
}

// Heat rises by 0.6 of the gap per tick (0, 0.6, 0.84 towards 1) and falls exponentially with a
// time constant of 0.3 s. Returns whether some band moved visibly.
bool EqGraph::advanceHeat (float dt)
{
    bool changed = false;
    for (int band = 0; band < numBands; ++band)
    {
        const float target = heatTarget (band);
        float& h = heat[(size_t) band];
        const float next = h < target ? h + 0.6f * (target - h) : target + (h - target) * std::exp (-dt / kHeatFall);
        changed = changed || std::abs (next - h) > 1.0e-4f;
        // Ends the exponential fall at an exact 0.
        h = next < 0.001f ? 0.0f : next;
    }
    return changed;
}

void EqGraph::updateHeatProfile()
{
    std::array<HeatProfile::Band, numBands> bands;
    for (int band = 0; band < numBands; ++band)
        bands[(size_t) band] = { heat[(size_t) band], value (band, freqSlot), value (band, qSlot) };
    profile.compute (bands);
}

// Follows the meters of all the bands, so a newly selected band starts from its current level. The
// phase and the repaint depend on the selected band alone, and on its being on with a level above
// 0.
bool EqGraph::advanceWaves (float dt)
{
    bool needsRepaint = false;
    for (int band = 0; band < numBands; ++band)
    {
        float x = finiteOr0 (Meters::read (face.readMeters().bandLevel[band]));
        x = juce::jlimit (0.0f, 4.0f, x);
        // Maps -60 dB to 0 and 0 dB to 1: an input of 0.1 is -20 dB and gives 0.67. The limit of 4
        // is about +12 dB, so the level can reach 1.2.
        const float target = x > 0.0f ? (std::max (20.0f * std::log10 (x), -60.0f) + 60.0f) / 60.0f : 0.0f;
        float& level = waveLevel[(size_t) band];
        float& amplitude = waveAmplitude[(size_t) band];
        const float rate = target > level ? 0.5f : 0.12f;
        level += rate * (target - level);
        // The linear amplitude moves at the rate chosen by the level, so both rise and fall
        // together. It feeds the saturation in paintWave, while the level sets the drawn height.
        amplitude += rate * (x - amplitude);
        if (level < 0.002f)
            level = amplitude = 0.0f;
        if (band == selectedBand && level > 0.0f && isOn (band))
        {
            wavePhase = std::fmod (wavePhase + kWavePhaseRate * dt, kPhaseWrap);
            needsRepaint = true;
        }
    }
    return needsRepaint;
}

// Keeps running after both amounts reach 0 until the last live sparkle is gone. That final tick
// still returns true, which clears its old area.
bool EqGraph::advanceSparkles (float dt)
{
    const auto amount = [] (const std::atomic<float>* raw) { return raw == nullptr ? 0.0f : juce::jlimit (0.0f, 1.0f, finiteOr0 (raw->load() / 100.0f)); };
    const float mid = amount (airMidValue), high = amount (airHighValue);
    if (mid <= 0.0f && high <= 0.0f && liveSparkles < 1)
        return false;

    const float air = Meters::read (face.readMeters().airLevel);
    // Maps -60 dB to 0 and -12 dB to 1.
    const float level = std::isfinite (air) && air > 0.0f
                            ? juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (air) + 60.0f) / 48.0f)
                            : 0.0f;

    // Credit gathers at a rate in sparkles per second and each whole unit spawns one. An amount of
    // 0.5 in silence gives 0.5 x (10 + 12.5) = 11.25 per second; the fraction left over carries
    // into the next tick.
    sparkleCredit[0] += dt * mid * (10.0f + 70.0f * level + 25.0f * mid);
    sparkleCredit[1] += dt * high * (12.0f + 85.0f * level + 30.0f * high);
    const float midLeft = xForFrequency (2800.0f), highLeft = xForFrequency (7000.0f);
    while (sparkleCredit[0] >= 1.0f)
    {
        sparkleCredit[0] -= 1.0f;
        sparkles.spawn ({ midLeft, 62.0f, 1160.0f - midLeft, 130.0f }, mid, level, juce::Colour (0xFFF08CFF), false);
    }
    while (sparkleCredit[1] >= 1.0f)
    {
        sparkleCredit[1] -= 1.0f;
        sparkles.spawn ({ highLeft, 54.0f, 1160.0f - highLeft, 120.0f }, high, level, juce::Colour (0xFF8FE4FF), true);
    }
    liveSparkles = sparkles.update (dt);
    return true;
}

} // namespace veltrane::ui

// The graph's share of the main view's animation tick.

#include "ui/EqGraph.h"

#include "plugin/PluginProcessor.h"

#include <cmath>

namespace veltrane::ui
{

namespace
{
constexpr float kRangePushDbPerSecond = 14.0f;
constexpr float kRangeSmoothing = 0.09f; // seconds
constexpr float kHeatFall = 0.3f;        // seconds
constexpr float kWavePhaseRate = 2.4f;   // radians per second
constexpr float kPhaseWrap = 128.0f * juce::MathConstants<float>::pi;

float finiteOr0 (float v)
{
    return std::isfinite (v) ? v : 0.0f;
}
} // namespace

void EqGraph::advance (float dt)
{
    dt = juce::jlimit (0.001f, 0.1f, dt);
    bool needsRepaint = false;

    const bool changed = watchParameters();
    bool rebuilt = false;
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
        const float y = lastMouse.y + grabOffset.y;
        if (y < 42.0f && view.top < 18.0f)
            view.targetTop = std::min (view.top + kRangePushDbPerSecond * dt, 18.0f);
        else if (y > 320.0f && view.bottom > -12.0f)
            view.targetBottom = std::max (view.bottom - kRangePushDbPerSecond * dt, -12.0f);
    }
    needsRepaint |= moveViewRange (dt);
    const bool heatChanged = advanceHeat (dt);

    const double analysisRate = currentSampleRate();
    const bool wasActive = analyser.isActive();
    analyser.drain (processor.analysisBuffer.data(), processor.analysisReadPos, processor.analysisWritePos);
    if (analyser.isActive() || wasActive)
    {
        analyser.buildPath (analysisRate);
        needsRepaint = true;
    }

    if (rebuilt || heatChanged)
    {
        updateHeatProfile();
        needsRepaint = true;
    }
    needsRepaint |= advanceWaves (dt);
    needsRepaint |= advanceSparkles (dt);

    EmberField::Source source;
    source.heatProfile = &profile.values;
    source.hottestHeat = profile.hottestHeat;
    if (analyser.isActive() && ! analyser.points().empty())
    {
        source.spectrumPoints = analyser.points().data();
        source.numSpectrumPoints = (int) analyser.points().size();
    }
    source.zeroDbY = 40.0f + view.top * dbScale();
    needsRepaint |= embers.advance (dt, source);

    if (needsRepaint)
        repaint();
    noteLift(); // parameters and the view range move nodes too
}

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

bool EqGraph::moveViewRange (float dt)
{
    const float dTop = view.targetTop - view.top, dBottom = view.targetBottom - view.bottom;
    if (std::abs (dTop) <= 0.01f && std::abs (dBottom) <= 0.01f)
    {
        if (std::abs (dTop) <= 1.0e-6f && std::abs (dBottom) <= 1.0e-6f)
            return false;
        view.top = view.targetTop;
        view.bottom = view.targetBottom;
    }
    else
    {
        const float k = dragBand >= 0 ? 1.0f : 1.0f - std::exp (-dt / kRangeSmoothing);
        view.top += k * dTop;
        view.bottom += k * dBottom;
    }
    if (dragBand >= 0 && dragPart == nodePart && ! fineDrag)
        applyAbsoluteDrag();
    rebuildPaths();
    return true;
}

bool EqGraph::advanceHeat (float dt)
{
    bool changed = false;
    for (int band = 0; band < numBands; ++band)
    {
        const float target = heatTarget (band);
        float& h = heat[(size_t) band];
        const float next = h < target ? h + 0.6f * (target - h) : target + (h - target) * std::exp (-dt / kHeatFall);
        changed = changed || std::abs (next - h) > 1.0e-4f;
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

bool EqGraph::advanceWaves (float dt)
{
    bool needsRepaint = false;
    for (int band = 0; band < numBands; ++band)
    {
        float x = finiteOr0 (Meters::read (processor.meters.bandLevel[band]));
        x = juce::jlimit (0.0f, 4.0f, x);
        const float target = x > 0.0f ? (std::max (20.0f * std::log10 (x), -60.0f) + 60.0f) / 60.0f : 0.0f;
        float& level = waveLevel[(size_t) band];
        float& amplitude = waveAmplitude[(size_t) band];
        const float rate = target > level ? 0.5f : 0.12f;
        level += rate * (target - level);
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

bool EqGraph::advanceSparkles (float dt)
{
    const auto amount = [] (const std::atomic<float>* raw) { return raw == nullptr ? 0.0f : juce::jlimit (0.0f, 1.0f, finiteOr0 (raw->load() / 100.0f)); };
    const float mid = amount (airMidValue), high = amount (airHighValue);
    if (mid <= 0.0f && high <= 0.0f && liveSparkles < 1)
        return false;

    const float air = Meters::read (processor.meters.airLevel);
    const float level = std::isfinite (air) && air > 0.0f
                            ? juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (air) + 60.0f) / 48.0f)
                            : 0.0f;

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

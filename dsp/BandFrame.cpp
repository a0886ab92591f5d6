// The per-frame layer: smoothing, coefficients, drives and the switches of
// type, channel mode and quality, run once every 16 samples.

#include "dsp/HarmonicEqImpl.h"
#include "dsp/TypeRules.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace veltrane::dsp
{

void HarmonicEq::Impl::resetChannels (int band)
{
    for (int c = 0; c < 2; ++c)
        channels[packOf (band)].clearLane (laneOf (band, c));
}

void HarmonicEq::Impl::clearChains (int band)
{
    for (int c = 0; c < 2; ++c)
        channels[packOf (band)].clearChainsLane (laneOf (band, c));
}

float HarmonicEq::Impl::bandPower (int band) const
{
    const Lanes& p = channels[packOf (band)].bandPower;
    return std::max (p[laneOf (band, 0)], p[laneOf (band, 1)]);
}

bool HarmonicEq::Impl::CurveArguments::change (std::int32_t t, float drive)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t> (drive);
    if (valid && t == type && bits == driveBits)
        return false;
    type = t, driveBits = bits, valid = true;
    return true;
}

// Hands the band's frame values to the lanes of its two channels, the parts
// that changed since the last time, and tells which curves changed (so that
// only those are indexed again). The lanes are compared in place, value by
// value: the frame was just written a value at a time, and copies of it would
// wait for those stores.
HarmonicEq::Impl::CurvesChanged HarmonicEq::Impl::loadChannelFrame (int b)
{
    Band& band = bands[b];
    ChannelSettings& s = band.frame;
    s.shape = band.shape;
    s.toneCoef = band.toneCoef.current;
    s.bumpCoef = band.bumpCoef.current;
    s.bumpMix = band.bumpMix.current;
    s.crusherCoef = band.crusherCoef.current;
    // A lane that does not saturate never uses its curves: "Clean" keeps the
    // set of curves its pack evaluates small.
    const Shaper clean = Shaper::make (kClean, 1.0f);
    const Shaper& now = s.saturating ? s.shaper : clean;
    const Shaper& before = s.saturating ? s.previousShaper : clean;
    // The outgoing curve is read only while the type fades, that is within
    // frames that start with the fade unfinished: otherwise it is left as it is.
    const bool fading = band.typePosition < 1.0f;
    ChannelFrame<Lanes>& lanes = channelFrames[packOf (b)];
    const int lane = laneOf (b, 0); // the band's second lane holds the same
    const bool values = lanes.holdsValues (lane, s);
    const CurvesChanged changed { ! ChannelFrame<Lanes>::holdsCurve (lanes.shaper, lane, now),
                                  fading && ! ChannelFrame<Lanes>::holdsCurve (lanes.previousShaper, lane, before) };
    for (int c = 0; c < 2; ++c)
    {
        if (! values)
            lanes.setValuesLane (laneOf (b, c), s);
        if (changed.now)
            ChannelFrame<Lanes>::setCurveLane (lanes.shaper, laneOf (b, c), now);
        if (changed.before)
            ChannelFrame<Lanes>::setCurveLane (lanes.previousShaper, laneOf (b, c), before);
    }
    return changed;
}

void HarmonicEq::Impl::updateFrame()
{
    if (qualityPosition >= 1.0f && targetQuality != quality)
    {
        previousQuality = quality;
        quality = targetQuality;
        qualityPosition = 0.0f;
        for (auto& pack : channels)
            for (int lane = 0; lane < kLaneCount; ++lane)
                pack.clearChainLane (quality, lane);
    }
    CurvesChanged packChanged[kPacks] {};
    for (int b = 0; b < numBands; ++b)
    {
        Band& band = bands[b];
        if (band.quiet)
            continue;
        if (frameChangesNothing (band))
        {
            band.quiet = true; // until a target changes
            continue;
        }
        updateBandFrame (b);
        if (! (band.idle && band.lanesIdle))
        {
            const CurvesChanged changed = loadChannelFrame (b);
            packChanged[packOf (b)].now |= changed.now;
            packChanged[packOf (b)].before |= changed.before;
        }
        band.lanesIdle = band.idle;
    }
    for (int p = 0; p < kPacks; ++p)
        if (packChanged[p].now || packChanged[p].before)
            channelFrames[p].finish (packChanged[p].now, packChanged[p].before);
}

// A settled band, idle or one that cannot saturate (a cut, or "Clean" with
// no type fade): its frame step would leave every value as it is. A gain
// away from 0 keeps the second kind from turning idle as its fades end.
bool HarmonicEq::Impl::frameChangesNothing (const Band& band) const
{
    if (! band.coefsValid || band.channel != band.targetChannel || band.type != band.targetType)
        return false;
    if (band.idle ? ! band.lanesIdle || band.solo || band.soloFade > 0.0f
                  : band.frame.saturating || band.gainDb.current == 0.0f || band.typePosition < 1.0f
                        || (band.frame.boosting && band.type != kClean))
        return false;
    for (const FrameSmoother* s : band.smoothers())
        if (s->moving())
            return false;
    return true;
}

void HarmonicEq::Impl::updateCoefs (Band& band) const
{
    const float s = rc.sampleRate;
    const float f = std::min (std::exp2 (band.log2Frequency.current), 0.49f * s);
    band.frame.coefs = designBandFilter (band.shape, f, band.gainDb.current, std::exp2 (band.log2Q.current), s);
    for (int n = 0; n < BandMeter::numDetectors; ++n)
        band.meter.detectors[n].tune (static_cast<float> (n + 1) * f, s);
}

void HarmonicEq::Impl::setToneTargets (Band& band) const
{
    const TypeTone tone = toneForType (band.type);
    band.toneCoef.target = rc.onePole (tone.toneHz);
    band.bumpCoef.target = rc.onePole (tone.bumpHz);
    band.bumpMix.target = tone.bumpMix;
}

float HarmonicEq::Impl::crusherTarget (const Band& band) const
{
    if (band.type != kBit)
        return 1.0f;
    return rc.onePole (std::clamp (8.0f * std::exp2 (band.log2Frequency.target), 1500.0f, 12000.0f));
}

// Quiet band content gets up to 8 times more drive, so soft material still colours.
static float levelFactor (float bandPower)
{
    const float r = std::sqrt (bandPower);
    const float x = r < 1e-6f ? 250000.0f : 0.25f / r;
    // Up to 0.99, x^0.7 stays below 0.994, and from 20 on above 8.1: there the
    // clamp alone decides, by far more than pow's rounding could move it.
    if (x <= 0.99f)
        return 1.0f;
    if (x >= 20.0f)
        return 8.0f;
    return std::clamp (std::pow (x, 0.7f), 1.0f, 8.0f);
}

void HarmonicEq::Impl::updateBandFrame (int b)
{
    Band& band = bands[b];
    const bool wasSaturating = band.frame.saturating;
    if (band.channelFade <= 0.0f && band.targetChannel != band.channel)
    {
        band.channel = band.targetChannel;
        resetChannels (b);
        band.frame.saturating = false;
    }

    if (band.typePosition >= 1.0f && band.targetType != band.type)
    {
        band.previousType = band.type;
        band.type = band.targetType;
        band.typePosition = 0.0f;
        setToneTargets (band);
    }

    const bool moved = band.log2Frequency.moving() || band.gainDb.moving() || band.log2Q.moving();
    band.crusherCoef.target = crusherTarget (band);
    for (FrameSmoother* s : band.smoothers())
        s->advance();

    if (moved || ! band.coefsValid)
    {
        updateCoefs (band);
        band.coefsValid = true;
    }

    const bool wasIdle = band.idle;
    band.idle = band.gainDb.current == 0.0f && band.gainDb.target == 0.0f && band.channel == band.targetChannel
                && band.channelFade >= 1.0f && band.typePosition >= 1.0f && ! band.solo && band.soloFade <= 0.0f;
    if (band.idle && ! wasIdle)
        resetChannels (b);

    const float g = band.gainDb.current;
    band.frame.boosting = g > 0.0f;

    if (band.type == kClean && (band.typePosition >= 1.0f || band.previousType == kClean))
        band.frame.saturating = false;
    else if (! band.frame.boosting)
        band.frame.saturating = false; // cuts never pass through the saturation path
    else if (band.idle || band.frame.saturating)
        band.frame.saturating = ! band.idle;
    else
    {
        clearChains (b);
        band.meter.clearDetectorStates();
        band.frame.saturating = true;
    }
    // Chains that stop saturating are fed silence from now on: cleared at
    // once, they hold exact zeros instead of a decay through tiny values.
    if (wasSaturating && ! band.frame.saturating)
        clearChains (b);

    // An idle band is not processed, so its factors are not needed until the
    // frame in which it wakes up, which computes them afresh; nor are the
    // drives and curves of a band that does not saturate (a curve is made
    // only of its arguments, which the caches keep with it).
    if (! band.idle)
    {
        FrameCache& cache = frameCaches[b];
        const auto exp2 = [] (float v) { return std::exp2 (v); };
        const float hz = cache.hz (band.log2Frequency.current, exp2);
        const TypeFactors now = factorsForType (band.type, driveMode, hz);
        const bool sameType = band.previousType == band.type; // the previous values are the current ones
        const TypeFactors before = sameType ? now : factorsForType (band.previousType, driveMode, hz);
        ChannelSettings& f = band.frame;
        f.correlation = now.correlation, f.correlationPrevious = before.correlation;
        f.tapeLow = now.tapeLow, f.tapeLowPrevious = before.tapeLow;
        f.toneBlend = now.toneBlend, f.toneBlendPrevious = before.toneBlend;
        f.mudCut = now.mudCut, f.mudCutPrevious = before.mudCut;

        if (f.saturating)
        {
            band.levelFactor = levelFactor (bandPower (b));
            if (g != band.boostGainDb)
            {
                band.boostGainDb = g;
                band.boost = HarmonicEq::boostFactor (g);
            }
            const float modeDrive = cache.modeDrive (band.log2ModeDrive.current, exp2) * band.boost * band.levelFactor;
            const float fixedDrive =
                cache.fixedDrive (band.log2FixedDrive.current, exp2) * (1.0f + std::max (g, 0.0f) / 18.0f);

            // The curves stay as they are while their arguments hold (nothing else writes them).
            const float drive = usesFixedDrive (band.type) ? fixedDrive : modeDrive;
            if (cache.shaper.change (band.type, drive))
                f.shaper = Shaper::make (band.type, drive);
            const float previousDrive = usesFixedDrive (band.previousType) ? fixedDrive : modeDrive;
            if (cache.previousShaper.change (band.previousType, previousDrive))
                f.previousShaper = sameType ? f.shaper : Shaper::make (band.previousType, previousDrive);
        }
    }
}

} // namespace veltrane::dsp

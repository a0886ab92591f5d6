// The per-frame layer: smoothing, coefficients, drives and the switches of
// type, channel mode and quality, run once every 16 samples.

#include "dsp/HarmonicEqImpl.h"
#include "dsp/TypeRules.h"

#include <algorithm>
#include <cmath>

namespace veltrane::dsp
{

void HarmonicEq::Impl::BandChannel::clearChains()
{
    for (int q = 0; q < 3; ++q)
    {
        chains[q].reset();
        previousInput[q] = 0.0f;
    }
}

void HarmonicEq::Impl::BandChannel::clear()
{
    ic1 = ic2 = 0.0f;
    clearChains();
    std::fill(std::begin(delay), std::end(delay), 0.0f);
    writeIndex = 0;
    dcIn = dcOut = tone = bump = crush1 = crush2 = low = 0.0f;
    cross = cleanEnergy = 0.0f;
    std::fill(std::begin(highpass), std::end(highpass), 0.0f);
    mud1 = mud2 = bandPower = 0.0f;
}

void HarmonicEq::Impl::Band::resetChannels()
{
    for (auto& ch : channels)
        ch.clear();
}

void HarmonicEq::Impl::updateFrame()
{
    if (qualityPosition >= 1.0f && targetQuality != quality)
    {
        previousQuality = quality;
        quality = targetQuality;
        qualityPosition = 0.0f;
        for (auto& band : bands)
            for (auto& ch : band.channels)
            {
                ch.chains[quality].reset();
                ch.previousInput[quality] = 0.0f;
            }
    }
    for (auto& band : bands)
        updateBandFrame(band);
}

void HarmonicEq::Impl::updateCoefs(Band& band) const
{
    const float s = rc.sampleRate;
    const float f = std::min(std::exp2(band.log2Frequency.current), 0.49f * s);
    band.coefs = designBandFilter(band.shape, f, band.gainDb.current, std::exp2(band.log2Q.current), s);
    for (int n = 0; n < 5; ++n)
        band.meter.detectors[n].tune(static_cast<float>(n + 1) * f, s);
}

static void setToneTargets(HarmonicEq::Impl::Band& band, const RateConstants& rc)
{
    const TypeTone tone = toneForType(band.type);
    band.toneCoef.target = rc.onePole(tone.toneHz);
    band.bumpCoef.target = rc.onePole(tone.bumpHz);
    band.bumpMix.target = tone.bumpMix;
}

static float crusherTarget(const HarmonicEq::Impl::Band& band, const RateConstants& rc)
{
    if (band.type != kBit)
        return 1.0f;
    return rc.onePole(std::clamp(8.0f * std::exp2(band.log2Frequency.target), 1500.0f, 12000.0f));
}

// Quiet band content gets up to 8 times more drive, so soft material still colours.
static float levelFactor(float bandPower)
{
    const float r = std::sqrt(bandPower);
    return std::clamp(std::pow(r < 1e-6f ? 250000.0f : 0.25f / r, 0.7f), 1.0f, 8.0f);
}

// 1 at a 6 dB boost; small boosts drive harder, large ones softer.
static float boostFactor(float gainDb)
{
    if (!(gainDb > 0.0f))
        return 1.0f;
    return std::min(32.0f, std::pow(0.9952624f / (std::pow(10.0f, gainDb / 20.0f) - 1.0f), 0.85f));
}

void HarmonicEq::Impl::updateBandFrame(Band& band)
{
    if (band.channelFade <= 0.0f && band.targetChannel != band.channel)
    {
        band.channel = band.targetChannel;
        band.resetChannels();
        band.saturating = false;
    }

    if (band.typePosition >= 1.0f && band.targetType != band.type)
    {
        band.previousType = band.type;
        band.type = band.targetType;
        band.typePosition = 0.0f;
        setToneTargets(band, rc);
    }

    const bool moved = band.log2Frequency.moving() || band.gainDb.moving() || band.log2Q.moving();
    for (FrameSmoother* s : { &band.log2Frequency, &band.gainDb, &band.log2Q, &band.log2ModeDrive,
                              &band.log2FixedDrive, &band.toneCoef, &band.bumpCoef, &band.bumpMix })
        s->advance();
    band.crusherCoef.target = crusherTarget(band, rc);
    band.crusherCoef.advance();

    if (moved || !band.coefsValid)
    {
        updateCoefs(band);
        band.coefsValid = true;
    }

    const bool wasIdle = band.idle;
    band.idle = band.gainDb.current == 0.0f && band.gainDb.target == 0.0f && band.channel == band.targetChannel
                && band.channelFade >= 1.0f && band.typePosition >= 1.0f && !band.solo && band.soloFade <= 0.0f;
    if (band.idle && !wasIdle)
        band.resetChannels();

    const float g = band.gainDb.current;
    band.boosting = g > 0.0f;

    // An idle band is not processed, so its drives and curves are not needed
    // until the frame in which it wakes up, which computes them afresh.
    if (!band.idle)
    {
        band.levelFactor = levelFactor(std::max(band.channels[0].bandPower, band.channels[1].bandPower));
        const float modeDrive = std::exp2(band.log2ModeDrive.current) * boostFactor(g) * band.levelFactor;
        const float fixedDrive = std::exp2(band.log2FixedDrive.current) * (1.0f + std::max(g, 0.0f) / 18.0f);

        const float hz = std::exp2(band.log2Frequency.current);
        const TypeFactors now = factorsForType(band.type, driveMode, hz);
        const TypeFactors before = factorsForType(band.previousType, driveMode, hz);
        band.correlation = now.correlation;
        band.correlationPrevious = before.correlation;
        band.tapeLow = now.tapeLow;
        band.tapeLowPrevious = before.tapeLow;
        band.toneBlend = now.toneBlend;
        band.toneBlendPrevious = before.toneBlend;
        band.mudCut = now.mudCut;
        band.mudCutPrevious = before.mudCut;

        band.shaper = Shaper::make(band.type, usesFixedDrive(band.type) ? fixedDrive : modeDrive);
        band.previousShaper
            = Shaper::make(band.previousType, usesFixedDrive(band.previousType) ? fixedDrive : modeDrive);
    }

    if (band.type == kClean && (band.typePosition >= 1.0f || band.previousType == kClean))
        band.saturating = false;
    else if (!band.boosting)
        band.saturating = false;  // cuts never pass through the saturation path
    else if (band.idle || band.saturating)
        band.saturating = !band.idle;
    else
    {
        for (auto& ch : band.channels)
            ch.clearChains();
        band.meter.clearDetectorStates();
        band.saturating = true;
    }
}

} // namespace veltrane::dsp

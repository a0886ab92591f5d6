/*
 * Runs the engine around its per-frame and per-segment steps: it turns the parameter record into
 * bounded targets, cuts incoming audio into frames and hands readings out through atomics. Setting
 * parameters moves only targets and flags; the running values follow as frames are computed,
 * whereas a reset puts them on their targets at once. Preparing therefore goes in a fixed order:
 * rate constants, then targets that depend on them, then the reset. Audio is ignored until the
 * public prepare has run.
 */
#include "dsp/HarmonicEq.h"

#include "dsp/HarmonicEqImpl.h"
#include "dsp/SimdForm.h"
#include "dsp/TypeRules.h"

#include <algorithm>
#include <cmath>

namespace veltrane::dsp
{

namespace
{
constexpr float kModeDrives[3] = { 2.3713737f, 3.9810717f, 6.6834393f }; // +7.5, +12, +16.5 dB
constexpr float kFixedModeDrives[3] = { 1.0f, 2.8183830f, 7.9432821f };  // 0, +9, +18 dB

// The harmonics' mix factor per percent of "mix": 50 % gives 1.7.
constexpr float kMixPerPercent = 0.034f;

// Replaces NaN and both infinities before a clamp or log2 sees them; a NaN would pass through
// std::clamp and stay in the smoothed values.
inline float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

HarmonicEq::Impl::Impl()
{
    OversamplingChain::qualityLatencies(); // build the shared latency table before any audio runs
    activeSimdForm();                      // and choose the vector form
    prepare (48000.0);
    // The preparation above gives every member a usable value, but process must still do nothing
    // until the caller supplies the real rate.
    prepared = false;
}

void HarmonicEq::Impl::prepare (double sampleRate)
{
    rc = RateConstants::forRate (sampleRate);
    for (int b = 0; b < numBands; ++b)
    {
        Band& band = bands[b];
        band.shape = shapeOfBand (b);
        for (FrameSmoother* s : { &band.log2Frequency, &band.gainDb, &band.log2Q })
            s->coefficient = rc.frame20ms;
        for (FrameSmoother* s : { &band.log2ModeDrive, &band.log2FixedDrive })
            s->coefficient = rc.frame30ms;
        for (FrameSmoother* s : { &band.toneCoef, &band.bumpCoef, &band.bumpMix, &band.crusherCoef })
            s->coefficient = rc.frame10ms;
    }
    ChannelSettings unused;
    // Five bands of two channels need ten lanes, and three packs of four give twelve. Filling
    // every lane with clean curves first leaves the two lanes without a band holding a valid frame
    // too.
    unused.shaper = unused.previousShaper = Shaper::make (kClean, 1.0f);
    for (int p = 0; p < kPacks; ++p)
    {
        channels[p].setStages();
        for (int lane = 0; lane < kLaneCount; ++lane)
            channelFrames[p].setLane (lane, unused);
        channelFrames[p].finish();
    }
    air.prepare (sampleRate);
    prepared = true;
    // Needs the new rate, because the frequency limit depends on it, and must precede reset, which
    // copies the targets into the running values.
    applyParams();
    reset();
}

void HarmonicEq::Impl::applyParams()
{
    // At 48000 Hz the limit is 23520 Hz. The floor of 10 keeps the upper bound from falling below
    // the lower one in the clamp further down, which std::clamp requires.
    const float fmax = std::max (10.0f, 0.49f * rc.sampleRate);
    driveMode = std::clamp<std::int32_t> (params.driveMode, kSubtle, kAggressive);
    const float modeDrive = std::log2 (kModeDrives[driveMode]);
    const float fixedDrive = std::log2 (kFixedModeDrives[driveMode]);

    anySolo = anyListen = false;
    for (int b = 0; b < numBands; ++b)
    {
        const BandParams& p = params.bands[b];
        Band& band = bands[b];
        // A band stays quiet (its frames skipped) only while no target moves.
        const auto retarget = [&band] (auto& value, auto target) {
            // Can only clear the flag, never set it, so sending an unchanged record again leaves a
            // settled band settled.
            band.quiet = band.quiet && value == target;
            value = target;
        };
        // Frequency, Q and drives are held as log2, so a glide moves by equal ratios: halfway from
        // 1000 to 2000 Hz lies about 1414 Hz.
        retarget (band.log2Frequency.target, std::log2 (std::clamp (finiteOr (p.frequency, 1000.0f), 10.0f, fmax)));
        // A disabled band is steered to 0 dB through the same smoother as a gain change, while its
        // other targets keep following the record.
        retarget (band.gainDb.target, p.enabled ? std::clamp (finiteOr (p.gain, 0.0f), -30.0f, 30.0f) : 0.0f);
        retarget (band.log2Q.target, std::log2 (std::clamp (finiteOr (p.q, 0.71f), 0.05f, 20.0f)));
        retarget (band.log2ModeDrive.target, modeDrive);
        retarget (band.log2FixedDrive.target, fixedDrive);
        retarget (band.targetType, std::clamp (p.type, 0, 10));
        retarget (band.targetChannel, std::clamp<std::int32_t> (p.channel, kStereo, kSide));
        // Solo and listen count only on an enabled band, so a disabled one cannot raise anySolo or
        // anyListen.
        retarget (band.solo, p.enabled && p.solo);
        band.listen = p.enabled && p.listen;
        anySolo = anySolo || band.solo;
        anyListen = anyListen || band.listen;
    }

    deEmphasisTarget = params.deEmphasis ? 1.0f : 0.0f;
    const float m = finiteOr (params.mix, 50.0f);
    mixTarget = m < 0.0f ? 0.0f : kMixPerPercent * std::min (m, 100.0f);
    targetQuality = std::clamp<std::int32_t> (params.quality, kQualityNormal, kQuality16x);
    air.setAmounts (finiteOr (params.airMid, 0.0f), finiteOr (params.airHigh, 0.0f));
}

void HarmonicEq::Impl::reset()
{
    for (auto& band : bands)
    {
        band.previousType = band.type = band.targetType;
        band.typePosition = 1.0f;
        band.channel = band.targetChannel;
        band.channelFade = 1.0f;
        setToneTargets (band);
        // This target and the tone targets are not set by applyParams, so they have to be in place
        // before the smoothers jump.
        band.crusherCoef.target = crusherTarget (band);
        for (FrameSmoother* s : band.smoothers())
            s->jump();
        band.frame.saturating = band.frame.boosting = false;
        band.idle = true;
        band.coefsValid = false;
        band.lanesIdle = false;
        band.quiet = false;
        band.meter.clear();
        band.soloFade = band.solo ? 1.0f : 0.0f;
        band.listenFade = band.listen ? 1.0f : 0.0f;
    }
    for (int b = 0; b < numBands; ++b)
        resetChannels (b);
    clearPublished();
    outputPower = outputHarmonicPower = 0.0f;
    // The scratch sums may still hold an earlier segment, so they must not be taken for zeros.
    sumsClear = monitorSumsClear = false;
    soloFade = anySolo ? 1.0f : 0.0f;
    listenFade = anyListen ? 1.0f : 0.0f;
    deEmphasis = deEmphasisTarget;
    mix = mixTarget;
    quality = previousQuality = targetQuality;
    qualityPosition = 1.0f;
    // Makes the next process call compute a frame before its first sample.
    frameRemaining = 0;
    air.reset();
}

void HarmonicEq::Impl::process (float* left, float* right, int numSamples)
{
    int done = 0;
    while (done < numSamples)
    {
        // The remainder survives between calls, so frame boundaries do not depend on the host's
        // block size. With 10 samples left and 25 arriving, the first segment is 10 long, then a
        // new frame is computed.
        if (frameRemaining < 1)
        {
            updateFrame();
            frameRemaining = kFrameLength;
        }
        const int n = std::min (frameRemaining, numSamples - done);
        processSegment (left + done, right + done, n);
        frameRemaining -= n;
        done += n;
    }
    publish();
}

void HarmonicEq::Impl::clearPublished()
{
    for (int b = 0; b < numBands; ++b)
    {
        published.level[b].store (0.0f);
        published.distortion[b].store (0.0f);
        for (auto& h : published.harmonic[b])
            h.store (0.0f);
        published.evenRatio[b].store (0.5f); // "nothing measured" reads as balanced
        published.thd[b].store (0.0f);
    }
    published.outputThd.store (0.0f);
    published.airLevel.store (0.0f);
}

// Runs once per process call, after its last segment. The relaxed stores keep each value whole but
// do not tie them together, so a reader may see readings from two different blocks.
void HarmonicEq::Impl::publish()
{
    for (int b = 0; b < numBands; ++b)
    {
        const BandReadings r = bands[b].meter.readings();
        published.level[b].store (r.level, relaxed);
        published.distortion[b].store (r.distortion, relaxed);
        for (int k = 0; k < 4; ++k)
            published.harmonic[b][k].store (r.harmonics[k], relaxed);
        published.evenRatio[b].store (r.evenRatio, relaxed);
        published.thd[b].store (r.thd, relaxed);
    }
    published.outputThd.store (thdPercent (outputHarmonicPower, outputPower), relaxed);
    published.airLevel.store (air.getAirLevel(), relaxed);
}

HarmonicEq::HarmonicEq() : impl (std::make_unique<Impl>()) {}
HarmonicEq::~HarmonicEq() = default;

// The block size is ignored because process splits a call of any length into segments of at most
// kFrameLength. A NaN rate fails the comparison and also becomes 48000.
void HarmonicEq::prepare (double sampleRate, int)
{
    // Infinity is refused like a rate of 0: no constant could be computed from it.
    impl->prepare (sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0);
}

void HarmonicEq::reset() { impl->reset(); }

// The record and the targets are plain members without synchronization, so this must not overlap a
// process call on another thread.
void HarmonicEq::setParams (const HarmonicEqParams& params)
{
    impl->params = params;
    impl->applyParams();
}

void HarmonicEq::process (float* left, float* right, int numSamples)
{
    if (numSamples <= 0 || left == nullptr || right == nullptr || ! impl->prepared)
        return;
    impl->process (left, right, numSamples);
}

int HarmonicEq::getLatencySamples() const { return 0; }
int HarmonicEq::latencyForQuality (int) { return 0; }
BandShape HarmonicEq::shapeOfBand (int band) { return band == 0 ? kLowShelf : (band == numBands - 1 ? kHighShelf : kBell); }
float HarmonicEq::driveForMode (int mode) { return kModeDrives[std::clamp (mode, 0, 2)]; }

float HarmonicEq::boostFactor (float gainDb)
{
    // Written as a negation so that NaN, like a cut or 0 dB, gives 1; at 0 dB the formula below
    // would divide by zero.
    if (! (gainDb > 0.0f))
        return 1.0f;
    // At +6 dB the linear gain less 1 is 0.99526, so the ratio and result are 1; at +12 dB it is
    // 2.981, giving about 0.39. The cap of 32 takes hold below roughly 0.15 dB, where the ratio
    // grows without bound.
    return std::min (32.0f, std::pow (0.9952624f / (std::pow (10.0f, gainDb / 20.0f) - 1.0f), 0.85f));
}

namespace
{
inline bool validBand (int band) { return band >= 0 && band < HarmonicEq::numBands; }
} // namespace

float HarmonicEq::getBandLevel (int band) const
{
    return validBand (band) ? impl->published.level[band].load (relaxed) : 0.0f;
}

float HarmonicEq::getBandDistortion (int band) const
{
    return validBand (band) ? impl->published.distortion[band].load (relaxed) : 0.0f;
}

float HarmonicEq::getBandHarmonic (int band, int harmonicIndex) const
{
    // Indices 0 to 3 stand for the second to fifth harmonics.
    if (! validBand (band) || harmonicIndex < 0 || harmonicIndex > 3)
        return 0.0f;
    return impl->published.harmonic[band][harmonicIndex].load (relaxed);
}

float HarmonicEq::getBandEvenRatio (int band) const
{
    // An invalid band reads 0.5, the same balanced value that clearPublished stores.
    return validBand (band) ? impl->published.evenRatio[band].load (relaxed) : 0.5f;
}

float HarmonicEq::getBandThd (int band) const
{
    return validBand (band) ? impl->published.thd[band].load (relaxed) : 0.0f;
}

float HarmonicEq::getOutputThd() const { return impl->published.outputThd.load (relaxed); }
float HarmonicEq::getAirLevel() const { return impl->published.airLevel.load (relaxed); }

} // namespace veltrane::dsp

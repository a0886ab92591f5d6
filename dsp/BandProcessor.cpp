// The per-sample layer: each band's clean delta, its oversampled saturation
// residual shaped into harmonics, channel routing, solo and listen.

#include "dsp/HarmonicEqImpl.h"

#include <algorithm>
#include <cmath>

namespace veltrane::dsp
{

namespace
{
constexpr int kStereo = 0, kLeft = 1, kRight = 2, kMid = 3, kSide = 4;
constexpr float kCorrelatedLimit = 0.05882353f;  // 1/17

inline float cleanSample(float v)
{
    return (std::isfinite(v) && std::abs(v) >= 1e-20f) ? v : 0.0f;
}

inline float towards(float value, bool up, float step)
{
    return up ? std::min(1.0f, value + step) : std::max(0.0f, value - step);
}

inline float onePole(float& state, float in, float coefficient)
{
    state = flushTiny(state + (in - state) * coefficient);
    return state;
}

// Soft limit for the listen output: linear up to 0.7, then a tanh knee towards 1.
inline float listenClip(float v)
{
    const float a = std::abs(v);
    if (a <= 0.7f)
        return v;
    return std::copysign(0.7f + 0.3f * std::tanh((a - 0.7f) / 0.3f), v);
}

// Output gains for the single signal of a non-stereo mode.
struct Routing
{
    float left, right;
};

inline Routing routingFor(int mode)
{
    switch (mode)
    {
        case kLeft: return { 1.0f, 0.0f };
        case kRight: return { 0.0f, 1.0f };
        case kSide: return { 1.0f, -1.0f };
        default: return { 1.0f, 1.0f };
    }
}

inline float modeInput(int mode, float l, float r)
{
    switch (mode)
    {
        case kRight: return r;
        case kMid: return (l + r) * 0.5f;
        case kSide: return (l - r) * 0.5f;
        default: return l;
    }
}
} // namespace

float HarmonicEq::Impl::chainResidual(const Band& band, BandChannel& ch, int q, float x, float typePos)
{
    float buffer[16];
    OversamplingChain& chain = ch.chains[q];
    const int count = chain.upsample(x, buffer);
    float previous = ch.previousInput[q];
    for (int i = 0; i < count; ++i)
    {
        const float u = buffer[i];
        float r = band.shaper.residual(u, previous);
        if (typePos < 1.0f)
        {
            const float old = band.previousShaper.residual(u, previous);
            r = old + (r - old) * typePos;
        }
        previous = u;
        buffer[i] = r;
    }
    ch.previousInput[q] = previous;
    return chain.downsample(buffer);
}

HarmonicEq::Impl::ChannelResult HarmonicEq::Impl::processChannel(Band& band, BandChannel& ch, float x, float pt,
                                                                 float pq, float d, float e)
{
    const BandFilterCoefs& c = band.coefs;
    const SvfOut main = svfStep(x, c.a1, c.a2, c.a3, ch.ic1, ch.ic2);
    const float delta = c.m0 * x + c.m1 * main.band + c.m2 * main.low;

    float residual = 0.0f;
    if (band.saturating)
    {
        residual = chainResidual(band, ch, quality, delta, pt);
        if (pq < 1.0f)
        {
            const float before = chainResidual(band, ch, previousQuality, delta, pt);
            residual = before + (residual - before) * pq;
        }
    }

    // The clean delta delayed like the chain, so the correlation compares
    // the residual with the fundamental it actually came from.
    const auto& latency = OversamplingChain::qualityLatencies();
    ch.writeIndex = (ch.writeIndex + 1) & 31;
    ch.delay[ch.writeIndex] = delta;
    float aligned = ch.delay[(ch.writeIndex - latency[quality]) & 31];
    if (pq < 1.0f)
    {
        const float before = ch.delay[(ch.writeIndex - latency[previousQuality]) & 31];
        aligned = before + (aligned - before) * pq;
    }

    const float blocked = rc.dcBlockerPole * ch.dcOut + (residual - ch.dcIn);
    ch.dcIn = residual;
    ch.dcOut = flushTiny(blocked);
    float E = blocked;

    // Remove the part of the residual that is only a level change of the fundamental.
    const float cd = rc.correlationDecay;
    ch.cross = flushTiny(cd * ch.cross + (1.0f - cd) * E * aligned);
    ch.cleanEnergy = flushTiny(cd * ch.cleanEnergy + (1.0f - cd) * aligned * aligned);
    const float rho = ch.cross != 0.0f ? std::clamp(ch.cross / (ch.cleanEnergy + 1e-12f), -1.0f, 1.0f) : 0.0f;
    E -= rho * aligned;

    float P = E;
    for (int s = 0; s < 2; ++s)
    {
        const SvfOut hp = svfStep(P, c.b1, c.b2, c.b3, ch.highpass[2 * s], ch.highpass[2 * s + 1]);
        P = P - c.kh * hp.band - hp.low;
    }
    onePole(ch.mud1, P, rc.mudLowpass);
    const float M = onePole(ch.mud2, ch.mud1, rc.mudLowpass);

    const float toneBlend = band.toneBlendPrevious + (band.toneBlend - band.toneBlendPrevious) * pt;
    const float mudCut = band.mudCutPrevious + (band.mudCut - band.mudCutPrevious) * pt;
    const float X = E + toneBlend * ((P - mudCut * M) - E);
    const float T = onePole(ch.tone, X, band.toneCoef.current);
    const float U = onePole(ch.bump, X, band.bumpCoef.current);
    onePole(ch.crush1, T, band.crusherCoef.current);
    const float Z = onePole(ch.crush2, ch.crush1, band.crusherCoef.current);
    const float H = band.bumpMix.current * U + Z;

    const float keep = band.boosting ? 1.0f - d : 1.0f;  // de-emphasis drops a boost's clean lift
    const float L = onePole(ch.low, delta, rc.lowLowpass);
    const float w = band.saturating ? band.tapeLowPrevious + (band.tapeLow - band.tapeLowPrevious) * pt : 0.0f;
    const float corr = band.correlationPrevious + (band.correlation - band.correlationPrevious) * pt;
    const float a = std::clamp(rho * corr, -kCorrelatedLimit, kCorrelatedLimit) * e;

    const float added = (w * keep * L + H) * e + keep * a * delta;
    ChannelResult out;
    out.output = keep * delta + added;
    out.harmonic = band.saturating ? H * e : 0.0f;
    out.reference = (1.0f + a) * delta;

    float S;
    if (band.shape == 0)
        S = main.low;
    else if (band.shape == 2)
        S = x - c.k * main.band - main.low;
    else
        S = c.k * main.band;
    ch.bandPower = flushTiny(ch.bandPower + (S * S - ch.bandPower) * rc.bandPowerCoef);
    out.solo = band.soloFade > 0.0f ? (1.0f + (c.linearGain - 1.0f) * keep) * S + added : 0.0f;
    return out;
}

void HarmonicEq::Impl::processBand(Band& band, const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const RateConstants& k = rc;
    const int mode = band.channel;
    const bool stereo = mode == kStereo;
    const float weight = stereo ? 0.5f : 1.0f;
    const Routing route = routingFor(mode);

    for (int i = 0; i < n; ++i)
    {
        const float pt = band.typePosition;
        band.typePosition = std::min(1.0f, pt + k.typeFadeStep);
        band.channelFade = towards(band.channelFade, band.channel == band.targetChannel, k.channelFadeStep);
        band.soloFade = towards(band.soloFade, band.solo, k.monitorFadeStep);
        band.listenFade = towards(band.listenFade, band.listen, k.monitorFadeStep);
        const float v = band.channelFade;

        ChannelResult a {}, b {};
        if (stereo)
        {
            a = processChannel(band, band.channels[0], inL[i], pt, qualityRamp[i], deEmphasisRamp[i], mixRamp[i]);
            b = processChannel(band, band.channels[1], inR[i], pt, qualityRamp[i], deEmphasisRamp[i], mixRamp[i]);
        }
        else
            a = processChannel(band, band.channels[0], modeInput(mode, inL[i], inR[i]), pt, qualityRamp[i],
                               deEmphasisRamp[i], mixRamp[i]);
        for (ChannelResult* r : { &a, &b })
        {
            r->output *= v;
            r->harmonic *= v;
            r->reference *= v;
            r->solo *= v;
        }

        // Left and right contributions of a field, by the routing table.
        const auto routed = [&](float ChannelResult::*field, float& l, float& r) {
            if (stereo)
            {
                l = a.*field;
                r = b.*field;
            }
            else
            {
                l = route.left * a.*field;
                r = route.right * a.*field;
            }
        };
        float l, r;
        routed(&ChannelResult::output, l, r);
        outL[i] += l;
        outR[i] += r;
        routed(&ChannelResult::harmonic, l, r);
        harmonicSum[0][i] += l;
        harmonicSum[1][i] += r;
        if (band.soloFade > 0.0f)
        {
            routed(&ChannelResult::solo, l, r);
            soloSum[0][i] += band.soloFade * l;
            soloSum[1][i] += band.soloFade * r;
        }
        if (band.listenFade > 0.0f)
        {
            const float g = band.listenFade * band.meter.listenGain;
            routed(&ChannelResult::harmonic, l, r);
            listenSum[0][i] += g * l;
            listenSum[1][i] += g * r;
        }

        band.meter.trackPowers(weight * (a.output * a.output + b.output * b.output),
                               weight * (a.harmonic * a.harmonic + b.harmonic * b.harmonic),
                               weight * (a.reference * a.reference + b.reference * b.reference), k);
        band.meter.trackDetectors(band.saturating, a.reference + b.reference, a.harmonic + b.harmonic,
                                  k.measurementDecay);
    }
    band.meter.endSegment(k);
}

void HarmonicEq::Impl::processSegment(float* left, float* right, int n)
{
    float inL[kFrameLength], inR[kFrameLength];
    for (int i = 0; i < n; ++i)
    {
        inL[i] = left[i] = std::isfinite(left[i]) ? left[i] : 0.0f;
        inR[i] = right[i] = std::isfinite(right[i]) ? right[i] : 0.0f;

        qualityRamp[i] = qualityPosition;
        qualityPosition = std::min(1.0f, qualityPosition + rc.qualityFadeStep);
        const float de = deEmphasisTarget + (deEmphasis - deEmphasisTarget) * rc.deEmphasisSmoothing;
        deEmphasis = std::abs(de - deEmphasisTarget) < 1e-7f ? deEmphasisTarget : de;
        deEmphasisRamp[i] = deEmphasis;
        const float mx = mixTarget + (mix - mixTarget) * rc.mixSmoothing;
        mix = std::abs(mx - mixTarget) < 1e-7f ? mixTarget : mx;
        mixRamp[i] = mix;
    }
    for (int c = 0; c < 2; ++c)
    {
        std::fill_n(soloSum[c], n, 0.0f);
        std::fill_n(listenSum[c], n, 0.0f);
        std::fill_n(harmonicSum[c], n, 0.0f);
    }

    for (auto& band : bands)
    {
        if (band.idle)
        {
            band.meter.decayIdle(n, rc);
            band.soloFade = towards(band.soloFade, band.solo, static_cast<float>(n) * rc.monitorFadeStep);
            band.listenFade = towards(band.listenFade, band.listen, static_cast<float>(n) * rc.monitorFadeStep);
        }
        else
            processBand(band, inL, inR, left, right, n);
    }

    for (int i = 0; i < n; ++i)
    {
        left[i] = cleanSample(left[i]);
        right[i] = cleanSample(right[i]);
    }
    air.process(left, right, n);

    const float g = rc.measurementDecay;
    for (int i = 0; i < n; ++i)
    {
        outputPower = g * outputPower + (1.0f - g) * 0.5f * (left[i] * left[i] + right[i] * right[i]);
        outputHarmonicPower = g * outputHarmonicPower
                              + (1.0f - g) * 0.5f * (harmonicSum[0][i] * harmonicSum[0][i]
                                                     + harmonicSum[1][i] * harmonicSum[1][i]);
    }
    outputPower = flushTiny(outputPower);
    outputHarmonicPower = flushTiny(outputHarmonicPower);

    if (soloFade > 0.0f || listenFade > 0.0f || anySolo || anyListen)
    {
        for (int i = 0; i < n; ++i)
        {
            soloFade = towards(soloFade, anySolo, rc.monitorFadeStep);
            listenFade = towards(listenFade, anyListen, rc.monitorFadeStep);
            left[i] = (left[i] * (1.0f - soloFade) + soloSum[0][i]) * (1.0f - listenFade) + listenClip(listenSum[0][i]);
            right[i] = (right[i] * (1.0f - soloFade) + soloSum[1][i]) * (1.0f - listenFade)
                       + listenClip(listenSum[1][i]);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        left[i] = cleanSample(left[i]);
        right[i] = cleanSample(right[i]);
    }
}

} // namespace veltrane::dsp

// The per-sample layer around the channel kernel: input cleaning and ramps,
// routing of each band's channels, solo and listen, air and output measurement.

#include "dsp/HarmonicEqImpl.h"

#include <cstring>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>

namespace veltrane::dsp
{

namespace
{
// Infinity and NaN have an all-ones exponent; tested on the bits so the loops vectorise.
inline float finiteOrZero (float v)
{
    return (std::bit_cast<std::uint32_t> (v) & 0x7f800000u) == 0x7f800000u ? 0.0f : v;
}

inline float cleanSample (float v)
{
    const float f = finiteOrZero (v);
    return flushTiny (f);
}

inline float towards (float value, bool up, float step)
{
    return up ? std::min (1.0f, value + step) : std::max (0.0f, value - step);
}

// Soft limit for the listen output: linear up to 0.7, then a tanh knee towards 1.
inline float listenClip (float v)
{
    const float a = std::abs (v);
    if (a <= 0.7f)
        return v;
    return std::copysign (0.7f + 0.3f * std::tanh ((a - 0.7f) / 0.3f), v);
}

inline Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void storeLanes (float* p, Lanes v) noexcept { std::memcpy (p, &v, sizeof v); }

// Output gains for the single signal of a non-stereo mode.
struct Routing
{
    float left, right;
};

inline Routing routingFor (int mode)
{
    switch (mode)
    {
        case kLeft: return { 1.0f, 0.0f };
        case kRight: return { 0.0f, 1.0f };
        case kSide: return { 1.0f, -1.0f };
        default: return { 1.0f, 1.0f };
    }
}

inline float modeInput (int mode, float l, float r)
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

// The per-sample fades of a band for one segment: type crossfade position
// (the value before its step), channel fade, solo and listen fades.
void HarmonicEq::Impl::advanceBandRamps (int b, int n)
{
    Band& band = bands[b];
    const bool channelUp = band.channel == band.targetChannel;
    const float channelEnd = channelUp ? 1.0f : 0.0f, soloEnd = band.solo ? 1.0f : 0.0f;
    const float listenEnd = band.listen ? 1.0f : 0.0f;
    if (band.typePosition == 1.0f && band.channelFade == channelEnd && band.soloFade == soloEnd
        && band.listenFade == listenEnd)
    {
        // Every fade is at its end, where a step leaves it (as the constant,
        // so a -0 reads as the +0 a step makes).
        band.channelFade = channelEnd, band.soloFade = soloEnd, band.listenFade = listenEnd;
        // Flat ramps fill the whole frame, so ramps already flat at these ends stay as they are.
        if (! band.rampsFlat || channelRamp[b][0] != channelEnd || soloRamp[b][0] != soloEnd
            || listenRamp[b][0] != listenEnd)
        {
            std::fill_n (typeRamp[b], kFrameLength, 1.0f);
            std::fill_n (channelRamp[b], kFrameLength, channelEnd);
            std::fill_n (soloRamp[b], kFrameLength, soloEnd);
            std::fill_n (listenRamp[b], kFrameLength, listenEnd);
            band.rampsFlat = true;
        }
        monitoredRun[b] = band.solo || band.listen;
        return;
    }
    band.rampsFlat = false;
    bool monitored = false;
    for (int i = 0; i < n; ++i)
    {
        typeRamp[b][i] = band.typePosition;
        band.typePosition = std::min (1.0f, band.typePosition + rc.typeFadeStep);
        band.channelFade = towards (band.channelFade, channelUp, rc.channelFadeStep);
        band.soloFade = towards (band.soloFade, band.solo, rc.monitorFadeStep);
        band.listenFade = towards (band.listenFade, band.listen, rc.monitorFadeStep);
        channelRamp[b][i] = band.channelFade;
        soloRamp[b][i] = band.soloFade;
        listenRamp[b][i] = band.listenFade;
        monitored |= (band.soloFade > 0.0f) | (band.listenFade > 0.0f);
    }
    monitoredRun[b] = monitored;
}

namespace
{
constexpr float kSilence[kFrameLength] {};
constexpr auto kUnitRamp = [] {
    std::array<float, kFrameLength> a {};
    a.fill (1.0f);
    return a;
}();

// out[i] = { a[i], b[i], c[i], d[i] }, four samples at a time.
void interleave (const float* a, const float* b, const float* c, const float* d, int n, Lanes* out)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Lanes v0 = loadLanes (a + i), v1 = loadLanes (b + i), v2 = loadLanes (c + i), v3 = loadLanes (d + i);
        const Lanes lo01 = __builtin_shufflevector (v0, v1, 0, 4, 1, 5), hi01 = __builtin_shufflevector (v0, v1, 2, 6, 3, 7);
        const Lanes lo23 = __builtin_shufflevector (v2, v3, 0, 4, 1, 5), hi23 = __builtin_shufflevector (v2, v3, 2, 6, 3, 7);
        out[i] = __builtin_shufflevector (lo01, lo23, 0, 1, 4, 5);
        out[i + 1] = __builtin_shufflevector (lo01, lo23, 2, 3, 6, 7);
        out[i + 2] = __builtin_shufflevector (hi01, hi23, 0, 1, 4, 5);
        out[i + 3] = __builtin_shufflevector (hi01, hi23, 2, 3, 6, 7);
    }
    for (; i < n; ++i)
        out[i] = Lanes { a[i], b[i], c[i], d[i] };
}
} // namespace

// The input and type crossfade lanes of a pack's bands; idle bands and
// unused channels get silence, which leaves their cleared state as it is.
// The inputs are written only with `withInputs`.
void HarmonicEq::Impl::loadPackInputs (int pack, const float* inL, const float* inR, int n, bool withInputs, Lanes* x,
                                       Lanes* pt) const
{
    static_assert (kBandsPerPack == 2);
    float mono[kBandsPerPack][kFrameLength];
    const float* in[4] = { kSilence, kSilence, kSilence, kSilence };
    const float* ramp[4] = { kUnitRamp.data(), kUnitRamp.data(), kUnitRamp.data(), kUnitRamp.data() };
    for (int k = 0; k < kBandsPerPack; ++k)
    {
        const int b = kBandsPerPack * pack + k;
        if (b >= numBands || bands[b].idle)
            continue;
        ramp[2 * k] = ramp[2 * k + 1] = typeRamp[b];
        if (! withInputs)
            continue;
        switch (const int mode = bands[b].channel)
        {
            case kStereo: in[2 * k] = inL, in[2 * k + 1] = inR; break;
            case kRight: in[2 * k] = inR; break;
            case kMid:
            case kSide:
                for (int i = 0; i < n; ++i)
                    mono[k][i] = modeInput (mode, inL[i], inR[i]);
                in[2 * k] = mono[k];
                break;
            default: in[2 * k] = inL; break;
        }
    }
    if (withInputs)
        interleave (in[0], in[1], in[2], in[3], n, x);
    interleave (ramp[0], ramp[1], ramp[2], ramp[3], n, pt);
}

// Runs the channels of the packs that hold an active band, all at once.
void HarmonicEq::Impl::processChannels (const bool* active, const float* inL, const float* inR, int n)
{
    const auto& latency = OversamplingChain::qualityLatencies();
    const ChannelContext ctx { &rc, quality, previousQuality, latency[quality], latency[previousQuality] };
    static_assert (kPacks <= BasicOversamplingChain<Lanes>::kMaxChainsAtOnce);
    Lanes x[kPacks][kFrameLength], pt[kPacks][kFrameLength];
    const ChannelFrame<Lanes>* frames[kPacks];
    ChannelState<Lanes>* states[kPacks];
    const Lanes* xs[kPacks];
    const Lanes* pts[kPacks];
    ChannelOut<Lanes>* outs[kPacks];
    const Lanes* stereoPair = nullptr; // the inputs of a pack of two stereo bands, which every such pack shares
    int count = 0;
    for (int p = 0; p < kPacks; ++p)
    {
        if (! active[p])
            continue;
        const auto stereo = [this] (int b) { return b < numBands && ! bands[b].idle && bands[b].channel == kStereo; };
        const bool pair = stereo (kBandsPerPack * p) && stereo (kBandsPerPack * p + 1);
        const bool reuse = pair && stereoPair != nullptr;
        loadPackInputs (p, inL, inR, n, ! reuse, x[count], pt[count]);
        xs[count] = reuse ? stereoPair : x[count];
        if (pair)
            stereoPair = xs[count];
        frames[count] = &channelFrames[p];
        states[count] = &channels[p];
        pts[count] = pt[count];
        outs[count] = channelOut[p];
        ++count;
    }
    channelBlocks (count, frames, states, xs, pts, qualityRamp, deEmphasisRamp, mixRamp, n, ctx, outs);
}

namespace
{
// Lane l of four consecutive samples' values, as one vector of samples.
struct Transposed
{
    Lanes lane[4];

    explicit Transposed (const Lanes (&v)[4]) noexcept
    {
        const Lanes lo01 = __builtin_shufflevector (v[0], v[1], 0, 4, 1, 5), hi01 = __builtin_shufflevector (v[0], v[1], 2, 6, 3, 7);
        const Lanes lo23 = __builtin_shufflevector (v[2], v[3], 0, 4, 1, 5), hi23 = __builtin_shufflevector (v[2], v[3], 2, 6, 3, 7);
        lane[0] = __builtin_shufflevector (lo01, lo23, 0, 1, 4, 5);
        lane[1] = __builtin_shufflevector (lo01, lo23, 2, 3, 6, 7);
        lane[2] = __builtin_shufflevector (hi01, hi23, 0, 1, 4, 5);
        lane[3] = __builtin_shufflevector (hi01, hi23, 2, 3, 6, 7);
    }

    // One field of four consecutive samples' results.
    Transposed (const ChannelOut<Lanes>* r, Lanes ChannelOut<Lanes>::*field) noexcept
        : Transposed ({ r[0].*field, r[1].*field, r[2].*field, r[3].*field })
    {
    }
};

// Four samples' values of one slot, into rows[i][slot].
inline void storeSlot (float (*rows)[kDetectorLanes], int slot, Lanes v) noexcept
{
    for (int i = 0; i < 4; ++i)
        rows[i][slot] = v[i];
}

// Four samples' values of two adjacent slots, into rows[i][slot] and rows[i][slot + 1].
inline void storeSlotPair (float (*rows)[kDetectorLanes], int slot, Lanes first, Lanes second) noexcept
{
    const Lanes lo = __builtin_shufflevector (first, second, 0, 4, 1, 5);
    const Lanes hi = __builtin_shufflevector (first, second, 2, 6, 3, 7);
    std::memcpy (&rows[0][slot], &lo, 2 * sizeof (float));
    std::memcpy (&rows[1][slot], reinterpret_cast<const float*> (&lo) + 2, 2 * sizeof (float));
    std::memcpy (&rows[2][slot], &hi, 2 * sizeof (float));
    std::memcpy (&rows[3][slot], reinterpret_cast<const float*> (&hi) + 2, 2 * sizeof (float));
}
} // namespace

// finishBand in short for the usual case: a stereo band, each channel to its
// side, no solo or listen sums; its channels in lanes L0 and L0 + 1.
template <int L0>
void HarmonicEq::Impl::finishStereo (int b, int slot, float* outL, float* outR, int n)
{
    const int pack = packOf (b);
    int i = 0;
    for (; i + 4 <= n; i += 4) // four samples at once, each value made as the loop below makes it
    {
        const Transposed out (&channelOut[pack][i], &ChannelOut<Lanes>::output);
        const Transposed har (&channelOut[pack][i], &ChannelOut<Lanes>::harmonic);
        const Transposed ref (&channelOut[pack][i], &ChannelOut<Lanes>::reference);
        const Lanes v = loadLanes (&channelRamp[b][i]);
        const Lanes o0 = v * out.lane[L0], o1 = v * out.lane[L0 + 1], h0 = v * har.lane[L0];
        const Lanes h1 = v * har.lane[L0 + 1], r0 = v * ref.lane[L0], r1 = v * ref.lane[L0 + 1];
        storeLanes (outL + i, loadLanes (outL + i) + o0);
        storeLanes (outR + i, loadLanes (outR + i) + o1);
        storeLanes (&harmonicSum[0][i], loadLanes (&harmonicSum[0][i]) + h0);
        storeLanes (&harmonicSum[1][i], loadLanes (&harmonicSum[1][i]) + h1);
        storeSlot (powerInputs.output + i, slot, 0.5f * (o0 * o0 + o1 * o1));
        storeSlot (powerInputs.harmonic + i, slot, 0.5f * (h0 * h0 + h1 * h1));
        storeSlot (powerInputs.reference + i, slot, 0.5f * (r0 * r0 + r1 * r1));
        storeSlot (detectorReferences + i, slot, r0 + r1);
        storeSlot (detectorHarmonics + i, slot, h0 + h1);
    }
    for (; i < n; ++i)
    {
        const ChannelOut<Lanes>& r = channelOut[pack][i];
        const float v = channelRamp[b][i];
        const float o0 = v * r.output[L0], o1 = v * r.output[L0 + 1], h0 = v * r.harmonic[L0];
        const float h1 = v * r.harmonic[L0 + 1], r0 = v * r.reference[L0], r1 = v * r.reference[L0 + 1];
        outL[i] += o0;
        outR[i] += o1;
        harmonicSum[0][i] += h0;
        harmonicSum[1][i] += h1;
        powerInputs.output[i][slot] = 0.5f * (o0 * o0 + o1 * o1);
        powerInputs.harmonic[i][slot] = 0.5f * (h0 * h0 + h1 * h1);
        powerInputs.reference[i][slot] = 0.5f * (r0 * r0 + r1 * r1);
        detectorReferences[i][slot] = r0 + r1;
        detectorHarmonics[i][slot] = h0 + h1;
    }
}

// finishStereo for bands b and b + 1 of one pack at once (slots slot and
// slot + 1), the sums taking band b's values before band b + 1's as two calls would.
void HarmonicEq::Impl::finishStereoPair (int b, int slot, float* outL, float* outR, int n)
{
    static_assert (kBandsPerPack == 2);
    const int pack = packOf (b);
    int i = 0;
    // Four samples at a time, each value made exactly as the loop below makes it.
    for (; i + 4 <= n; i += 4)
    {
        const Transposed out (&channelOut[pack][i], &ChannelOut<Lanes>::output);
        const Transposed har (&channelOut[pack][i], &ChannelOut<Lanes>::harmonic);
        const Transposed ref (&channelOut[pack][i], &ChannelOut<Lanes>::reference);
        const Lanes v0 = loadLanes (&channelRamp[b][i]), v1 = loadLanes (&channelRamp[b + 1][i]);
        const Lanes o0 = v0 * out.lane[0], o1 = v0 * out.lane[1], o2 = v1 * out.lane[2], o3 = v1 * out.lane[3];
        const Lanes h0 = v0 * har.lane[0], h1 = v0 * har.lane[1], h2 = v1 * har.lane[2], h3 = v1 * har.lane[3];
        const Lanes r0 = v0 * ref.lane[0], r1 = v0 * ref.lane[1], r2 = v1 * ref.lane[2], r3 = v1 * ref.lane[3];
        storeLanes (outL + i, (loadLanes (outL + i) + o0) + o2);
        storeLanes (outR + i, (loadLanes (outR + i) + o1) + o3);
        storeLanes (&harmonicSum[0][i], (loadLanes (&harmonicSum[0][i]) + h0) + h2);
        storeLanes (&harmonicSum[1][i], (loadLanes (&harmonicSum[1][i]) + h1) + h3);
        storeSlotPair (powerInputs.output + i, slot, 0.5f * (o0 * o0 + o1 * o1), 0.5f * (o2 * o2 + o3 * o3));
        storeSlotPair (powerInputs.harmonic + i, slot, 0.5f * (h0 * h0 + h1 * h1), 0.5f * (h2 * h2 + h3 * h3));
        storeSlotPair (powerInputs.reference + i, slot, 0.5f * (r0 * r0 + r1 * r1), 0.5f * (r2 * r2 + r3 * r3));
        storeSlotPair (detectorReferences + i, slot, r0 + r1, r2 + r3);
        storeSlotPair (detectorHarmonics + i, slot, h0 + h1, h2 + h3);
    }
    for (; i < n; ++i)
    {
        const ChannelOut<Lanes>& r = channelOut[pack][i];
        const float v0 = channelRamp[b][i], v1 = channelRamp[b + 1][i];
        const Lanes v { v0, v0, v1, v1 };
        const Lanes o = v * r.output, h = v * r.harmonic, ref = v * r.reference;
        outL[i] = (outL[i] + o[0]) + o[2];
        outR[i] = (outR[i] + o[1]) + o[3];
        harmonicSum[0][i] = (harmonicSum[0][i] + h[0]) + h[2];
        harmonicSum[1][i] = (harmonicSum[1][i] + h[1]) + h[3];
        const Lanes oo = o * o, hh = h * h, rr = ref * ref;
        powerInputs.output[i][slot] = 0.5f * (oo[0] + oo[1]);
        powerInputs.output[i][slot + 1] = 0.5f * (oo[2] + oo[3]);
        powerInputs.harmonic[i][slot] = 0.5f * (hh[0] + hh[1]);
        powerInputs.harmonic[i][slot + 1] = 0.5f * (hh[2] + hh[3]);
        powerInputs.reference[i][slot] = 0.5f * (rr[0] + rr[1]);
        powerInputs.reference[i][slot + 1] = 0.5f * (rr[2] + rr[3]);
        detectorReferences[i][slot] = ref[0] + ref[1];
        detectorReferences[i][slot + 1] = ref[2] + ref[3];
        detectorHarmonics[i][slot] = h[0] + h[1];
        detectorHarmonics[i][slot + 1] = h[2] + h[3];
    }
}

// Routes a band's channel results into the outputs and sums, and measures them.
// Band b's detector inputs go to lane `slot` of the detector scratch.
void HarmonicEq::Impl::finishBand (int b, int slot, float* outL, float* outR, int n)
{
    Band& band = bands[b];
    const int mode = band.channel;
    const bool stereo = mode == kStereo;
    const float weight = stereo ? 0.5f : 1.0f;
    const Routing route = routingFor (mode);
    const int pack = packOf (b), lane0 = laneOf (b, 0), lane1 = laneOf (b, 1);

    if (stereo && ! monitoredRun[b])
    {
        if (lane0 == 0)
            finishStereo<0> (b, slot, outL, outR, n);
        else
            finishStereo<2> (b, slot, outL, outR, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const ChannelOut<Lanes>& r = channelOut[pack][i];
        const float v = channelRamp[b][i];
        const auto channel = [&] (const Lanes& field, int lane) { return v * field[lane]; };
        const float o0 = channel (r.output, lane0), h0 = channel (r.harmonic, lane0);
        const float r0 = channel (r.reference, lane0), s0 = channel (r.solo, lane0);
        const float o1 = stereo ? channel (r.output, lane1) : 0.0f, h1 = stereo ? channel (r.harmonic, lane1) : 0.0f;
        const float r1 = stereo ? channel (r.reference, lane1) : 0.0f, s1 = stereo ? channel (r.solo, lane1) : 0.0f;

        // Left and right parts of one signal, by the routing table.
        const auto left = [&] (float first, float) { return stereo ? first : route.left * first; };
        const auto right = [&] (float first, float second) { return stereo ? second : route.right * first; };
        outL[i] += left (o0, o1);
        outR[i] += right (o0, o1);
        harmonicSum[0][i] += left (h0, h1);
        harmonicSum[1][i] += right (h0, h1);
        const float soloFade = soloRamp[b][i];
        if (soloFade > 0.0f)
        {
            soloSum[0][i] += soloFade * left (s0, s1);
            soloSum[1][i] += soloFade * right (s0, s1);
        }
        const float listenFade = listenRamp[b][i];
        if (listenFade > 0.0f)
        {
            const float g = listenFade * band.meter.listenGain;
            listenSum[0][i] += g * left (h0, h1);
            listenSum[1][i] += g * right (h0, h1);
        }

        powerInputs.output[i][slot] = weight * (o0 * o0 + o1 * o1);
        powerInputs.harmonic[i][slot] = weight * (h0 * h0 + h1 * h1);
        powerInputs.reference[i][slot] = weight * (r0 * r0 + r1 * r1);
        detectorReferences[i][slot] = r0 + r1;
        detectorHarmonics[i][slot] = h0 + h1;
    }
}

// The power trackers and detectors of every active band side by side, then
// each band's meter closes its segment.
void HarmonicEq::Impl::measureBands (int n)
{
    BandMeter* meters[numBands] {};
    bool saturating[numBands] {};
    int count = 0;
    for (Band& band : bands)
        if (! band.idle)
        {
            meters[count] = &band.meter;
            saturating[count] = band.frame.saturating;
            ++count;
        }
    trackPowersSideBySide (meters, count, powerInputs, n, rc);
    trackDetectorsSideBySide (meters, saturating, count, detectorReferences, detectorHarmonics, n, rc.measurementDecay);
    for (int k = 0; k < count; ++k)
        meters[k]->endSegment (rc);
}

// Idle bands add nothing, so with every band idle the work for them is left
// out: the input copies, flat ramps, sums that are already zero and the
// second cleaning of samples nothing has touched since the first.
void HarmonicEq::Impl::processSegment (float* left, float* right, int n)
{
    bool anyActive = false;
    for (const Band& band : bands)
        anyActive = anyActive || ! band.idle;

    float inL[kFrameLength], inR[kFrameLength];
    if (anyActive)
        for (int i = 0; i < n; ++i)
        {
            inL[i] = left[i] = finiteOrZero (left[i]);
            inR[i] = right[i] = finiteOrZero (right[i]);
        }
    if (qualityPosition >= 1.0f && deEmphasis == deEmphasisTarget && mix == mixTarget)
    {
        // Settled: every ramp is flat, over the whole frame, so ramps that
        // hold these same bits already are left as they are.
        if (anyActive
            && ! (globalRampsFlat && std::bit_cast<std::uint32_t> (deEmphasisRamp[0]) == std::bit_cast<std::uint32_t> (deEmphasis)
                  && std::bit_cast<std::uint32_t> (mixRamp[0]) == std::bit_cast<std::uint32_t> (mix)))
        {
            std::fill_n (qualityRamp, kFrameLength, 1.0f);
            std::fill_n (deEmphasisRamp, kFrameLength, deEmphasis);
            std::fill_n (mixRamp, kFrameLength, mix);
            globalRampsFlat = true;
        }
    }
    else
    {
        globalRampsFlat = false;
        for (int i = 0; i < n; ++i)
        {
            qualityRamp[i] = qualityPosition;
            qualityPosition = std::min (1.0f, qualityPosition + rc.qualityFadeStep);
            deEmphasis = glide (deEmphasis, deEmphasisTarget, rc.deEmphasisSmoothing, 1e-7f);
            deEmphasisRamp[i] = deEmphasis;
            mix = glide (mix, mixTarget, rc.mixSmoothing, 1e-7f);
            mixRamp[i] = mix;
        }
    }
    if (anyActive || ! sumsClear)
        for (int c = 0; c < 2; ++c)
            std::fill_n (harmonicSum[c], n, 0.0f);
    if (! monitorSumsClear)
    {
        for (int c = 0; c < 2; ++c)
        {
            std::fill_n (soloSum[c], kFrameLength, 0.0f);
            std::fill_n (listenSum[c], kFrameLength, 0.0f);
        }
        monitorSumsClear = true;
    }

    for (int b = 0; b < numBands; ++b)
    {
        Band& band = bands[b];
        if (band.idle)
        {
            band.meter.decayIdle (n, rc);
            band.soloFade = towards (band.soloFade, band.solo, static_cast<float> (n) * rc.monitorFadeStep);
            band.listenFade = towards (band.listenFade, band.listen, static_cast<float> (n) * rc.monitorFadeStep);
        }
        else
        {
            advanceBandRamps (b, n);
            // Only a band with a solo or listen fade above 0 adds to those sums.
            monitorSumsClear = monitorSumsClear && ! monitoredRun[b];
        }
    }
    bool active[kPacks] {};
    for (int b = 0; b < numBands; ++b)
        active[packOf (b)] = active[packOf (b)] || ! bands[b].idle;
    if (anyActive)
    {
        processChannels (active, inL, inR, n);
        const auto plainStereo = [this] (int b) {
            const bool routed = b < numBands && ! bands[b].idle;
            return routed && bands[b].channel == kStereo && ! monitoredRun[b];
        };
        for (int b = 0, slot = 0; b < numBands; ++b)
            if (bands[b].idle)
                continue;
            else if (b % kBandsPerPack == 0 && plainStereo (b) && plainStereo (b + 1))
            {
                finishStereoPair (b, slot, left, right, n);
                slot += 2, ++b;
            }
            else
                finishBand (b, slot++, left, right, n);
        measureBands (n);
    }
    sumsClear = ! anyActive;

    for (int i = 0; i < n; ++i)
    {
        left[i] = cleanSample (left[i]);
        right[i] = cleanSample (right[i]);
    }
    bool touched = air.process (left, right, n);

    // In locals: stores to the outputs could otherwise alias them.
    const float g = rc.measurementDecay;
    float power = outputPower, harmonicPower = outputHarmonicPower;
    if (sumsClear && harmonicPower == 0.0f)
        for (int i = 0; i < n; ++i) // the harmonic power stays 0
            power = g * power + (1.0f - g) * 0.5f * (left[i] * left[i] + right[i] * right[i]);
    else
        for (int i = 0; i < n; ++i)
        {
            power = g * power + (1.0f - g) * 0.5f * (left[i] * left[i] + right[i] * right[i]);
            harmonicPower = g * harmonicPower
                            + (1.0f - g) * 0.5f * (harmonicSum[0][i] * harmonicSum[0][i] + harmonicSum[1][i] * harmonicSum[1][i]);
        }
    outputPower = flushTiny (power);
    outputHarmonicPower = flushTiny (harmonicPower);

    if (soloFade > 0.0f || listenFade > 0.0f || anySolo || anyListen)
    {
        touched = true;
        for (int i = 0; i < n; ++i)
        {
            soloFade = towards (soloFade, anySolo, rc.monitorFadeStep);
            listenFade = towards (listenFade, anyListen, rc.monitorFadeStep);
            left[i] = (left[i] * (1.0f - soloFade) + soloSum[0][i]) * (1.0f - listenFade) + listenClip (listenSum[0][i]);
            right[i] = (right[i] * (1.0f - soloFade) + soloSum[1][i]) * (1.0f - listenFade)
                       + listenClip (listenSum[1][i]);
        }
    }

    if (touched)
        for (int i = 0; i < n; ++i)
        {
            left[i] = cleanSample (left[i]);
            right[i] = cleanSample (right[i]);
        }
}

} // namespace veltrane::dsp

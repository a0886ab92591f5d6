#include "dsp/AirExciter.h"

#include "dsp/BandFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrane::dsp
{

// The recursions here rarely hold tiny values (Tiny::rare).
namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Damping of the filter sections: Q 0.71, and the Q 0.54 / 1.31 pair of a
// fourth-order Butterworth cascade.
constexpr float kDampQ071 = 1.4084507f;
constexpr float kDampQ054 = 1.8518518f;
constexpr float kDampQ131 = 0.76335883f;

constexpr float kShelfCutoffs[3] = { 3000.0f, 10000.0f, 18000.0f };
constexpr float kShelfDamping[3] = { 1.8181818f, 1.8181818f, 1.6666666f };
constexpr float kTopShelfShare = -0.45f; // the 18 kHz shelf dips against the high air

constexpr float kVoiceDrive = 0.7f;

// The adaptive factors: how brightness, transients and loud upper bands hold the air back.
constexpr float kBrightnessKnee = 0.55f; // share of content above 4.5 kHz the guard starts at
constexpr float kBrightnessSlope = 4.0f;
constexpr float kTransientDepth = 0.6f; // how far a transient (fast above slow) lowers a factor
constexpr float kLoudnessSlope = 3.0f;  // how fast a loud upper band lowers its factor
constexpr float kEnvelopeFloor = 1e-5f; // keeps the envelope ratios finite in silence

// Shelf gains at full amount, and the share of them that never adapts.
constexpr float kMidShelfMaxDb = 12.0f;
constexpr float kHighShelfMaxDb = 14.0f;
constexpr float kFixedShelfShare = 0.35f;
constexpr int kShelfUpdateInterval = 4; // samples between shelf coefficient updates

// Exciter mix at full amount, and the voice floor as a share of the full-band envelope.
constexpr float kMidVoiceMix = 0.5f;
constexpr float kHighVoiceMix = 0.6f;
constexpr float kVoiceFloorShare = 0.1f;

// exp(-1 / (ms in samples))
float timeCoef (float ms, float s)
{
    return std::exp (-1.0f / (ms * s * 0.001f));
}

float onePolePole (float cutoffHz, float s)
{
    return std::exp (-2.0f * kPi * std::min (cutoffHz, 0.49f * s) / s);
}

// std::max(a, b) lane by lane, unordered cases included.
inline Lanes maxOf (Lanes a, Lanes b) noexcept { return pick (a < b, b, a); }

inline Lanes follow (Lanes env, Lanes a, float attack, float release) noexcept
{
    return flushTiny<Tiny::rare> (a + (env - a) * pick (env < a, attack, splat (release)));
}

struct SectionTuning
{
    float a1, a2, a3, k;
};

SectionTuning tuneSection (float cutoffHz, float damping, float s)
{
    float fc = std::min (cutoffHz, 0.42f * s);
    if (fc < 5.0f)
        fc = 5.0f;
    const float g = std::tan (kPi * fc / s);
    const float a1 = 1.0f / ((g + damping) * g + 1.0f);
    const float a2 = a1 * g;
    return { a1, a2, a2 * g, damping };
}

} // namespace

AirExciter::AirExciter()
{
    prepare (48000.0);
}

void AirExciter::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0; // never divide by a non-positive rate
    const float s = static_cast<float> (sampleRate);

    // Each voice: highpass, a fourth-order lowpass, the shaper, a fourth-order
    // highpass and a lowpass.
    const SheenTuning* tunings[kLaneCount] = { &kMidTuning, &kHighTuning, &kMidTuning, &kHighTuning };
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        const SheenTuning& t = *tunings[lane];
        const SectionTuning sections[kVoiceSections] = {
            tuneSection (t.highpassHz, kDampQ071, s),
            tuneSection (t.lowpassHz, kDampQ054, s),
            tuneSection (t.lowpassHz, kDampQ131, s),
            tuneSection (t.lowpassHz, kDampQ054, s),
            tuneSection (t.lowpassHz, kDampQ131, s),
            tuneSection (t.postHighpassHz, kDampQ054, s),
            tuneSection (t.postHighpassHz, kDampQ131, s),
            tuneSection (t.postLowpassHz, kDampQ071, s),
        };
        for (int i = 0; i < kVoiceSections; ++i)
        {
            voiceSections[i].a1[lane] = sections[i].a1;
            voiceSections[i].a2[lane] = sections[i].a2;
            voiceSections[i].a3[lane] = sections[i].a3;
            voiceSections[i].k[lane] = sections[i].k;
        }
        cubicShare[lane] = t.cubicShare;
        quadraticShare[lane] = 1.0f - t.cubicShare;
    }

    const float poles[kLaneCount] = { onePolePole (4500.0f, s), 0.0f, onePolePole (2500.0f, s),
                                      onePolePole (7000.0f, s) };
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        detectorPole[lane] = poles[lane];
        detectorFeed[lane] = 1.0f - poles[lane];
    }
    for (int i = 0; i < 3; ++i)
        shelfTans[i] = std::tan (kPi * std::min (kShelfCutoffs[i], 0.45f * s) / s);

    fastAttack = timeCoef (0.3f, s);
    fastRelease = timeCoef (25.0f, s);
    slowAttack = timeCoef (40.0f, s);
    slowRelease = timeCoef (250.0f, s);
    voiceAttack = timeCoef (0.5f, s);
    voiceRelease = timeCoef (40.0f, s);
    airPowerCoef = timeCoef (100.0f, s);
    smoothCoef = timeCoef (30.0f, s);
    reset();
}

void AirExciter::reset()
{
    for (auto& section : voiceSections)
        section.s1 = section.s2 = Lanes {};
    voiceEnvelope = Lanes {};
    for (int i = 0; i < 3; ++i)
        shelfS1[i] = shelfS2[i] = Lanes {};
    detectorLow[0] = detectorLow[1] = Lanes {};
    fastEnvelopes = slowEnvelopes = Lanes {};
    midShelfDb = highShelfDb = 0.0f;
    airPower = 0.0f;
    shelfCountdown = 0;
    midAmount = midTarget;
    highAmount = highTarget;
    midFactor = highFactor = 1.0f;
    updateShelves (0.0f, 0.0f);
    resetDone = true;
}

void AirExciter::setAmounts (float mid, float high) noexcept
{
    auto curve = [] (float a) {
        a = a > 0.0f ? std::min (a, 1.0f) : 0.0f; // NaN counts as 0
        const float rest = 1.0f - a;
        return 1.0f - rest * rest;
    };
    midTarget = curve (mid);
    highTarget = curve (high);
}

void AirExciter::computeShelf (ShelfCoefs& c, float shelfTan, float k, float gainDb) const noexcept
{
    const float A = std::pow (10.0f, gainDb / 40.0f);
    const float g = std::sqrt (A) * shelfTan;
    c.a1 = 1.0f / ((g + k) * g + 1.0f);
    c.a2 = c.a1 * g;
    c.a3 = c.a2 * g;
    c.m0 = A * A;
    c.m1 = k * (1.0f - A) * A;
    c.m2 = 1.0f - A * A;
}

void AirExciter::updateShelves (float midDb, float highDb) noexcept
{
    const float gains[3] = { midDb, highDb, kTopShelfShare * highDb };
    for (int i = 0; i < 3; ++i)
    {
        const ShelfCoefs& c = shelfCoefs[i];
        computeShelf (shelfCoefs[i], shelfTans[i], kShelfDamping[i], gains[i]);
        shelfLanes[i] = { splat (c.a1), splat (c.a2), splat (c.a3), splat (c.m0), splat (c.m1), splat (c.m2) };
    }
    shelvesChanged = true;
}

// Amount smoothing, detectors, adaptive factors and shelf gains: everything
// the voices and shelves of a sample are steered by.
void AirExciter::controlPass (const float* left, const float* right, int n, RunScratch& r) noexcept
{
    int sets = 0;
    shelvesChanged = false;
    for (int i = 0; i < n; ++i)
    {
        const float xl = left[i], xr = right[i];
        r.in[i] = Lanes { xl, xr, 0.0f, 0.0f };
        r.voiceIn[i] = Lanes { xl, xl, xr, xr };

        auto smooth = [this] (float current, float target) {
            const float next = target + (current - target) * smoothCoef;
            return std::fabs (next - target) < 1e-7f ? target : next;
        };
        midAmount = smooth (midAmount, midTarget);
        highAmount = smooth (highAmount, highTarget);

        // Detectors: content above 4.5 kHz against the full band, and the
        // two upper bands each exciter listens to. Lane 1 has no lowpass, so
        // it reads the full band.
        const LaneMask filtered = { -1, 0, -1, -1 };
        Lanes peak {};
        for (int c = 0; c < 2; ++c)
        {
            const Lanes x = splat (c == 0 ? xl : xr);
            Lanes& low = detectorLow[c];
            low = (Lanes) ((LaneMask) flushTiny<Tiny::rare> (detectorFeed * x + detectorPole * low) & filtered);
            peak = maxOf (peak, absOf (x - low));
        }
        fastEnvelopes = follow (fastEnvelopes, peak, fastAttack, fastRelease);
        slowEnvelopes = follow (slowEnvelopes, peak, slowAttack, slowRelease);

        // Already bright material needs less air.
        const float brightness = fastEnvelopes[0] / (fastEnvelopes[1] + kEnvelopeFloor);
        const float guard = 1.0f / (1.0f + kBrightnessSlope * std::max (0.0f, brightness - kBrightnessKnee));

        // Transients (fast above slow) and loud upper bands lower the factor
        // (lanes 2 and 3: mid and high).
        const Lanes fast = fastEnvelopes, slow = slowEnvelopes;
        const Lanes ratio = (slow + kEnvelopeFloor) / (fast + kEnvelopeFloor);
        const Lanes rr = pick (ratio < 1.0f, ratio, splat (1.0f));
        const Lanes factors = guard * (1.0f - kTransientDepth * (1.0f - rr * rr)) / (1.0f + kLoudnessSlope * maxOf (fast, slow));
        midFactor = factors[2];
        highFactor = factors[3];

        // Shelf gains fall at once and recover over 30 ms.
        auto glide = [this] (float current, float target) {
            return current > target ? target : target + (current - target) * smoothCoef;
        };
        constexpr float adaptive = 1.0f - kFixedShelfShare;
        midShelfDb = glide (midShelfDb, kMidShelfMaxDb * midAmount * (kFixedShelfShare + adaptive * midFactor));
        highShelfDb = glide (highShelfDb, kHighShelfMaxDb * highAmount * (kFixedShelfShare + adaptive * highFactor));

        if (--shelfCountdown < 0)
        {
            updateShelves (midShelfDb, highShelfDb);
            shelfCountdown = kShelfUpdateInterval - 1;
        }
        if (i == 0 || shelvesChanged)
        {
            for (int k = 0; k < 3; ++k)
                r.shelfSets[sets * 3 + k] = shelfLanes[k];
            ++sets;
            shelvesChanged = false;
        }
        r.shelfSet[i] = static_cast<std::uint8_t> (sets - 1);

        r.floor[i] = splat (kVoiceFloorShare * fastEnvelopes[1]);
        const float midMix = kMidVoiceMix * midAmount * midFactor;
        const float highMix = kHighVoiceMix * highAmount * highFactor;
        r.mix[i] = Lanes { midMix, highMix, midMix, highMix };
    }
}

void AirExciter::shelfPass (RunScratch& r, int n) noexcept
{
    Lanes s1[3], s2[3];
    for (int k = 0; k < 3; ++k)
        s1[k] = shelfS1[k], s2[k] = shelfS2[k];
    for (int i = 0; i < n; ++i)
    {
        const ShelfLanes* set = r.shelfSets + 3 * r.shelfSet[i];
        Lanes o = r.in[i];
        for (int k = 0; k < 3; ++k)
        {
            const ShelfLanes& c = set[k];
            Lanes low;
            const Lanes band = svfStep<Tiny::rare> (o, c.a1, c.a2, c.a3, s1[k], s2[k], low);
            o = c.m0 * o + c.m1 * band + c.m2 * low;
        }
        r.shelved[i] = o;
    }
    for (int k = 0; k < 3; ++k)
        shelfS1[k] = s1[k], shelfS2[k] = s2[k];
}

// The four voices: band-limit, normalise by the envelope, shape with
// Chebyshev polynomials, band-limit again. Two loops, so each carries only
// a few recursions and successive samples overlap.
void AirExciter::voicePass (RunScratch& r, int n) noexcept
{
    VoiceSection v[kVoiceSections];
    for (int k = 0; k < kVoiceSections; ++k)
        v[k] = voiceSections[k];

    for (int i = 0; i < n; ++i)
    {
        const Lanes x = r.voiceIn[i];
        Lanes low;
        const Lanes band = svfStep<Tiny::rare> (x, v[0].a1, v[0].a2, v[0].a3, v[0].s1, v[0].s2, low);
        Lanes y = x - v[0].k * band - low;
        for (int k = 1; k <= 4; ++k)
        {
            svfStep<Tiny::rare> (y, v[k].a1, v[k].a2, v[k].a3, v[k].s1, v[k].s2, low);
            y = low;
        }
        r.voice[i] = y;
    }

    Lanes envelope = voiceEnvelope;
    for (int i = 0; i < n; ++i)
    {
        const Lanes y = r.voice[i];
        envelope = follow (envelope, absOf (y), voiceAttack, voiceRelease);

        // Normalised by the band's own level, so the polynomials see a steady range.
        const Lanes u = clampOf (kVoiceDrive * y / (r.floor[i] + envelope + 1e-6f), -1.0f, 1.0f);
        const Lanes chebyshev3 = 4.0f * u * u * u - 3.0f * u;
        const Lanes chebyshev2 = 2.0f * u * u - 1.0f;
        Lanes z = (cubicShare * chebyshev3 + quadraticShare * chebyshev2) * envelope;

        Lanes low;
        for (int k = 5; k <= 6; ++k)
        {
            const Lanes band = svfStep<Tiny::rare> (z, v[k].a1, v[k].a2, v[k].a3, v[k].s1, v[k].s2, low);
            z = z - v[k].k * band - low;
        }
        svfStep<Tiny::rare> (z, v[7].a1, v[7].a2, v[7].a3, v[7].s1, v[7].s2, low);
        r.voice[i] = low;
    }
    voiceEnvelope = envelope;

    for (int k = 0; k < kVoiceSections; ++k)
        voiceSections[k] = v[k];
}

void AirExciter::mixPass (float* left, float* right, int n, const RunScratch& r) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const Lanes w = r.mix[i] * r.voice[i];
        const float ol = r.shelved[i][0] + w[0] + w[1];
        const float or_ = r.shelved[i][1] + w[2] + w[3];
        const float dl = ol - r.in[i][0];
        const float dr = or_ - r.in[i][1];
        const float added = dl * dl + dr * dr;
        left[i] = ol;
        right[i] = or_;
        const float power = airPowerCoef * airPower + (1.0f - airPowerCoef) * 0.5f * added;
        airPower = flushTiny (power);
    }
}

bool AirExciter::process (float* left, float* right, int numSamples) noexcept
{
    if (midTarget == 0.0f && highTarget == 0.0f && midAmount == 0.0f && highAmount == 0.0f)
    {
        if (! resetDone)
            reset();
        airPower = 0.0f;
        airLevel = 0.0f;
        return false;
    }
    resetDone = false;

    RunScratch r;
    for (int start = 0; start < numSamples; start += kRun)
    {
        const int n = std::min (kRun, numSamples - start);
        controlPass (left + start, right + start, n, r);
        shelfPass (r, n);
        voicePass (r, n);
        mixPass (left + start, right + start, n, r);
    }
    airLevel = std::sqrt (airPower);
    return true;
}

} // namespace veltrane::dsp

#include "dsp/AirExciter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

// Correctly rounded in every lane, as std::sqrt is.
inline Lanes sqrtOf (Lanes v) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_sqrtps (v);
#else
    return Lanes { std::sqrt (v[0]), std::sqrt (v[1]), std::sqrt (v[2]), std::sqrt (v[3]) };
#endif
}

// Four successive samples of a per-sample array.
inline Lanes load4 (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store4 (float* p, Lanes v) noexcept { std::memcpy (p, &v, sizeof v); }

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
        const SectionTuning sections[airvoices::kSections] = {
            tuneSection (t.highpassHz, kDampQ071, s),
            tuneSection (t.lowpassHz, kDampQ054, s),
            tuneSection (t.lowpassHz, kDampQ131, s),
            tuneSection (t.lowpassHz, kDampQ054, s),
            tuneSection (t.lowpassHz, kDampQ131, s),
            tuneSection (t.postHighpassHz, kDampQ054, s),
            tuneSection (t.postHighpassHz, kDampQ131, s),
            tuneSection (t.postLowpassHz, kDampQ071, s),
        };
        for (int i = 0; i < airvoices::kSections; ++i)
        {
            airvoices::Section& v = voices.sections[i];
            v.a1[lane] = sections[i].a1;
            v.a2[lane] = sections[i].a2;
            v.a3[lane] = sections[i].a3;
            v.k[lane] = sections[i].k;
        }
        voices.cubicShare[lane] = t.cubicShare;
        voices.quadraticShare[lane] = 1.0f - t.cubicShare;
    }

    const float poles[kLaneCount] = { onePolePole (4500.0f, s), 0.0f, onePolePole (2500.0f, s),
                                      onePolePole (7000.0f, s) };
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        detectors.pole[lane] = poles[lane];
        detectors.feed[lane] = 1.0f - poles[lane];
    }
    for (int i = 0; i < 3; ++i)
        shelfTans[i] = std::tan (kPi * std::min (kShelfCutoffs[i], 0.45f * s) / s);
    shelfGainsKnown = false;

    detectors.fastAttack = timeCoef (0.3f, s);
    detectors.fastRelease = timeCoef (25.0f, s);
    detectors.slowAttack = timeCoef (40.0f, s);
    detectors.slowRelease = timeCoef (250.0f, s);
    voices.attack = timeCoef (0.5f, s);
    voices.release = timeCoef (40.0f, s);
    airPowerCoef = timeCoef (100.0f, s);
    smoothCoef = timeCoef (30.0f, s);
    writeVoiceHalves();
    reset();
}

void AirExciter::reset()
{
    for (auto& section : voices.sections)
        section.s1 = section.s2 = Lanes {};
    voices.envelope = Lanes {};
    for (int i = 0; i < 3; ++i)
        shelfS1[i] = shelfS2[i] = Lanes {};
    detectors.low[0] = detectors.low[1] = Lanes {};
    detectors.fast = detectors.slow = Lanes {};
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

// pow is the costly part, so a shelf whose gain kept its bits keeps its
// amplitude; the rest runs for the three shelves at once, one per lane.
bool AirExciter::updateShelves (float midDb, float highDb) noexcept
{
    const float gains[3] = { midDb, highDb, kTopShelfShare * highDb };
    bool changed = false;
    for (int i = 0; i < 3; ++i)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t> (gains[i]);
        if (shelfGainsKnown && bits == shelfGainBits[i])
            continue;
        shelfAmplitudes[i] = std::pow (10.0f, gains[i] / 40.0f);
        shelfGainBits[i] = bits;
        changed = true;
    }
    shelfGainsKnown = true;
    if (! changed)
        return false;

    const Lanes A = { shelfAmplitudes[0], shelfAmplitudes[1], shelfAmplitudes[2], 1.0f };
    const Lanes k = { kShelfDamping[0], kShelfDamping[1], kShelfDamping[2], 0.0f };
    const Lanes g = sqrtOf (A) * shelfTans;
    ShelfLanes& c = shelfCoefs;
    c.a1 = 1.0f / ((g + k) * g + 1.0f);
    c.a2 = c.a1 * g;
    c.a3 = c.a2 * g;
    c.m0 = A * A;
    c.m1 = k * (1.0f - A) * A;
    c.m2 = 1.0f - A * A;
    return true;
}

// Each shelf's coefficients in every lane; the voices' halves of a set
// change only with the rate (writeVoiceHalves).
void AirExciter::writeSet (ShelfLanes* set) const noexcept
{
    const ShelfLanes& c = shelfCoefs;
    for (int k = 0; k < 3; ++k)
    {
        ShelfLanes& s = set[k];
        s.a1 = splat (c.a1[k]), s.a2 = splat (c.a2[k]), s.a3 = splat (c.a3[k]);
        s.m0 = splat (c.m0[k]), s.m1 = splat (c.m1[k]), s.m2 = splat (c.m2[k]);
    }
}

// The voices' halves of every set. Their output factors serve only the first
// place, a highpass: x - k band - low.
void AirExciter::writeVoiceHalves() noexcept
{
    for (int i = 0; i < 3 * (kRun / 4 + 1); ++i)
    {
        const airvoices::Section& v = voices.sections[i % 3];
        ShelfLanes& s = scratch.shelfSets[i];
        s.voiceA1 = v.a1, s.voiceA2 = v.a2, s.voiceA3 = v.a3;
        s.voiceM0 = splat (1.0f), s.voiceM1 = -v.k, s.voiceM2 = splat (-1.0f);
    }
}

void AirExciter::amountPass (int n, RunScratch& r) noexcept
{
    float mid = midAmount, high = highAmount;
    const float midGoal = midTarget, highGoal = highTarget, coef = smoothCoef;
    if (mid == midGoal && high == highGoal) // settled: each step gives the target again
    {
        std::fill_n (r.midAmount, n, midGoal);
        std::fill_n (r.highAmount, n, highGoal);
        return;
    }
    auto smooth = [coef] (float current, float target) {
        const float next = target + (current - target) * coef;
        return std::fabs (next - target) < 1e-7f ? target : next;
    };
    for (int i = 0; i < n; ++i)
    {
        r.midAmount[i] = mid = smooth (mid, midGoal);
        r.highAmount[i] = high = smooth (high, highGoal);
    }
    midAmount = mid, highAmount = high;
}

// The adaptive factors and what follows from them, four samples at a time
// (none depends on another sample). Past n the lanes compute unused values.
void AirExciter::factorPass (int n, RunScratch& r) noexcept
{
    constexpr float adaptive = 1.0f - kFixedShelfShare;
    for (int i = 0; i < n; i += kLaneCount)
    {
        // Four samples of each envelope.
        const Lanes (*e)[2] = r.envelopes + i;
        const Lanes f01 = __builtin_shufflevector (e[0][0], e[1][0], 0, 4, 1, 5), f23 = __builtin_shufflevector (e[2][0], e[3][0], 0, 4, 1, 5);
        const Lanes g01 = __builtin_shufflevector (e[0][0], e[1][0], 2, 6, 3, 7), g23 = __builtin_shufflevector (e[2][0], e[3][0], 2, 6, 3, 7);
        const Lanes s01 = __builtin_shufflevector (e[0][1], e[1][1], 2, 6, 3, 7), s23 = __builtin_shufflevector (e[2][1], e[3][1], 2, 6, 3, 7);
        const Lanes bright = __builtin_shufflevector (f01, f23, 0, 1, 4, 5), full = __builtin_shufflevector (f01, f23, 2, 3, 6, 7);
        const Lanes midFast = __builtin_shufflevector (g01, g23, 0, 1, 4, 5), highFast = __builtin_shufflevector (g01, g23, 2, 3, 6, 7);
        const Lanes midSlow = __builtin_shufflevector (s01, s23, 0, 1, 4, 5), highSlow = __builtin_shufflevector (s01, s23, 2, 3, 6, 7);

        // Already bright material needs less air.
        const Lanes brightness = bright / (full + kEnvelopeFloor);
        const Lanes over = brightness - kBrightnessKnee;
        const Lanes guard = 1.0f / (1.0f + kBrightnessSlope * pick (0.0f < over, over, 0.0f));

        // Transients (fast above slow) and loud upper bands lower the factor.
        auto factor = [guard] (Lanes fast, Lanes slow) {
            const Lanes ratio = (slow + kEnvelopeFloor) / (fast + kEnvelopeFloor);
            const Lanes rr = pick (ratio < 1.0f, ratio, splat (1.0f));
            return guard * (1.0f - kTransientDepth * (1.0f - rr * rr)) / (1.0f + kLoudnessSlope * maxOf (fast, slow));
        };
        const Lanes midF = factor (midFast, midSlow);
        const Lanes highF = factor (highFast, highSlow);
        const Lanes midA = load4 (r.midAmount + i), highA = load4 (r.highAmount + i);
        store4 (r.midFactor + i, midF);
        store4 (r.highFactor + i, highF);
        store4 (r.midShelfTarget + i, kMidShelfMaxDb * midA * (kFixedShelfShare + adaptive * midF));
        store4 (r.highShelfTarget + i, kHighShelfMaxDb * highA * (kFixedShelfShare + adaptive * highF));
        store4 (r.midMix + i, kMidVoiceMix * midA * midF);
        store4 (r.highMix + i, kHighVoiceMix * highA * highF);
        store4 (r.floor + i, kVoiceFloorShare * full);

        // The glide waits on each sample before; interleaved with the
        // factors of the next samples, its wait overlaps their work.
        shelfGainPass (i, std::min (i + kLaneCount, n), r);
    }
    midFactor = r.midFactor[n - 1];
    highFactor = r.highFactor[n - 1];
}

// Shelf gains fall at once and recover over 30 ms; the coefficients follow
// every few samples. Samples from to to of a run, the first starting it.
void AirExciter::shelfGainPass (int from, int to, RunScratch& r) noexcept
{
    float mid = midShelfDb, high = highShelfDb;
    const float coef = smoothCoef;
    auto glide = [coef] (float current, float target) {
        return current > target ? target : target + (current - target) * coef;
    };
    int countdown = shelfCountdown, sets = from == 0 ? 0 : r.setCount;
    for (int i = from; i < to; ++i)
    {
        mid = glide (mid, r.midShelfTarget[i]);
        high = glide (high, r.highShelfTarget[i]);
        bool moved = i == 0;
        if (--countdown < 0)
        {
            moved = updateShelves (mid, high) || moved;
            countdown = kShelfUpdateInterval - 1;
        }
        if (moved)
            writeSet (r.shelfSets + 3 * sets++);
        r.shelfSet[i] = static_cast<std::uint8_t> (sets - 1);
    }
    midShelfDb = mid, highShelfDb = high;
    shelfCountdown = countdown;
    r.setCount = sets;
}

void AirExciter::mixPass (float* left, float* right, int n, const RunScratch& r) noexcept
{
    const float keep = airPowerCoef, share = (1.0f - airPowerCoef) * 0.5f;
    float power = airPower;
    for (int i = 0; i < n; ++i)
    {
        const Lanes w = Lanes { r.midMix[i], r.highMix[i], r.midMix[i], r.highMix[i] } * r.voice[i];
        const float ol = r.shelved[i][0] + w[0] + w[1];
        const float or_ = r.shelved[i][1] + w[2] + w[3];
        const float dl = ol - left[i];
        const float dr = or_ - right[i];
        const float added = dl * dl + dr * dr;
        left[i] = ol;
        right[i] = or_;
        power = flushTiny (keep * power + share * added);
    }
    airPower = power;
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

    RunScratch& r = scratch;
    const airvoices::WideRun wideVoices = airvoices::wideRun();
    const airvoices::WideDetectors wideDetectors = airvoices::wideDetectors();
    for (int start = 0; start < numSamples; start += kRun)
    {
        const int n = std::min (kRun, numSamples - start);
        float* const l = left + start;
        float* const rt = right + start;
        // Detectors: content above 4.5 kHz against the full band, and the two
        // upper bands each exciter listens to.
        (wideDetectors != nullptr ? wideDetectors : airvoices::runDetectors) (detectors, l, rt, r.envelopes, n);
        amountPass (n, r);
        factorPass (n, r);
        (wideVoices != nullptr ? wideVoices : airvoices::run) (voices, { r.shelfSets, r.shelfSet, shelfS1, shelfS2, r.shelved },
                                                               l, rt, r.floor, r.voice, n);
        mixPass (l, rt, n, r);
    }
    airLevel = std::sqrt (airPower);
    return true;
}

} // namespace veltrane::dsp

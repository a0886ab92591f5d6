/*
 * Adds high-frequency content to a stereo signal through three high shelves in series and two
 * voices that shape band-limited copies of the input into harmonics. For each sample, process
 * smooths the amounts, follows the level of several bands, turns those envelopes into two factors,
 * and sets the shelf gains and voice mixes from them. Both channels share the envelopes, factors
 * and shelf coefficients, while the filter memories are kept per channel. prepare must come before
 * process, because it derives the coefficients from the sample rate; it ends in reset, which also
 * takes over the amounts last given to setAmounts.
 */
#pragma once

// The air exciter as it was first written: one sample and one channel at a
// time, plain floats. Kept for the tests as the reference the lane form of
// dsp/AirExciter must match within float rounding.

#include "dsp/AirExciter.h"
#include "dsp/BandFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrane::dsp::test
{

namespace scalar_air
{

constexpr float kPi = std::numbers::pi_v<float>;

// Damping of the filter sections: Q 0.71, and the Q 0.54 / 1.31 pair of a
// fourth-order Butterworth cascade.
constexpr float kDampQ071 = 1.4084507f;
constexpr float kDampQ054 = 1.8518518f;
constexpr float kDampQ131 = 0.76335883f;

constexpr float kShelfCutoffs[3] = { 3000.0f, 10000.0f, 18000.0f };
// Damping is 1/Q, so these are Q 0.55, 0.55 and 0.6.
constexpr float kShelfDamping[3] = { 1.8181818f, 1.8181818f, 1.6666666f };
constexpr float kTopShelfShare = -0.45f; // the 18 kHz shelf dips against the high air

constexpr float kVoiceDrive = 0.7f;

// exp(-1 / (ms in samples))
inline float timeCoef (float ms, float s)
{
    // After that many samples the remaining distance has shrunk to 1/e: 30 ms at 48 kHz is 1440
    // samples, a coefficient of about 0.9993.
    return std::exp (-1.0f / (ms * s * 0.001f));
}

inline float onePolePole (float cutoffHz, float s)
{
    return std::exp (-2.0f * kPi * std::min (cutoffHz, 0.49f * s) / s);
}

inline float follow (float env, float a, float attack, float release) noexcept
{
    // The coefficient is the part of the old distance that is kept, so a smaller one moves faster:
    // env 0, a 1 and attack 0.9 give 0.1.
    return flushTiny (a + (env - a) * (env < a ? attack : release));
}

inline float onePole (float& state, float x, float pole) noexcept
{
    // The two weights sum to 1, so a constant passes at unity gain. The detectors rely on this
    // when they subtract the result from x to get a highpass.
    state = flushTiny ((1.0f - pole) * x + pole * state);
    return state;
}

} // namespace scalar_air

using namespace scalar_air;

class ScalarAirExciter
{
public:
    struct SheenTuning
    {
        float highpassHz;
        float lowpassHz;
        float postHighpassHz;
        float postLowpassHz;
        float cubicShare; // share of the 3rd Chebyshev polynomial against the 2nd
    };

    static constexpr SheenTuning kMidTuning { 2000.0f, 5000.0f, 3500.0f, 9000.0f, 0.35f };
    static constexpr SheenTuning kHighTuning { 5000.0f, 8000.0f, 9000.0f, 14500.0f, 0.0f };

    // State-variable filter section in the trapezoidal form.
    struct FilterSection
    {
        float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        void tune (float cutoffHz, float damping, float sampleRate);
        void clear() noexcept { s1 = s2 = 0.0f; }
        float lowpass (float x) noexcept;
        float highpass (float x) noexcept;
    };

    // One exciter voice: band-limit, normalise by its envelope, shape with
    // Chebyshev polynomials, band-limit the result again.
    struct Sheen
    {
        // The index fixes the role: 0 is a highpass, 1 to 4 are lowpasses, 5 and 6 highpasses, 7 a
        // lowpass. set and process must agree on it.
        static constexpr int kSections = 8;

        FilterSection sections[kSections];
        float envelope = 0.0f;
        float cubicShare = 0.0f;

        void set (double sampleRate, const SheenTuning& tuning);
        void clear() noexcept;
        float process (float x, float drive, float floor, float attack, float release) noexcept;
    };

    void prepare (double sampleRate);
    void reset();

    // Amounts 0..1; each target is 1 - (1 - a)^2, so half the control gives 0.75.
    void setAmounts (float mid, float high) noexcept;

    // Recomputes the three shelves for the mid and high gains in dB.
    void updateShelves (float midDb, float highDb) noexcept;

    // In place. Leaves the audio untouched while both amounts are 0.
    void process (float* left, float* right, int numSamples) noexcept;

    // RMS of the signal the exciter adds (output minus input).
    float getAirLevel() const noexcept { return airLevel; }

    float getMidTarget() const noexcept { return midTarget; }
    float getHighTarget() const noexcept { return highTarget; }
    float getMidShelfDb() const noexcept { return midShelfDb; }
    float getHighShelfDb() const noexcept { return highShelfDb; }
    float getMidFactor() const noexcept { return midFactor; }
    float getHighFactor() const noexcept { return highFactor; }

private:
    // A state-variable high shelf's shared coefficients.
    struct ShelfCoefs
    {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        // These defaults pass the input through unchanged.
        float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    };

    struct ShelfState
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    // Envelope follower pair with shared attack and release coefficients.
    struct EnvelopePair
    {
        // Two bands, not two channels: each is fed the louder of left and right.
        float first = 0.0f, second = 0.0f;
    };

    struct Channel
    {
        ShelfState shelves[3];
        Sheen midVoice, highVoice;
        float lp4500 = 0.0f, lp2500 = 0.0f, lp7000 = 0.0f;
    };

    static float shelf (const ShelfCoefs& c, ShelfState& st, float x) noexcept;
    void computeShelf (ShelfCoefs& c, float cutoffHz, float damping, float gainDb) const noexcept;

    Channel channels[2];
    ShelfCoefs shelfCoefs[3];
    float pole4500 = 0.0f, pole2500 = 0.0f, pole7000 = 0.0f;

    // Envelope coefficients.
    float fastAttack = 0.0f, fastRelease = 0.0f;
    float slowAttack = 0.0f, slowRelease = 0.0f;
    float voiceAttack = 0.0f, voiceRelease = 0.0f;
    float airPowerCoef = 0.0f;
    float smoothCoef = 0.0f; // shelf gain rise and amount smoothing

    EnvelopePair bandFast, bandSlow; // (below 2500 Hz removed, below 7000 Hz removed)
    EnvelopePair detector;           // fast envelopes of (above 4500 Hz, full band)

    float midShelfDb = 0.0f, highShelfDb = 0.0f;
    float midAmount = 0.0f, highAmount = 0.0f;
    float midTarget = 0.0f, highTarget = 0.0f;
    float midFactor = 1.0f, highFactor = 1.0f;
    // Kept across calls, so the moments at which the shelves are recomputed do not depend on the
    // block sizes.
    int shelfCountdown = 0;
    float airPower = 0.0f, airLevel = 0.0f;
    // True while the state is as reset left it, so that a run of bypassed blocks resets only once.
    bool resetDone = true;
    double sampleRate = 48000.0;
};

inline void ScalarAirExciter::FilterSection::tune (float cutoffHz, float damping, float s)
{
    // The upper limit keeps the tangent away from its pole at half the sample rate: at 32 kHz a
    // cutoff of 14500 Hz becomes 13440 Hz.
    float fc = std::min (cutoffHz, 0.42f * s);
    if (fc < 5.0f)
        fc = 5.0f;
    k = damping;
    g = std::tan (kPi * fc / s);
    a1 = 1.0f / ((g + k) * g + 1.0f);
    a2 = a1 * g;
    a3 = a2 * g;
}

inline float ScalarAirExciter::FilterSection::lowpass (float x) noexcept
{
    float low;
    svfStep (x, a1, a2, a3, s1, s2, low);
    return low;
}

inline float ScalarAirExciter::FilterSection::highpass (float x) noexcept
{
    float low;
    const float band = svfStep (x, a1, a2, a3, s1, s2, low);
    // The three outputs of the section add up to the input, low + k * band + high = x, so the
    // highpass is what remains.
    return x - k * band - low;
}

inline void ScalarAirExciter::Sheen::set (double sampleRate, const SheenTuning& tuning)
{
    const float s = static_cast<float> (sampleRate);
    sections[0].tune (tuning.highpassHz, kDampQ071, s);
    // Two fourth-order cascades at the same cutoff, each 3 dB down there, so the band edge lies at
    // -6 dB.
    sections[1].tune (tuning.lowpassHz, kDampQ054, s);
    sections[2].tune (tuning.lowpassHz, kDampQ131, s);
    sections[3].tune (tuning.lowpassHz, kDampQ054, s);
    sections[4].tune (tuning.lowpassHz, kDampQ131, s);
    sections[5].tune (tuning.postHighpassHz, kDampQ054, s);
    sections[6].tune (tuning.postHighpassHz, kDampQ131, s);
    sections[7].tune (tuning.postLowpassHz, kDampQ071, s);
    cubicShare = tuning.cubicShare;
}

inline void ScalarAirExciter::Sheen::clear() noexcept
{
    for (auto& section : sections)
        section.clear();
    envelope = 0.0f;
}

inline float ScalarAirExciter::Sheen::process (float x, float drive, float floor, float attack, float release) noexcept
{
    float y = sections[0].highpass (x);
    for (int i = 1; i <= 4; ++i)
        y = sections[i].lowpass (y);

    // Updated before the division below, so a sudden peak already counts in its own normalisation.
    envelope = follow (envelope, std::fabs (y), attack, release);

    // Normalised by the band's own level, so the polynomials see a steady range.
    const float u = std::clamp (drive * y / (floor + envelope + 1e-6f), -1.0f, 1.0f);
    const float chebyshev3 = 4.0f * u * u * u - 3.0f * u;
    const float chebyshev2 = 2.0f * u * u - 1.0f;
    // The second polynomial is -1 at u = 0, so without the envelope factor silence would give a
    // constant offset. The offset that remains with a signal is taken out by the highpass sections
    // that follow.
    float z = (cubicShare * chebyshev3 + (1.0f - cubicShare) * chebyshev2) * envelope;

    z = sections[5].highpass (z);
    z = sections[6].highpass (z);
    return sections[7].lowpass (z);
}

inline void ScalarAirExciter::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0; // never divide by a non-positive rate
    const float s = static_cast<float> (sampleRate);
    for (auto& ch : channels)
    {
        ch.midVoice.set (sampleRate, kMidTuning);
        ch.highVoice.set (sampleRate, kHighTuning);
    }
    pole4500 = onePolePole (4500.0f, s);
    pole2500 = onePolePole (2500.0f, s);
    pole7000 = onePolePole (7000.0f, s);
    fastAttack = timeCoef (0.3f, s);
    fastRelease = timeCoef (25.0f, s);
    slowAttack = timeCoef (40.0f, s);
    slowRelease = timeCoef (250.0f, s);
    voiceAttack = timeCoef (0.5f, s);
    voiceRelease = timeCoef (40.0f, s);
    airPowerCoef = timeCoef (100.0f, s);
    smoothCoef = timeCoef (30.0f, s);
    // Last, because the shelves it computes depend on sampleRate.
    reset();
}

inline void ScalarAirExciter::reset()
{
    for (auto& ch : channels)
    {
        for (auto& st : ch.shelves)
            st = {};
        ch.midVoice.clear();
        ch.highVoice.clear();
        ch.lp4500 = ch.lp2500 = ch.lp7000 = 0.0f;
    }
    bandFast = bandSlow = detector = {};
    midShelfDb = highShelfDb = 0.0f;
    airPower = 0.0f;
    shelfCountdown = 0;
    // The smoothed amounts jump to their targets, so processing starts at the set amounts instead
    // of fading in.
    midAmount = midTarget;
    highAmount = highTarget;
    midFactor = highFactor = 1.0f;
    updateShelves (0.0f, 0.0f);
    resetDone = true;
}

inline void ScalarAirExciter::setAmounts (float mid, float high) noexcept
{
    auto curve = [] (float a) {
        a = a > 0.0f ? std::min (a, 1.0f) : 0.0f; // NaN counts as 0
        // An amount of 0.3 gives 1 - 0.49 = 0.51. Zero maps to exactly 0, which the bypass test in
        // process compares against.
        const float rest = 1.0f - a;
        return 1.0f - rest * rest;
    };
    midTarget = curve (mid);
    highTarget = curve (high);
}

inline void ScalarAirExciter::computeShelf (ShelfCoefs& c, float cutoffHz, float k, float gainDb) const noexcept
{
    const float s = static_cast<float> (sampleRate);
    const float A = std::pow (10.0f, gainDb / 40.0f);
    // A is the square root of the shelf's linear gain. Scaling the tangent by sqrt (A) puts half
    // the decibels at the cutoff: a 12 dB shelf is 6 dB up there.
    const float g = std::sqrt (A) * std::tan (kPi * std::min (cutoffHz, 0.45f * s) / s);
    c.a1 = 1.0f / ((g + k) * g + 1.0f);
    c.a2 = c.a1 * g;
    c.a3 = c.a2 * g;
    // Far below the cutoff low equals x and band vanishes, leaving m0 + m2 = 1; far above it only
    // m0, the full gain, remains.
    c.m0 = A * A;
    c.m1 = k * (1.0f - A) * A;
    c.m2 = 1.0f - A * A;
}

inline void ScalarAirExciter::updateShelves (float midDb, float highDb) noexcept
{
    const float gains[3] = { midDb, highDb, kTopShelfShare * highDb };
    for (int i = 0; i < 3; ++i)
        computeShelf (shelfCoefs[i], kShelfCutoffs[i], kShelfDamping[i], gains[i]);
}

inline float ScalarAirExciter::shelf (const ShelfCoefs& c, ShelfState& st, float x) noexcept
{
    float low;
    const float band = svfStep (x, c.a1, c.a2, c.a3, st.s1, st.s2, low);
    return c.m0 * x + c.m1 * band + c.m2 * low;
}

inline void ScalarAirExciter::process (float* left, float* right, int numSamples) noexcept
{
    // The smoothed amounts must have reached 0 as well, or turning both controls down would cut
    // the effect off instead of fading it.
    if (midTarget == 0.0f && highTarget == 0.0f && midAmount == 0.0f && highAmount == 0.0f)
    {
        if (! resetDone)
            reset();
        airPower = 0.0f;
        airLevel = 0.0f;
        return;
    }
    resetDone = false;

    float* io[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float in[2] = { left[i], right[i] };

        auto smooth = [this] (float current, float target) {
            const float next = target + (current - target) * smoothCoef;
            // Landing exactly on the target is what lets the bypass test succeed. From 1 to 0 this
            // takes about 16 time constants, some 0.5 s.
            return std::fabs (next - target) < 1e-7f ? target : next;
        };
        midAmount = smooth (midAmount, midTarget);
        highAmount = smooth (highAmount, highTarget);

        // Detectors: content above 4.5 kHz against the full band, and the
        // two upper bands each exciter listens to.
        float dHi = 0.0f, dAll = 0.0f, b1 = 0.0f, b2 = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            Channel& ch = channels[c];
            const float x = in[c];
            // Taking the maximum over both channels gives left and right the same factors, so the
            // processing does not shift the stereo balance by itself.
            dHi = std::max (dHi, std::fabs (x - onePole (ch.lp4500, x, pole4500)));
            dAll = std::max (dAll, std::fabs (x));
            b1 = std::max (b1, std::fabs (x - onePole (ch.lp2500, x, pole2500)));
            b2 = std::max (b2, std::fabs (x - onePole (ch.lp7000, x, pole7000)));
        }
        detector.first = follow (detector.first, dHi, fastAttack, fastRelease);
        detector.second = follow (detector.second, dAll, fastAttack, fastRelease);
        bandFast.first = follow (bandFast.first, b1, fastAttack, fastRelease);
        bandFast.second = follow (bandFast.second, b2, fastAttack, fastRelease);
        bandSlow.first = follow (bandSlow.first, b1, slowAttack, slowRelease);
        bandSlow.second = follow (bandSlow.second, b2, slowAttack, slowRelease);

        // Already bright material needs less air.
        const float brightness = detector.first / (detector.second + 1e-5f);
        // Brightness 0.8 gives 1 / (1 + 4 * 0.25) = 0.5; up to 0.55 the guard stays at 1.
        const float guard = 1.0f / (1.0f + 4.0f * std::max (0.0f, brightness - 0.55f));

        // Transients (fast above slow) and loud upper bands lower the factor.
        auto adaptive = [guard] (float fast, float slow) {
            // With fast 0.2, slow 0.1 and guard 1, r is about 0.5 and the factor 0.55 / 1.6, or
            // about 0.34. The small offsets make r 1 in silence.
            const float r = std::min (1.0f, (slow + 1e-5f) / (fast + 1e-5f));
            return guard * (1.0f - 0.6f * (1.0f - r * r)) / (1.0f + 3.0f * std::max (fast, slow));
        };
        midFactor = adaptive (bandFast.first, bandSlow.first);
        highFactor = adaptive (bandFast.second, bandSlow.second);

        // Shelf gains fall at once and recover over 30 ms.
        auto glide = [this] (float current, float target) {
            return current > target ? target : target + (current - target) * smoothCoef;
        };
        // The factor only scales 65 % of the gain: at full amount and factor 0.4 the shelf still
        // gets 7.3 of its 12 dB.
        midShelfDb = glide (midShelfDb, 12.0f * midAmount * (0.35f + 0.65f * midFactor));
        highShelfDb = glide (highShelfDb, 14.0f * highAmount * (0.35f + 0.65f * highFactor));

        // After a reset the first sample computes the shelves at once, then every fourth one does
        // (samples 0, 4, 8), which spares the pow and tan calls in between.
        if (--shelfCountdown < 0)
        {
            updateShelves (midShelfDb, highShelfDb);
            shelfCountdown = 3;
        }

        const float voiceFloor = 0.1f * detector.second;
        const float midMix = 0.5f * midAmount * midFactor;
        const float highMix = 0.6f * highAmount * highFactor;
        float added = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            Channel& ch = channels[c];
            const float x = in[c];
            float o = shelf (shelfCoefs[0], ch.shelves[0], x);
            o = shelf (shelfCoefs[1], ch.shelves[1], o);
            o = shelf (shelfCoefs[2], ch.shelves[2], o);
            // The voices hear the dry input, not the shelved signal, so the shelf gain does not
            // change the harmonics. They run even at a mix of 0, which keeps their memories
            // current.
            o += midMix * ch.midVoice.process (x, kVoiceDrive, voiceFloor, voiceAttack, voiceRelease);
            o += highMix * ch.highVoice.process (x, kVoiceDrive, voiceFloor, voiceAttack, voiceRelease);
            const float diff = o - x;
            added += diff * diff;
            io[c][i] = o;
        }
        // The 0.5 averages the squared difference over the two channels.
        airPower = flushTiny (airPowerCoef * airPower + (1.0f - airPowerCoef) * 0.5f * added);
    }
    airLevel = std::sqrt (airPower);
}

} // namespace veltrane::dsp::test

#include "dsp/HarmonicMeter.h"

#include "dsp/BandFilter.h"
#include "dsp/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace veltrane::dsp
{

void HarmonicDetector::tune (float frequencyHz, float sampleRate)
{
    enabled = frequencyHz < 0.45f * sampleRate;
    if (! enabled)
    {
        s1 = s2 = 0.0f;
        return;
    }
    const float g = std::tan (3.14159265f * frequencyHz / sampleRate);
    c1 = 1.0f / ((0.1f + g) * g + 1.0f);
    c2 = c1 * g;
    c3 = c2 * g;
}

void HarmonicDetector::step (float in, float decay)
{
    if (! enabled)
    {
        energy *= decay;
        return;
    }
    float low;
    const float out = 0.1f * svfStep (in, c1, c2, c3, s1, s2, low); // unity gain at the centre
    energy = decay * energy + (1.0f - decay) * out * out;
}

void BandMeter::clear()
{
    *this = BandMeter {};
}

void BandMeter::clearDetectorStates()
{
    for (auto& d : detectors)
        d.s1 = d.s2 = 0.0f;
}

void BandMeter::trackDetectors (bool saturating, const float* referenceSums, const float* harmonicSums, int n,
                                float decay)
{
    BandMeter* self = this;
    for (int done = 0; done < n; done += kFrameLength)
    {
        const int run = std::min (kFrameLength, n - done);
        float references[kFrameLength][kDetectorLanes] {}, harmonics[kFrameLength][kDetectorLanes] {};
        for (int i = 0; i < run; ++i)
        {
            references[i][0] = referenceSums[done + i];
            harmonics[i][0] = harmonicSums[done + i];
        }
        trackDetectorsSideBySide (&self, &saturating, 1, references, harmonics, run, decay);
    }
}

namespace
{
// Detectors in four lanes, the same steps as HarmonicDetector::step lane by
// lane: a lane listens while its band saturates and it is enabled, otherwise
// it only decays, and lanes of no band are left as they are.
struct DetectorLanes
{
    Lanes c1 {}, c2 {}, c3 {}, s1 {}, s2 {}, energy {};
    LaneMask listens {}, decays {};

    void load (int lane, const HarmonicDetector& d, bool saturating)
    {
        c1[lane] = d.c1, c2[lane] = d.c2, c3[lane] = d.c3, s1[lane] = d.s1, s2[lane] = d.s2, energy[lane] = d.energy;
        listens[lane] = saturating && d.enabled ? -1 : 0;
        decays[lane] = -1;
    }

    void storeTo (int lane, HarmonicDetector& d) const
    {
        d.s1 = s1[lane], d.s2 = s2[lane], d.energy = energy[lane];
    }

    void step (Lanes in, float decay, Lanes keep)
    {
        Lanes n1 = s1, n2 = s2, low;
        const Lanes out = 0.1f * svfStep (in, c1, c2, c3, n1, n2, low); // unity gain at the centre
        s1 = pick (listens, n1, s1);
        s2 = pick (listens, n2, s2);
        energy = pick (listens, decay * energy + keep * out * out, pick (decays, energy * decay, energy));
    }
};
} // namespace

namespace
{
// The steps of trackPowers for `Groups` groups of four lanes, the groups
// side by side in one loop.
template <int Groups>
void trackPowerGroups (Lanes* output, Lanes* harmonic, Lanes* reference, Lanes* envelope, const PowerInputs& in, int n,
                       const RateConstants& rc)
{
    const float d = rc.measurementDecay;
    const float attack = rc.envelopeAttack, release = rc.envelopeRelease;
    for (int i = 0; i < n; ++i)
        for (int g = 0; g < Groups; ++g)
        {
            Lanes o, h, r;
            std::memcpy (&o, in.output[i] + kLaneCount * g, sizeof o);
            std::memcpy (&h, in.harmonic[i] + kLaneCount * g, sizeof h);
            std::memcpy (&r, in.reference[i] + kLaneCount * g, sizeof r);
            output[g] = d * output[g] + (1.0f - d) * o;
            harmonic[g] = d * harmonic[g] + (1.0f - d) * h;
            reference[g] = d * reference[g] + (1.0f - d) * r;
            // Both candidates of c * envelope + (1 - c) * h, the same operations
            // whichever c is picked, while the comparison runs beside them.
            const Lanes rising = attack * envelope[g] + (1.0f - attack) * h;
            const Lanes falling = release * envelope[g] + (1.0f - release) * h;
            envelope[g] = pick (envelope[g] < h, rising, falling);
        }
}
} // namespace

void trackPowersSideBySide (BandMeter* const* meters, int count, const PowerInputs& in, int n, const RateConstants& rc)
{
    if (const WidePowerRun wide = widePowerRun())
        return wide (meters, count, in, n, rc);
    // Band k in lane k % 4 of group k / 4: the steps of trackPowers, lane by lane.
    constexpr int kGroups = kDetectorLanes / kLaneCount;
    static_assert (kGroups == 2);
    Lanes output[kGroups] {}, harmonic[kGroups] {}, reference[kGroups] {}, envelope[kGroups] {};
    for (int k = 0; k < count; ++k)
    {
        const BandMeter& m = *meters[k];
        const int g = k / kLaneCount, l = k % kLaneCount;
        output[g][l] = m.outputPower, harmonic[g][l] = m.harmonicPower;
        reference[g][l] = m.referencePower, envelope[g][l] = m.harmonicEnvelope;
    }
    if (count > kLaneCount)
        trackPowerGroups<2> (output, harmonic, reference, envelope, in, n, rc);
    else
        trackPowerGroups<1> (output, harmonic, reference, envelope, in, n, rc);
    for (int k = 0; k < count; ++k)
    {
        BandMeter& m = *meters[k];
        const int g = k / kLaneCount, l = k % kLaneCount;
        m.outputPower = output[g][l], m.harmonicPower = harmonic[g][l];
        m.referencePower = reference[g][l], m.harmonicEnvelope = envelope[g][l];
    }
}

namespace
{
// Every detector of the meters only decaying, one product per sample as in
// the lane forms, all of them side by side; a 0 stays as it is.
void decayDetectors (BandMeter* const* meters, int count, int n, float decay)
{
    constexpr int kEach = BandMeter::numDetectors;
    float energy[kDetectorLanes * kEach] {};
    bool zero = true;
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < kEach; ++j)
        {
            energy[kEach * k + j] = meters[k]->detectors[j].energy;
            zero = zero && energy[kEach * k + j] == 0.0f;
        }
    if (zero)
        return;
    for (int i = 0; i < n; ++i)
        for (float& e : energy)
            e = e * decay;
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < kEach; ++j)
            meters[k]->detectors[j].energy = energy[kEach * k + j];
}
} // namespace

void trackDetectorsSideBySide (BandMeter* const* meters, const bool* saturating, int count,
                               const float (*referenceSums)[kDetectorLanes], const float (*harmonicSums)[kDetectorLanes],
                               int n, float decay)
{
    // A detector listens only while its band saturates: with none
    // saturating, the filters are left as they are.
    if (std::none_of (saturating, saturating + count, [] (bool s) { return s; }))
        return decayDetectors (meters, count, n, decay);
    if (const WideDetectorRun wide = wideDetectorRun())
        return wide (meters, saturating, count, referenceSums, harmonicSums, n, decay);
    // The fundamentals of the bands side by side (band k in lane k % 4 of
    // group k / 4), and each band's H2..H5 in the four lanes of its own.
    constexpr int kGroups = kDetectorLanes / kLaneCount;
    const int groups = (count + kLaneCount - 1) / kLaneCount;
    DetectorLanes fundamentals[kGroups], harmonics[kDetectorLanes];
    for (int k = 0; k < count; ++k)
    {
        fundamentals[k / kLaneCount].load (k % kLaneCount, meters[k]->detectors[0], saturating[k]);
        for (int h = 0; h < 4; ++h)
            harmonics[k].load (h, meters[k]->detectors[h + 1], saturating[k]);
    }
    const Lanes keep = splat (1.0f - decay);
    for (int i = 0; i < n; ++i)
    {
        for (int g = 0; g < groups; ++g)
        {
            Lanes reference;
            std::memcpy (&reference, referenceSums[i] + kLaneCount * g, sizeof reference);
            fundamentals[g].step (reference, decay, keep);
        }
        for (int k = 0; k < count; ++k)
            harmonics[k].step (splat (harmonicSums[i][k]), decay, keep);
    }
    for (int k = 0; k < count; ++k)
    {
        fundamentals[k / kLaneCount].storeTo (k % kLaneCount, meters[k]->detectors[0]);
        for (int h = 0; h < 4; ++h)
            harmonics[k].storeTo (h, meters[k]->detectors[h + 1]);
    }
}

void BandMeter::endSegment (const RateConstants& rc)
{
    outputPower = flushTiny (outputPower);
    harmonicPower = flushTiny (harmonicPower);
    referencePower = flushTiny (referencePower);
    harmonicEnvelope = flushTiny (harmonicEnvelope);
    for (auto& d : detectors)
        d.energy = flushTiny (d.energy);
    decayed = false;
    listenGain = std::clamp (rc.listenTarget / std::sqrt (harmonicEnvelope + kDenormalThreshold), 1.0f, rc.listenMaxGain);
}

void BandMeter::decayAll (int numSamples, const RateConstants& rc)
{
    const float k = rc.decayPowers[std::clamp (numSamples, 0, kFrameLength)];
    outputPower = flushTiny (outputPower * k);
    harmonicPower = flushTiny (harmonicPower * k);
    referencePower = flushTiny (referencePower * k);
    harmonicEnvelope = flushTiny (harmonicEnvelope * k);
    bool zero = outputPower == 0.0f && harmonicPower == 0.0f && referencePower == 0.0f && harmonicEnvelope == 0.0f;
    for (auto& d : detectors)
    {
        d.energy = flushTiny (d.energy * k);
        zero = zero && d.energy == 0.0f;
    }
    decayed = zero;
}

BandReadings BandMeter::readings() const
{
    // Decayed, every value is +0 (flushTiny never leaves -0), which reads as nothing measured.
    if (decayed)
        return {};
    BandReadings r;
    r.level = std::sqrt (outputPower);
    r.distortion = std::sqrt (harmonicPower);
    const float e1 = detectors[0].energy;
    float harmonicSum = 0.0f;
    if (e1 > 1e-12f)
    {
        for (int k = 0; k < 4; ++k)
        {
            const float ek = detectors[k + 1].energy;
            r.harmonics[k] = std::min (1.0f, std::sqrt (ek / e1));
            harmonicSum += ek;
        }
        if (harmonicSum > 1e-8f * e1)
            r.evenRatio = (detectors[1].energy + detectors[3].energy) / harmonicSum;
    }
    r.thd = thdPercent (harmonicPower, referencePower);
    return r;
}

float thdPercent (float harmonicPower, float referencePower)
{
    if (! (referencePower > 1e-12f))
        return 0.0f;
    return std::min (1000.0f, 100.0f * std::sqrt (harmonicPower / referencePower));
}

} // namespace veltrane::dsp

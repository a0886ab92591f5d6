#include "dsp/HarmonicMeter.h"

#include "dsp/BandFilter.h"
#include "dsp/Lanes.h"

#include <algorithm>
#include <cmath>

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
    if (! saturating)
    {
        for (int i = 0; i < n; ++i)
            for (auto& d : detectors)
                d.energy *= decay;
        return;
    }
    // H2..H5 in four lanes: the same steps as HarmonicDetector::step, lane by lane.
    static_assert (kLaneCount >= 4, "the four harmonic detectors need four lanes");
    Lanes c1 {}, c2 {}, c3 {}, s1 {}, s2 {}, energy {};
    LaneMask enabled {};
    for (int k = 0; k < 4; ++k)
    {
        const HarmonicDetector& d = detectors[k + 1];
        c1[k] = d.c1, c2[k] = d.c2, c3[k] = d.c3, s1[k] = d.s1, s2[k] = d.s2, energy[k] = d.energy;
        enabled[k] = d.enabled ? -1 : 0;
    }
    HarmonicDetector& fundamental = detectors[0];
    for (int i = 0; i < n; ++i)
    {
        fundamental.step (referenceSums[i], decay); // in the same loop, so the two recursions overlap
        Lanes n1 = s1, n2 = s2, low;
        const Lanes bp = svfStep (splat (harmonicSums[i]), c1, c2, c3, n1, n2, low);
        s1 = pick (enabled, n1, s1);
        s2 = pick (enabled, n2, s2);
        const Lanes out = 0.1f * bp;
        energy = pick (enabled, decay * energy + (1.0f - decay) * out * out, energy * decay);
    }
    for (int k = 0; k < 4; ++k)
    {
        HarmonicDetector& d = detectors[k + 1];
        d.s1 = s1[k], d.s2 = s2[k], d.energy = energy[k];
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

void BandMeter::decayIdle (int numSamples, const RateConstants& rc)
{
    if (decayed)
        return; // 0 times the decay stays 0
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

/*
 * Runs stereo audio through five parallel equaliser bands with added saturation, then through the
 * air exciter, and keeps the meter powers. Setting parameters mostly writes targets; glides and
 * crossfades carry the sound there while audio is processed, and a reset jumps straight to them.
 * Processing is cut at 16-sample frame borders: at a border the smoothers, filters, curves and
 * band states are updated, and between borders the samples are computed with those values held.
 * The bands read one copy of the input, share the quality, de-emphasis and mix ramps, and add into
 * the output and the solo, listen and harmonic sums. Preparation has to come first, since it
 * supplies the rate constants and the oversampling stages.
 */
#pragma once

// A plain, sample-by-sample model of the engine written from its rules: every
// band and channel processed on its own in single precision, no lanes, no
// blocks, no skipped work. It takes the curves (Shaper), the oversampling
// chains, the rate constants and the air exciter as building blocks, which
// have tests of their own; everything between them is written out here.

#include "dsp/AirExciter.h"
#include "dsp/HarmonicEq.h"
#include "dsp/Oversampling.h"
#include "dsp/RateConstants.h"
#include "dsp/Saturation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veltrane::dsp::test
{

class ReferenceEngine
{
public:
    // Level and distortion are root mean square values, the four harmonics are amplitudes relative
    // to the fundamental and capped at 1, and thd is in percent.
    struct Readings
    {
        float level, distortion, harmonics[4], evenRatio, thd;
    };

    // The order matters: the frequency limit in setParams needs the sample rate, and reset copies
    // the targets that setParams has just written.
    void prepare (double rate, const HarmonicEqParams& p)
    {
        rc = RateConstants::forRate (rate);
        s = rc.sampleRate;
        for (int b = 0; b < 5; ++b)
        {
            Band& band = bands[b];
            band.shape = HarmonicEq::shapeOfBand (b);
            // These coefficients are decays per 16-sample frame, because the smoothers advance
            // once in bandFrame and not once per sample.
            for (Smoother* m : { &band.freq, &band.gain, &band.q })
                m->c = rc.frame20ms;
            for (Smoother* m : { &band.modeDrive, &band.fixedDrive })
                m->c = rc.frame30ms;
            for (Smoother* m : { &band.tone, &band.bump, &band.bumpMix, &band.crusher })
                m->c = rc.frame10ms;
            for (Channel& ch : band.ch)
                for (int q = 0; q < 3; ++q)
                    ch.chains[q].setStages (kQualityStages[q]);
        }
        air.prepare (rate);
        setParams (p);
        reset();
    }

    void setParams (const HarmonicEqParams& p)
    {
        // The floor of 10 keeps the upper bound of the frequency clamp from falling below its
        // lower bound at very low rates.
        const float fmax = std::max (10.0f, 0.49f * s);
        driveMode = std::clamp<int> (p.driveMode, 0, 2);
        const float modeDrives[3] = { 2.3713737f, 3.9810717f, 6.6834393f };
        const float fixedDrives[3] = { 1.0f, 2.8183830f, 7.9432821f };
        anySolo = anyListen = false;
        for (int b = 0; b < 5; ++b)
        {
            const BandParams& bp = p.bands[b];
            Band& band = bands[b];
            // Non-finite values are replaced before the clamp, because a NaN would pass through
            // std::clamp unchanged. Gliding in log2 makes the frequency move evenly in octaves.
            band.freq.t = std::log2 (std::clamp (std::isfinite (bp.frequency) ? bp.frequency : 1000.0f, 10.0f, fmax));
            // Switching a band off is a glide to 0 dB; once there, and with its other fades
            // finished, the band can go idle.
            band.gain.t = bp.enabled ? std::clamp (std::isfinite (bp.gain) ? bp.gain : 0.0f, -30.0f, 30.0f) : 0.0f;
            band.q.t = std::log2 (std::clamp (std::isfinite (bp.q) ? bp.q : 0.71f, 0.05f, 20.0f));
            band.modeDrive.t = std::log2 (modeDrives[driveMode]);
            band.fixedDrive.t = std::log2 (fixedDrives[driveMode]);
            band.targetType = std::clamp (bp.type, 0, 10);
            band.targetChannel = std::clamp<int> (bp.channel, 0, 4);
            band.solo = bp.enabled && bp.solo;
            band.listen = bp.enabled && bp.listen;
            anySolo = anySolo || band.solo;
            anyListen = anyListen || band.listen;
        }
        deTarget = p.deEmphasis ? 1.0f : 0.0f;
        const float m = std::isfinite (p.mix) ? p.mix : 50.0f;
        // The result scales what the saturation adds and is not a dry/wet balance: 50 gives 1.7
        // and 100 gives 3.4.
        mixTarget = m < 0.0f ? 0.0f : (m > 100.0f ? 3.4f : 0.034f * m);
        targetQuality = std::clamp<int> (p.quality, 0, 2);
        air.setAmounts (std::isfinite (p.airMid) ? p.airMid : 0.0f, std::isfinite (p.airHigh) ? p.airHigh : 0.0f);
    }

    // Puts types, channels, smoothers and fades on their targets, so that nothing is still gliding
    // or crossfading afterwards, and clears the audio and meter memories.
    void reset()
    {
        for (Band& band : bands)
        {
            band.prevType = band.type = band.targetType;
            band.typePos = 1.0f;
            band.channel = band.targetChannel;
            band.fade = 1.0f;
            // The tone and crusher targets depend on the type, so they are worked out after it is
            // set and before the smoothers jump to their targets.
            setTone (band);
            band.crusher.t = crusherTarget (band);
            for (Smoother* m : band.smoothers())
                m->cur = m->t;
            band.saturating = band.boosting = false;
            band.idle = true;
            band.coefsValid = false;
            band.meter = Meter {};
            band.soloFade = band.solo ? 1.0f : 0.0f;
            band.listenFade = band.listen ? 1.0f : 0.0f;
            resetChannels (band);
        }
        outPower = outHarmonicPower = 0.0f;
        soloFade = anySolo ? 1.0f : 0.0f;
        listenFade = anyListen ? 1.0f : 0.0f;
        de = deTarget;
        mix = mixTarget;
        quality = previousQuality = targetQuality;
        qualityPos = 1.0f;
        // Zero makes the next call of process begin with a frame update, before any sample is
        // computed.
        remaining = 0;
        air.reset();
    }

    // The count of remaining samples survives between calls, so the frame borders stay 16 samples
    // apart whatever the block sizes. After a reset, calls of 10 and 20 samples run as segments of
    // 10, 6 and 14, with 2 samples left in the frame.
    void process (float* left, float* right, int n)
    {
        for (int done = 0; done < n;)
        {
            if (remaining < 1)
            {
                frame();
                remaining = 16;
            }
            const int k = std::min (remaining, n - done);
            segment (left + done, right + done, k);
            remaining -= k;
            done += k;
        }
    }

    // Detector 0 follows the fundamental and detectors 1 to 4 the harmonics two to five. With a
    // silent fundamental the harmonics stay 0 and the even ratio stays at 0.5.
    Readings readings (int b) const
    {
        const Meter& m = bands[b].meter;
        Readings r { std::sqrt (m.out), std::sqrt (m.harm), {}, 0.5f, thd (m.harm, m.ref) };
        const float e1 = m.det[0].energy;
        if (e1 > 1e-12f)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                r.harmonics[k] = std::min (1.0f, std::sqrt (m.det[k + 1].energy / e1));
                sum += m.det[k + 1].energy;
            }
            // Detectors 1 and 3 hold the second and fourth harmonic. Energies of 3, 1, 1 and 0
            // give an even ratio of 4/5; a sum that is negligible beside the fundamental leaves
            // the neutral 0.5.
            if (sum > 1e-8f * e1)
                r.evenRatio = (m.det[1].energy + m.det[3].energy) / sum;
        }
        return r;
    }

    float outputThd() const { return thd (outHarmonicPower, outPower); }
    float airLevel() const { return air.getAirLevel(); }

private:
    static constexpr float kPi = 3.14159265f;
    static constexpr int kBit = 7, kRectify = 8, kHalfRectify = 9, kClean = 10;

    // Decaying filter memories end at exactly zero instead of sinking into denormals. A NaN fails
    // the comparison and is passed on.
    static float flush (float v) { return std::abs (v) < 1e-20f ? 0.0f : v; }
    // The limits make a linear fade land on exactly 0 or 1, which the tests of finished fades rely
    // on.
    static float towards (float v, bool up, float step) { return up ? std::min (1.0f, v + step) : std::max (0.0f, v - step); }
    // Takes powers, hence the root: a harmonic power of 0.01 against a reference of 1 reads 10
    // percent. A silent reference reads 0 instead of dividing by almost nothing.
    static float thd (float h, float r) { return r > 1e-12f ? std::min (1000.0f, 100.0f * std::sqrt (h / r)) : 0.0f; }

    // A glide ends on its target once within the snapping distance or once float rounding stops it.
    static float glide (float cur, float t, float c, float snap)
    {
        // Reaching the target exactly matters, since moving() and the idle test compare for
        // equality. Without the second condition a step too small to change the float would leave
        // the glide stuck just short of it.
        const float next = t + (cur - t) * c;
        return (std::abs (next - t) < snap || next == cur) ? t : next;
    }

    struct Smoother
    {
        float c = 0.0f, cur = 0.0f, t = 0.0f;
        void advance() { cur = glide (cur, t, c, 1e-5f); }
        bool moving() const { return cur != t; }
    };

    // The memories of one processed signal. A band on the stereo setting uses two of these; on the
    // other settings it uses the first.
    struct Channel
    {
        float ic1 = 0, ic2 = 0;
        // One chain per quality, because two of them run side by side during a quality crossfade.
        // Each has its own previous curve input, as it feeds the curve its own sequence of
        // upsampled values.
        OversamplingChain chains[3];
        float prevIn[3] {};
        // A ring of 32 samples addressed with & 31, so a chain latency has to stay below 32
        // samples.
        float delay[32] {};
        int w = 0;
        float dcIn = 0, dcOut = 0, tone = 0, bump = 0, cr1 = 0, cr2 = 0, low = 0, cross = 0, energy = 0;
        float hp[4] {};
        float mud1 = 0, mud2 = 0, power = 0;

        void clearChains()
        {
            for (int q = 0; q < 3; ++q)
                clearChain (q);
        }
        // The previous curve input goes with the chain, otherwise the first sample after clearing
        // would still depend on the old signal.
        void clearChain (int q)
        {
            chains[q].reset();
            prevIn[q] = 0.0f;
        }
    };

    struct Detector
    {
        float c1 = 0, c2 = 0, c3 = 0, s1 = 0, s2 = 0, energy = 0;
        bool on = false;
    };

    // Smoothed powers of the output, the harmonics and the reference. The envelope follows the
    // harmonic power with its own attack and release and sets the gain for listening.
    struct Meter
    {
        float out = 0, harm = 0, ref = 0, env = 0, listenGain = 1;
        Detector det[5];
    };

    // Factors that depend on the curve type. They are kept for the current and the previous type,
    // so that a type crossfade can interpolate them along with the curves.
    struct Factors
    {
        float corr, tape, blend, mud;
    };

    struct Band
    {
        int shape = 1;
        Smoother freq, gain, q, modeDrive, fixedDrive, tone, bump, bumpMix, crusher;
        // a1 to a3, m0 to m2 and k belong to the band filter, A2 is its linear gain, and kh with
        // b1 to b3 make up the highpass behind the saturation.
        float a1 = 0, a2 = 0, a3 = 0, m0 = 0, m1 = 0, m2 = 0, k = 1, A2 = 1, kh = 1.4142271f, b1 = 0, b2 = 0, b3 = 0;
        Factors now {}, before {};
        Shaper shaper {}, previousShaper {};
        int type = 0, prevType = 0, targetType = 0;
        float typePos = 1;
        int channel = 0, targetChannel = 0;
        float fade = 1;
        bool saturating = false, boosting = false, idle = true, coefsValid = false;
        Meter meter;
        bool solo = false, listen = false;
        float soloFade = 0, listenFade = 0;
        Channel ch[2];

        std::array<Smoother*, 9> smoothers()
        {
            return { &freq, &gain, &q, &modeDrive, &fixedDrive, &tone, &bump, &bumpMix, &crusher };
        }
    };

    // Writes targets only, so after a type change the tone filters glide to their new settings
    // instead of jumping.
    void setTone (Band& band) const
    {
        const float toneHz = band.type == 0 ? 9000.0f : (band.type == 1 ? 4500.0f : (band.type == 3 ? 6000.0f : 0.0f));
        band.tone.t = rc.onePole (toneHz);
        band.bump.t = rc.onePole (250.0f);
        band.bumpMix.t = band.type == 3 ? 0.5f : 0.0f;
    }

    // Eight times the target frequency, held to 1500 to 12000 Hz: a band at 500 Hz gives 4000 Hz
    // and one at 100 Hz gives 1500 Hz. For the other types the coefficient 1 makes the two crusher
    // lowpasses follow their input directly.
    float crusherTarget (const Band& band) const
    {
        return band.type == kBit ? rc.onePole (std::clamp (8.0f * std::exp2 (band.freq.t), 1500.0f, 12000.0f)) : 1.0f;
    }

    Factors factors (int type, float hz) const
    {
        const float mudCuts[3] = { 0.15f, 0.25f, 0.45f };
        const bool rect = type == kRectify || type == kHalfRectify;
        Factors f { (rect || type == kClean) ? 0.0f : 1.0f, 0.0f, type == kBit ? 0.0f : 1.0f,
                    rect ? 0.0f : mudCuts[driveMode] };
        if (type == 3)
        {
            // The low-frequency share is 0.3 up to 120 Hz and falls linearly to nothing at 320 Hz;
            // 220 Hz gives 0.15.
            const float k = (320.0f - hz) / 200.0f;
            f.tape = k < 0.0f ? 0.0f : (k > 1.0f ? 0.3f : 0.3f * k);
        }
        return f;
    }

    // The stages are set on the fresh chains before they replace the old ones. The band power is
    // cleared too, which puts the level-dependent drive at its maximum of 8 until signal arrives.
    static void resetChannels (Band& band)
    {
        for (Channel& c : band.ch)
        {
            Channel fresh;
            for (int q = 0; q < 3; ++q)
                fresh.chains[q].setStages (kQualityStages[q]);
            c = fresh;
        }
    }

    // Derives the filter so that its output is the difference from the dry signal, not the
    // equalised signal. At the centre of a bell k * bp equals the input, so the band gives (A * A
    // - 1) times it: +6 dB adds about the input once more, and 0 dB adds nothing.
    void updateCoefs (Band& band) const
    {
        const float f = std::min (std::exp2 (band.freq.cur), 0.49f * s);
        const float Q = std::exp2 (band.q.cur);
        // Dividing by 40 and not 20 makes A the square root of the linear gain, so A * A is the
        // full gain.
        const float A = std::pow (10.0f, band.gain.cur / 40.0f);
        const float g = std::tan (kPi * f / s);
        // The highpass on the saturation sits an octave below the band frequency, except for the
        // low shelf, which uses the frequency itself.
        float gs = g, fh = f / 2.0f;
        band.m0 = band.m1 = band.m2 = 0.0f;
        if (band.shape == 0)
        {
            gs = g / std::sqrt (A), band.k = 1.0f / Q, band.m1 = band.k * (A - 1.0f), band.m2 = A * A - 1.0f, fh = f;
        }
        else if (band.shape == 1)
            band.k = 1.0f / (Q * A), band.m1 = band.k * (A * A - 1.0f);
        else
        {
            gs = g * std::sqrt (A), band.k = 1.0f / Q;
            band.m0 = A * A - 1.0f, band.m1 = band.k * (1.0f - A) * A, band.m2 = 1.0f - A * A;
        }
        band.a1 = 1.0f / (1.0f + gs * (gs + band.k));
        band.a2 = gs * band.a1;
        band.a3 = gs * band.a2;
        band.A2 = A * A;
        const float w = std::tan (kPi * std::min (fh, 0.45f * s) / s);
        band.b1 = 1.0f / ((band.kh + w) * w + 1.0f);
        band.b2 = band.b1 * w;
        band.b3 = band.b2 * w;
        for (int n = 0; n < 5; ++n)
        {
            Detector& d = band.meter.det[n];
            const float nf = static_cast<float> (n + 1) * f;
            d.on = nf < 0.45f * s;
            // A harmonic too near the upper limit is not measured, and its filter restarts from
            // zero when it returns. At 48 kHz the limit is 21600 Hz, so a 6 kHz band measures 6,
            // 12 and 18 kHz but not 24 or 30.
            if (! d.on)
            {
                d.s1 = d.s2 = 0.0f;
                continue;
            }
            const float gn = std::tan (kPi * nf / s);
            d.c1 = 1.0f / ((0.1f + gn) * gn + 1.0f);
            d.c2 = d.c1 * gn;
            d.c3 = d.c2 * gn;
        }
    }

    void frame()
    {
        // A new quality waits until the running crossfade has ended, since only two chains can be
        // blended. The chain being faded in is cleared, because its memories date from its last
        // use; the one fading out keeps its history.
        if (qualityPos >= 1.0f && targetQuality != quality)
        {
            previousQuality = quality;
            quality = targetQuality;
            qualityPos = 0.0f;
            for (Band& band : bands)
                for (Channel& c : band.ch)
                    c.clearChain (quality);
        }
        for (Band& band : bands)
            bandFrame (band);
    }

    void bandFrame (Band& band)
    {
        // The routing switches only once processBand has faded the band to silence, and the
        // memories of the old signal are dropped with it. Turning saturation off here makes the
        // code below start it anew.
        if (band.fade <= 0.0f && band.targetChannel != band.channel)
        {
            band.channel = band.targetChannel;
            resetChannels (band);
            band.saturating = false;
        }
        if (band.typePos >= 1.0f && band.targetType != band.type)
        {
            band.prevType = band.type;
            band.type = band.targetType;
            band.typePos = 0.0f;
            setTone (band);
        }
        // Read before the smoothers advance, so that the frame in which a glide lands on its
        // target still updates the coefficients.
        const bool moved = band.freq.moving() || band.gain.moving() || band.q.moving();
        for (Smoother* m : { &band.freq, &band.gain, &band.q, &band.modeDrive, &band.fixedDrive, &band.tone,
                             &band.bump, &band.bumpMix })
            m->advance();
        // Follows the type switch above, so the target already belongs to the new type.
        band.crusher.t = crusherTarget (band);
        band.crusher.advance();
        if (moved || ! band.coefsValid)
        {
            updateCoefs (band);
            band.coefsValid = true;
        }
        const bool wasIdle = band.idle;
        // An idle band is skipped by segment, so it must have nothing to add and no fade to
        // finish. A pending channel change keeps it awake until the fades are done, and solo does
        // too, because a soloed band is heard even at 0 dB.
        band.idle = band.gain.cur == 0.0f && band.gain.t == 0.0f && band.channel == band.targetChannel
                    && band.fade >= 1.0f && band.typePos >= 1.0f && ! band.solo && band.soloFade <= 0.0f;
        if (band.idle && ! wasIdle)
            resetChannels (band);
        const float g = band.gain.cur;
        band.boosting = g > 0.0f;

        const float r = std::sqrt (std::max (band.ch[0].power, band.ch[1].power));
        // Quiet bands are driven harder, judged by the louder channel: a level of 0.25 or more
        // gives 1, 0.1 gives about 1.9 and near silence the limit of 8. The test for tiny levels
        // avoids a division by zero.
        const float level = std::clamp (std::pow (r < 1e-6f ? 250000.0f : 0.25f / r, 0.7f), 1.0f, 8.0f);
        // Small boosts leave little signal to saturate and so get more drive: +6 dB gives about 1,
        // +12 dB about 0.39, and gains just above zero stop at 32. Without the test on g, 0 dB
        // would divide by zero.
        const float boost = g > 0.0f ? std::min (32.0f, std::pow (0.9952624f / (std::pow (10.0f, g / 20.0f) - 1.0f), 0.85f)) : 1.0f;
        const float D = std::exp2 (band.modeDrive.cur) * boost * level;
        // This drive ignores the signal level and grows with boost, doubling at +18 dB; the bit
        // and the two rectifier types use it.
        const float M = std::exp2 (band.fixedDrive.cur) * (1.0f + std::max (g, 0.0f) / 18.0f);
        const float hz = std::exp2 (band.freq.cur);
        band.now = factors (band.type, hz);
        band.before = factors (band.prevType, hz);
        const auto fixed = [] (int t) { return t == kBit || t == kRectify || t == kHalfRectify; };
        band.shaper = Shaper::make (band.type, fixed (band.type) ? M : D);
        band.previousShaper = Shaper::make (band.prevType, fixed (band.prevType) ? M : D);

        // Saturation runs only for a boosting band that is not idle, and for the clean type only
        // while crossfading from another type. The oversampling chains get no input while it is
        // off, so they and the detector filters are cleared when it starts, or old samples would
        // come out.
        if (band.type == kClean && (band.typePos >= 1.0f || band.prevType == kClean))
            band.saturating = false;
        else if (! band.boosting)
            band.saturating = false;
        else if (band.idle || band.saturating)
            band.saturating = ! band.idle;
        else
        {
            for (Channel& c : band.ch)
                c.clearChains();
            for (Detector& d : band.meter.det)
                d.s1 = d.s2 = 0.0f;
            band.saturating = true;
        }
    }

    // Sends one sample up through a chain, bends it at the higher rate and brings it back down.
    // The crossfade position stays the same for all values made from that sample.
    float chainResidual (const Band& band, Channel& c, int q, float x, float pt)
    {
        float buf[16];
        const int count = c.chains[q].upsample (x, buf);
        for (int i = 0; i < count; ++i)
        {
            const float u = buf[i];
            float r = band.shaper.residual (u, c.prevIn[q]);
            if (pt < 1.0f)
            {
                const float old = band.previousShaper.residual (u, c.prevIn[q]);
                r = old + (r - old) * pt;
            }
            // Stored after both curves have been evaluated, since they have to see the same
            // previous input.
            c.prevIn[q] = u;
            buf[i] = r;
        }
        return c.chains[q].downsample (buf);
    }

    struct ChannelResult
    {
        float out, harm, ref, solo;
    };

    // Filters one sample to the band signal B, saturates it, and cleans and shapes what the
    // saturation adds before mixing it back. pt and pq are the type and quality crossfades (1 when
    // finished), d the de-emphasis and e the mix amount. Returned are the output, the harmonics
    // alone, the reference and the solo signal, before the channel fade.
    ChannelResult processChannel (Band& band, Channel& c, float x, float pt, float pq, float d, float e)
    {
        const float e0 = x - c.ic2;
        const float bp = band.a1 * c.ic1 + band.a2 * e0;
        const float lp = c.ic2 + band.a2 * c.ic1 + band.a3 * e0;
        c.ic1 = flush (2.0f * bp - c.ic1);
        c.ic2 = flush (2.0f * lp - c.ic2);
        const float B = band.m0 * x + band.m1 * bp + band.m2 * lp;

        float f = 0.0f;
        if (band.saturating)
        {
            // Both chains must be fed during the crossfade. Each output has its own latency, which
            // the blend of delayed band signals below matches.
            if (pq < 1.0f)
            {
                const float rPrev = chainResidual (band, c, previousQuality, B, pt);
                const float rCur = chainResidual (band, c, quality, B, pt);
                f = rPrev + (rCur - rPrev) * pq;
            }
            else
                f = chainResidual (band, c, quality, B, pt);
        }

        const auto& lat = OversamplingChain::qualityLatencies();
        // B is written even without saturation, so the delay line already holds the right past
        // when saturation starts. Reading back by the latency puts G in step with the chain
        // output.
        c.w = (c.w + 1) & 31;
        c.delay[c.w] = B;
        float G = c.delay[(c.w - lat[quality]) & 31];
        if (pq < 1.0f)
        {
            const float Gp = c.delay[(c.w - lat[previousQuality]) & 31];
            G = Gp + (G - Gp) * pq;
        }

        // Removes the constant offset that uneven curves produce. It also runs with f at zero, so
        // its tail dies away after saturation stops.
        const float y = rc.dcBlockerPole * c.dcOut + (f - c.dcIn);
        c.dcIn = f;
        c.dcOut = flush (y);
        float E = y;

        const float cd = rc.correlationDecay;
        c.cross = flush (cd * c.cross + (1.0f - cd) * E * G);
        c.energy = flush (cd * c.energy + (1.0f - cd) * G * G);
        // The ratio estimates how much of the band signal is contained in E, and that share is
        // subtracted. If E settles at 0.3 * G, rho goes to 0.3 and nothing remains; what is left
        // is new content, not a gain change.
        const float rho = c.cross != 0.0f ? std::clamp (c.cross / (c.energy + 1e-12f), -1.0f, 1.0f) : 0.0f;
        E = E - rho * G;

        float P = E;
        // Two equal highpass stages in series, each with its own pair of memories, take out what
        // the saturation adds below the band.
        for (int k = 0; k < 2; ++k)
        {
            float& s1 = c.hp[2 * k];
            float& s2 = c.hp[2 * k + 1];
            const float h0 = P - s2;
            const float hb = band.b1 * s1 + band.b2 * h0;
            const float hl = s2 + band.b2 * s1 + band.b3 * h0;
            s1 = flush (2.0f * hb - s1);
            s2 = flush (2.0f * hl - s2);
            P = P - band.kh * hb - hl;
        }
        c.mud1 = flush (c.mud1 + (P - c.mud1) * rc.mudLowpass);
        c.mud2 = flush (c.mud2 + (c.mud1 - c.mud2) * rc.mudLowpass);
        const float M = c.mud2;

        // A blend of 0 bypasses both the highpass and the mud cut, and 1 applies them fully. The
        // filters run in either case, so their memories are ready for a type crossfade.
        const float t = band.before.blend + (band.now.blend - band.before.blend) * pt;
        const float m = band.before.mud + (band.now.mud - band.before.mud) * pt;
        const float X = E + t * ((P - m * M) - E);
        c.tone = flush (c.tone + (X - c.tone) * band.tone.cur);
        c.bump = flush (c.bump + (X - c.bump) * band.bump.cur);
        c.cr1 = flush (c.cr1 + (c.tone - c.cr1) * band.crusher.cur);
        c.cr2 = flush (c.cr2 + (c.cr1 - c.cr2) * band.crusher.cur);
        const float H = band.bumpMix.cur * c.bump + c.cr2;

        // De-emphasis takes away the plain boost and leaves what the saturation adds: with d at 1
        // a boosted band contributes none of B itself. Cuts are not affected.
        const float keep = band.boosting ? 1.0f - d : 1.0f;
        c.low = flush (c.low + (B - c.low) * rc.lowLowpass);
        const float w = band.saturating ? band.before.tape + (band.now.tape - band.before.tape) * pt : 0.0f;
        const float corr = band.before.corr + (band.now.corr - band.before.corr) * pt;
        // The gain change removed from E above comes back here, limited to 1/17 either way before
        // the mix amount is applied.
        const float a = std::clamp (rho * corr, -0.05882353f, 0.05882353f) * e;

        const float added = (w * keep * c.low + H) * e + keep * a * B;
        // The part of the input the band acts on: lowpass, highpass or bandpass by shape. Unlike B
        // it does not vanish at 0 dB, so it serves for the solo signal and the band power.
        const float S = band.shape == 0 ? lp : (band.shape == 2 ? x - band.k * bp - lp : band.k * bp);
        c.power = flush (c.power + (S * S - c.power) * rc.bandPowerCoef);
        return { keep * B + added, band.saturating ? H * e : 0.0f, (1.0f + a) * B,
                 (1.0f + (band.A2 - 1.0f) * keep) * S + added };
    }

    // A narrow bandpass followed by a power average. Its gain at the centre is 1 / 0.1, which the
    // factor 0.1 on the output cancels.
    void detectorStep (Detector& d, float in) const
    {
        const float g = rc.measurementDecay;
        if (! d.on)
        {
            d.energy *= g;
            return;
        }
        const float e0 = in - d.s2;
        const float bp = d.c1 * d.s1 + d.c2 * e0;
        const float lp = d.s2 + d.c2 * d.s1 + d.c3 * e0;
        d.s1 = flush (2.0f * bp - d.s1);
        d.s2 = flush (2.0f * lp - d.s2);
        const float out = 0.1f * bp;
        d.energy = g * d.energy + (1.0f - g) * out * out;
    }

    // Adds one band to the buses and updates its meters. Channel 0 is stereo, 1 left, 2 right, 3
    // the half sum and 4 the half difference.
    void processBand (Band& band, const float* inL, const float* inR, float* outL, float* outR, int n)
    {
        const bool stereo = band.channel == 0;
        const float weight = stereo ? 0.5f : 1.0f;
        const float toL = band.channel == 2 ? 0.0f : 1.0f;
        // The half difference returns with opposite signs: left 1 and right -1 give 1, which is
        // added to the left and subtracted from the right.
        const float toR = band.channel == 1 ? 0.0f : (band.channel == 4 ? -1.0f : 1.0f);
        const float g = rc.measurementDecay;
        Meter& m = band.meter;
        for (int i = 0; i < n; ++i)
        {
            // The type crossfade is used before its step and the other fades after theirs;
            // swapping this would shift a ramp by one sample.
            const float pt = band.typePos;
            band.typePos = std::min (1.0f, band.typePos + rc.typeFadeStep);
            band.fade = towards (band.fade, band.channel == band.targetChannel, rc.channelFadeStep);
            band.soloFade = towards (band.soloFade, band.solo, rc.monitorFadeStep);
            band.listenFade = towards (band.listenFade, band.listen, rc.monitorFadeStep);
            const float v = band.fade;

            ChannelResult r0 {}, r1 {};
            if (stereo)
            {
                r0 = processChannel (band, band.ch[0], inL[i], pt, qualityRamp[i], deRamp[i], mixRamp[i]);
                r1 = processChannel (band, band.ch[1], inR[i], pt, qualityRamp[i], deRamp[i], mixRamp[i]);
            }
            else
            {
                const float l = inL[i], r = inR[i];
                const float x = band.channel == 1 ? l : (band.channel == 2 ? r : (band.channel == 3 ? (l + r) * 0.5f : (l - r) * 0.5f));
                r0 = processChannel (band, band.ch[0], x, pt, qualityRamp[i], deRamp[i], mixRamp[i]);
            }
            for (ChannelResult* r : { &r0, &r1 })
                r->out *= v, r->harm *= v, r->ref *= v, r->solo *= v;

            const auto route = [&] (float first, float second, float* l, float* r) {
                l[i] += stereo ? first : toL * first;
                r[i] += stereo ? second : toR * first;
            };
            route (r0.out, r1.out, outL, outR);
            route (r0.harm, r1.harm, harmSum[0], harmSum[1]);
            if (band.soloFade > 0.0f)
                route (band.soloFade * r0.solo, band.soloFade * r1.solo, soloSum[0], soloSum[1]);
            if (band.listenFade > 0.0f)
            {
                // The listening gain was set at the end of the previous segment, so it is constant
                // within this one.
                const float lg = band.listenFade * m.listenGain;
                route (lg * r0.harm, lg * r1.harm, listenSum[0], listenSum[1]);
            }

            const float y = weight * (r0.harm * r0.harm + r1.harm * r1.harm);
            m.out = g * m.out + (1.0f - g) * weight * (r0.out * r0.out + r1.out * r1.out);
            m.harm = g * m.harm + (1.0f - g) * y;
            m.ref = g * m.ref + (1.0f - g) * weight * (r0.ref * r0.ref + r1.ref * r1.ref);
            const float ec = m.env < y ? rc.envelopeAttack : rc.envelopeRelease;
            m.env = ec * m.env + (1.0f - ec) * y;
            if (band.saturating)
            {
                detectorStep (m.det[0], r0.ref + r1.ref);
                for (int k = 1; k < 5; ++k)
                    detectorStep (m.det[k], r0.harm + r1.harm);
            }
            else
                for (Detector& d : m.det)
                    d.energy *= g;
        }
        for (float* t : { &m.out, &m.harm, &m.ref, &m.env })
            *t = flush (*t);
        for (Detector& d : m.det)
            d.energy = flush (d.energy);
        // Brings the harmonics towards the target level without ever lowering them: an envelope
        // root of 0.02 against a target of 0.2 gives 10. The small constant prevents a division by
        // zero, and silence ends at the maximum gain.
        m.listenGain = std::clamp (rc.listenTarget / std::sqrt (m.env + 1e-20f), 1.0f, rc.listenMaxGain);
    }

    // Handles at most 16 samples, the length of the ramps and sums, with no frame border inside.
    void segment (float* left, float* right, int n)
    {
        float inL[16], inR[16];
        for (int i = 0; i < n; ++i)
        {
            // The cleaned input is copied because the bands add straight into left and right;
            // reading from there would chain the bands instead of running them in parallel.
            inL[i] = left[i] = std::isfinite (left[i]) ? left[i] : 0.0f;
            inR[i] = right[i] = std::isfinite (right[i]) ? right[i] : 0.0f;
            qualityRamp[i] = qualityPos;
            qualityPos = std::min (1.0f, qualityPos + rc.qualityFadeStep);
            de = glide (de, deTarget, rc.deEmphasisSmoothing, 1e-7f);
            deRamp[i] = de;
            mix = glide (mix, mixTarget, rc.mixSmoothing, 1e-7f);
            mixRamp[i] = mix;
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 16; ++i)
                soloSum[c][i] = listenSum[c][i] = harmSum[c][i] = 0.0f;
        for (Band& band : bands)
        {
            if (! band.idle)
            {
                processBand (band, inL, inR, left, right, n);
                continue;
            }
            // An idle band adds no audio, but its meters fall and its monitor fades move as if n
            // samples had been processed.
            float k = 1.0f; // (measurement decay)^n
            for (int i = 0; i < n; ++i)
                k *= rc.measurementDecay;
            Meter& m = band.meter;
            for (float* t : { &m.out, &m.harm, &m.ref, &m.env })
                *t = flush (*t * k);
            for (Detector& d : m.det)
                d.energy = flush (d.energy * k);
            band.soloFade = towards (band.soloFade, band.solo, n * rc.monitorFadeStep);
            band.listenFade = towards (band.listenFade, band.listen, n * rc.monitorFadeStep);
        }
        // Turns NaN, infinite and tiny values into zero, so that they do not enter the exciter or
        // the output powers.
        const auto clean = [] (float v) { return (std::isfinite (v) && std::abs (v) >= 1e-20f) ? v : 0.0f; };
        for (int i = 0; i < n; ++i)
            left[i] = clean (left[i]), right[i] = clean (right[i]);
        // The output powers are taken after the exciter and before the monitor mix, so solo and
        // listen do not alter the reported distortion.
        air.process (left, right, n);
        const float g = rc.measurementDecay;
        for (int i = 0; i < n; ++i)
        {
            outPower = g * outPower + (1.0f - g) * 0.5f * (left[i] * left[i] + right[i] * right[i]);
            outHarmonicPower = g * outHarmonicPower + (1.0f - g) * 0.5f * (harmSum[0][i] * harmSum[0][i] + harmSum[1][i] * harmSum[1][i]);
        }
        outPower = flush (outPower);
        outHarmonicPower = flush (outHarmonicPower);
        // Runs on after the last solo or listen is switched off, until the fades have returned to
        // zero.
        if (soloFade > 0.0f || listenFade > 0.0f || anySolo || anyListen)
        {
            const auto clip = [] (float v) {
                // Leaves levels up to 0.7 untouched and bends higher ones towards 1, which tames
                // the raised listening gain: 1.0 comes out at about 0.93.
                const float a = std::abs (v);
                return a <= 0.7f ? v : std::copysign (0.7f + 0.3f * std::tanh ((a - 0.7f) / 0.3f), v);
            };
            for (int i = 0; i < n; ++i)
            {
                soloFade = towards (soloFade, anySolo, rc.monitorFadeStep);
                listenFade = towards (listenFade, anyListen, rc.monitorFadeStep);
                // The fades remove the normal mix and then the solo signal as well. The sums are
                // added without a fade because each band has already applied its own.
                left[i] = (left[i] * (1.0f - soloFade) + soloSum[0][i]) * (1.0f - listenFade) + clip (listenSum[0][i]);
                right[i] = (right[i] * (1.0f - soloFade) + soloSum[1][i]) * (1.0f - listenFade) + clip (listenSum[1][i]);
            }
        }
        for (int i = 0; i < n; ++i)
            left[i] = clean (left[i]), right[i] = clean (right[i]);
    }

    RateConstants rc;
    float s = 48000.0f;
    Band bands[5];
    int driveMode = 0, targetQuality = 0, quality = 0, previousQuality = 0, remaining = 0;
    float deTarget = 0, mixTarget = 1.7f, de = 0, mix = 1.7f, soloFade = 0, listenFade = 0, qualityPos = 1;
    bool anySolo = false, anyListen = false;
    float outPower = 0, outHarmonicPower = 0;
    // Filled at the start of a segment and read by the bands, so that they all follow the same
    // fades sample by sample.
    float qualityRamp[16] {}, deRamp[16] {}, mixRamp[16] {};
    float soloSum[2][16] {}, listenSum[2][16] {}, harmSum[2][16] {};
    AirExciter air;
};

} // namespace veltrane::dsp::test

#pragma once

// The engine's inside, shared by the facade, the per-frame layer and the
// per-sample band processing.

#include "dsp/AirExciter.h"
#include "dsp/BandFilter.h"
#include "dsp/FrameSmoother.h"
#include "dsp/HarmonicEq.h"
#include "dsp/HarmonicMeter.h"
#include "dsp/Oversampling.h"
#include "dsp/RateConstants.h"
#include "dsp/Saturation.h"

#include <atomic>
#include <cstdint>

namespace veltrane::dsp
{

inline constexpr int kFrameLength = 16;

struct HarmonicEq::Impl
{
    // One processed channel of a band (channel 1 is used only in "Stereo").
    struct BandChannel
    {
        float ic1 = 0.0f, ic2 = 0.0f;               // main filter
        OversamplingChain chains[3];                // one per quality
        float previousInput[3] {};                  // for the anti-aliased "Digital" residual
        float delay[32] {};                         // clean delta, aligned with the chain
        std::int32_t writeIndex = 0;
        float dcIn = 0.0f, dcOut = 0.0f;
        float tone = 0.0f, bump = 0.0f;
        float crush1 = 0.0f, crush2 = 0.0f;
        float low = 0.0f;                           // 110 Hz lowpass of the clean delta
        float cross = 0.0f, cleanEnergy = 0.0f;     // correlation trackers
        float highpass[4] {};
        float mud1 = 0.0f, mud2 = 0.0f;
        float bandPower = 0.0f;

        void clear();
        void clearChains();
    };

    struct Band
    {
        std::int32_t shape = 1;
        FrameSmoother log2Frequency, gainDb, log2Q, log2ModeDrive, log2FixedDrive;
        FrameSmoother toneCoef, bumpCoef, bumpMix, crusherCoef;
        BandFilterCoefs coefs;
        float correlation = 0.0f, tapeLow = 0.0f, tapeLowPrevious = 0.0f, correlationPrevious = 0.0f;
        float toneBlend = 1.0f, toneBlendPrevious = 1.0f, mudCut = 0.0f, mudCutPrevious = 0.0f;
        float levelFactor = 1.0f;
        Shaper shaper {}, previousShaper {};
        std::int32_t type = 0, previousType = 0, targetType = 0;
        float typePosition = 1.0f;
        std::int32_t channel = 0, targetChannel = 0;
        float channelFade = 1.0f;
        bool saturating = false, boosting = false, idle = false, coefsValid = false;
        BandMeter meter;
        bool solo = false, listen = false;
        float soloFade = 0.0f, listenFade = 0.0f;
        BandChannel channels[2];

        void resetChannels();
    };

    struct ChannelResult
    {
        float output;     // the band's contribution to the output
        float harmonic;   // generated harmonics only
        float reference;  // clean fundamental the harmonics are measured against
        float solo;       // what the band plays when soloed
    };

    struct Published
    {
        std::atomic<float> level[5], distortion[5], harmonic[5][4], evenRatio[5], thd[5];
        std::atomic<float> outputThd, airLevel;
    };

    HarmonicEqParams params {};
    RateConstants rc = RateConstants::forRate(48000.0);
    bool prepared = false;
    Band bands[5];

    // Targets taken from the record.
    std::int32_t driveMode = 0;
    std::int32_t targetQuality = 0;
    float deEmphasisTarget = 0.0f;
    float mixTarget = 1.7f;
    bool anySolo = false, anyListen = false;

    // Engine-wide running state.
    float deEmphasis = 0.0f, mix = 1.7f;
    float soloFade = 0.0f, listenFade = 0.0f;
    std::int32_t quality = 0, previousQuality = 0;
    float qualityPosition = 1.0f;
    std::int32_t frameRemaining = 0;
    float outputPower = 0.0f, outputHarmonicPower = 0.0f;
    AirExciter air;
    Published published;

    // Per-segment scratch.
    float soloSum[2][kFrameLength] {}, listenSum[2][kFrameLength] {}, harmonicSum[2][kFrameLength] {};
    float qualityRamp[kFrameLength] {}, deEmphasisRamp[kFrameLength] {}, mixRamp[kFrameLength] {};

    Impl();

    void prepare(double sampleRate);
    void reset();
    void applyParams();
    void process(float* left, float* right, int numSamples);

    void updateFrame();
    void updateBandFrame(Band& band);
    void updateCoefs(Band& band) const;

    void processSegment(float* left, float* right, int n);
    void processBand(Band& band, const float* inL, const float* inR, float* outL, float* outR, int n);
    ChannelResult processChannel(Band& band, BandChannel& ch, float x, float typePos, float qualityPos,
                                 float deEmphasisValue, float mixFactor);
    float chainResidual(const Band& band, BandChannel& ch, int q, float x, float typePos);

    void publish();
    void clearPublished();
};

} // namespace veltrane::dsp

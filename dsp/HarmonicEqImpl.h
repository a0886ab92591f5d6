#pragma once

// The engine's inside, shared by the facade, the per-frame layer and the
// per-sample band processing.

#include "dsp/AirExciter.h"
#include "dsp/BandFilter.h"
#include "dsp/ChannelKernel.h"
#include "dsp/FrameSmoother.h"
#include "dsp/HarmonicEq.h"
#include "dsp/HarmonicMeter.h"
#include "dsp/Oversampling.h"
#include "dsp/RateConstants.h"
#include "dsp/Saturation.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace veltrane::dsp
{

struct HarmonicEq::Impl
{
    struct Band
    {
        std::int32_t shape = kBell;
        FrameSmoother log2Frequency, gainDb, log2Q, log2ModeDrive, log2FixedDrive;
        FrameSmoother toneCoef, bumpCoef, bumpMix, crusherCoef;
        ChannelSettings frame; // filter coefficients, per-type factors, curves and flags of this frame
        float levelFactor = 1.0f;
        float boostGainDb = 0.0f, boost = 1.0f; // the boost factor of the last gain, kept while the gain holds
        std::int32_t type = 0, previousType = 0, targetType = 0;
        float typePosition = 1.0f;
        std::int32_t channel = kStereo, targetChannel = kStereo;
        float channelFade = 1.0f;
        bool idle = false, coefsValid = false;
        bool lanesIdle = false; // its channel lanes already hold its idle frame
        bool quiet = false;     // settled (see frameChangesNothing), and no target has changed since
        BandMeter meter;
        bool solo = false, listen = false;
        bool rampsFlat = false; // its ramps hold their end values over the whole frame
        float soloFade = 0.0f, listenFade = 0.0f;

        // Every smoothed value of the band.
        std::array<FrameSmoother*, 9> smoothers() { return smoothersOf<FrameSmoother> (*this); }
        std::array<const FrameSmoother*, 9> smoothers() const { return smoothersOf<const FrameSmoother> (*this); }

    private:
        template <class S, class B>
        static std::array<S*, 9> smoothersOf (B& b)
        {
            return { &b.log2Frequency, &b.gainDb, &b.log2Q, &b.log2ModeDrive, &b.log2FixedDrive,
                     &b.toneCoef, &b.bumpCoef, &b.bumpMix, &b.crusherCoef };
        }
    };

    // The channels of the bands run side by side in packs of lanes: band b has
    // two neighbouring lanes (channel 0, and channel 1 used only in "Stereo")
    // in pack b / kBandsPerPack.
    static constexpr int kPacks = (2 * numBands + kLaneCount - 1) / kLaneCount;
    static constexpr int kBandsPerPack = kLaneCount / 2;
    static int packOf (int band) { return band / kBandsPerPack; }
    static int laneOf (int band, int channel) { return 2 * (band % kBandsPerPack) + channel; }

    struct Published
    {
        std::atomic<float> level[numBands], distortion[numBands], harmonic[numBands][4], evenRatio[numBands], thd[numBands];
        std::atomic<float> outputThd, airLevel;
    };

    HarmonicEqParams params {};
    RateConstants rc = RateConstants::forRate (48000.0);
    bool prepared = false;
    Band bands[numBands];

    // Targets taken from the record.
    std::int32_t driveMode = kSubtle;
    std::int32_t targetQuality = kQualityNormal;
    float deEmphasisTarget = 0.0f;
    float mixTarget = 1.7f;
    bool anySolo = false, anyListen = false;

    // Engine-wide running state.
    float deEmphasis = 0.0f, mix = 1.7f;
    float soloFade = 0.0f, listenFade = 0.0f;
    std::int32_t quality = kQualityNormal, previousQuality = kQualityNormal;
    float qualityPosition = 1.0f;
    std::int32_t frameRemaining = 0;
    float outputPower = 0.0f, outputHarmonicPower = 0.0f;
    bool sumsClear = false;        // the solo, listen and harmonic sums hold zeros
    bool monitorSumsClear = false; // the solo and listen sums hold zeros over the whole frame
    AirExciter air;
    Published published;

    ChannelState<Lanes> channels[kPacks];
    ChannelFrame<Lanes> channelFrames[kPacks];

    // Per-segment scratch.
    float soloSum[2][kFrameLength] {}, listenSum[2][kFrameLength] {}, harmonicSum[2][kFrameLength] {};
    float qualityRamp[kFrameLength] {}, deEmphasisRamp[kFrameLength] {}, mixRamp[kFrameLength] {};
    float typeRamp[numBands][kFrameLength] {}, channelRamp[numBands][kFrameLength] {};
    float soloRamp[numBands][kFrameLength] {}, listenRamp[numBands][kFrameLength] {};
    bool monitoredRun[numBands] {}; // a solo or listen fade above 0 in this segment
    bool globalRampsFlat = false;   // quality, de-emphasis and mix ramps flat over the whole frame
    ChannelOut<Lanes> channelOut[kPacks][kFrameLength] {};
    float detectorReferences[kFrameLength][kDetectorLanes] {}, detectorHarmonics[kFrameLength][kDetectorLanes] {};
    PowerInputs powerInputs {};
    static_assert (numBands <= kDetectorLanes);

    // The type and drive a curve was last made of, so that it is made again
    // only when one of them changes.
    struct CurveArguments
    {
        bool change (std::int32_t type, float drive);

    private:
        std::int32_t type = 0;
        std::uint32_t driveBits = 0;
        bool valid = false;
    };

    // Per band, the costly results of its frame step, kept while their
    // arguments keep their bits.
    struct FrameCache
    {
        CachedCall hz, modeDrive, fixedDrive;
        CurveArguments shaper, previousShaper; // of the band's frame.shaper and frame.previousShaper
    };
    FrameCache frameCaches[numBands];

    Impl();

    void prepare (double sampleRate);
    void reset();
    void applyParams();
    void process (float* left, float* right, int numSamples);

    void updateFrame();
    void updateBandFrame (int b);
    bool frameChangesNothing (const Band& band) const;
    void updateCoefs (Band& band) const;
    void setToneTargets (Band& band) const;
    float crusherTarget (const Band& band) const;

    void resetChannels (int band);
    void clearChains (int band);
    float bandPower (int band) const;
    struct CurvesChanged
    {
        bool now = false, before = false;
    };
    CurvesChanged loadChannelFrame (int band);

    void processSegment (float* left, float* right, int n);
    void advanceBandRamps (int band, int n);
    void loadPackInputs (int pack, const float* inL, const float* inR, int n, bool withInputs, Lanes* x, Lanes* pt) const;
    void processChannels (const bool* active, const float* inL, const float* inR, int n);
    void finishBand (int band, int slot, float* outL, float* outR, int n);
    template <int L0>
    void finishStereo (int band, int slot, float* outL, float* outR, int n);
    void finishStereoPair (int band, int slot, float* outL, float* outR, int n);
    void measureBands (int n);

    void publish();
    void clearPublished();
};

} // namespace veltrane::dsp

#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace veltrane::dsp
{

inline constexpr int numBands = 5;

// A band's channel mode, in the order of its "channel" choice.
enum ChannelMode : std::int32_t
{
    kStereo = 0,
    kLeft = 1,
    kRight = 2,
    kMid = 3,
    kSide = 4,
};

// A band's filter shape: the first band is a low shelf, the last a high shelf.
enum BandShape : std::int32_t
{
    kLowShelf = 0,
    kBell = 1,
    kHighShelf = 2,
};

// Oversampling quality: 1x, 4x, 16x.
enum Quality : std::int32_t
{
    kQualityNormal = 0,
    kQuality4x = 1,
    kQuality16x = 2,
};
inline constexpr int numQualities = 3;

enum DriveMode : std::int32_t
{
    kSubtle = 0,
    kMedium = 1,
    kAggressive = 2,
};

struct BandParams
{
    bool enabled = true;
    float frequency = 1000.0f; // Hz: bell centre or shelf corner
    float gain = 0.0f;         // dB: boosts saturate, cuts stay clean
    float q = 0.71f;
    std::int32_t type = 0; // saturation type index 0..10 (SaturationIndex)
    ChannelMode channel = kStereo;
    bool solo = false;
    bool listen = false; // play only the harmonics this band adds
};

// The complete engine parameter record: a plain value the engine copies whole.
struct HarmonicEqParams
{
    std::array<BandParams, numBands> bands {};
    DriveMode driveMode = kSubtle;
    bool deEmphasis = false;
    Quality quality = kQualityNormal;
    float airMid = 0.0f;  // 0..1
    float airHigh = 0.0f; // 0..1
    float mix = 50.0f;    // percent 0..100
};

// The whole signal-processing engine behind one facade. All state lives in the
// implementation object allocated once by the constructor.
class HarmonicEq
{
public:
    static constexpr int numBands = dsp::numBands;

    HarmonicEq();
    ~HarmonicEq();
    HarmonicEq (const HarmonicEq&) = delete;
    HarmonicEq& operator= (const HarmonicEq&) = delete;

    void prepare (double sampleRate, int maxBlockSize);
    void reset();
    void setParams (const HarmonicEqParams& params);
    void process (float* left, float* right, int numSamples);

    int getLatencySamples() const;
    static int latencyForQuality (int quality);
    static BandShape shapeOfBand (int band);
    static float driveForMode (int mode); // linear drive factor
    // Scales a boost's drive: 1 at +6 dB, small boosts drive harder, large ones softer.
    static float boostFactor (float gainDb);

    float getBandLevel (int band) const;
    float getBandDistortion (int band) const;
    float getBandHarmonic (int band, int harmonicIndex) const;
    float getBandEvenRatio (int band) const;
    float getBandThd (int band) const;
    float getOutputThd() const;
    float getAirLevel() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace veltrane::dsp

#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace veltrane::dsp
{

struct BandParams
{
    bool enabled = true;
    float frequency = 1000.0f; // Hz: bell centre or shelf corner
    float gain = 0.0f;         // dB: boosts saturate, cuts stay clean
    float q = 0.71f;
    std::int32_t type = 0;    // saturation type index 0..10
    std::int32_t channel = 0; // 0 Stereo, 1 Left, 2 Right, 3 Mid, 4 Side
    bool solo = false;
    bool listen = false;      // play only the harmonics this band adds
};

// The complete engine parameter record: a plain value the engine copies whole.
struct HarmonicEqParams
{
    std::array<BandParams, 5> bands {};
    std::int32_t driveMode = 0; // 0 Subtle, 1 Medium, 2 Aggressive
    bool deEmphasis = false;
    std::int32_t quality = 0;   // 0 Normal (1x), 1 4x, 2 16x
    float airMid = 0.0f;        // 0..1
    float airHigh = 0.0f;       // 0..1
    float mix = 50.0f;          // percent 0..100
};

// The whole signal-processing engine behind one facade. All state lives in the
// implementation object allocated once by the constructor.
class HarmonicEq
{
public:
    static constexpr int numBands = 5;

    HarmonicEq();
    ~HarmonicEq();
    HarmonicEq(const HarmonicEq&) = delete;
    HarmonicEq& operator=(const HarmonicEq&) = delete;

    void prepare(double sampleRate, int maxBlockSize);
    void reset();
    void setParams(const HarmonicEqParams& params);
    void process(float* left, float* right, int numSamples);

    int getLatencySamples() const;
    static int latencyForQuality(int quality);
    static int shapeOfBand(int band);     // 0 low shelf, 1 bell, 2 high shelf
    static float driveForMode(int mode);  // linear drive factor
    // Drive scaling of a band's boost: 1 at +6 dB, up to 32 for tiny boosts, 1 for cuts.
    static float boostFactor(float gainDb);

    float getBandLevel(int band) const;
    float getBandDistortion(int band) const;
    float getBandHarmonic(int band, int harmonicIndex) const;
    float getBandEvenRatio(int band) const;
    float getBandThd(int band) const;
    float getOutputThd() const;
    float getAirLevel() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace veltrane::dsp

#pragma once

// Polyphase IIR half-band oversampling: up to four 2x stages, each two
// parallel chains of first-order allpass sections, run sample by sample.

#include <array>
#include <cmath>
#include <cstdint>

namespace veltrane::dsp
{

inline constexpr int kMaxOversamplingStages = 4;
inline constexpr int kMaxOversampledLength = 1 << kMaxOversamplingStages;

// Allpass coefficients of one elliptic half-band filter.
struct HalfBandCoefs
{
    static constexpr int kMaxCoefs = 12;

    float coefs[kMaxCoefs] {};
    std::int32_t count = 0;

    // Designs `count` coefficients for the given transition width (fraction
    // of the sample rate, 0..0.5). A count of 0 or below leaves all zeros.
    void design(int count, double transition);
};

// A cascade of first-order allpass sections y = (v - y1) a + x1.
struct AllpassPath
{
    static constexpr int kMaxSections = HalfBandCoefs::kMaxCoefs / 2;

    float coefs[kMaxSections] {};
    float x1[kMaxSections] {};
    float y1[kMaxSections] {};
    std::int32_t count = 0;

    float process(float v) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const float y = (v - y1[i]) * coefs[i] + x1[i];
            x1[i] = v;
            y1[i] = std::abs(y) < 1e-20f ? 0.0f : y; // keep denormals out of the memory
            v = y;
        }
        return v;
    }

    void clear() noexcept;
};

// One 2x step in one direction: path A holds the even-indexed coefficients,
// path B the odd-indexed ones.
struct HalfBandStage
{
    AllpassPath pathA, pathB;

    void load(const HalfBandCoefs& set) noexcept;
    void clear() noexcept;
};

class OversamplingChain
{
public:
    // Loads coefficient sets 0..n-1 into the up- and downsampling stages and
    // clears their memories; n is clamped to 0..4. Higher stages are untouched.
    void setStages(int n) noexcept;
    int getStages() const noexcept { return stages; }
    int getFactor() const noexcept { return 1 << stages; }

    // Clears the memories of the stages in use.
    void reset() noexcept;

    // Writes 2^n samples (at most 16) for one input sample; returns the count.
    int upsample(float x, float* out) noexcept;

    // Decimates 2^n samples in place to one, also left in buffer[0].
    float downsample(float* buffer) noexcept;

    // Delay of an n-stage round trip in base-rate samples: the centroid of
    // its impulse response.
    static double measureLatency(int n);

    // The designed coefficient set of each stage, built on first use.
    static const std::array<HalfBandCoefs, kMaxOversamplingStages>& stageCoefs();

    // Rounded latency of each quality (0, 2 and 4 stages), built on first use.
    static const std::array<std::int32_t, 3>& qualityLatencies();

private:
    HalfBandStage up[kMaxOversamplingStages];
    HalfBandStage down[kMaxOversamplingStages];
    std::int32_t stages = 0;
};

// Number of 2x stages per quality: 1x, 4x, 16x.
inline constexpr int kQualityStages[3] = { 0, 2, 4 };

} // namespace veltrane::dsp

// The engine's output and measurements over 40 configurations, hashed bit for
// bit and held against the hash recorded from a build known to be right:
// work the engine leaves out or does another way must not change a single
// bit. Eight settings, each as a steady record or a schedule of changes, in
// five variants of quality, rate, drive, de-emphasis, mix and air; in every
// vector form the processor supports. The recorded value holds for this
// compiler and this C library on x86-64; a change meant to alter the sound
// records it anew (the failure message prints every configuration's hash).

#include "EngineTestSupport.h"
#include "FormScope.h"
#include "SeededRandom.h"

#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <vector>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
// 64-bit FNV-1a over 32-bit words.
struct Hash
{
    std::uint64_t value = 14695981039346656037ull;

    void add (std::uint32_t word)
    {
        for (int k = 0; k < 4; ++k)
            value = (value ^ ((word >> (8 * k)) & 0xffu)) * 1099511628211ull;
    }
    void add (float v) { add (std::bit_cast<std::uint32_t> (v)); }
};

struct Setting
{
    const char* name;
    double seconds;
    void (*start) (HarmonicEqParams&);
    void (*at) (double second, HarmonicEqParams&); // changes by the time in seconds, or null
};

void fiveBands (HarmonicEqParams& p, float gain, const int (&types)[5])
{
    const float frequencies[5] = { 80.0f, 400.0f, 1500.0f, 5000.0f, 10000.0f };
    for (int b = 0; b < numBands; ++b)
    {
        p.bands[b].frequency = frequencies[b];
        p.bands[b].gain = gain;
        p.bands[b].type = types[b];
        p.bands[b].q = 0.5f + 0.4f * static_cast<float> (b);
    }
}

constexpr int kSaturating[5] = { kTube, kSolid, kTape, kDigital, kRectify };
constexpr int kAllClean[5] = { kClean, kClean, kClean, kClean, kClean };
constexpr int kMixed[5] = { kClean, kWarmTube, kClean, kDiode, kHalfRectify };

// Past a switch, 3.5 s leave the harmonic filters of a band that stopped
// saturating time to decay to exact zeros before it saturates again.
const Setting kSettings[] = {
    { "idle", 1.0, [] (HarmonicEqParams&) {}, nullptr },
    { "five saturating boosts", 1.0, [] (HarmonicEqParams& p) { fiveBands (p, 6.0f, kSaturating); }, nullptr },
    { "five Clean boosts", 1.0, [] (HarmonicEqParams& p) { fiveBands (p, 6.0f, kAllClean); }, nullptr },
    { "five cuts", 1.0, [] (HarmonicEqParams& p) { fiveBands (p, -6.0f, kSaturating); }, nullptr },
    { "mixed types and channel modes", 1.0,
      [] (HarmonicEqParams& p) {
          fiveBands (p, 5.0f, kMixed);
          p.bands[1].gain = -4.0f;
          const int modes[5] = { kStereo, kMid, kSide, kLeft, kRight };
          for (int b = 0; b < numBands; ++b)
              p.bands[b].channel = ChannelMode (modes[b]);
      },
      nullptr },
    { "saturating to Clean and back", 5.0, [] (HarmonicEqParams& p) { fiveBands (p, 6.0f, kSaturating); },
      [] (double t, HarmonicEqParams& p) {
          // From 0.8 s to 4 s no band saturates.
          for (const int b : { 0, 1, 4 })
              p.bands[b].type = t >= 0.5 && t < 4.0 ? kClean : kSaturating[b];
          for (const int b : { 2, 3 })
              p.bands[b].type = t >= 0.8 && t < 4.2 ? kClean : kSaturating[b];
      } },
    { "boost to cut and back, off and on", 5.0, [] (HarmonicEqParams& p) { fiveBands (p, 6.0f, kSaturating); },
      [] (double t, HarmonicEqParams& p) {
          p.bands[2].gain = t >= 0.5 && t < 4.0 ? -6.0f : 6.0f;
          p.bands[3].enabled = t < 0.7 || t >= 4.2;
          p.bands[4].gain = t >= 0.3 && t < 4.5 ? -3.0f : 9.0f;
      } },
    { "solo and listen on Clean and cut bands", 2.0, [] (HarmonicEqParams& p) { fiveBands (p, 6.0f, kMixed); },
      [] (double t, HarmonicEqParams& p) {
          p.bands[0].solo = t >= 0.3 && t < 0.9;
          p.bands[2].listen = t >= 1.1 && t < 1.5;
          p.bands[1].gain = t >= 0.6 ? -8.0f : 6.0f;
          p.bands[1].listen = t >= 1.2;
          p.mix = t >= 1.0 ? 90.0f : 50.0f;
      } },
};

struct Variant
{
    int quality;
    double rate;
    int driveMode;
    bool deEmphasis;
    float mix, airMid, airHigh;
};

const Variant kVariants[] = {
    { kQualityNormal, 48000.0, kSubtle, false, 50.0f, 0.0f, 0.0f },
    { kQuality4x, 48000.0, kSubtle, false, 50.0f, 0.0f, 0.0f },
    { kQuality16x, 48000.0, kMedium, false, 50.0f, 0.7f, 0.4f },
    { kQuality4x, 44100.0, kMedium, true, 65.0f, 0.0f, 0.0f },
    { kQuality4x, 96000.0, kAggressive, false, 80.0f, 0.0f, 0.3f },
};

// Every output sample and every reading after each block, hashed.
std::uint64_t render (const Setting& setting, const Variant& variant, std::uint32_t seed)
{
    const auto record = [&] (double t) {
        HarmonicEqParams p;
        setting.start (p);
        p.quality = Quality (variant.quality), p.driveMode = DriveMode (variant.driveMode), p.deEmphasis = variant.deEmphasis;
        p.mix = variant.mix, p.airMid = variant.airMid, p.airHigh = variant.airHigh;
        if (setting.at != nullptr)
            setting.at (t, p);
        return p;
    };
    HarmonicEq eq;
    prepareWith (eq, record (0.0), variant.rate);
    SeededRandom r { seed };
    Hash hash;
    std::vector<float> left (512), right (512);
    const long total = std::lround (setting.seconds * variant.rate);
    for (long done = 0; done < total;)
    {
        const int n = static_cast<int> (std::min<long> (total - done, 1 + r.pick (512)));
        eq.setParams (record (static_cast<double> (done) / variant.rate));
        for (int i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (done + i) / variant.rate;
            const float noise = r.uniform (-0.05f, 0.05f);
            left[(size_t) i] = static_cast<float> (0.3 * std::sin (2.0 * kPi * 110.0 * t) + 0.1 * std::sin (2.0 * kPi * 2500.0 * t)) + noise;
            right[(size_t) i] = static_cast<float> (0.25 * std::sin (2.0 * kPi * 330.0 * t)) - noise;
        }
        eq.process (left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
            hash.add (left[(size_t) i]), hash.add (right[(size_t) i]);
        forEachReading (eq, [&hash] (float v) { hash.add (v); });
        done += n;
    }
    return hash.value;
}

// All 40 configurations, each one's hash folded into the whole.
std::uint64_t renderAll (std::string& each)
{
    Hash all;
    std::ostringstream list;
    std::uint32_t seed = 1;
    for (const Setting& setting : kSettings)
        for (const Variant& variant : kVariants)
        {
            const std::uint64_t h = render (setting, variant, seed++);
            all.add (static_cast<std::uint32_t> (h)), all.add (static_cast<std::uint32_t> (h >> 32));
            list << "  " << setting.name << ", quality " << variant.quality << ", " << std::dec
                 << variant.rate << " Hz: 0x" << std::hex << h << "\n";
        }
    each = list.str();
    return all.value;
}

constexpr std::uint64_t kRecordedHash = 0xd7d6de1b36c937a6ull;
} // namespace

TEST (OutputHash, FortyConfigurationsKeepTheRecordedBitsInEveryForm)
{
    static_assert (std::size (kSettings) * std::size (kVariants) == 40);
    for (const SimdForm form : { SimdForm::scalar, SimdForm::sse, SimdForm::avx2, SimdForm::avx512 })
    {
        if (! simdFormSupported (form))
            continue;
        SCOPED_TRACE (simdFormName (form));
        const FormScope scope (form);
        std::string each;
        EXPECT_EQ (renderAll (each), kRecordedHash) << "the configurations' hashes:\n"
                                                    << each;
    }
}

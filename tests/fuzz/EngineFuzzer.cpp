// Random parameter records and random audio straight into the engine: any bit
// pattern in the record (NaN, infinities, wild indices), any sample rate the
// engine may be prepared with, blocks of any length, and audio with bursts of
// non-finite and denormal samples. The output must stay finite and within what
// the record's gains can produce, and every measurement within its range.

#include "dsp/HarmonicEq.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
[[noreturn]] void fail (const char* what, double value)
{
    std::fprintf (stderr, "invariant broken: %s (%g)\n", what, value);
    std::fflush (stderr);
    __builtin_trap();
}

float anyFloat (FuzzedDataProvider& in)
{
    // Half the time a plain number in a useful range, otherwise any bit pattern.
    if (in.ConsumeBool())
        return in.ConsumeFloatingPointInRange<float> (-100.0f, 25000.0f);
    const auto bits = in.ConsumeIntegral<std::uint32_t>();
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

veltrane::dsp::HarmonicEqParams readRecord (FuzzedDataProvider& in)
{
    veltrane::dsp::HarmonicEqParams r;
    for (auto& b : r.bands)
    {
        b.enabled = in.ConsumeBool();
        b.frequency = anyFloat (in);
        b.gain = anyFloat (in);
        b.q = anyFloat (in);
        b.type = in.ConsumeIntegral<std::int32_t>();
        b.channel = veltrane::dsp::ChannelMode (in.ConsumeIntegral<std::int32_t>());
        b.solo = in.ConsumeBool();
        b.listen = in.ConsumeBool();
    }
    r.driveMode = veltrane::dsp::DriveMode (in.ConsumeIntegral<std::int32_t>());
    r.deEmphasis = in.ConsumeBool();
    r.quality = veltrane::dsp::Quality (in.ConsumeIntegral<std::int32_t>());
    r.airMid = anyFloat (in);
    r.airHigh = anyFloat (in);
    r.mix = anyFloat (in);
    return r;
}

// The loudest output the record allows for a full-scale input, very generously:
// every band's boost as the engine clamps it, with room for filter overshoot,
// saturation, the harmonics mix and the air exciter.
double outputBound (const veltrane::dsp::HarmonicEqParams& r, double inputPeak)
{
    double bound = 8.0 * (1.0 + inputPeak);
    for (const auto& b : r.bands)
    {
        const double gain = b.enabled && std::isfinite (b.gain) ? std::clamp ((double) b.gain, 0.0, 30.0) : 0.0;
        bound *= 8.0 * std::pow (10.0, gain / 20.0);
    }
    return bound;
}

float readSample (FuzzedDataProvider& in)
{
    const auto code = in.ConsumeIntegral<std::int16_t>();
    switch (code)
    {
        case -32768: return std::numeric_limits<float>::quiet_NaN();
        case 32767: return std::numeric_limits<float>::infinity();
        case -32767: return -std::numeric_limits<float>::infinity();
        case 32766: return 1.0e-40f;            // denormal
        default: return (float) code / 8192.0f; // up to +12 dB over full scale
    }
}

constexpr double inputPeak = 4.0;
constexpr double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0, 0.0, -1.0 };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static auto* engine = new veltrane::dsp::HarmonicEq();
    static std::vector<float> left (2048), right (2048);
    FuzzedDataProvider in (data, size);

    const double rate = rates[in.ConsumeIntegralInRange<size_t> (0, std::size (rates) - 1)];
    auto record = readRecord (in);
    // The record first: prepare applies the stored one and resets, so every
    // input starts from the same state whatever the previous input left.
    engine->setParams (record);
    engine->prepare (rate, in.ConsumeIntegralInRange<int> (0, 8192));
    double bound = outputBound (record, inputPeak);

    for (int block = 0; block < 24 && in.remaining_bytes() > 0; ++block)
    {
        if (in.ConsumeBool())
        {
            record = readRecord (in);
            bound = std::max (bound, outputBound (record, inputPeak));
            engine->setParams (record);
        }
        if (in.ConsumeIntegralInRange<int> (0, 15) == 0)
            engine->reset();
        const int n = in.ConsumeIntegralInRange<int> (0, 2048);
        const bool silentTail = in.ConsumeBool(); // once the bytes run out, silence
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = in.remaining_bytes() > 0 || ! silentTail ? readSample (in) : 0.0f;
            right[(size_t) i] = in.remaining_bytes() > 0 || ! silentTail ? readSample (in) : 0.0f;
        }
        engine->process (left.data(), right.data(), n);

        for (int i = 0; i < n; ++i)
            for (const float s : { left[(size_t) i], right[(size_t) i] })
            {
                if (! std::isfinite (s))
                    fail ("non-finite output sample", s);
                if (std::abs (s) > bound)
                    fail ("output beyond what the record's gains allow", s);
            }

        for (int b = 0; b < 5; ++b)
        {
            const double level = engine->getBandLevel (b), distortion = engine->getBandDistortion (b);
            const double even = engine->getBandEvenRatio (b), thd = engine->getBandThd (b);
            if (! (std::isfinite (level) && level >= 0.0) || ! (std::isfinite (distortion) && distortion >= 0.0))
                fail ("band level or distortion", level + distortion);
            if (! (even >= 0.0 && even <= 1.0))
                fail ("even ratio outside 0..1", even);
            if (! (thd >= 0.0 && thd <= 1000.0))
                fail ("band THD outside 0..1000 %", thd);
            for (int h = 0; h < 4; ++h)
                if (const double v = engine->getBandHarmonic (b, h); ! (v >= 0.0 && v <= 1.0))
                    fail ("harmonic level outside 0..1", v);
        }
        if (const double thd = engine->getOutputThd(); ! (thd >= 0.0 && thd <= 1000.0))
            fail ("output THD outside 0..1000 %", thd);
        if (const double air = engine->getAirLevel(); ! (std::isfinite (air) && air >= 0.0))
            fail ("air level", air);
    }
    return 0;
}

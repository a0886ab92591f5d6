#pragma once

// Small helpers shared by the engine tests: signal generation, running an
// engine over whole signals and reading levels at single frequencies.

#include "dsp/HarmonicEq.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace veltrane::dsp::test
{

inline constexpr double kPi = std::numbers::pi;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (std::size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    std::size_t size() const { return left.size(); }
};

inline std::vector<float> sine (std::size_t n, double hz, double amplitude, double rate = 48000.0, double phase = 0.0)
{
    std::vector<float> v (n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float> (amplitude * std::sin (2.0 * kPi * hz * static_cast<double> (i) / rate + phase));
    return v;
}

inline Stereo stereoSine (std::size_t n, double hz, double amplitude, double rate = 48000.0)
{
    Stereo s;
    s.left = sine (n, hz, amplitude, rate);
    s.right = s.left;
    return s;
}

// Record with every band neutral except the ones a test sets.
inline HarmonicEqParams neutralParams() { return HarmonicEqParams {}; }

inline HarmonicEqParams singleBand (int band, float hz, float gainDb, int type, float q = 0.71f)
{
    HarmonicEqParams p;
    p.bands[band].frequency = hz;
    p.bands[band].gain = gainDb;
    p.bands[band].type = type;
    p.bands[band].q = q;
    return p;
}

inline void prepareWith (HarmonicEq& eq, const HarmonicEqParams& p, double rate = 48000.0)
{
    eq.setParams (p);
    eq.prepare (rate, 512);
    eq.setParams (p);
    eq.reset();
}

// Processes a signal in place in blocks of the given length.
inline void run (HarmonicEq& eq, Stereo& s, std::size_t block = 512, std::size_t from = 0, std::size_t to = 0)
{
    if (to == 0)
        to = s.size();
    for (std::size_t i = from; i < to; i += block)
    {
        const auto n = static_cast<int> (std::min (block, to - i));
        eq.process (s.left.data() + i, s.right.data() + i, n);
    }
}

// Processes a signal in blocks of the given length under one record, and
// under another from sample `switchAt` on.
inline Stereo runSwitching (const HarmonicEqParams& from, const HarmonicEqParams& to, const Stereo& in,
                            std::size_t block, std::size_t switchAt)
{
    HarmonicEq eq;
    prepareWith (eq, from);
    Stereo out = in;
    run (eq, out, block, 0, switchAt);
    eq.setParams (to);
    run (eq, out, block, switchAt, in.size());
    return out;
}

// Every reading the engine publishes, in one fixed order: per band the level,
// distortion, THD, even ratio and H2..H5, then the output THD and the air level.
template <class F>
void forEachReading (const HarmonicEq& eq, F&& f)
{
    for (int b = 0; b < numBands; ++b)
    {
        for (const float v : { eq.getBandLevel (b), eq.getBandDistortion (b), eq.getBandThd (b), eq.getBandEvenRatio (b) })
            f (v);
        for (int k = 0; k < 4; ++k)
            f (eq.getBandHarmonic (b, k));
    }
    f (eq.getOutputThd());
    f (eq.getAirLevel());
}

// Complex amplitude of one frequency over [from, to): a single DFT bin.
inline std::complex<double> dft (const std::vector<float>& v, double hz, double rate, std::size_t from, std::size_t to)
{
    std::complex<double> acc = 0.0;
    for (std::size_t i = from; i < to; ++i)
        acc += static_cast<double> (v[i]) * std::polar (1.0, -2.0 * kPi * hz * static_cast<double> (i) / rate);
    return acc * (2.0 / static_cast<double> (to - from));
}

inline double amplitudeAt (const std::vector<float>& v, double hz, double rate, std::size_t from, std::size_t to)
{
    return std::abs (dft (v, hz, rate, from, to));
}

inline double rms (const std::vector<float>& v, std::size_t from, std::size_t to)
{
    double acc = 0.0;
    for (std::size_t i = from; i < to; ++i)
        acc += static_cast<double> (v[i]) * v[i];
    return std::sqrt (acc / static_cast<double> (to - from));
}

inline double maxAbsDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max (m, std::abs (static_cast<double> (a[i]) - b[i]));
    return m;
}

inline double toDb (double v) { return 20.0 * std::log10 (v); }

// Relative closeness for float values computed in another order than the expectation.
inline ::testing::AssertionResult near (double got, double want, double relative = 1e-5)
{
    if (std::abs (got - want) <= relative * std::max (1.0, std::abs (want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " instead of " << want;
}

} // namespace veltrane::dsp::test

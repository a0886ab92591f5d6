#pragma once

// A small radix-2 FFT and a Kaiser window for spectral measurements in the
// engine tests (double precision, so the analysis adds no error of its own).

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace veltrane::dsp::test
{

// In-place iterative FFT; the size must be a power of two.
inline void fft (std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * std::numbers::pi / static_cast<double> (len);
        for (std::size_t start = 0; start < n; start += len)
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                const auto w = std::polar (1.0, angle * static_cast<double> (k));
                const auto u = a[start + k];
                const auto v = a[start + k + len / 2] * w;
                a[start + k] = u + v;
                a[start + k + len / 2] = u - v;
            }
    }
}

inline double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1e-17 * sum; ++k)
    {
        const double r = x / (2.0 * k);
        term *= r * r;
        sum += term;
    }
    return sum;
}

// Kaiser window; beta 20 keeps the sidelobes near -190 dB, far below anything measured.
inline std::vector<double> kaiser (std::size_t n, double beta = 20.0)
{
    std::vector<double> w (n);
    const double norm = besselI0 (beta);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = 2.0 * static_cast<double> (i) / static_cast<double> (n - 1) - 1.0;
        w[i] = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - t * t))) / norm;
    }
    return w;
}

// Magnitude spectrum (bins 0..n/2) of a windowed signal, scaled so that a
// sine of amplitude a centred on a bin reads a.
inline std::vector<double> magnitudeSpectrum (const std::vector<float>& signal)
{
    const std::size_t n = signal.size();
    const auto w = kaiser (n);
    double windowSum = 0.0;
    std::vector<std::complex<double>> a (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        a[i] = static_cast<double> (signal[i]) * w[i];
        windowSum += w[i];
    }
    fft (a);
    std::vector<double> mag (n / 2 + 1);
    for (std::size_t i = 0; i < mag.size(); ++i)
        mag[i] = 2.0 * std::abs (a[i]) / windowSum;
    return mag;
}

// Largest magnitude in bins [from, to).
inline double peakIn (const std::vector<double>& mag, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t i = from; i < to && i < mag.size(); ++i)
        peak = std::max (peak, mag[i]);
    return peak;
}

inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

} // namespace veltrane::dsp::test

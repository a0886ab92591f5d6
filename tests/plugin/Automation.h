#pragma once

// Random host automation and hostile signals for the real-time, threading and
// stress tests. Everything here runs on the test thread between blocks, never
// inside an armed audio-thread section: setting a parameter notifies listeners
// synchronously and may allocate.

#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"

#include <cmath>
#include <limits>
#include <random>

namespace veltrane::test
{

// Sets a random legal value (normalised 0..1) on a random share of the parameters,
// as a host's automation lane would. Returns how many were touched.
inline int automate (VeltraneProcessor& p, std::mt19937& rng, double share)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    int touched = 0;
    for (auto* param : p.getParameters())
        if (unit (rng) < share)
        {
            param->setValueNotifyingHost (unit (rng));
            ++touched;
        }
    return touched;
}

inline void setQuality (VeltraneProcessor& p, int quality)
{
    auto* param = p.apvts.getParameter ("quality");
    param->setValueNotifyingHost (param->convertTo0to1 ((float) quality));
}

// What a misbehaving host or a corrupted session could leave in a raw value.
inline float hostileValue (std::mt19937& rng)
{
    static constexpr float values[] = { std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        1.0e30f, -1.0e30f, 3.0e9f, -7.0f, 0.5f, 2.5f, 1.0e-39f };
    return values[std::uniform_int_distribution<int> (0, (int) std::size (values) - 1) (rng)];
}

// Writes hostile numbers straight into a few raw parameter atomics, bypassing
// the parameter's own range: the audio path must still cope.
inline void corruptRawValues (VeltraneProcessor& p, std::mt19937& rng, int count)
{
    const auto& ids = veltrane::params::allIds();
    std::uniform_int_distribution<int> pick (0, ids.size() - 1);
    for (int i = 0; i < count; ++i)
        p.apvts.getRawParameterValue (ids[pick (rng)])->store (hostileValue (rng));
}

enum class Signal
{
    noise,
    sine,
    silence,
    denormal,
    nonFinite,
    loud
};

// Fills n samples of one channel. Bursts of denormals and non-finite samples
// model a broken upstream plug-in; "loud" is 18 dB over full scale.
inline void fillSignal (float* out, int n, Signal signal, std::mt19937& rng, double& phase, double increment)
{
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        switch (signal)
        {
            case Signal::noise: out[i] = 0.5f * noise (rng); break;
            case Signal::sine:
                out[i] = 0.7f * (float) std::sin (phase);
                phase += increment;
                break;
            case Signal::silence: out[i] = 0.0f; break;
            case Signal::denormal: out[i] = noise (rng) * 1.0e-38f; break;
            case Signal::nonFinite:
                out[i] = (i % 3 == 0) ? std::numeric_limits<float>::quiet_NaN()
                                      : (i % 3 == 1 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
                break;
            case Signal::loud: out[i] = 8.0f * noise (rng); break;
        }
    }
}

inline Signal randomSignal (std::mt19937& rng)
{
    // Mostly music-like, with regular hostile bursts.
    static constexpr Signal weighted[] = { Signal::noise, Signal::noise, Signal::sine, Signal::sine, Signal::silence,
                                           Signal::denormal, Signal::nonFinite, Signal::loud };
    return weighted[std::uniform_int_distribution<int> (0, (int) std::size (weighted) - 1) (rng)];
}

} // namespace veltrane::test

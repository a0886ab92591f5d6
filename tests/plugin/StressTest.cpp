// The processor under a hostile host: every sample rate from 8 kHz to 384 kHz,
// a different block length every block (1 to 8192 samples, beyond the prepared
// size too), random automation of all 49 parameters, and input with bursts of
// NaN, infinities, denormals and hot signal. Output, meters and the analysis
// ring stay finite, and the output stays within what the gains allow.
//
// The CI run is short. VELTRANE_SOAK_MINUTES=N runs every configuration for N
// minutes of wall time instead (scripts/fuzz, or by hand).

#include "Automation.h"
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>

using namespace veltrane::test;

namespace
{

struct StressConfig
{
    double sampleRate;
    int preparedBlock;
    bool monoInput;
};

// Loudest output the current settings can make from this input peak, generously:
// both gains, every band's boost with room for overshoot and saturation, the
// harmonics mix and air.
double gainBound (VeltraneProcessor& p, double inputPeak)
{
    auto db = [&p] (const juce::String& id) { return (double) paramValue (p, id); };
    const double in = db ("input_gain"), out = db ("output_gain");
    const double outputStage = paramValue (p, "link") >= 0.5f ? out - in : out;
    double bound = 8.0 * (1.0 + inputPeak) * std::pow (10.0, (in + outputStage) / 20.0);
    for (int b = 0; b < 5; ++b)
        if (paramValue (p, veltrane::params::bandId (b, "on")) >= 0.5f)
            bound *= 8.0 * std::pow (10.0, std::max (0.0, db (veltrane::params::bandId (b, "gain"))) / 20.0);
        else
            bound *= 8.0;
    return bound;
}

// Bounds seen over the last half second of audio: smoothed gains and ringing
// filters carry a louder setting into the blocks after it.
class RecentMaximum
{
public:
    explicit RecentMaximum (double sampleRate) : window ((std::int64_t) (0.5 * sampleRate)) {}

    double push (double value, std::int64_t now)
    {
        history.push_back ({ now, value });
        while (history.size() > 1 && history.front().first < now - window)
            history.pop_front();
        double m = 0.0;
        for (const auto& [t, v] : history)
            m = std::max (m, v);
        return m;
    }

private:
    std::int64_t window;
    std::deque<std::pair<std::int64_t, double>> history;
};

::testing::AssertionResult metersAreSane (const veltrane::Meters& m)
{
    auto check = [] (const std::atomic<float>& field, float hi, const char* name, int index) -> ::testing::AssertionResult {
        const float v = veltrane::Meters::read (field);
        if (std::isfinite (v) && v >= 0.0f && v <= hi)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << "[" << index << "] = " << v;
    };
    const float any = std::numeric_limits<float>::max();
    for (int i = 0; i < 2; ++i)
    {
        if (auto r = check (m.inputPeak[i], any, "inputPeak", i); ! r)
            return r;
        if (auto r = check (m.outputPeak[i], any, "outputPeak", i); ! r)
            return r;
    }
    for (int b = 0; b < 5; ++b)
    {
        if (auto r = check (m.bandLevel[b], any, "bandLevel", b); ! r)
            return r;
        if (auto r = check (m.bandDistortion[b], any, "bandDistortion", b); ! r)
            return r;
        if (auto r = check (m.bandEvenRatio[b], 1.0f, "bandEvenRatio", b); ! r)
            return r;
        if (auto r = check (m.bandThd[b], 1000.0f, "bandThd", b); ! r)
            return r;
        for (int h = 0; h < 4; ++h)
            if (auto r = check (m.bandHarmonics[b * 4 + h], 1.0f, "bandHarmonics", b * 4 + h); ! r)
                return r;
    }
    if (auto r = check (m.outputThd, 1000.0f, "outputThd", 0); ! r)
        return r;
    return check (m.airLevel, any, "airLevel", 0);
}

int randomBlockLength (std::mt19937& rng)
{
    // Log-uniform over 1..8192, with the extremes themselves every so often.
    const int pick = (int) (rng() % 16);
    if (pick == 0)
        return 1;
    if (pick == 1)
        return 8192;
    return std::clamp ((int) std::exp2 (std::uniform_real_distribution<double> (0.0, 13.0) (rng)), 1, 8192);
}

struct StressResult
{
    std::int64_t samples = 0;
    int blocks = 0;
    double seconds = 0.0;
};

StressResult stress (const StressConfig& c, std::uint32_t seed, std::int64_t sampleBudget, double wallMinutes)
{
    VeltraneProcessor p;
    if (c.monoInput)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (p.setBusesLayout (layout));
    }
    p.prepareToPlay (c.sampleRate, c.preparedBlock);

    juce::AudioBuffer<float> storage (2, 8192);
    juce::MidiBuffer midi;
    std::mt19937 rng (seed);
    RecentMaximum recentBound (c.sampleRate);
    double phase = 0.0;
    StressResult result;
    const auto started = std::chrono::steady_clock::now();
    auto minutes = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count() / 60.0; };

    while (wallMinutes > 0.0 ? minutes() < wallMinutes : result.samples < sampleBudget)
    {
        automate (p, rng, rng() % 4 == 0 ? 1.0 : 0.15);
        const int n = randomBlockLength (rng);
        const auto signal = randomSignal (rng);
        for (int ch = 0; ch < 2; ++ch)
            fillSignal (storage.getWritePointer (ch), n, signal, rng, phase, 2.0 * M_PI * 997.0 / c.sampleRate);
        const double inputPeak = signal == Signal::loud ? 8.0 : 1.0;
        const double bound = recentBound.push (gainBound (p, inputPeak), result.samples);

        juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), 2, n);
        const bool bypassed = rng() % 10 == 0;
        if (bypassed)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);

        // Bypassed, the host gets its own input back, broken samples included.
        for (int ch = 0; ch < 2 && ! (bypassed && signal == Signal::nonFinite); ++ch)
        {
            const float* out = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (out[i]) || std::abs (out[i]) > bound)
                {
                    ADD_FAILURE() << "sample " << out[i] << " (bound " << bound << ") at " << c.sampleRate << " Hz, block "
                                  << result.blocks << " of " << n << ", channel " << ch << ", signal " << (int) signal
                                  << (bypassed ? ", bypassed" : "");
                    return result;
                }
        }
        if (auto sane = metersAreSane (p.meters); ! sane)
        {
            ADD_FAILURE() << sane.message() << " at " << c.sampleRate << " Hz, block " << result.blocks;
            return result;
        }
        // The editor's side of the ring: drain it and check what came out.
        for (const float sample : takeAnalysis (p))
            if (! std::isfinite (sample))
            {
                ADD_FAILURE() << "analysis sample " << sample << " at " << c.sampleRate << " Hz";
                return result;
            }

        result.samples += n;
        ++result.blocks;
    }
    result.seconds = minutes() * 60.0;
    return result;
}

double soakMinutes()
{
    const char* text = std::getenv ("VELTRANE_SOAK_MINUTES");
    return text != nullptr ? std::max (0.0, std::atof (text)) : 0.0;
}

} // namespace

TEST (Stress, HostileHostAtEveryRateAndBlockLength)
{
    const StressConfig configs[] = {
        { 8000.0, 32, false },
        { 11025.0, 4096, true },
        { 22050.0, 512, false },
        { 44100.0, 256, false },
        { 48000.0, 8192, true },
        { 88200.0, 64, false },
        { 96000.0, 1024, false },
        { 176400.0, 128, true },
        { 192000.0, 2048, false },
        { 384000.0, 512, false },
        { 384000.0, 32, true },
    };
    const double soak = soakMinutes();
    std::uint32_t seed = 1000;
    for (const auto& c : configs)
    {
        // Short in CI: a few dozen blocks' worth of audio per configuration.
        const auto r = stress (c, seed++, 240000, soak);
        if (::testing::Test::HasFailure())
            return;
        EXPECT_GT (r.blocks, 10);
        if (soak > 0.0)
            std::cout << "[ SOAK     ] " << c.sampleRate << " Hz, prepared " << c.preparedBlock
                      << (c.monoInput ? ", mono in" : "") << ": " << r.seconds / 60.0 << " min, " << r.blocks
                      << " blocks, " << (double) r.samples / c.sampleRate << " s of audio\n";
    }
}

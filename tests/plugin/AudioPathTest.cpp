/*
 * Sends short test signals through the processor and checks the gains, input routing, chunking,
 * non-finite fallback and analysis ring around the engine. Most tests go through process, which
 * works in place, so a copy of the input is taken first wherever the two are compared. Others
 * reach into impl to read smoother state or to call one stage alone. The order of set-up matters:
 * gains set before prepareToPlay hold from the first sample, while gains set after it glide to
 * their targets.
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veltrane::test;

TEST (AudioPath, UnpreparedProcessorOutputsSilence)
{
    VeltraneProcessor p;
    auto buffer = sineBuffer (2, 256, 440.0f, 48000.0, 0.5f);
    process (p, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

    // Bypassed, the routed input is the output.
    auto bypassed = sineBuffer (2, 256, 440.0f, 48000.0, 0.5f);
    const auto original = bypassed;
    juce::MidiBuffer midi;
    p.processBlockBypassed (bypassed, midi);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (bypassed.getSample (1, i), original.getSample (1, i));
}

TEST (AudioPath, PrepareClampsRateAndBlockSize)
{
    VeltraneProcessor p;
    p.prepareToPlay (0.0, 16);
    EXPECT_EQ (p.getAnalysisRate(), 48000.0);
    EXPECT_EQ (p.impl->currentSampleRate, 48000.0);
    // A block size of 16 is raised to 32, the smallest the processor prepares for.
    EXPECT_EQ (p.impl->maxBlockSize, 32);
    EXPECT_EQ (p.getLatencySamples(), 0);
    p.prepareToPlay (-5.0, 512);
    EXPECT_EQ (p.getAnalysisRate(), 48000.0);
    EXPECT_EQ (p.impl->dryL.size(), 512u);

    // Any unusable rate is taken as 48 kHz, the gain smoothers' 10 ms included:
    // an infinite rate must not make them ignore every change.
    const float coefficient48k = std::exp (-1.0f / 480.0f);
    // The smoother coefficient is exp(-1 / samples in 10 ms), about 0.9979 for the 480 samples at
    // 48 kHz. An infinite rate would make it exp(0) = 1, and a one-pole with coefficient 1 never
    // moves.
    for (const double rate : { 0.0, -5.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN() })
    {
        VeltraneProcessor q;
        q.prepareToPlay (rate, 512);
        EXPECT_EQ (q.getAnalysisRate(), 48000.0) << rate;
        EXPECT_NEAR (q.impl->inputSmoother.coefficient, coefficient48k, 1e-6f) << rate;
        EXPECT_NEAR (q.impl->outputSmoother.coefficient, coefficient48k, 1e-6f) << rate;
        // A step of 1/960 per sample completes the fade in 960 samples, which is 20 ms at 48 kHz.
        EXPECT_NEAR (q.impl->delayFadeStep, 1.0f / 960.0f, 1e-7f) << rate;
    }
}

// The gain smoothers reach their targets exactly: in float a one-pole can stop
// moving just short of a large target (1.99523 of 1.99526 after 3 s).
TEST (AudioPath, GainSmoothersArriveAtTheirTargets)
{
    for (const float decibels : { 6.0f, -24.0f, 24.0f, 17.3f })
    {
        VeltraneProcessor p;
        p.prepareToPlay (48000.0, 512);
        setParam (p, "input_gain", decibels);
        setParam (p, "output_gain", -decibels);
        juce::AudioBuffer<float> buffer (2, 512);
        // 281 blocks of 512 samples are about 300 time constants of 480 samples. By then the exact
        // curve has no measurable distance left, so a remaining gap could only come from float
        // rounding.
        for (int block = 0; block < 3 * 48000 / 512; ++block)
        {
            buffer.clear();
            process (p, buffer);
        }
        // Compared for equality on purpose: a tolerance would hide a smoother that stops just
        // short of its target.
        EXPECT_EQ (p.impl->inputSmoother.current, p.impl->inputSmoother.target) << decibels;
        EXPECT_EQ (p.impl->outputSmoother.current, p.impl->outputSmoother.target) << decibels;
        EXPECT_NEAR (p.impl->inputSmoother.target, std::pow (10.0f, decibels / 20.0f), 1e-4f * std::pow (10.0f, decibels / 20.0f));
    }
}

TEST (AudioPath, LinkMakesOutputCompensateInput)
{
    struct Case
    {
        bool link;
        float expectedGain;
    };
    // 6.0206 dB is a factor of 2. Linked, the output target is 2 / 2 = 1 and the whole path gives
    // 2 * 1 = 2; unlinked it gives 2 * 2 = 4.
    for (const auto c : { Case { true, 2.0f }, Case { false, 4.0f } })
    {
        VeltraneProcessor p;
        setParam (p, "input_gain", 6.0206f);
        setParam (p, "output_gain", 6.0206f);
        setParam (p, "link", c.link ? 1.0f : 0.0f);
        // Prepared after the parameters are set, so the smoothers start at their targets.
        // Otherwise the first samples would still be gliding and miss the expected gain.
        p.prepareToPlay (48000.0, 512);
        EXPECT_NEAR (p.impl->outputSmoother.target, c.link ? 1.0f : 2.0f, 1e-3f);

        // Every band idle: the engine passes the signal, so only the gains remain.
        auto buffer = sineBuffer (2, 512, 1000.0f, 48000.0, 0.1f);
        const auto input = buffer;
        process (p, buffer);
        for (int i = 0; i < 512; i += 37)
            EXPECT_NEAR (buffer.getSample (0, i), input.getSample (0, i) * c.expectedGain, 2e-3f) << "link " << c.link;
    }
}

TEST (AudioPath, NonFiniteGainsCountAsZeroDecibels)
{
    VeltraneProcessor p;
    p.prepareToPlay (48000.0, 256);
    *p.apvts.getRawParameterValue ("input_gain") = std::numeric_limits<float>::quiet_NaN();
    *p.apvts.getRawParameterValue ("output_gain") = 80.0f;
    // The values above are stored straight into the raw parameters, past their range, so this call
    // has to sort them out itself: NaN becomes 0 dB, a gain of 1, and 80 dB is held to 24 dB, a
    // gain of about 15.85.
    p.impl->computeGainTargets();
    EXPECT_EQ (p.impl->inputSmoother.target, 1.0f);
    EXPECT_NEAR (p.impl->outputSmoother.target, std::pow (10.0f, 24.0f / 20.0f), 1e-3f);
}

TEST (AudioPath, ChunkingIsTransparentAndFeedsTheAnalysisRing)
{
    // The same 1000-sample block through a processor prepared for 256 (chunks of
    // 256, 256, 256, 232) and one prepared for 1024 (one chunk) must agree.
    VeltraneProcessor chunked, whole;
    for (auto* p : { &chunked, &whole })
    {
        setParam (*p, "b3_gain", 6.0f);
        setParam (*p, "b3_type", 0.0f);
        setParam (*p, "input_gain", 3.0f);
    }
    chunked.prepareToPlay (48000.0, 256);
    whole.prepareToPlay (48000.0, 1024);

    auto a = sineBuffer (2, 1000, 640.0f, 48000.0, 0.3f);
    auto b = a;
    process (chunked, a);
    process (whole, b);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1e-6f) << ch << " " << i;

    // The tap carries the finished output, once per sample however many chunks there were. Sample
    // 999 lies in the fourth chunk, so its match also shows that the chunks arrive in order.
    const auto tapped = takeAnalysis (chunked);
    ASSERT_EQ (tapped.size(), 1000u);
    EXPECT_NEAR (tapped[999], 0.5f * (a.getSample (0, 999) + a.getSample (1, 999)), 1e-7f);
}

TEST (AudioPath, MonoBufferIsProcessedAsACopiedPair)
{
    VeltraneProcessor p;
    p.prepareToPlay (48000.0, 128);
    setParam (p, "output_gain", -6.0206f);
    // Preparing again puts the output smoother at its new target. Without it the gain would glide
    // down from 0 dB and the early samples would not be halved.
    p.prepareToPlay (48000.0, 128);
    // 300 samples exceed the prepared 128, so the mono path is chunked too, as 128, 128 and 44.
    auto mono = sineBuffer (1, 300, 220.0f, 48000.0, 0.5f);
    const auto input = mono;
    process (p, mono);
    for (int i = 0; i < 300; i += 13)
        EXPECT_NEAR (mono.getSample (0, i), input.getSample (0, i) * 0.5f, 1e-4f);
    // The ring receives (left + right) / 2 of the pair, which for a copied pair is the left.
    EXPECT_NEAR (takeAnalysis (p).at (10), mono.getSample (0, 10), 1e-6f);
}

TEST (AudioPath, RoutingCopiesASingleInputAndClearsExtraChannels)
{
    VeltraneProcessor p;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 64);

    // Each channel starts with its own value, so stale content is easy to tell apart: -0.9 must be
    // overwritten by the single input's 0.25, and 0.7, in a channel beyond the stereo pair, must
    // be cleared.
    juce::AudioBuffer<float> buffer (3, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.25f);
        buffer.setSample (1, i, -0.9f);
        buffer.setSample (2, i, 0.7f);
    }
    p.impl->routeInputs (buffer);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (buffer.getSample (1, i), 0.25f);
        EXPECT_EQ (buffer.getSample (2, i), 0.0f);
    }
}

TEST (AudioPath, NonFiniteEngineSampleFallsBackToTheDrySignal)
{
    VeltraneProcessor p;
    setParam (p, "input_gain", 6.0206f);
    setParam (p, "output_gain", -6.0206f);
    p.prepareToPlay (48000.0, 64);

    float left[64], right[64], peaks[4] = {};
    for (int i = 0; i < 64; ++i)
        left[i] = right[i] = 0.1f * (float) (i % 7) - 0.3f;
    float expectedLeft[64];
    std::copy (left, left + 64, expectedLeft);

    // The output stage is handed no dry signal, so its fallback depends on what this call kept.
    // The two stages have to run in this order and on the same 64 samples.
    p.impl->applyInputGain (left, right, 64, peaks);
    // Stand in for an engine that breaks on one side for a few samples.
    for (int i = 0; i < 64; ++i)
        right[i] *= 0.5f;
    left[10] = std::numeric_limits<float>::quiet_NaN();
    left[11] = std::numeric_limits<float>::infinity();
    left[12] = -std::numeric_limits<float>::infinity();
    p.impl->applyOutputStage (left, right, 64, peaks);

    for (int i = 0; i < 64; ++i)
    {
        ASSERT_TRUE (std::isfinite (left[i]));
        // +6 dB in, -6 dB out: the dry fallback is the input itself.
        EXPECT_NEAR (left[i], expectedLeft[i], 1e-5f) << i;
        // The fallback is per channel and per sample. At i = 11 the input is 0.1: the left returns
        // to 0.1 from the dry signal, while the right keeps its halved 0.05.
        EXPECT_NEAR (right[i], expectedLeft[i] * 0.5f, 1e-5f) << i;
    }
    // The ramp runs from -0.3 to 0.3, and the input gain of 2 makes that a peak of 0.6.
    EXPECT_NEAR (peaks[0], 0.6f, 1e-4f); // input peaks are after input gain
}

TEST (AudioPath, FullAnalysisRingDropsNewSamples)
{
    VeltraneProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto buffer = sineBuffer (2, 512, 100.0f, 48000.0, 0.1f);
    // Nothing reads the ring during these blocks, which offer it 20 * 512 = 10240 samples. A ring
    // made larger than that would need more blocks here to fill up.
    for (int block = 0; block < 20; ++block)
        process (p, buffer);
    auto& ring = p.getAnalysisRing();
    EXPECT_EQ (ring.getFreeSpace(), 0);
    EXPECT_EQ (ring.getNumReady(), veltrane::AnalysisRing::size - 1);

    // Reading makes room again.
    EXPECT_EQ (takeAnalysis (p).size(), (size_t) veltrane::AnalysisRing::size - 1);
    process (p, buffer);
    EXPECT_EQ (ring.getNumReady(), 512);
}

TEST (AudioPath, TinyOutputIsFlushedToZero)
{
    VeltraneProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    // These values are tiny but still normal floats, whose range reaches down to about 1.2e-38.
    // Switching off denormals in the processor would not clear them, so the output stage needs a
    // threshold of its own, for both signs.
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 1.0e-21f), buffer.setSample (1, i, -5.0e-21f);
    process (p, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}

TEST (AudioPath, BusLayouts)
{
    VeltraneProcessor p;
    using Set = juce::AudioChannelSet;
    auto layoutOf = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p.isBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layoutOf (Set::disabled(), Set::stereo())));
    // Unlike the disabled bus above, which is present but has no channels, this layout has no
    // input bus at all, so the check must cope with an empty list.
    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (Set::stereo());
    EXPECT_FALSE (p.isBusesLayoutSupported (noInputBus));
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getName(), "Veltrane");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.1);
}

// The graph's animation step: time clamping, heat and wave smoothing, the view
// range (and its push during a drag), the heat profile, and the analysis ring.

#include "tests/ui/GraphRig.h"
#include "tests/ui/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using veltrane::Meters;
using veltrane::ui::EqGraph;
using namespace veltrane::test;

namespace
{
struct Tick : ProcessorFixture
{
    std::unique_ptr<EqGraph> graph;

    Tick()
    {
        processor->prepareToPlay (48000.0, 528);
        graph = std::make_unique<EqGraph> (*processor);
    }

    // What the audio thread would publish for band 3: distortion 0.1 of a full
    // level is 30 % "THD" at -20 dB, so its heat target is 1.
    void heatBand3 (bool hot)
    {
        Meters::write (processor->meters.bandDistortion[2], hot ? 0.1f : 0.0f);
        Meters::write (processor->meters.bandLevel[2], 1.0f);
    }
};
} // namespace

TEST_F (Tick, ElapsedTimeIsClampedToOneToAHundredMilliseconds)
{
    struct Case
    {
        float dt, animated;
    };
    for (auto c : { Case { 2.0f, 0.1f }, Case { 0.0f, 0.001f }, Case { -1.0f, 0.001f }, Case { 0.05f, 0.05f } })
    {
        graph = std::make_unique<EqGraph> (*processor);
        set ("b3_gain", 16.0f); // target top 18 from 9
        graph->advance (c.dt);
        EXPECT_NEAR (graph->getViewRange().top, 9.0f + 9.0f * (1.0f - std::exp (-c.animated / 0.09f)), 1e-4f)
            << "dt " << c.dt;
        set ("b3_gain", 0.0f);
    }
}

TEST_F (Tick, HeatRisesSixtyPercentPerTickAndFallsWithAThirdOfASecond)
{
    EXPECT_FLOAT_EQ (graph->heatTarget (2), 0.0f);
    heatBand3 (true);
    EXPECT_FLOAT_EQ (graph->heatTarget (2), 1.0f);
    graph->advance (0.033f);
    EXPECT_NEAR (graph->getHeat (2), 0.6f, 1e-6f);
    graph->advance (0.033f);
    EXPECT_NEAR (graph->getHeat (2), 0.84f, 1e-6f);
    for (int i = 0; i < 30; ++i)
        graph->advance (0.033f);
    EXPECT_NEAR (graph->getHeat (2), 1.0f, 1e-6f);

    // The heat profile peaks at the band (or a harmonic) and drives the flash.
    const auto& profile = graph->getHeatProfile();
    EXPECT_NEAR (profile.hottestHeat, 1.0f, 0.05f);
    EXPECT_NEAR (std::log2 (profile.hottestFrequency / 640.0f), 0.0f, 0.1f);

    heatBand3 (false);
    graph->advance (0.033f);
    EXPECT_NEAR (graph->getHeat (2), std::exp (-0.033f / 0.3f), 1e-5f); // about 0.896
    for (int i = 0; i < 200; ++i)
        graph->advance (0.033f);
    EXPECT_EQ (graph->getHeat (2), 0.0f); // below 0.001 it snaps to 0

    // A band switched off has no heat whatever its meters say.
    heatBand3 (true);
    set ("b3_on", 0.0f);
    EXPECT_FLOAT_EQ (graph->heatTarget (2), 0.0f);
}

TEST_F (Tick, HeatTargetFollowsTheThdMappingAndFadesInAboveMinus80Decibels)
{
    struct Case
    {
        float distortion, level;
    };
    const Case cold[] = {
        { 0.01f / 300.0f, 1.0f }, // 0.01 % THD: below the ramp
        { 1.0e-5f, 1.0e-4f },     // 3 % THD but -100 dB of distortion: faded out
        { 0.0f, 1.0f },           // no distortion
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { 0.1f, std::numeric_limits<float>::infinity() },
    };
    for (const auto& c : cold)
    {
        Meters::write (processor->meters.bandDistortion[2], c.distortion);
        Meters::write (processor->meters.bandLevel[2], c.level);
        EXPECT_FLOAT_EQ (graph->heatTarget (2), 0.0f) << c.distortion << " / " << c.level;
    }
    // 1 % THD of a -20 dB level at -60 dB distortion: heatFromThd (1) = 0.3, faded by (−60 + 80) / 24.
    Meters::write (processor->meters.bandDistortion[2], 0.001f);
    Meters::write (processor->meters.bandLevel[2], 0.3f);
    Meters::write (processor->meters.outputPeak[1], 0.3f);
    EXPECT_NEAR (graph->heatTarget (2), 0.3f * 20.0f / 24.0f, 1e-4f);
    // The loudest of band level and output peaks is the reference.
    Meters::write (processor->meters.outputPeak[0], 0.6f);
    EXPECT_LT (graph->heatTarget (2), 0.3f * 20.0f / 24.0f - 0.01f);
}

TEST_F (Tick, WaveLevelsRiseByHalfAndFallByAnEighth)
{
    Meters::write (processor->meters.bandLevel[0], 1.0f); // 0 dB: level target 1
    graph->advance (0.033f);
    EXPECT_NEAR (graph->getWaveLevel (0), 0.5f, 1e-6f);
    EXPECT_NEAR (graph->getWaveAmplitude (0), 0.5f, 1e-6f);
    Meters::write (processor->meters.bandLevel[0], 0.0f);
    graph->advance (0.033f);
    EXPECT_NEAR (graph->getWaveLevel (0), 0.5f * 0.88f, 1e-6f);
    Meters::write (processor->meters.bandLevel[0], std::numeric_limits<float>::infinity());
    for (int i = 0; i < 100; ++i)
        graph->advance (0.033f);
    EXPECT_EQ (graph->getWaveLevel (0), 0.0f); // non-finite counts as silence, and tiny levels snap to 0
    EXPECT_EQ (graph->getWaveAmplitude (0), 0.0f);
}

TEST_F (Tick, ANewGraphIgnoresWhatTheRingHeldWhileNoGraphWasOpen)
{
    graph.reset();
    PinkNoise noise;
    runAudio (*processor, nullptr, 1.0f, [&noise] { return noise.next(); }); // fills the ring, then stops
    EXPECT_EQ (processor->getAnalysisRing().getFreeSpace(), 0);              // full

    graph = std::make_unique<EqGraph> (*processor);
    EXPECT_EQ (processor->getAnalysisRing().getNumReady(), 0);
    graph->advance (0.033f);
    EXPECT_FALSE (graph->getAnalyser().isActive()); // the stale second of noise never shows

    runAudio (*processor, graph.get(), 0.1f, [&noise] { return noise.next(); });
    EXPECT_TRUE (graph->getAnalyser().isActive());
}

//==============================================================================
TEST_F (Tick, DraggingANodeToTheTopPushesTheRangeUpWhileTheNodeFollows)
{
    juce::Component top;
    top.setSize (1168, 382);
    top.addAndMakeVisible (*graph);
    {
        DesktopDriver driver (top);
        const auto node = graph->nodePosition (2);
        driver.down (*graph, node);
        driver.drag (*graph, { node.x, 30.0f });
        EXPECT_NEAR (value ("b3_gain"), 9.0f, 0.011f); // held at the current top

        graph->advance (0.033f);
        EXPECT_NEAR (graph->getViewRange().top, 9.0f + 14.0f * 0.033f, 1e-4f); // k = 1 during a drag
        for (int i = 0; i < 30; ++i)
            graph->advance (0.033f);
        EXPECT_FLOAT_EQ (graph->getViewRange().top, 18.0f);
        EXPECT_NEAR (value ("b3_gain"), 18.0f, 0.011f);

        driver.up (*graph, { node.x, 30.0f });
        EXPECT_FLOAT_EQ (graph->getViewRange().targetTop, 18.0f); // recomputed: +18 needs the whole range
    }
    top.removeChildComponent (graph.get());
}

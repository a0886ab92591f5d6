// The audio path works on whole runs of samples; these pin the runs to what
// the per-sample steps would give.

#include "ProcessorTestUtils.h"

#include "plugin/ProcessorImpl.h"

#include <gtest/gtest.h>

#include <vector>

using namespace veltrane::test;

// Also: a gain glide ends exactly on its target, where float rounding would
// otherwise leave it stuck a few hundred ulps short.
TEST (AudioPathRuns, GainRunsAreThePerSampleStepsAndSettle)
{
    using Smoother = VeltraneProcessor::Impl::GainSmoother;
    for (const float start : { 0.25f, 1.0f, 4.0f })
    {
        Smoother run { 0.998f, start, 1.0f }, steps = run;
        std::vector<float> gains (700);
        for (int block = 0; block < 20; ++block) // moving at first, settled later
        {
            run.fill (gains.data(), 700);
            for (int i = 0; i < 700; ++i)
                ASSERT_EQ (gains[(size_t) i], steps.step()) << start << " " << block << " " << i;
        }
        EXPECT_EQ (run.current, 1.0f);
    }
}

TEST (AudioPathRuns, AnalysisRingWrapsAroundItsEnd)
{
    constexpr int size = veltrane::AnalysisRing::size;
    VeltraneProcessor p;
    p.prepareToPlay (48000.0, 512);
    // Bring both ends of the ring to 100 samples before its end.
    const std::vector<float> filler ((size_t) size - 100, 0.0f);
    ASSERT_EQ (p.getAnalysisRing().write (filler.data(), size - 100), size - 100);
    p.skipAnalysis();
    auto buffer = sineBuffer (2, 512, 300.0f, 48000.0, 0.2f);
    process (p, buffer);

    std::vector<int> runs;
    std::vector<float> tapped;
    p.readAnalysis ([&] (const float* samples, int count) {
        runs.push_back (count);
        tapped.insert (tapped.end(), samples, samples + count);
    });
    EXPECT_EQ (runs, (std::vector<int> { 100, 412 }));
    ASSERT_EQ (tapped.size(), 512u);
    for (int i = 0; i < 512; ++i)
    {
        const float mono = 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i));
        ASSERT_EQ (tapped[(size_t) i], mono) << i;
    }
}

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
    constexpr int size = VeltraneProcessor::analysisSize;
    VeltraneProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.analysisWritePos.store (size - 100);
    p.analysisReadPos.store (size - 100);
    auto buffer = sineBuffer (2, 512, 300.0f, 48000.0, 0.2f);
    process (p, buffer);

    EXPECT_EQ (p.analysisWritePos.load(), 412);
    for (int i = 0; i < 512; ++i)
    {
        const float mono = 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i));
        ASSERT_EQ (p.analysisBuffer[(size_t) ((size - 100 + i) % size)], mono) << i;
    }
}

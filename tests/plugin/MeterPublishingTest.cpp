/*
 * Drives the meter publishing step by hand and checks how published values decay. The fixture
 * prepares the processor at 48 kHz with 480-sample blocks, so one publish call stands for 10 ms. A
 * test writes a starting value into a meter, publishes a number of silent blocks and reads the
 * meter back. Blocks add up across publish calls within a test, so the order and the counts
 * matter. The last test uses the same fixture for the asynchronous update.
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veltrane;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

class MeterBallistics : public ::testing::Test
{
protected:
    void SetUp() override { p.prepareToPlay (48000.0, 480); }

    void publish (int blocks, bool measure)
    {
        const float peaks[4] = {};
        for (int i = 0; i < blocks; ++i)
            p.impl->publishMeters (p.meters, peaks, 480, measure);
    }

    VeltraneProcessor p;
};

TEST_F (MeterBallistics, HeldPeakFallsSixtyDecibelsInThreeHundredMilliseconds)
{
    Meters::write (p.meters.inputPeak[0], 1.0f);
    publish (30, true);
    EXPECT_NEAR (Meters::read (p.meters.inputPeak[0]), 0.001f, 0.0001f);

    // Once a held value would drop below 1e-6 it becomes exactly 0: 1e-6 is
    // e^-13.8, twice the 300 ms fall, so after 600 ms it is gone.
    publish (29, true);
    // The fall is 2 dB a block: 59 blocks make 118 dB, about 1.26e-6, still above the cutoff,
    // while 61 make 122 dB, about 7.9e-7.
    EXPECT_GT (Meters::read (p.meters.inputPeak[0]), 0.0f);
    publish (2, true);
    EXPECT_EQ (Meters::read (p.meters.inputPeak[0]), 0.0f);
}

TEST_F (MeterBallistics, FreshPeaksWinOverTheDecayedValue)
{
    Meters::write (p.meters.outputPeak[1], 0.2f);
    // The first two entries feed the input meters, the last two the output meters.
    const float peaks[4] = { 0.5f, kNaN, 0.0f, 0.9f };
    p.impl->publishMeters (p.meters, peaks, 480, true);
    EXPECT_EQ (Meters::read (p.meters.inputPeak[0]), 0.5f);
    EXPECT_EQ (Meters::read (p.meters.inputPeak[1]), 0.0f); // non-finite counts as 0
    EXPECT_EQ (Meters::read (p.meters.outputPeak[1]), 0.9f);
}

TEST_F (MeterBallistics, BypassDecaysEverythingAndNeutralisesEvenRatio)
{
    Meters::write (p.meters.bandLevel[2], 1.0f);
    Meters::write (p.meters.bandThd[1], 100.0f);
    for (auto& even : p.meters.bandEvenRatio)
        Meters::write (even, 0.9f);

    publish (1, false);
    for (auto& even : p.meters.bandEvenRatio)
        EXPECT_EQ (Meters::read (even), 0.5f);

    publish (60, false); // 0.61 s in all
    EXPECT_EQ (Meters::read (p.meters.bandLevel[2]), 0.0f);
    EXPECT_GT (Meters::read (p.meters.bandThd[1]), 0.0f);
    // After 81 blocks 100 has fallen by 162 dB to about 7.9e-7.
    publish (20, false); // 0.81 s: 100 % has fallen below 1e-6 too
    EXPECT_EQ (Meters::read (p.meters.bandThd[1]), 0.0f);
}

TEST_F (MeterBallistics, AsyncUpdateWithNothingPendingOnlyReportsLatency)
{
    const auto before = p.apvts.copyState().toXmlString();
    p.impl->latencySamples = 7;
    p.impl->handleAsyncUpdate();
    EXPECT_EQ (p.getLatencySamples(), 7);
    EXPECT_EQ (p.apvts.copyState().toXmlString(), before);
}

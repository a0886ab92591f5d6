// Type, channel mode and quality changes during a steady tone must not click.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
constexpr std::size_t kSwitchAt = 24000, kWindow = 4800, kLength = 48000;

struct Steps
{
    double before, during, after;
};

// Largest sample-to-sample step of (output - input) over both channels,
// in the 100 ms before a change, the 100 ms after it, and once settled.
Steps stepsAround (const HarmonicEqParams& from, const HarmonicEqParams& to)
{
    Stereo in;
    in.left = sine (kLength, 220.0, 0.4);
    in.right = sine (kLength, 220.0, 0.2, 48000.0, 0.7);
    const Stereo out = runSwitching (from, to, in, 256, kSwitchAt);

    const auto largestStep = [&] (std::size_t from_, std::size_t to_) {
        double m = 0.0;
        for (const auto* pair : { &out.left, &out.right })
        {
            const auto& o = *pair;
            const auto& x = pair == &out.left ? in.left : in.right;
            for (std::size_t i = from_; i < to_; ++i)
                m = std::max (m, std::abs ((double (o[i]) - x[i]) - (double (o[i - 1]) - x[i - 1])));
        }
        return m;
    };
    return { largestStep (kSwitchAt - kWindow, kSwitchAt), largestStep (kSwitchAt, kSwitchAt + kWindow),
             largestStep (kLength - kWindow, kLength) };
}

HarmonicEqParams tone (int type, int channel = 0, int quality = 0)
{
    HarmonicEqParams p = singleBand (2, 220.0f, 9.0f, type);
    p.bands[2].channel = ChannelMode (channel);
    p.quality = Quality (quality);
    return p;
}
} // namespace

// The steady tone gives (output - input) steps of about 0.01 to 0.06 per
// sample. A crossfade between two steady states over N samples can add at
// most |s1 - s2| / N to the larger of their steps: with N >= 384 (the 8 ms
// channel fade) and |s1 - s2| below 1.6 that is under 0.005, so 25 % above
// the steadier side is a safe bound. A hard switch jumps by a sizeable part
// of the band's delta (about 0.8 here), far beyond it.
TEST (Transitions, TypeChannelAndQualityChangesDoNotClick)
{
    struct Case
    {
        const char* name;
        HarmonicEqParams from, to;
    };
    const Case cases[] = {
        { "Tube to Rectify", tone (0), tone (8) },
        { "Tube to Bit", tone (0), tone (7) },
        { "Tube to Clean", tone (0), tone (10) },
        { "Clean to Tape", tone (10), tone (3) },
        { "Digital to Half Rectify", tone (6), tone (9) },
        { "Stereo to Mid", tone (0, 0), tone (0, 3) },
        { "Stereo to Side", tone (0, 0), tone (0, 4) },
        { "Left to Right", tone (0, 1), tone (0, 2) },
        { "Normal to 4x", tone (0, 0, 0), tone (0, 0, 1) },
        { "4x to 16x", tone (6, 0, 1), tone (6, 0, 2) },
        { "16x to Normal", tone (2, 0, 2), tone (2, 0, 0) },
    };
    for (const auto& c : cases)
    {
        const Steps s = stepsAround (c.from, c.to);
        EXPECT_LT (s.during, 1.25 * std::max (s.before, s.after)) << c.name;
    }
}

TEST (Transitions, AQualityRequestDuringACrossfadeWaitsForItsEnd)
{
    // 4x is requested at 0, 16x 5 ms later. The second switch must happen
    // only once the 20 ms crossfade is complete, so asking for 16x 15 ms
    // later gives the very same output, and asking 40 ms later does not.
    const auto runWithSecondRequestAt = [] (std::size_t at) {
        const std::size_t first = 4800, n = 14400;
        Stereo s = stereoSine (n, 220.0, 0.4);
        HarmonicEq eq;
        prepareWith (eq, tone (0, 0, 0));
        run (eq, s, 48, 0, first);
        eq.setParams (tone (0, 0, 1));
        run (eq, s, 48, first, first + at);
        eq.setParams (tone (0, 0, 2));
        run (eq, s, 48, first + at, n);
        return s.left;
    };
    const auto early = runWithSecondRequestAt (240);
    EXPECT_EQ (runWithSecondRequestAt (720), early);
    EXPECT_NE (runWithSecondRequestAt (1920), early);
}

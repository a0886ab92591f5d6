// The graph's analyser: bin ballistics, draining the analysis tap, and the
// spectrum path's treatment of frequencies above Nyquist.

#include "tests/ui/FakeFace.h"
#include "ui/Analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using veltrane::ui::Analyser;

namespace
{
// A sine that completes a whole number of cycles in the transform: all its
// energy lands in bin `bin`.
std::vector<float> binSine (int bin, float amplitude, int n = Analyser::fftSize)
{
    std::vector<float> samples ((size_t) n);
    for (int i = 0; i < n; ++i)
        samples[(size_t) i] = amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) bin * (float) i / (float) Analyser::fftSize);
    return samples;
}
} // namespace

TEST (Analyser, BinsRiseBy55PercentAndFallAtMost1point6DecibelsPerTick)
{
    Analyser analyser;
    EXPECT_FALSE (analyser.isActive());
    for (float v : analyser.bins())
        ASSERT_FLOAT_EQ (v, -96.0f);

    // A full-scale sine in bin 100: its windowed magnitude is 2048 / 2, so
    // magnitude / 512 reads +6 dB.
    const auto tone = binSine (100, 1.0f);
    analyser.analyse (tone.data(), (int) tone.size());
    const float target = 20.0f * std::log10 (2.0f); // what each tick aims at
    const float first = analyser.bins()[100];
    EXPECT_NEAR (first, -96.0f + 0.55f * (target + 96.0f), 0.3f);
    EXPECT_TRUE (analyser.isActive());

    analyser.analyse (tone.data(), (int) tone.size());
    EXPECT_NEAR (analyser.bins()[100], first + 0.55f * (target - first), 0.3f);

    // Silence: no samples at all, every bin falls by 1.6 dB per tick.
    const float before = analyser.bins()[100];
    analyser.analyse (nullptr, 0);
    EXPECT_FLOAT_EQ (analyser.bins()[100], before - 1.6f);
    for (int i = 0; i < 200; ++i)
        analyser.analyse (nullptr, 0);
    EXPECT_FLOAT_EQ (analyser.bins()[100], -96.0f);
    EXPECT_FALSE (analyser.isActive());

    // Non-finite samples count as silence.
    std::vector<float> bad ((size_t) Analyser::fftSize, std::numeric_limits<float>::quiet_NaN());
    analyser.analyse (bad.data(), (int) bad.size());
    for (float v : analyser.bins())
        ASSERT_FLOAT_EQ (v, -96.0f);
}

TEST (Analyser, DrainTakesEveryRunTheTapHandsOverAndFallsWhenThereIsNone)
{
    Analyser analyser;
    veltrane::test::FakeFace face;
    face.analysisRuns = { std::vector<float> (100, 0.5f), std::vector<float> (192, 0.5f) }; // wrapped: two runs
    EXPECT_EQ (analyser.drain (face), 292);
    EXPECT_TRUE (analyser.isActive());
    const float loud = *std::max_element (analyser.bins().begin(), analyser.bins().end());
    EXPECT_EQ (analyser.drain (face), 0);
    EXPECT_EQ (face.analysisReads, 2);
    EXPECT_LT (*std::max_element (analyser.bins().begin(), analyser.bins().end()), loud); // nothing new: the bins fall
}

TEST (Analyser, AtThirtyTwoKilohertzPointsAboveNyquistReadTheFloor)
{
    // The same loud spectrum drawn at 32 kHz and a silent one: from x = 1134 on
    // (lower edge at or above 16 kHz) every cell reads -96 dB, so once the
    // smoothing's reach (two points each way) is past, the two paths agree.
    Analyser loud, silent;
    std::vector<float> noise ((size_t) Analyser::fftSize);
    juce::Random random (3);
    for (auto& v : noise)
        v = random.nextFloat() - 0.5f;
    for (int i = 0; i < 20; ++i)
        loud.analyse (noise.data(), (int) noise.size());
    loud.buildPath (32000.0);
    silent.buildPath (32000.0);

    const auto& a = loud.points();
    const auto& b = silent.points();
    ASSERT_EQ ((int) a.size(), Analyser::numPathPoints);
    EXPECT_FLOAT_EQ (a.back().x, 1167.0f);
    for (int k = 380; k < Analyser::numPathPoints; ++k) // x = 1140 ..
        EXPECT_FLOAT_EQ (a[(size_t) k].y, b[(size_t) k].y) << "x = " << a[(size_t) k].x;
    for (int k : { 300, 360, 376 }) // x = 900, 1080, 1128: below Nyquist, the noise shows
        EXPECT_LT (a[(size_t) k].y, b[(size_t) k].y - 20.0f) << "x = " << a[(size_t) k].x;

    // At 48 kHz the same cells are below Nyquist and show the noise too.
    loud.buildPath (48000.0);
    EXPECT_LT (loud.points()[385].y, b[385].y - 20.0f);

    // The paths: a line through the points and the same line closed along y = 322.
    EXPECT_FALSE (loud.line().isEmpty());
    EXPECT_NEAR (loud.fill().getBounds().getBottom(), 322.0f, 1e-3f);
    EXPECT_NEAR (loud.fill().getBounds().getRight(), 1168.0f, 1e-3f);
}

// Band processing: boost versus cut, mix and de-emphasis, channel modes, solo and listen.

#include "EngineTestSupport.h"

#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
// Most references here are rendered by the engine itself under a simpler setting, such as a clean
// band or a setting held from the start, and the rest are levels read at single frequencies. Each
// engine goes through prepareWith, which ends in a reset, so no filter state leaks from one render
// into the next. After that, run overwrites the signal in place, which is why tests that need the
// dry input keep a copy of it. Levels are read from the later part of a signal, once the filters
// have settled.
constexpr double kRate = 48000.0;

// Runs one band setting over a stereo sine and returns the output.
Stereo processSine (const HarmonicEqParams& p, double hz, double amplitude, std::size_t n = 24000)
{
    HarmonicEq eq;
    prepareWith (eq, p);
    // Both sides carry the same sine, so callers may look at the left one alone. The default of
    // 24000 samples is half a second, which leaves 12000 samples for settling and 12000 for
    // measuring.
    Stereo s = stereoSine (n, hz, amplitude);
    run (eq, s);
    return s;
}
} // namespace

TEST (BandPaths, CutsNeverSaturateWhateverTheTypeMixOrDrive)
{
    HarmonicEqParams clean = singleBand (2, 800.0f, -9.0f, kClean);
    const Stereo reference = processSine (clean, 800.0, 0.5);
    for (int type : { kTube, kDigital, kBit, kRectify })
    {
        HarmonicEqParams p = singleBand (2, 800.0f, -9.0f, type);
        // Mix and drive mode are set here but not in the reference, so the match below also shows
        // that neither reaches a band with negative gain.
        p.mix = 100.0f;
        p.driveMode = kAggressive;
        HarmonicEq eq;
        prepareWith (eq, p);
        Stereo s = stereoSine (reference.size(), 800.0, 0.5);
        run (eq, s);
        EXPECT_LT (maxAbsDifference (s.left, reference.left), 1e-6) << "type " << type;
        // The readings must be exactly 0, a stricter demand than the 1e-6 allowed on the audio.
        EXPECT_EQ (eq.getBandDistortion (2), 0.0f);
        EXPECT_EQ (eq.getOutputThd(), 0.0f);
    }
    // The cut really cuts: about 9 dB at the centre.
    EXPECT_NEAR (toDb (amplitudeAt (reference.left, 800.0, kRate, 12000, 24000) / 0.5), -9.0, 0.1);
}

TEST (BandPaths, MixZeroTurnsABoostIntoTheCleanBoost)
{
    const Stereo clean = processSine (singleBand (2, 500.0f, 9.0f, kClean), 500.0, 0.5);
    for (int type : { kTube, kDigital, kRectify })
    {
        HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, type);
        p.mix = 0.0f;
        EXPECT_LT (maxAbsDifference (processSine (p, 500.0, 0.5).left, clean.left), 1e-6) << "type " << type;
        // Control for the check above: at half mix the same type must differ audibly from the
        // clean boost, or the match at mix 0 would prove nothing.
        p.mix = 50.0f;
        EXPECT_GT (maxAbsDifference (processSine (p, 500.0, 0.5).left, clean.left), 1e-3) << "type " << type;
    }
}

TEST (BandPaths, DeEmphasisKeepsTheHarmonicsButDropsTheCleanLift)
{
    const double hz = 500.0, amp = 0.3;
    // The window of 12000 samples is 0.25 s, which holds 125 whole periods of 500 Hz and 375 of
    // 1500 Hz. With whole periods the strong fundamental does not leak into the reading of the
    // third harmonic.
    const auto level = [&] (const Stereo& s, double f) { return amplitudeAt (s.left, f, kRate, 12000, 24000); };

    HarmonicEqParams boost = singleBand (2, 500.0f, 9.0f, kTube);
    const Stereo plain = processSine (boost, hz, amp);
    boost.deEmphasis = true;
    const Stereo deEmphasised = processSine (boost, hz, amp);

    EXPECT_GT (toDb (level (plain, hz) / amp), 7.0);                               // the boost lifts the fundamental
    EXPECT_NEAR (toDb (level (deEmphasised, hz) / amp), 0.0, 0.5);                 // de-emphasis does not
    EXPECT_GT (level (plain, 3 * hz), 1e-3);                                       // "Tube" adds a third harmonic...
    EXPECT_NEAR (level (deEmphasised, 3 * hz) / level (plain, 3 * hz), 1.0, 0.01); // ...kept as it is

    HarmonicEqParams cut = singleBand (2, 500.0f, -9.0f, kTube);
    cut.deEmphasis = true;
    EXPECT_NEAR (toDb (level (processSine (cut, hz, amp), hz) / amp), -9.0, 0.1); // a cut still cuts
}

namespace
{
Stereo twoDifferentSines (std::size_t n)
{
    Stereo s;
    // Frequency, level and phase all differ between the sides, so a band that reads or writes the
    // wrong side cannot match by chance.
    s.left = sine (n, 300.0, 0.4);
    s.right = sine (n, 700.0, 0.25, kRate, 1.0);
    return s;
}

// The change a clean band makes to a mono signal, taken from a stereo run.
std::vector<float> cleanDelta (HarmonicEqParams p, const std::vector<float>& x)
{
    // The caller's record may still hold the channel mode of an earlier case. Since p is a copy,
    // forcing it to stereo here leaves the caller's mode alone.
    for (auto& b : p.bands)
        b.channel = kStereo;
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s;
    s.left = s.right = x;
    run (eq, s);
    // Taking the dry input away leaves what the band added: an output of 0.3 for an input of 0.2
    // gives a delta of 0.1.
    for (std::size_t i = 0; i < x.size(); ++i)
        s.left[i] -= x[i];
    return s.left;
}
} // namespace

TEST (ChannelModes, RouteTheBandAsTheModeSays)
{
    struct Case
    {
        ChannelMode mode;
        float inLeft, inRight; // input of the band as a mix of left and right
        float toLeft, toRight; // how its delta reaches the outputs
    };
    // For left 0.4 and right 0.2, the mid row feeds the band 0.3 and adds its delta to both sides.
    // The side row feeds it 0.1, then adds the delta on the left and subtracts it on the right.
    const Case cases[] = {
        { kLeft, 1.0f, 0.0f, 1.0f, 0.0f },
        { kRight, 0.0f, 1.0f, 0.0f, 1.0f },
        { kMid, 0.5f, 0.5f, 1.0f, 1.0f },
        { kSide, 0.5f, -0.5f, 1.0f, -1.0f },
    };
    const std::size_t n = 9600;
    const Stereo in = twoDifferentSines (n);
    HarmonicEqParams p = singleBand (1, 500.0f, 6.0f, kClean, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "mode " << c.mode);
        std::vector<float> bandInput (n);
        for (std::size_t i = 0; i < n; ++i)
            bandInput[i] = c.inLeft * in.left[i] + c.inRight * in.right[i];
        // The reference gets the mixed signal as plain stereo input, so the mode under test plays
        // no part in it.
        const auto delta = cleanDelta (p, bandInput);

        p.bands[1].channel = c.mode;
        HarmonicEq eq;
        prepareWith (eq, p);
        Stereo out = in;
        run (eq, out);
        double worst = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            worst = std::max (worst, std::abs (double (out.left[i]) - (in.left[i] + c.toLeft * delta[i])));
            worst = std::max (worst, std::abs (double (out.right[i]) - (in.right[i] + c.toRight * delta[i])));
        }
        EXPECT_LT (worst, 1e-5);
    }

    // Stereo: each side through its own channel.
    p.bands[1].channel = kStereo;
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo out = in;
    run (eq, out);
    const auto dl = cleanDelta (p, in.left), dr = cleanDelta (p, in.right);
    for (std::size_t i = 0; i < n; ++i)
    {
        ASSERT_NEAR (out.left[i], in.left[i] + dl[i], 1e-5);
        ASSERT_NEAR (out.right[i], in.right[i] + dr[i], 1e-5);
    }
}

TEST (ChannelModes, SideOfIdenticalChannelsChangesNothing)
{
    HarmonicEqParams p = singleBand (2, 400.0f, 12.0f, kTube);
    p.bands[2].channel = kSide;
    // singleBand returns a whole record, so only entry 3 is taken from it; assigning the record
    // would wipe band 2 set above.
    p.bands[3] = singleBand (3, 2000.0f, 9.0f, kDigital).bands[3];
    p.bands[3].channel = kSide;
    HarmonicEq eq;
    prepareWith (eq, p);
    const Stereo in = stereoSine (9600, 400.0, 0.7);
    Stereo out = in;
    run (eq, out);
    // Equal sides give a difference of exactly 0, so the output is compared for equality and not
    // within a tolerance.
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
}

TEST (Monitoring, SoloPlaysTheBandContentTimesItsGain)
{
    HarmonicEqParams p = singleBand (2, 1000.0f, 6.0f, kClean);
    p.bands[2].solo = true;
    // 6 dB is a factor of about 1.995, so the 0.25 sine should come out near 0.499. A decade above
    // the centre, less than a fifth of the input may remain.
    const double gain = std::pow (10.0, 6.0 / 20.0);
    const Stereo atCentre = processSine (p, 1000.0, 0.25);
    EXPECT_NEAR (amplitudeAt (atCentre.left, 1000.0, kRate, 12000, 24000), 0.25 * gain, 0.0025);
    const Stereo farAway = processSine (p, 10000.0, 0.25);
    EXPECT_LT (amplitudeAt (farAway.left, 10000.0, kRate, 12000, 24000), 0.2 * 0.25);
}

TEST (Monitoring, TwoSoloedBandsPlayTheirSum)
{
    HarmonicEqParams p;
    p.bands[1] = singleBand (1, 300.0f, 6.0f, kClean).bands[1];
    p.bands[3] = singleBand (3, 3000.0f, -4.0f, kTube).bands[3];
    const Stereo in = twoDifferentSines (9600);
    const auto soloed = [&] (bool first, bool second) {
        HarmonicEqParams q = p;
        q.bands[1].solo = first;
        q.bands[3].solo = second;
        HarmonicEq eq;
        prepareWith (eq, q);
        Stereo s = in;
        run (eq, s);
        return s;
    };
    // The soloed outputs add up only because solo leaves out the dry signal; otherwise the sum of
    // a and b would hold it twice.
    const Stereo a = soloed (true, false), b = soloed (false, true), both = soloed (true, true);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (both.left[i], a.left[i] + b.left[i], 1e-5) << i;
    // Guards against an empty pass: if the second band were silent, the sum would hold trivially.
    EXPECT_GT (rms (b.left, 0, in.size()), 0.01);
}

// Turning a monitor switch on mid-stream converges to the output of an engine
// that had it on from the start, over the 10 ms fade and not before.
std::size_t convergenceAfterSwitch (HarmonicEqParams off, void (*turnOn) (HarmonicEqParams&))
{
    HarmonicEqParams on = off;
    turnOn (on);
    const std::size_t n = 9600, switchAt = 4800; // a frame boundary
    const Stereo in = twoDifferentSines (n);
    HarmonicEq a, b;
    prepareWith (a, off);
    prepareWith (b, on);
    Stereo sa = in, sb = in;
    run (a, sa, 480, 0, switchAt);
    // The switch falls between two blocks while the filters are running, so engine a keeps its
    // state and only the monitoring changes.
    a.setParams (on);
    run (a, sa, 480, switchAt, n);
    run (b, sb, 480);
    // Keeps the index of the last sample that differs in any bit of value on either side. If
    // nothing differs from switchAt on, the unsigned subtraction below wraps to a huge number,
    // which fails the caller's upper bound.
    std::size_t last = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (sa.left[i] != sb.left[i] || sa.right[i] != sb.right[i])
            last = i;
    return last - switchAt;
}

TEST (Monitoring, SoloAndListenFadeOverTenMilliseconds)
{
    HarmonicEqParams p;
    p.bands[1] = singleBand (1, 300.0f, 6.0f, kTube).bands[1];
    const auto soloLast = convergenceAfterSwitch (p, [] (HarmonicEqParams& q) { q.bands[1].solo = true; });
    const auto listenLast = convergenceAfterSwitch (p, [] (HarmonicEqParams& q) { q.bands[1].listen = true; });
    for (auto last : { soloLast, listenLast })
    {
        // The lower bound catches a switch that jumps or fades too fast, the upper one a fade that
        // runs on or never quite ends.
        EXPECT_GE (last, 470u); // 480 samples of fade at 48 kHz
        EXPECT_LE (last, 490u);
    }
}

TEST (Monitoring, ListenPlaysOnlyTheHarmonicsLevelledAndLimited)
{
    HarmonicEqParams p = singleBand (2, 1000.0f, 9.0f, kClean);
    p.bands[2].listen = true;
    const Stereo clean = processSine (p, 1000.0, 0.5);
    for (std::size_t i = 480; i < clean.size(); ++i)
        ASSERT_EQ (clean.left[i], 0.0f) << "a clean band adds no harmonics, so listen is silent";

    p.bands[2].type = kTube;
    HarmonicEqParams plain = p;
    plain.bands[2].listen = false;
    double listened[2], harmonics[2];
    // The inputs are a factor of 5 apart, about 14 dB, and the harmonics they cause must lie more
    // than 15 dB apart.
    const double amplitudes[2] = { 0.5, 0.1 };
    for (int k = 0; k < 2; ++k)
    {
        // The engine is kept here, instead of calling processSine, because its distortion reading
        // is needed after the run.
        HarmonicEq eq;
        prepareWith (eq, p);
        Stereo tube = stereoSine (48000, 1000.0, amplitudes[k]);
        run (eq, tube);
        harmonics[k] = eq.getBandDistortion (2);
        listened[k] = rms (tube.left, 24000, 48000);
        double peak = 0.0;
        // The peak covers the whole signal, onset included, so the limit must hold while the gain
        // is still settling too. The level above is taken from the second half only.
        for (float v : tube.left)
            peak = std::max (peak, std::abs (double (v)));
        EXPECT_LE (peak, 1.0);
        EXPECT_GT (amplitudeAt (tube.left, 3000.0, kRate, 24000, 48000),
                   2.0 * amplitudeAt (tube.left, 1000.0, kRate, 24000, 48000));
    }
    // Automatic gain: the harmonics differ in level by far more than the listen output does.
    const double harmonicSpread = std::abs (toDb (harmonics[0] / harmonics[1]));
    EXPECT_GT (harmonicSpread, 15.0);
    // If the harmonics were 30 dB apart, for example, the listen output could differ by less than
    // 9 dB.
    EXPECT_LT (std::abs (toDb (listened[0] / listened[1])), 0.3 * harmonicSpread);
}

TEST (Monitoring, ListenGainStopsAtFortyDecibels)
{
    HarmonicEqParams p = singleBand (2, 1000.0f, 6.0f, kTube);
    p.bands[2].listen = true;
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s = stereoSine (48000, 1000.0, 0.003);
    run (eq, s);
    const double harmonicRms = eq.getBandDistortion (2);
    // Rules out a division by 0 in the ratio below.
    ASSERT_GT (harmonicRms, 0.0);
    ASSERT_LT (harmonicRms * 100.0, 0.2); // far too quiet to reach the target level
    // 40 dB is a factor of 100, so at the gain's ceiling the output is 100 times the harmonics,
    // give or take 5 percent.
    EXPECT_NEAR (rms (s.left, 24000, 48000) / harmonicRms, 100.0, 5.0);
}

TEST (BandPaths, MixAndDeEmphasisChangesSettleExactly)
{
    // Both only scale outputs, so once their glides end the engine must match
    // one that had the new setting from the start, sample for sample.
    const auto settlesTo = [] (void (*change) (HarmonicEqParams&)) {
        HarmonicEqParams before = singleBand (2, 500.0f, 9.0f, kTube), after = before;
        change (after);
        HarmonicEq switched, fromStart;
        prepareWith (switched, before);
        prepareWith (fromStart, after);
        Stereo a = stereoSine (48000, 500.0, 0.4), b = a;
        run (switched, a, 480, 0, 4800);
        // Sample 4800 is the end of the tenth block of 480, so both engines see the same block
        // boundaries throughout.
        switched.setParams (after);
        run (switched, a, 480, 4800, a.size());
        run (fromStart, b, 480);
        // The last 8000 samples, starting some 730 ms after the change, must be equal. The first
        // 4800 after it must not be, which shows that the setting matters and that it glides in.
        return std::equal (a.left.begin() + 40000, a.left.end(), b.left.begin() + 40000)
               && ! std::equal (a.left.begin() + 4800, a.left.begin() + 9600, b.left.begin() + 4800);
    };
    EXPECT_TRUE (settlesTo ([] (HarmonicEqParams& p) { p.mix = 100.0f; }));
    EXPECT_TRUE (settlesTo ([] (HarmonicEqParams& p) { p.deEmphasis = true; }));
}

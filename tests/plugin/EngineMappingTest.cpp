/*
 * Checks how raw parameter values turn into the settings the engine gets. The tests write numbers
 * directly into the parameters' raw storage, call updateEngineParams() and read
 * impl->engineParams; no audio is processed, so a write has no visible effect until that call. Two
 * tests use hand-picked values, and the last one sweeps the whole parameter table through
 * mapped().
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::test;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Writes past the parameter object and its range, so NaN and out-of-range numbers reach the
// mapping unchanged.
void setRaw (VeltraneProcessor& p, const char* id, float value)
{
    *p.apvts.getRawParameterValue (id) = value;
}
} // namespace

TEST (EngineMapping, ChoiceIndicesRoundHalvesAwayFromZeroAndClamp)
{
    struct Case
    {
        float raw;
        int type;
    };
    // 2.5 must give 3, where rounding halves to even would give 2. 1.0e9 has to end at the last
    // type, 10, and NaN at 0.
    const Case cases[] = { { 2.5f, 3 }, { 10.4f, 10 }, { -3.0f, 0 }, { kNaN, 0 }, { 1.0e9f, 10 }, { 0.49f, 0 } };
    VeltraneProcessor p;
    for (const auto& c : cases)
    {
        setRaw (p, "b1_type", c.raw);
        p.impl->updateEngineParams();
        EXPECT_EQ (p.impl->engineParams.bands[0].type, c.type) << c.raw;
    }
    // Other choices follow the same rule: channel 7 stops at 4, drive mode 1.5 rounds up to 2, and
    // quality -0.4 becomes 0.
    setRaw (p, "b2_channel", 7.0f);
    setRaw (p, "drive_mode", 1.5f);
    setRaw (p, "quality", -0.4f);
    p.impl->updateEngineParams();
    EXPECT_EQ (p.impl->engineParams.bands[1].channel, 4);
    EXPECT_EQ (p.impl->engineParams.driveMode, 2);
    EXPECT_EQ (p.impl->engineParams.quality, 0);
}

TEST (EngineMapping, RangesSwitchesAndPercentages)
{
    VeltraneProcessor p;
    // The air amounts go from percent to a fraction, so 100 gives 1.0 and 250 is held there too.
    // The mix stays in percent, and NaN falls back to its default of 50.
    setRaw (p, "air_mid", 100.0f);
    setRaw (p, "air_high", 250.0f);
    setRaw (p, "mix", kNaN);
    setRaw (p, "b3_freq", 5.0f);
    setRaw (p, "b3_gain", kNaN);
    setRaw (p, "b3_q", 40.0f);
    // Switches turn on at 0.5: 0.4 reads as off and 0.5 as on.
    setRaw (p, "b4_on", 0.4f);
    setRaw (p, "b4_solo", 0.5f);
    setRaw (p, "de_emphasis", 1.0f);
    p.impl->updateEngineParams();
    // A reference, so the checks after the second updateEngineParams() see the new values without
    // fetching the record again.
    const auto& e = p.impl->engineParams;
    EXPECT_EQ (e.airMid, 1.0f);
    EXPECT_EQ (e.airHigh, 1.0f);
    EXPECT_EQ (e.mix, 50.0f);
    EXPECT_EQ (e.bands[2].frequency, 20.0f);
    EXPECT_TRUE (std::isnan (e.bands[2].gain)); // passed on: the engine repairs it
    EXPECT_EQ (e.bands[2].q, 10.0f);
    EXPECT_FALSE (e.bands[3].enabled);
    EXPECT_TRUE (e.bands[3].solo);
    EXPECT_TRUE (e.deEmphasis);

    setRaw (p, "air_mid", 0.0f);
    setRaw (p, "mix", 130.0f);
    p.impl->updateEngineParams();
    EXPECT_EQ (e.airMid, 0.0f);
    EXPECT_EQ (e.mix, 100.0f);
}

// What the audio path makes of one raw value: the engine record's field or the
// gain target the parameter drives.
float mapped (VeltraneProcessor& p, int index, float raw)
{
    auto& impl = *p.impl;
    *impl.rawValues[(size_t) index] = raw;
    impl.updateEngineParams();
    // The gains are not read from the engine record but from the smoothers' targets, which this
    // call works out.
    impl.computeGainTargets();
    const auto& e = impl.engineParams;
    if (params::isBandParam (index))
    {
        const auto& band = e.bands[(size_t) params::bandOf (index)];
        // Bands lie one after another in the index, so the remainder names the field: firstBand +
        // paramsPerBand + 2 is field 2 of the second band.
        switch ((index - params::firstBand) % params::paramsPerBand)
        {
            case params::bandOn: return band.enabled;
            case params::bandFreq: return band.frequency;
            case params::bandGain: return band.gain;
            case params::bandQ: return band.q;
            case params::bandType: return (float) band.type;
            case params::bandChannel: return (float) band.channel;
            case params::bandSolo: return band.solo;
            default: return band.listen;
        }
    }
    switch (index)
    {
        case params::inputGain: return impl.inputSmoother.target;
        case params::outputGain:
        // The link has no field of its own here; it shows through the output gain's target, which
        // it changes when the input gain is not zero.
        case params::link: return impl.outputSmoother.target;
        case params::mix: return e.mix;
        case params::driveMode: return (float) e.driveMode;
        case params::deEmphasis: return e.deEmphasis;
        case params::quality: return (float) e.quality;
        case params::airMid: return e.airMid;
        default: return e.airHigh;
    }
}

// The mapping holds each value to the table's range, no wider and no narrower:
// past an end reads as the end, and a step inside the end reads differently.
TEST (EngineMapping, ClampsEveryParameterAtTheTableRange)
{
    for (int i = 0; i < params::numParams; ++i)
    {
        SCOPED_TRACE (params::idOf (i));
        VeltraneProcessor p;
        *p.impl->rawValues[params::inputGain] = 6.0f; // so that the link changes the output target
        const auto& range = params::rangeOf (i);
        // Numbers step by a thousandth of their range, so 0 to 100 steps by 0.1. Choices and
        // switches step by 1, since a smaller step could round back to the same index.
        const float step = params::rowOf (i).kind == params::Kind::number ? (range.end - range.start) * 1.0e-3f : 1.0f;
        const float atStart = mapped (p, i, range.start), atEnd = mapped (p, i, range.end);
        EXPECT_EQ (mapped (p, i, range.start - step), atStart);
        EXPECT_EQ (mapped (p, i, range.start - 1.0e6f), atStart);
        // Shows that the clamp does not start too early: one step inside the range must already
        // read differently from the end.
        EXPECT_NE (mapped (p, i, range.start + step), atStart);
        EXPECT_NE (mapped (p, i, range.end - step), atEnd);
        EXPECT_EQ (mapped (p, i, range.end + step), atEnd);
        EXPECT_EQ (mapped (p, i, range.end + 1.0e6f), atEnd);
    }
}

/*
 * Pins down what hosts and saved sessions depend on: parameter ids, their order, defaults, ranges
 * and the text shown for values. Expected numbers are written out here instead of being taken from
 * the table, so an accidental change of a row makes a test fail. The formatters are called
 * directly first, then through a parameter, to show that they are attached and that typed text is
 * read back.
 */
#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace veltrane;

// Band numbers are zero-based in code and one-based in ids. The monitoring check wants a prefix as
// well as the ending: "bx_solo" passes, plain "solo" does not.
TEST (Params, BandIdsAndMonitoring)
{
    EXPECT_EQ (params::bandId (0, "on"), "b1_on");
    EXPECT_EQ (params::bandId (4, "q"), "b5_q");
    for (auto* id : { "b3_solo", "b5_listen", "bx_solo" })
        EXPECT_TRUE (params::isMonitoringParam (id)) << id;
    for (auto* id : { "b3_gain", "solo", "input_gain" })
        EXPECT_FALSE (params::isMonitoringParam (id)) << id;
}

TEST (Params, LayoutOrderIdsAndDefaults)
{
    VeltraneProcessor processor;
    const auto& list = processor.getParameters();
    ASSERT_EQ (list.size(), 49);
    const auto& ids = params::allIds();
    for (int i = 0; i < list.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), ids[i]);
        EXPECT_EQ (p->getVersionHint(), 1);
    }
    // Nine global parameters come first, then eight per band: band 1 takes 9 to 16, band 2 starts
    // at 17, and 9 + 5 * 8 gives the 49 above.
    EXPECT_EQ (ids[9], "b1_on");
    EXPECT_EQ (ids[16], "b1_listen");
    EXPECT_EQ (ids[17], "b2_on");
    EXPECT_EQ (ids[48], "b5_listen");

    // Reads the current value in the parameter's own units, not normalised.
    auto value = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
    const float freqs[] = { 42, 165, 640, 2500, 9600 };
    for (int b = 0; b < 5; ++b)
    {
        EXPECT_FLOAT_EQ (value (params::bandId (b, "freq").toRawUTF8()), freqs[b]);
        EXPECT_EQ (value (params::bandId (b, "on").toRawUTF8()), 1.0f);
        EXPECT_EQ (value (params::bandId (b, "type").toRawUTF8()), 2.0f);
        EXPECT_EQ (value (params::bandId (b, "channel").toRawUTF8()), 0.0f);
        EXPECT_EQ (value (params::bandId (b, "gain").toRawUTF8()), 0.0f);
        EXPECT_FLOAT_EQ (value (params::bandId (b, "q").toRawUTF8()), 0.71f);
    }
    EXPECT_EQ (value ("mix"), 50.0f);
    EXPECT_EQ (value ("air_mid"), 0.0f);
    EXPECT_EQ (value ("drive_mode"), 0.0f);
    EXPECT_EQ (value ("quality"), 1.0f);
    EXPECT_EQ (value ("de_emphasis"), 0.0f);
    EXPECT_EQ (value ("link"), 0.0f);

    auto* freq = processor.apvts.getParameter ("b1_freq");
    auto* q = processor.apvts.getParameter ("b1_q");
    // The middle of the knob is set to 632 Hz itself; the geometric mean of 20 and 20000 would be
    // 632.46 and miss this tolerance.
    EXPECT_NEAR (freq->convertFrom0to1 (0.5f), 632.0f, 0.05f);
    EXPECT_NEAR (q->convertFrom0to1 (0.5f), 0.71f, 1e-4f);
    EXPECT_EQ (processor.apvts.getParameter ("b3_type")->getCurrentValueAsText(), "Solid");
    EXPECT_EQ (processor.apvts.getParameter ("b5_listen")->getName (100), "Band 5 Harmonics Only");
    EXPECT_EQ (processor.apvts.getParameter ("air_mid")->getName (100), "Mid Air");
}

TEST (Params, ValueTexts)
{
    struct Case
    {
        juce::String (*fn) (float, int);
        float value;
        const char* text;
    };
    // The unit is picked before rounding, so 999.96 stays in Hz. Percent halves go to the even
    // neighbour: 50.5 gives 50, 51.5 gives 52. A tiny negative gain must not show as "-0.00".
    const Case cases[] = {
        { params::decibels, -3.5f, "-3.50 dB" },
        { params::decibels, 12.0f, "12.00 dB" },
        { params::decibels, 0.004f, "0.00 dB" },
        { params::decibels, -0.004f, "0.00 dB" },
        { params::hertz, 2500.0f, "2.50 kHz" },
        { params::hertz, 42.0f, "42.0 Hz" },
        { params::hertz, 999.96f, "1000.0 Hz" },
        { params::hertz, 1000.0f, "1.00 kHz" },
        { params::percent, 50.0f, "50 %" },
        { params::percent, 50.5f, "50 %" },
        { params::percent, 51.5f, "52 %" },
        { params::twoDecimals, 0.71f, "0.71" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.value, 0), c.text) << c.value;

    VeltraneProcessor processor;
    auto* gain = processor.apvts.getParameter ("b2_gain");
    EXPECT_EQ (gain->getText (gain->convertTo0to1 (-3.5f), 0), "-3.50 dB");
    // Only the number is read from typed text; a foreign unit neither scales it nor rejects it.
    EXPECT_NEAR (gain->convertFrom0to1 (gain->getValueForText ("2.5 kHz")), 2.5f, 1e-4f);
}

// The text and step rules every control shares.

#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veltrane::ui;

namespace
{
// U+2212, the typographic minus, built from its code point; an ASCII hyphen in the output would
// fail the comparisons.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
}

// The cases sit on both sides of each switch of format. 999.6 still reads "1000 Hz" because the
// unit follows the unrounded value, while 9995 moves to "10 kHz" where two decimals would have
// rounded up to 10.00. 19960 rounds to 20.0 and loses its ".0".
TEST (FormatFrequency, RangesAndThresholds)
{
    const struct
    {
        float hz;
        const char* text;
    } cases[] = { { 42.0f, "42 Hz" }, { 999.4f, "999 Hz" }, { 999.6f, "1000 Hz" }, { 1000.0f, "1.00 kHz" }, { 2500.0f, "2.50 kHz" }, { 9994.0f, "9.99 kHz" }, { 9995.0f, "10 kHz" }, { 10000.0f, "10 kHz" }, { 12500.0f, "12.5 kHz" }, { 20000.0f, "20 kHz" }, { 19960.0f, "20 kHz" }, { 20.0f, "20 Hz" }, { std::numeric_limits<float>::quiet_NaN(), "0 Hz" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatFrequency (c.hz), c.text) << c.hz;
}

// The sign follows the rounded number: -0.04 at one decimal is plain "0.0", but -0.06 keeps its
// minus. Halves go away from zero, so -2.5 at no decimals gives 3 with a minus.
TEST (FormatSigned, RoundingSignsAndTheTrueMinus)
{
    const struct
    {
        float value;
        int decimals;
        juce::String text;
    } cases[] = { { -0.04f, 1, "0.0" }, { -0.06f, 1, minus + "0.1" }, { 2.0f, 1, "+2.0" }, { 0.0f, 1, "0.0" }, { 24.0f, 1, "+24.0" }, { -24.0f, 1, minus + "24.0" }, { 0.05f, 1, "+0.1" }, { -0.05f, 1, minus + "0.1" }, { 3.14159f, 2, "+3.14" }, { -2.5f, 0, minus + "3" }, { 0.4f, 0, "0" }, { 12.345f, 3, "+12.345" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatSigned (c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
}

// A deltaY of 0.47 is one step, so 0.235 is half a step. 5.0 would be over ten steps and stops at
// 3; reversal flips the sign, turning -5.0 into +3. Tiny movements and NaN give 0.
TEST (WheelSteps, NotchesReversalClampAndDeadZone)
{
    const struct
    {
        float deltaY;
        bool reversed;
        float steps;
    } cases[] = { { 0.47f, false, 1.0f }, { -0.47f, false, -1.0f }, { 0.47f, true, -1.0f }, { 0.235f, false, 0.5f }, { 5.0f, false, 3.0f }, { -5.0f, true, 3.0f }, { 0.00004f, false, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), false, 0.0f } };
    for (const auto& c : cases)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        wheel.isReversed = c.reversed;
        EXPECT_FLOAT_EQ (wheelSteps (wheel), c.steps) << c.deltaY << (c.reversed ? " reversed" : "");
    }
}

TEST (FineFactor, ShiftCtrlOrCommand)
{
    EXPECT_EQ (fineFactor ({}), 1.0f);
    EXPECT_EQ (fineFactor (juce::ModifierKeys::altModifier), 1.0f);
    // On Windows and Linux JUCE's commandModifier is the same flag as ctrlModifier, so the third
    // pass only differs on macOS.
    for (int m : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::commandModifier })
        EXPECT_EQ (fineFactor (juce::ModifierKeys (m)), 0.2f);
}

// Parsing starts at the first usable number and ignores what it can't use after it: "f=300" is
// 300, "1e" is 1 and "0x10" is 0. A leading minus is skipped as well, so "-50" is 50 and negative
// values are free to mark invalid text. The k multiplies frequencies only; "1.5k" as a Q stays
// 1.5.
TEST (TypedValues, SuffixesSkippedPrefixesAndInvalidText)
{
    using Kind = DragField::Kind;
    const struct
    {
        const char* text;
        Kind kind;
        double value; // < 0: invalid
    } cases[] = {
        { "2k", Kind::frequency, 2000.0 },
        { "2 kHz", Kind::frequency, 2000.0 },
        { "2000hz", Kind::frequency, 2000.0 },
        { "2000", Kind::frequency, 2000.0 },
        { " 2.5K ", Kind::frequency, 2500.0 },
        { "440 Hz", Kind::frequency, 440.0 },
        { "-50", Kind::frequency, 50.0 },
        { "abc", Kind::frequency, -1.0 },
        { "k", Kind::frequency, -1.0 },
        { ".", Kind::frequency, -1.0 },
        { "", Kind::frequency, -1.0 },
        { ".5k", Kind::frequency, 500.0 },
        { "1e3", Kind::frequency, 1000.0 },
        { "1e", Kind::frequency, 1.0 },
        { "0x10", Kind::frequency, 0.0 },
        { "1.2.3", Kind::frequency, 1.2 },
        { "f=300", Kind::frequency, 300.0 },
        { "1e999", Kind::frequency, -1.0 },
        { "1.5k", Kind::q, 1.5 },
        { "0.7", Kind::q, 0.7 },
        { "q 2", Kind::q, 2.0 },
        { "3hz", Kind::q, 3.0 },
    };
    for (const auto& c : cases)
    {
        const auto parsed = DragField::parseTyped (c.text, c.kind);
        if (c.value < 0.0)
            EXPECT_FALSE (parsed.has_value()) << '"' << c.text << '"';
        else
        {
            // ASSERT leaves the test here, since the next line dereferences the optional and that
            // is undefined when it is empty.
            ASSERT_TRUE (parsed.has_value()) << '"' << c.text << '"';
            EXPECT_NEAR (*parsed, c.value, 1e-9) << '"' << c.text << '"';
        }
    }
}

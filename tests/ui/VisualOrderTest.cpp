// Lines holding right-to-left text are drawn in the order a reader expects.

#include "ui/VisualOrder.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

TEST (VisualOrder, RightToLeftRunsAreReversedAndEverythingElseKeepsItsOrder)
{
    const struct
    {
        const char *stored, *drawn;
    } cases[] = {
        { "Master Harmonic Excite", "Master Harmonic Excite" },
        { "", "" },
        { "שלום עולם", "םלוע םולש" }, // a right-to-left line reads from the right
        { "Bass שלום", "Bass םולש" }, // a Hebrew word in a Latin name
        { "שלום Bass", "Bass םולש" }, // a Latin word in a Hebrew name sits at its left end
        { "שיר 2", "2 ריש" },         // a number keeps its digits' order
        { "שיר 12 חדש", "שדח 12 ריש" },
        { "Take 12 שלום", "Take 12 םולש" },
        { "Mix (שלום)", "Mix (םולש)" }, // brackets around a reversed run keep facing it
        { "(שלום)", "(םולש)" },
        { "مرحبا بالعالم", "ملاعلاب ابحرم" }, // Arabic alike
        { "Vocal 日本語", "Vocal 日本語" },   // left-to-right scripts as stored
    };
    for (const auto& c : cases)
        EXPECT_EQ (veltrane::ui::visualOrder (utf8 (c.stored)), utf8 (c.drawn)) << c.stored;
}

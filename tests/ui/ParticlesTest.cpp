// Sparkles and embers: fixed stores and emission limits.

#include "ui/Embers.h"
#include "ui/Sparkles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

using namespace veltrane::ui;

TEST (SparkleField, SpawnsIntoTheAreaAndStopsWhenFull)
{
    SparkleField field;
    const juce::Rectangle<float> area { 835.5592f, 62.0f, 324.4408f, 130.0f };
    for (int i = 0; i < SparkleField::capacity; ++i)
        field.spawn (area, 0.6f, 0.5f, juce::Colour (0xFFF08CFF), false);
    EXPECT_EQ (field.countActive(), SparkleField::capacity);
    for (auto& s : field.slots())
    {
        ASSERT_TRUE (area.contains (s.position));
        ASSERT_LT (s.velocity.y, 0.0f); // rising
        ASSERT_GE (s.life, 0.45f);
        ASSERT_LT (s.life, 0.45f + 1.3f);
        ASSERT_GT (s.brightness, 0.0f);
        ASSERT_LE (s.brightness, 1.0f);
    }

    // Full: nothing changes and no random number is consumed. A twin field that
    // never tried the extra spawn draws the same next sparkle.
    SparkleField twin;
    for (int i = 0; i < SparkleField::capacity; ++i)
        twin.spawn (area, 0.6f, 0.5f, juce::Colour (0xFFF08CFF), false);
    const auto before = field.slots();
    field.spawn (area, 1.0f, 1.0f, juce::Colours::red, true);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ (field.slots()[i].position, before[i].position);

    // Age everything out, then both fields spawn one identical sparkle.
    EXPECT_EQ (field.update (10.0f), 0);
    EXPECT_EQ (twin.update (10.0f), 0);
    field.spawn (area, 0.3f, 0.2f, juce::Colour (0xFF8FE4FF), true);
    twin.spawn (area, 0.3f, 0.2f, juce::Colour (0xFF8FE4FF), true);
    EXPECT_EQ (field.slots()[0].position, twin.slots()[0].position);
    EXPECT_EQ (field.slots()[0].colour, twin.slots()[0].colour);
}

TEST (SparkleField, UpdateAgesMovesAndSlowsTheRise)
{
    SparkleField field;
    field.spawn ({ 900.0f, 100.0f, 100.0f, 50.0f }, 0.5f, 0.5f, juce::Colours::white, false);
    const auto s0 = field.slots()[0];
    EXPECT_EQ (field.update (0.05f), 1);
    const auto& s1 = field.slots()[0];
    EXPECT_FLOAT_EQ (s1.age, 0.05f);
    EXPECT_FLOAT_EQ (s1.position.y, s0.position.y + s0.velocity.y * 0.05f);
    EXPECT_FLOAT_EQ (s1.velocity.y, s0.velocity.y * 0.985f);
    EXPECT_FLOAT_EQ (s1.phase, s0.phase + 14.0f * 0.05f);
}

namespace
{
struct HotProfile
{
    std::array<float, EmberField::profileSize> values {};
    EmberField::Source source (float hottest)
    {
        EmberField::Source s;
        s.heatProfile = &values;
        s.hottestHeat = hottest;
        s.zeroDbY = 209.2f;
        return s;
    }
};
} // namespace

TEST (EmberField, EmitsAbout26PerSecondAtFullHeatAndNoneBelowTheThreshold)
{
    HotProfile hot;
    hot.values.fill (1.0f);
    EmberField embers;
    EXPECT_FALSE (embers.advance (0.033f, hot.source (0.2f))); // nothing alive, too cool to emit
    EXPECT_EQ (embers.live(), 0);

    for (int i = 0; i < 30; ++i) // one second; the youngest live at least a second
        embers.advance (1.0f / 30.0f, hot.source (1.0f));
    EXPECT_GE (embers.live(), 25);
    EXPECT_LE (embers.live(), 26);
    for (auto& e : embers.slots())
        if (e.active)
        {
            ASSERT_LT (e.vy, 0.0f);
            ASSERT_GE (e.y, 30.0f);
            ASSERT_FLOAT_EQ (e.heat, 1.0f);
        }

    // Cooled down: the live ones finish, no new ones start.
    int previous = embers.live();
    while (embers.advance (0.05f, hot.source (0.1f)))
    {
        ASSERT_LE (embers.live(), previous);
        previous = embers.live();
        if (previous == 0)
        {
            EXPECT_FALSE (embers.advance (0.05f, hot.source (0.1f)));
            break;
        }
    }
    EXPECT_EQ (embers.live(), 0);
}

TEST (EmberField, ColdProfilesAndFullStoresConsumeTheCreditWithoutEmitting)
{
    HotProfile cold;
    cold.values.fill (0.29f); // below the 0.3 that a profile point needs
    EmberField embers;
    embers.advance (0.5f, cold.source (1.0f)); // 13 units of credit
    EXPECT_EQ (embers.live(), 0);
    EXPECT_LT (embers.credit(), 1.0f);

    // A heat far above any real one fills all 96 slots in one step (lives of at
    // least a second outlast a 0.9 s step); the next step's credit of 94 finds
    // three free slots at most and is used up all the same.
    HotProfile hot;
    hot.values.fill (1.0f);
    auto source = hot.source (4.0f);
    source.zeroDbY = 400.0f; // far below the top margin
    EmberField full;
    full.advance (0.9f, source);
    EXPECT_EQ (full.live(), 93);
    full.advance (0.9f, source);
    EXPECT_LT (full.credit(), 1.0f);
    EXPECT_LE (full.live(), EmberField::capacity);
    int survivors = 0;
    for (auto& e : full.slots())
        survivors += e.active && e.age > 1.0f ? 1 : 0;
    EXPECT_GT (survivors, 0);               // first-step embers still alive ...
    EXPECT_LE (full.live() - survivors, 3); // ... so at most three new ones found a slot
}

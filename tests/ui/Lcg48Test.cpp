// The decorations' generator must draw exactly what juce::Random draws, or the
// star, spark and ember fields would not be the ones designed with it.

#include "ui/Lcg48.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

using veltrane::ui::Lcg48;

namespace
{
// Every fixed seed of the editor: air columns 3 and 12, background stars 42,
// sparks band * 13 + 7, sparkles 24301, embers 58291; plus 0 and a negative seed.
constexpr std::int64_t kSeeds[] = { 3, 12, 42, 7, 20, 33, 46, 59, 24301, 58291, 0, -5, 1LL << 50 };
} // namespace

TEST (Lcg48, DrawsJuceRandomsIntegersAndFloatsForEveryFixedSeed)
{
    for (auto seed : kSeeds)
    {
        SCOPED_TRACE (seed);
        juce::Random reference (seed);
        Lcg48 lcg (seed);
        for (int i = 0; i < 2000; ++i)
        {
            switch (i % 3)
            {
                case 0: ASSERT_EQ (lcg.nextInt(), reference.nextInt()) << "draw " << i; break;
                case 1: ASSERT_EQ (lcg.nextInt (112), reference.nextInt (112)) << "draw " << i; break;
                default: ASSERT_EQ (lcg.nextFloat(), std::min (reference.nextFloat(), 0.9999999f)) << "draw " << i; break;
            }
        }
    }
}

TEST (Lcg48, ReseedingRestartsTheSequence)
{
    Lcg48 lcg (42);
    const auto first = lcg.nextFloat();
    lcg.nextFloat();
    lcg.setSeed (42);
    EXPECT_EQ (lcg.nextFloat(), first);
}

TEST (Lcg48, TheTopDrawIsCappedBelowOne)
{
    // This seed's next state has all 48 bits set: 2^32 - 1 over 2^32 rounds to 1.0f.
    constexpr std::int64_t allOnesNext = 142368275371844;
    Lcg48 lcg (allOnesNext);
    EXPECT_EQ (lcg.nextFloat(), 0.9999999f);
    EXPECT_LT (0.9999999f, 1.0f);
    juce::Random reference (allOnesNext);
    EXPECT_EQ (reference.nextFloat(), 0.9999999f); // juce::Random caps it the same way
}

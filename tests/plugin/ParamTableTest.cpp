/*
 * Checks the parameter table against the parameters a real processor exposes, and then against
 * itself. The first test walks both lists by the same index, so it also fixes the host's order to
 * the row order. The others need no processor: they check ids, band index arithmetic and choice
 * lists straight from the table.
 */
#include "plugin/ParamTable.h"
#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace veltrane;

// The host sees exactly the table: ids, names, ranges, defaults, units and choices.
TEST (ParamTable, LayoutIsBuiltFromTheRows)
{
    VeltraneProcessor processor;
    const auto& list = processor.getParameters();
    // Fatal on mismatch, because the loop indexes the processor's list up to numParams.
    ASSERT_EQ (list.size(), params::numParams);
    for (int i = 0; i < params::numParams; ++i)
    {
        const auto& row = params::rowOf (i);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (p->getParameterID());
        EXPECT_EQ (p->getParameterID(), params::idOf (i));
        // Only the ending is compared, since a band row's name carries a prefix, as in "Band 5
        // Harmonics Only".
        EXPECT_TRUE (p->getName (100).endsWith (row.name));
        const auto& range = p->getNormalisableRange();
        const auto& want = params::rangeOf (i);
        EXPECT_EQ (range.start, want.start);
        EXPECT_EQ (range.end, want.end);
        EXPECT_EQ (range.interval, want.interval);
        EXPECT_EQ (range.skew, want.skew);
        // The default is stored normalised, so it is converted back to the parameter's own units,
        // and the round trip needs a tolerance.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), params::defaultOf (i), 1.0e-3f);
        EXPECT_EQ (p->getLabel(), juce::String (row.unit));

        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
        EXPECT_EQ (choice != nullptr, row.kind == params::Kind::choice);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr, row.kind == params::Kind::toggle);
        if (choice != nullptr)
            EXPECT_EQ (choice->choices, params::choiceNames (i));
    }
}

TEST (ParamTable, IdsAreUniqueAndBandIdsFollowTheirPattern)
{
    std::set<std::string> seen;
    // insert reports false in second when the id is already in the set, which exposes a duplicate.
    for (int i = 0; i < params::numParams; ++i)
        EXPECT_TRUE (seen.insert (params::idOf (i)).second) << params::idOf (i);
    for (int b = 0; b < params::numBands; ++b)
        for (int o = 0; o < params::paramsPerBand; ++o)
        {
            const int index = params::bandIndex (b, o);
            EXPECT_EQ (params::bandOf (index), b);
            EXPECT_EQ (juce::String (params::idOf (index)), params::bandId (b, params::kBandRows[o].key));
        }
    EXPECT_STREQ (params::idOf (params::airHigh), "air_high");
    EXPECT_STREQ (params::idOf (params::numParams - 1), "b5_listen");
}

// Every choice row runs over its names, and editor labels, where given, name each choice.
TEST (ParamTable, ChoiceRowsSpanTheirNames)
{
    for (int i = 0; i < params::numParams; ++i)
    {
        const auto& row = params::rowOf (i);
        SCOPED_TRACE (params::idOf (i));
        // lastChoice is a zero-based index, so three names give 2.
        if (row.kind == params::Kind::choice)
            EXPECT_EQ (params::lastChoice (i) + 1, (int) row.choices.size());
        if (! row.labels.empty())
            EXPECT_EQ (params::choiceLabels (i).size(), params::lastChoice (i) + 1);
    }
    EXPECT_EQ (params::choiceLabels (params::quality), (juce::StringArray { "1x", "4x", "16x" }));
    EXPECT_EQ (params::choiceLabels (params::bandIndex (0, params::bandType)), juce::StringArray (params::kSaturationNames.data(), (int) params::kSaturationNames.size()));
}

// The built LV2 bundle as lilv reads it: the plug-in by its URI, its ports
// against the processor's own parameters, and the factory presets.

#include "LilvHost.h"

#include "plugin/FactoryPresets.h"
#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"

#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <set>

using veltrane::test::LilvHost;

namespace
{
constexpr const char* rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// A node list as strings, for comparisons that read well in a failure.
std::set<std::string> strings (const LilvNodes* nodes)
{
    std::set<std::string> out;
    LILV_FOREACH (nodes, i, nodes)
    out.insert (lilv_node_as_string (lilv_nodes_get (nodes, i)));
    return out;
}

std::set<std::string> portProperties (const LilvHost& host, const LilvPort* port)
{
    // lilv gives the caller this collection to free; the strings are copied out first.
    auto* nodes = lilv_port_get_properties (host.plugin, port);
    auto result = strings (nodes);
    lilv_nodes_free (nodes);
    return result;
}

std::string unitOf (const LilvHost& host, const LilvPort* port)
{
    auto* key = host.uri (LV2_UNITS__unit);
    auto* nodes = lilv_port_get_value (host.plugin, port, key);
    // A port with no unit, or with more than one, gives "", which the tests compare against for
    // parameters without a unit.
    const std::string unit = lilv_nodes_size (nodes) == 1 ? lilv_node_as_uri (lilv_nodes_get_first (nodes)) : "";
    lilv_nodes_free (nodes);
    lilv_node_free (key);
    return unit;
}

// Reads the current value, which is the default only while nothing has changed the parameter, so
// it has to be used on a newly built processor. A choice counts by its index, the same number its
// port carries.
float defaultOf (const juce::RangedAudioParameter& p)
{
    if (auto* f = dynamic_cast<const juce::AudioParameterFloat*> (&p))
        return f->get();
    if (auto* c = dynamic_cast<const juce::AudioParameterChoice*> (&p))
        return (float) c->getIndex();
    // The cast to a reference throws for any other parameter type, so a new kind fails the test
    // rather than passing with a made-up default.
    return dynamic_cast<const juce::AudioParameterBool&> (p).get() ? 1.0f : 0.0f;
}
} // namespace

TEST (Lv2Bundle, OffersThePluginByItsUriAsAVersionedEqualiser)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    auto* name = lilv_plugin_get_name (host.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Veltrane");
    lilv_node_free (name);

    auto* subject = host.uri (VELTRANE_LV2_URI);
    auto* type = host.uri (rdfType);
    auto* eq = host.uri (LV2_CORE__EQPlugin);
    // Asks for the exact statement that this plug-in has the type EQPlugin.
    EXPECT_TRUE (lilv_world_ask (host.world, subject, type, eq));

    // Returns one value of the plug-in as text, or "" when it is not declared. A missing version
    // therefore fails against "1" or "2", and a missing licence fails the check for a text that is
    // not empty.
    const auto single = [&] (const char* predicate) {
        auto* key = host.uri (predicate);
        auto* value = lilv_world_get (host.world, subject, key, nullptr);
        std::string text = value != nullptr ? lilv_node_as_string (value) : "";
        lilv_node_free (value);
        lilv_node_free (key);
        return text;
    };
    // 1.1.2: the major version is the URI's; minor and micro are declared.
    EXPECT_EQ (single (LV2_CORE__minorVersion), "1");
    EXPECT_EQ (single (LV2_CORE__microVersion), "2");
    EXPECT_NE (single ("http://usefulinc.com/ns/doap#license"), "");

    auto* email = lilv_plugin_get_author_email (host.plugin);
    // The message is built only when the check fails, so the node is not read as a string while it
    // is null, the expected case.
    EXPECT_EQ (email, nullptr) << "an author e-mail that is not one: " << lilv_node_as_string (email);
    lilv_node_free (email);
    for (LilvNode* node : { subject, type, eq })
        lilv_node_free (node);
}

TEST (Lv2Bundle, HasStereoAudioALatencyOutputAndAnEnabledSwitch)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    auto* audio = host.uri (LV2_CORE__AudioPort);
    auto* input = host.uri (LV2_CORE__InputPort);
    auto* optional = host.uri (LV2_CORE__connectionOptional);
    struct Row
    {
        const char* symbol;
        bool isInput;
        bool optional;
    };
    // The right input is the one audio port declared optional, so a host may leave it unconnected
    // and feed the left input alone.
    for (const auto& row : { Row { "in_l", true, false }, Row { "in_r", true, true }, Row { "out_l", false, false },
                             Row { "out_r", false, false } })
    {
        const auto* port = host.port (row.symbol);
        ASSERT_NE (port, nullptr) << row.symbol;
        EXPECT_TRUE (lilv_port_is_a (host.plugin, port, audio)) << row.symbol;
        // Compared with isInput rather than just expected true, so an output that is also declared
        // an input fails.
        EXPECT_EQ (lilv_port_is_a (host.plugin, port, input), row.isInput) << row.symbol;
        EXPECT_EQ (lilv_port_has_property (host.plugin, port, optional), row.optional) << row.symbol;
    }

    EXPECT_TRUE (lilv_plugin_has_latency (host.plugin));
    const auto* latency = lilv_plugin_get_port_by_index (host.plugin, lilv_plugin_get_latency_port_index (host.plugin));
    // A port's symbol belongs to the port and is not freed here, unlike the plug-in's name above.
    EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (host.plugin, latency)), "latency");

    auto* designation = host.uri ("http://lv2plug.in/ns/lv2core#enabled");
    // The port is found by what it is designated for, the way a host finds its bypass switch, and
    // not by symbol or index.
    const auto* enabled = lilv_plugin_get_port_by_designation (host.plugin, input, designation);
    ASSERT_NE (enabled, nullptr);
    EXPECT_TRUE (portProperties (host, enabled).count (LV2_CORE__toggled));
    for (LilvNode* node : { audio, input, optional, designation })
        lilv_node_free (node);
}

// Port i + 6 is parameter i: symbol, name, range and default in its own
// units, unit, toggle, choices with a scale point labelled per choice, and
// logarithmic frequency and Q.
TEST (Lv2Bundle, ControlPortsAreTheParametersInTheirOrder)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    VeltraneProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), veltrane::params::numParams);
    // Ports 0 to 3 are the audio ports that RunningPlugin connects, and the parameters start at 6.
    // The exact total catches a port too many at the end, which the loop below would not visit.
    ASSERT_EQ (lilv_plugin_get_num_ports (host.plugin), 6u + (uint32_t) parameters.size());

    // Sized for all ports and read by port index, so the values of parameter 0 are at element 6.
    std::vector<float> minimum (lilv_plugin_get_num_ports (host.plugin)), maximum (minimum.size()), defaults (minimum.size());
    lilv_plugin_get_port_ranges_float (host.plugin, minimum.data(), maximum.data(), defaults.data());
    auto* control = host.uri (LV2_CORE__ControlPort);
    auto* input = host.uri (LV2_CORE__InputPort);
    int toggles = 0, choices = 0, logarithmic = 0;
    for (int i = 0; i < parameters.size(); ++i)
    {
        // Throws for a parameter without a range, which fails the test. The trace below adds the
        // parameter's ID to each failure in this round.
        auto& p = dynamic_cast<juce::RangedAudioParameter&> (*parameters[i]);
        SCOPED_TRACE (p.paramID.toStdString());
        const uint32_t index = 6u + (uint32_t) i;
        const auto* port = lilv_plugin_get_port_by_index (host.plugin, index);
        EXPECT_TRUE (lilv_port_is_a (host.plugin, port, control));
        EXPECT_TRUE (lilv_port_is_a (host.plugin, port, input));
        EXPECT_EQ (lilv_node_as_string (lilv_port_get_symbol (host.plugin, port)), p.paramID);
        auto* name = lilv_port_get_name (host.plugin, port);
        // 256 is the longest name getName may return, ample room so that the comparison is with
        // the full name.
        EXPECT_EQ (lilv_node_as_string (name), p.getName (256));
        lilv_node_free (name);
        // Compared exactly, with no tolerance: the numbers written in the bundle have to read back
        // as the same floats.
        EXPECT_EQ (minimum[index], p.getNormalisableRange().start);
        EXPECT_EQ (maximum[index], p.getNormalisableRange().end);
        EXPECT_EQ (defaults[index], defaultOf (p));

        const auto properties = portProperties (host, port);
        const bool isToggle = dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr;
        // Works both ways: a switch without the property fails, and so does any other parameter
        // that has it.
        EXPECT_EQ (properties.count (LV2_CORE__toggled) == 1, isToggle);
        toggles += isToggle ? 1 : 0;

        auto* points = lilv_port_get_scale_points (host.plugin, port);
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p))
        {
            ++choices;
            EXPECT_TRUE (properties.count (LV2_CORE__integer));
            EXPECT_TRUE (properties.count (LV2_CORE__enumeration));
            // Keyed by value, so points that share a value collapse into one. Three choices with
            // points at 0, 1 and 1 leave two entries and fail the size check.
            std::map<float, std::string> labels;
            LILV_FOREACH (scale_points, k, points)
            {
                const auto* point = lilv_scale_points_get (points, k);
                labels[lilv_node_as_float (lilv_scale_point_get_value (point))] =
                    lilv_node_as_string (lilv_scale_point_get_label (point));
            }
            // Stops here on a wrong count, because the [] below would add an empty label for each
            // value that is missing.
            ASSERT_EQ (labels.size(), (size_t) choice->choices.size());
            for (int c = 0; c < choice->choices.size(); ++c)
                EXPECT_EQ (labels[(float) c], choice->choices[c].toStdString()) << c;
        }
        else
        {
            EXPECT_EQ (points, nullptr);
        }
        lilv_scale_points_free (points);

        // A skew of 1 is a linear range. Any other skew has to be declared logarithmic, and a
        // linear range must not be.
        const bool skewed = p.getNormalisableRange().skew != 1.0f;
        EXPECT_EQ (properties.count (LV2_PORT_PROPS__logarithmic) == 1, skewed);
        logarithmic += skewed ? 1 : 0;

        static const std::map<juce::String, std::string> units { { "dB", LV2_UNITS__db },
                                                                 { "Hz", LV2_UNITS__hz },
                                                                 { "%", LV2_UNITS__pc } };
        const auto unit = units.find (p.getLabel());
        // The condition covers both cases without a unit and is evaluated first, so the end
        // iterator is not dereferenced. A label of "dB" expects the decibel unit; a label not in
        // the table, or any switch, expects "".
        EXPECT_EQ (unitOf (host, port), unit == units.end() || isToggle ? "" : unit->second);
    }
    // 2 global switches and 3 per band; 2 global choices and 2 per band; freq and Q per band.
    EXPECT_EQ (toggles, 17);
    // With five bands, 2 + 2 x 5 gives 12 choices, as 2 + 3 x 5 gives 17 switches and 2 x 5 gives
    // 10 logarithmic ranges. The loop only compares bundle and processor, so these totals catch a
    // parameter that has gone from both.
    EXPECT_EQ (choices, 12);
    EXPECT_EQ (logarithmic, 10);
    // Spot checks against the values a user sees, independent of the parameter objects.
    EXPECT_EQ (unitOf (host, host.port ("b1_freq")), LV2_UNITS__hz);
    EXPECT_EQ (unitOf (host, host.port ("mix")), LV2_UNITS__pc);
    EXPECT_EQ (unitOf (host, host.port ("b3_gain")), LV2_UNITS__db);
    lilv_node_free (control);
    lilv_node_free (input);
}

TEST (Lv2Bundle, ListsTheSeventySixFactoryPresetsByName)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);
    const auto labels = veltrane::test::presetLabels (host);
    // Counted on the list, before the sets below drop repeated names: a label listed twice in
    // place of another passes here but leaves the sets unequal.
    ASSERT_EQ (labels.size(), 76u);
    std::set<std::string> expected;
    for (const auto& preset : veltrane::getFactoryPresets())
        expected.insert (preset.name);
    EXPECT_EQ (std::set<std::string> (labels.begin(), labels.end()), expected);
    // presetLabels gives "" for a preset without a single label. As the two sets have to be equal,
    // no "" among the expected names means that each preset in the bundle has a label.
    EXPECT_EQ (expected.count (""), 0u);
}

/*
 * Generates the Turtle text that describes the plugin to LV2 hosts: a manifest, the plugin's ports
 * and groups, and the factory presets. Ports and preset values are built by walking the
 * processor's own parameters. writeTurtle() makes the three texts in memory and writeTurtleFiles()
 * puts them in the bundle. The texts refer to one another by node names and port symbols, so both
 * ends of a reference must be spelled the same way, which is why they share node() and slug().
 */
#include "tools/Lv2Turtle.h"

#include "lv2/PortLayout.h"
#include "plugin/FactoryPresets.h"
#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"

#include <charconv>
#include <map>

namespace veltrane::lv2
{

namespace
{
const juce::String uri { kPluginUri };

// Turtle prefixes hold only for the file that declares them, so each of the three texts starts
// with the whole list. A prefix that a file does not use does no harm.
const char* const prefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
                             "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                             "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// Backslashes must be doubled first. The other way round, the backslash put before a quote would
// itself be doubled, and the quote would end the string early. Line breaks are not escaped, and a
// Turtle string in single quote marks cannot hold them, so the text must have none.
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// The fragment goes in unescaped, so it must already be fit for an IRI: a fixed word or the result
// of slug().
juce::String node (const juce::String& fragment)
{
    return "<" + uri + "#" + fragment + ">";
}

// "Master Harmonic Excite" -> "master-harmonic-excite"
juce::String slug (const juce::String& name)
{
    juce::String out;
    for (auto c : name.toLowerCase())
        out << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : "-");
    // One pass is not enough for longer runs: "Air & Shine" first becomes "air---shine", then
    // "air--shine", then "air-shine". Names that differ only in punctuation end up the same, so
    // preset names must still differ after this, or they would share a node.
    while (out.contains ("--"))
        out = out.replace ("--", "-");
    return out.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}

// The group a parameter belongs to: its band, the air section or the globals.
juce::String groupOf (int index)
{
    // Bands count from 0 in the code and from 1 in the symbols, so band 0 is in "band1". The names
    // returned here must be among the groups that pluginTurtle() defines.
    if (params::isBandParam (index))
        return "band" + juce::String (params::bandOf (index) + 1);
    if (index == params::airMid || index == params::airHigh)
        return "air";
    return "global";
}

// Gives an empty string for a label without an entry, and controlPort() then leaves the unit out.
juce::String unitOf (const juce::String& label)
{
    static const std::map<juce::String, juce::String> units { { "dB", "units:db" }, { "Hz", "units:hz" }, { "%", "units:pc" } };
    const auto found = units.find (label);
    return found == units.end() ? juce::String() : found->second;
}

// Returns one bracketed node without a separator after it; pluginTurtle() puts the commas between
// ports when it joins them.
juce::String audioPort (Port index, bool input, const char* symbol, const char* name, bool right)
{
    juce::String text;
    text << "\t\t[\n\t\t\ta lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
         << "\t\t\tlv2:index " << (int) index << " ;\n"
         << "\t\t\tlv2:symbol \"" << symbol << "\" ;\n"
         << "\t\t\tlv2:name \"" << name << "\" ;\n"
         << "\t\t\tpg:group " << node (input ? "input" : "output") << " ;\n"
         << "\t\t\tlv2:designation " << (right ? "pg:right" : "pg:left");
    // A mono host connects the left input only; the wrapper copies it to the right.
    if (input && right)
        text << " ;\n\t\t\tlv2:portProperty lv2:connectionOptional";
    return text << "\n\t\t]";
}

// index is the port's number in the LV2 layout, while p.getParameterIndex() is the number in the
// processor's list, which the parameter table uses; the two must not be mixed up. The symbol is
// the parameter's ID, which presetsTurtle() repeats to address the same port, so changing an ID
// changes both.
juce::String controlPort (juce::RangedAudioParameter& p, std::uint32_t index)
{
    const auto& range = p.getNormalisableRange();
    juce::String text;
    text << "\t\t[\n\t\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\t\tlv2:index " << (int) index << " ;\n"
         << "\t\t\tlv2:symbol " << quoted (p.paramID) << " ;\n"
         << "\t\t\tlv2:name " << quoted (p.getName (256)) << " ;\n"
         << "\t\t\tpg:group " << node (groupOf (p.getParameterIndex())) << " ;\n"
         // From the table: the normalised default read back would round a
         // skewed range's value (2500 Hz as 2499.9995).
         << "\t\t\tlv2:default " << turtleNumber (params::defaultOf (p.getParameterIndex())) << " ;\n"
         << "\t\t\tlv2:minimum " << turtleNumber (range.start) << " ;\n"
         << "\t\t\tlv2:maximum " << turtleNumber (range.end);

    // Choices and switches are picked out by type, and the rest are treated as continuous, so only
    // those get a unit or a logarithmic mark.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p))
    {
        text << " ;\n\t\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\t\tlv2:scalePoint ";
        // The value of a scale point is the choice's position: three choices get 0.0, 1.0 and 2.0,
        // matching the range of a JUCE choice parameter.
        for (int i = 0; i < choice->choices.size(); ++i)
            text << (i > 0 ? " , " : "") << "[ rdfs:label " << quoted (choice->choices[i]) << " ; rdf:value "
                 << turtleNumber ((float) i) << " ]";
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr)
    {
        text << " ;\n\t\t\tlv2:portProperty lv2:toggled";
    }
    else
    {
        if (const auto unit = unitOf (p.getLabel()); unit.isNotEmpty())
            text << " ;\n\t\t\tunits:unit " << unit;
        // A skewed range (frequency, Q) is spread logarithmically in the editor too.
        if (range.skew != 1.0f)
            text << " ;\n\t\t\tlv2:portProperty pprop:logarithmic";
    }
    return text << "\n\t\t]";
}

// type is written as it is, so it may name several classes separated by commas. The text ends with
// a full stop and must therefore follow a finished statement.
juce::String group (const juce::String& symbol, const juce::String& label, const char* type)
{
    // Hosts read a group's title from lv2:name (jalv) or rdfs:label.
    return node (symbol) + "\n\ta " + type + " ;\n\tlv2:symbol " + quoted (symbol) + " ;\n\tlv2:name " + quoted (label)
           + " ;\n\trdfs:label " + quoted (label) + " .\n\n";
}

juce::String pluginTurtle (VeltraneProcessor& processor)
{
    // Version "1.4.2" gives minor 4 and micro 2. A part that is absent reads as an empty string
    // and becomes 0. The first number is not written.
    const auto version = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", "");
    juce::String text { prefixes };
    text << "<" << uri << ">\n"
         << "\ta lv2:Plugin , lv2:EQPlugin , doap:Project ;\n"
         << "\tdoap:name \"Veltrane\" ;\n"
         << "\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
         << "\tdoap:maintainer [ foaf:name \"Veltrane\" ; foaf:homepage <https://veltrane.example> ] ;\n"
         << "\tlv2:minorVersion " << version[1].getIntValue() << " ;\n"
         << "\tlv2:microVersion " << version[2].getIntValue() << " ;\n"
         << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
         << "\tlv2:extensionData state:interface ;\n"
         << "\tui:ui <" << kUiUri << "> ;\n"
         << "\tpg:mainInput " << node ("input") << " ;\n"
         << "\tpg:mainOutput " << node ("output") << " ;\n"
         << "\tlv2:port\n";

    // Collected in a list so that commas fall between the ports only, and a full stop ends the
    // statement after the last one.
    juce::StringArray ports;
    ports.add (audioPort (audioInLeft, true, "in_l", "Left In", false));
    ports.add (audioPort (audioInRight, true, "in_r", "Right In", true));
    ports.add (audioPort (audioOutLeft, false, "out_l", "Left Out", false));
    ports.add (audioPort (audioOutRight, false, "out_r", "Right Out", true));
    // The designation tells the host which port carries the delay to compensate for. The value is
    // in frames, and the declared maximum is a literal here, so a processor with a longer latency
    // needs a higher one.
    ports.add ("\t\t[\n\t\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\t\tlv2:index " + juce::String ((int) latency)
               + " ;\n\t\t\tlv2:symbol \"latency\" ;\n\t\t\tlv2:name \"Latency\" ;\n"
                 "\t\t\tlv2:designation lv2:latency ;\n"
                 "\t\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , pprop:notOnGUI ;\n"
                 "\t\t\tunits:unit units:frame ;\n\t\t\tlv2:minimum 0.0 ;\n\t\t\tlv2:maximum 8192.0\n\t\t]");
    // The default of 1.0 means that a host which leaves this port alone gets an active plugin.
    ports.add ("\t\t[\n\t\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\t\tlv2:index " + juce::String ((int) enabled)
               + " ;\n\t\t\tlv2:symbol \"enabled\" ;\n\t\t\tlv2:name \"Enabled\" ;\n"
                 "\t\t\tlv2:designation lv2:enabled ;\n"
                 "\t\t\tlv2:portProperty lv2:toggled ;\n"
                 "\t\t\tlv2:default 1.0 ;\n\t\t\tlv2:minimum 0.0 ;\n\t\t\tlv2:maximum 1.0\n\t\t]");
    const auto& parameters = processor.getParameters();
    // i counts the whole parameter list, so an entry that is not a ranged parameter gets no port
    // but does not shift the numbers of those after it.
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
            ports.add (controlPort (*p, portOfParam (i)));
    text << ports.joinIntoString (" ,\n") << " .\n\n";

    // Defines the groups that the ports above refer to. A new name in groupOf() or audioPort()
    // needs its definition here as well.
    text << group ("input", "Input", "pg:InputGroup , pg:StereoGroup")
         << group ("output", "Output", "pg:OutputGroup , pg:StereoGroup") << group ("global", "Global", "pg:Group");
    for (int band = 0; band < params::numBands; ++band)
        text << group ("band" + juce::String (band + 1), "Band " + juce::String (band + 1), "pg:Group");
    text << group ("air", "Air", "pg:Group");
    return text;
}

juce::String presetsTurtle (VeltraneProcessor& processor, const std::vector<FactoryPreset>& presets)
{
    juce::String text { prefixes };
    // Declares the property under which each preset below stores its name as state.
    text << "<" << kPresetNameKey << ">\n\ta rdf:Property , owl:DatatypeProperty ;\n\trdfs:label \"preset name\" ;\n"
         << "\trdfs:comment \"The factory preset's name, shown in the editor's header.\" ;\n\trdfs:range xsd:string .\n\n";
    juce::StringArray banks;
    for (const auto& preset : presets)
    {
        // Gathers each bank once, in order of first use; their definitions follow after the last
        // preset.
        banks.addIfNotAlreadyThere (preset.bank);
        // manifestTurtle() must arrive at the same node for this preset, since that is how a host
        // gets from the manifest's entry to this description.
        text << node ("preset-" + slug (preset.name)) << "\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << uri << "> ;\n"
             << "\trdfs:label " << quoted (preset.name) << " ;\n"
             << "\tpset:bank " << node ("bank-" + slug (preset.bank)) << " ;\n"
             << "\tstate:state [ <" << kPresetNameKey << "> " << quoted (preset.name) << " ] ;\n"
             << "\tlv2:port\n";

        // Every stored parameter, defaults included, as loading the preset in
        // the editor sets them; solo and listen are the player's, not the preset's.
        juce::StringArray values;
        for (auto* parameter : processor.getParameters())
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (p == nullptr || params::isMonitoringParam (p->paramID))
                continue;
            // Starts from the same table as the port's default, then takes the preset's own value,
            // moved to the nearest one the range allows. If an ID is listed twice, the last value
            // wins. An ID that no parameter has is passed over without an error.
            float value = params::defaultOf (p->getParameterIndex());
            for (const auto& [id, v] : preset.values)
                if (p->paramID == id)
                    value = p->getNormalisableRange().snapToLegalValue (v);
            values.add ("\t\t[ lv2:symbol " + quoted (p->paramID) + " ; pset:value " + turtleNumber (value) + " ]");
        }
        text << values.joinIntoString (" ,\n") << " .\n\n";
    }
    for (const auto& bank : banks)
        text << node ("bank-" + slug (bank)) << "\n\ta pset:Bank ;\n\trdfs:label " << quoted (bank) << " .\n\n";
    return text;
}

// Hosts read the manifest first, so it holds just enough to find the rest: the binary and, through
// rdfs:seeAlso, the other two files. Their names must match those in writeTurtleFiles().
juce::String manifestTurtle (const std::vector<FactoryPreset>& presets)
{
    juce::String text { prefixes };
    text << "<" << uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << kBinaryName << "> ;\n\trdfs:seeAlso <Veltrane.ttl> .\n\n";
    // The editor: embedded in the host's window, its loop driven by the host's
    // idle calls, fed by the running instance. The host may resize it freely.
    text << "<" << kUiUri << ">\n\ta ui:X11UI ;\n\tui:binary <" << kBinaryName << "> ;\n"
         << "\tlv2:requiredFeature ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
         << "\tlv2:optionalFeature ui:parent , ui:resize , ui:touch ;\n"
         << "\tlv2:extensionData ui:idleInterface , ui:resize .\n\n";
    // Each preset is announced by node and plugin alone, so a host can list them and open the
    // presets file when it needs the values.
    for (const auto& preset : presets)
        text << node ("preset-" + slug (preset.name)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << uri
             << "> ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
    return text;
}
} // namespace

// std::to_chars writes the shortest digits that read back as the same float, with a point in every
// locale. 0.1f gives "0.1", and 2500 gives "2500", to which ".0" is added.
juce::String turtleNumber (float value)
{
    char digits[32] {};
    const auto [end, error] = std::to_chars (digits, digits + sizeof digits - 1, value);
    juce::String text (digits, (size_t) (end - digits));
    // Infinity and NaN would come out as words, which Turtle does not accept as bare numbers.
    if (error != std::errc() || ! std::isfinite (value))
        return "0.0";
    // Without a point or an exponent, Turtle would read an integer instead of a decimal. "1e-05"
    // is already a valid double and stays as it is.
    if (! text.containsAnyOf (".e"))
        text << ".0";
    return text;
}

TurtleFiles writeTurtle (VeltraneProcessor& processor)
{
    // One list serves both the manifest and the preset file, so that each announced preset has its
    // description.
    const auto& presets = getFactoryPresets();
    return { manifestTurtle (presets), pluginTurtle (processor), presetsTurtle (processor, presets) };
}

juce::String writeTurtleFiles (VeltraneProcessor& processor, const juce::File& bundle)
{
    // The texts are complete before the disk is touched. The first failure ends the writing, and
    // files already written stay in the bundle.
    const auto files = writeTurtle (processor);
    if (! bundle.createDirectory())
        return "cannot create " + bundle.getFullPathName();
    // The two false flags choose UTF-8 without a byte order mark, and line ends are "\n" on every
    // platform, so the same texts give the same bytes everywhere.
    for (const auto& [name, text] : { std::pair { "manifest.ttl", files.manifest },
                                      std::pair { "Veltrane.ttl", files.plugin },
                                      std::pair { "presets.ttl", files.presets } })
        if (! bundle.getChildFile (name).replaceWithText (text, false, false, "\n"))
            return "cannot write " + bundle.getChildFile (name).getFullPathName();
    return {};
}

} // namespace veltrane::lv2

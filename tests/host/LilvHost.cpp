/*
 * Loads the built bundle into a lilv world of its own and runs the plug-in on buffers that the
 * tests can fill and read. LilvHost finds the plug-in; RunningPlugin instantiates it, connects its
 * ports and passes samples through it in blocks. The host's one UridMap serves both the plug-in
 * and the callbacks here, so the numbers they compare agree. Raw state blocks go straight through
 * the plug-in's state interface, while presets are looked up by label and applied through lilv. A
 * LilvHost has to outlive its RunningPlugins, which keep a reference to it.
 */
#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace veltrane::test
{

UridMap::UridMap()
{
    // Both handles carry this object's address and mapFeature points at mapData, so a UridMap has
    // to stay where it was built for as long as a plug-in may use the feature.
    mapData = { this, mapUri };
    unmapData = { this, unmapUri };
    mapFeature = { LV2_URID__map, &mapData };
}

LV2_URID UridMap::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& self = *static_cast<UridMap*> (handle);
    const std::lock_guard<std::mutex> guard (self.lock);
    // The next number is the count so far plus one: the first URI gets 1, the second 2, and 0
    // stays free because LV2 reserves it. For a URI already known, emplace changes nothing and
    // returns the old entry, so asking twice gives the same number.
    const auto [it, added] = self.ids.emplace (uri, (LV2_URID) self.uris.size() + 1);
    if (added)
        self.uris.emplace_back (uri);
    return it->second;
}

const char* UridMap::unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto& self = *static_cast<UridMap*> (handle);
    const std::lock_guard<std::mutex> guard (self.lock);
    // The inverse of mapUri: number 1 is found at index 0. Zero and numbers not handed out yet
    // give nullptr.
    return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
}

LilvHost::LilvHost()
{
    // The private LV2_PATH: one folder holding only a link to the built bundle.
    const juce::File bundle (VELTRANE_LV2_BUNDLE);
    const auto link = folder / "Veltrane.lv2";
    EXPECT_TRUE (bundle.createSymbolicLink (link, true)) << link.getFullPathName();

    world = lilv_world_new();
    auto* path = lilv_new_string (world, folder.dir.getFullPathName().toRawUTF8());
    // The path has to be set before lilv_world_load_all, which searches it; without it lilv would
    // look through the machine's own plug-in folders.
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free (path);
    lilv_world_load_all (world);

    auto* pluginUri = uri (VELTRANE_LV2_URI);
    // The plug-in belongs to the world and is not freed separately; only the URI node used for the
    // lookup is.
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    lilv_node_free (pluginUri);
}

LilvHost::~LilvHost()
{
    lilv_world_free (world);
}

const LilvPort* LilvHost::port (const char* symbol) const
{
    auto* node = lilv_new_string (world, symbol);
    // The port belongs to the plug-in, so it stays valid after the symbol node is freed and until
    // the world goes.
    const auto* found = lilv_plugin_get_port_by_symbol (plugin, node);
    lilv_node_free (node);
    return found;
}

namespace
{
// Calls fn (preset, label) for each of the plug-in's presets; label is "" when it has none.
template <typename Fn>
void forEachPreset (LilvHost& host, Fn&& fn)
{
    auto* presetClass = host.uri (LV2_PRESETS__Preset);
    auto* label = host.uri ("http://www.w3.org/2000/01/rdf-schema#label");
    auto* presets = lilv_plugin_get_related (host.plugin, presetClass);
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // A preset's label can sit in a file of its own that lilv does not read until asked, so
        // the resource is loaded before the label is looked up.
        lilv_world_load_resource (host.world, preset);
        auto* labels = lilv_world_find_nodes (host.world, preset, label, nullptr);
        // The label is copied into a string because its node is freed right after the call. Two or
        // more labels count as none and give "". The preset node itself belongs to the list, so fn
        // has to duplicate it to keep it.
        fn (preset, lilv_nodes_size (labels) == 1 ? std::string (lilv_node_as_string (lilv_nodes_get_first (labels))) : std::string());
        lilv_nodes_free (labels);
    }
    lilv_nodes_free (presets);
    lilv_node_free (label);
    lilv_node_free (presetClass);
}
} // namespace

std::vector<std::string> presetLabels (LilvHost& host)
{
    std::vector<std::string> labels;
    forEachPreset (host, [&] (const LilvNode*, const std::string& label) { labels.push_back (label); });
    return labels;
}

LilvNode* presetNamed (LilvHost& host, const std::string& wanted)
{
    LilvNode* result = nullptr;
    forEachPreset (host, [&] (const LilvNode* preset, const std::string& label) {
        // The first match wins; a later preset with the same label is not duplicated, as that
        // would leak the first copy.
        if (label == wanted && result == nullptr)
            result = lilv_node_duplicate (preset);
    });
    return result;
}

RunningPlugin::RunningPlugin (LilvHost& h, Options options) : host (h)
{
    const uint32_t numPorts = lilv_plugin_get_num_ports (host.plugin);
    controls.assign (numPorts, 0.0f);
    std::vector<float> minimum (numPorts), maximum (numPorts), defaults (numPorts);
    // lilv fills in NaN where a port declares no value, as audio ports usually do; such entries
    // start at 0 in controls.
    lilv_plugin_get_port_ranges_float (host.plugin, minimum.data(), maximum.data(), defaults.data());
    for (uint32_t i = 0; i < numPorts; ++i)
        controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];

    const LV2_Feature* features[] = { host.urids.feature(), nullptr };
    const LV2_Feature* none[] = { nullptr };
    // A failed instantiation leaves instance null and the audio buffers empty, so a test has to
    // check instance before it runs anything.
    instance = lilv_plugin_instantiate (host.plugin, options.sampleRate, options.withFeatures ? features : none);
    if (instance == nullptr)
        return;
    // The buffers need their length before connectAudio takes their addresses. controls already
    // has its final size, which matters because the plug-in keeps pointers to its elements.
    setLength (options.length);
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (host.plugin, i);
        auto* control = host.uri (LV2_CORE__ControlPort);
        if (lilv_port_is_a (host.plugin, port, control))
            lilv_instance_connect_port (instance, i, &controls[i]);
        lilv_node_free (control);
    }
    connectAudio (0);
    if (options.activate)
        activate();
}

RunningPlugin::~RunningPlugin()
{
    if (instance == nullptr)
        return;
    // Deactivation is paired with an earlier activate(), so an instance made with activate = false
    // and never activated is just freed.
    if (active)
        lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

void RunningPlugin::activate()
{
    lilv_instance_activate (instance);
    active = true;
}

namespace
{
struct StateCall
{
    LV2_URID_Map* map;
    std::vector<char> block;
};

LV2_State_Status storeBlock (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto& call = *static_cast<StateCall*> (handle);
    EXPECT_EQ (key, call.map->map (call.map->handle, VELTRANE_LV2_URI "#state"));
    EXPECT_EQ (type, call.map->map (call.map->handle, LV2_ATOM__Chunk));
    // The block is copied because the plug-in's value is only valid during this call. A second
    // store in the same save would replace the first.
    call.block.assign (static_cast<const char*> (value), static_cast<const char*> (value) + size);
    return LV2_STATE_SUCCESS;
}

const void* retrieveBlock (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    auto& call = *static_cast<StateCall*> (handle);
    // Any other key gets nullptr, which is how the state extension reports a property that is not
    // there.
    if (key != call.map->map (call.map->handle, VELTRANE_LV2_URI "#state"))
        return nullptr;
    *size = call.block.size();
    *type = call.map->map (call.map->handle, LV2_ATOM__Chunk);
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // The returned pointer leads into the StateCall on restoreBlock's stack, so it holds until the
    // plug-in's restore returns.
    return call.block.data();
}

const LV2_State_Interface& stateInterface (LilvInstance* instance)
{
    const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    EXPECT_NE (state, nullptr);
    // Stands in when the plug-in has no state interface: both functions return an error, so the
    // caller's check for success fails as well, instead of the test crashing on a null pointer.
    static const LV2_State_Interface none { [] (LV2_Handle, LV2_State_Store_Function, LV2_State_Handle, uint32_t,
                                                const LV2_Feature* const*) { return LV2_STATE_ERR_UNKNOWN; },
                                            [] (LV2_Handle, LV2_State_Retrieve_Function, LV2_State_Handle, uint32_t,
                                                const LV2_Feature* const*) { return LV2_STATE_ERR_UNKNOWN; } };
    return state != nullptr ? *state : none;
}
} // namespace

std::vector<char> RunningPlugin::savedBlock()
{
    StateCall call { host.urids.map(), {} };
    EXPECT_EQ (stateInterface (instance).save (lilv_instance_get_handle (instance), storeBlock, &call, 0, nullptr),
               LV2_STATE_SUCCESS);
    return call.block;
}

void RunningPlugin::restoreBlock (const std::vector<char>& block)
{
    StateCall call { host.urids.map(), block };
    EXPECT_EQ (stateInterface (instance).restore (lilv_instance_get_handle (instance), retrieveBlock, &call, 0, nullptr),
               LV2_STATE_SUCCESS);
}

float& RunningPlugin::control (const char* symbol)
{
    const auto* port = host.port (symbol);
    EXPECT_NE (port, nullptr) << symbol;
    // An unknown symbol fails the test, yet the caller still needs a float to refer to. It is
    // static so that the reference outlives the call.
    static float nowhere = 0.0f;
    return port != nullptr ? controls[lilv_port_get_index (host.plugin, port)] : nowhere;
}

void RunningPlugin::setLength (int n)
{
    // The list holds pointers to the first vector of each array, so the members themselves are
    // resized, not copies. Samples already there are kept and new ones are 0. Resizing can move
    // the storage; run() connects the ports again before the plug-in uses them.
    for (auto* channels : { in, out })
        for (int c = 0; c < 2; ++c)
            channels[c].resize ((size_t) n, 0.0f);
}

void RunningPlugin::connectAudio (int offset)
{
    lilv_instance_connect_port (instance, 0, in[0].data() + offset);
    // The flags are read on every run, so a test can disconnect a right channel between two runs.
    lilv_instance_connect_port (instance, 1, connectRightInput ? in[1].data() + offset : nullptr);
    lilv_instance_connect_port (instance, 2, out[0].data() + offset);
    lilv_instance_connect_port (instance, 3, connectRightOutput ? out[1].data() + offset : nullptr);
}

void RunningPlugin::run (int offset, int n)
{
    connectAudio (offset);
    lilv_instance_run (instance, (uint32_t) n);
}

void RunningPlugin::process (int block)
{
    const int total = (int) in[0].size();
    // The last block takes what is left: 4096 samples in blocks of 1000 run as four of 1000 and
    // one of 96. block has to be positive, or offset would not advance.
    for (int offset = 0; offset < total; offset += block)
        run (offset, std::min (block, total - offset));
}

void RunningPlugin::setPortValue (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
{
    auto& self = *static_cast<RunningPlugin*> (user);
    const auto* map = self.host.urids.map();
    // Types arrive as numbers from the same map that the instance was given, so they are compared
    // by mapping the known URIs again.
    const auto is = [&] (const char* uri) { return type == map->map (map->handle, uri); };
    float v = 0.0f;
    if (is (LV2_ATOM__Float) && size == sizeof (float))
        std::memcpy (&v, value, sizeof v);
    else if (is (LV2_ATOM__Double) && size == sizeof (double))
        v = (float) *static_cast<const double*> (value);
    else if (is (LV2_ATOM__Int) && size == sizeof (int32_t))
        v = (float) *static_cast<const int32_t*> (value);
    else
        ADD_FAILURE() << "port value of an unexpected type for " << symbol;
    // Writes into the buffer connected to the port, which the plug-in reads on its next run. A
    // value of an unexpected type or size has failed the test by now and sets 0.
    self.control (symbol) = v;
}

void RunningPlugin::restore (const LilvState* state)
{
    const LV2_Feature* features[] = { host.urids.feature(), nullptr };
    // lilv hands each stored port value to setPortValue, with this as user, and the remaining
    // properties to the plug-in's own restore.
    lilv_state_restore (state, instance, setPortValue, this, 0, features);
}

} // namespace veltrane::test

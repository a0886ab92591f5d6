// The plug-in's LV2 descriptor: the host's entry points, each a thin call into
// PluginInstance.

#include "lv2/PluginInstance.h"

#include <lv2/state/state.h>

#include <cstring>

namespace
{
using veltrane::lv2::PluginInstance;

PluginInstance& instanceOf (LV2_Handle handle)
{
    return *static_cast<PluginInstance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    // The host owns the instance through the handle until cleanup deletes it.
    return new PluginInstance (sampleRate, features);
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    instanceOf (handle).connectPort (port, data);
}

void activate (LV2_Handle handle)
{
    // Prepares the processor and its buffers; before this, and again after deactivate, run returns
    // without touching the outputs.
    instanceOf (handle).activate();
}

void run (LV2_Handle handle, uint32_t numSamples)
{
    instanceOf (handle).run (numSamples);
}

void deactivate (LV2_Handle handle)
{
    instanceOf (handle).deactivate();
}

void cleanup (LV2_Handle handle)
{
    // The destructor hands the processor's teardown to the message thread and waits for it.
    delete &instanceOf (handle);
}

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                       const LV2_Feature* const*)
{
    // Needs the URID map feature given at instantiation; without it, saving and restoring return a
    // missing-feature error.
    return instanceOf (handle).saveState (store, state);
}

LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                          const LV2_Feature* const*)
{
    // After a full state is restored the next run rereads the connected control ports, whose
    // values then win.
    return instanceOf (handle).restoreState (retrieve, state);
}

const void* extensionData (const char* uri)
{
    // Static, because the host uses the pointer after this call returns.
    static const LV2_State_Interface state { save, restore };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    return nullptr;
}

const LV2_Descriptor descriptor { veltrane::lv2::kPluginUri, instantiate, connectPort, activate, run,
                                  deactivate, cleanup, extensionData };
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // Hosts ask for 0, 1 and so on until they get null, so this announces a single plug-in.
    return index == 0 ? &descriptor : nullptr;
}

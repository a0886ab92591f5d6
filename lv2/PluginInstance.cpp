#include "lv2/PluginInstance.h"

#include "lv2/PortValue.h"
#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace veltrane::lv2
{

namespace
{
// The host's block-size promise, if it makes one through the options feature.
int blockSizeFromOptions (const LV2_Options_Option* options, const LV2_URID_Map* map, int fallback)
{
    if (options == nullptr || map == nullptr)
        return fallback;
    const auto intType = map->map (map->handle, LV2_ATOM__Int);
    const auto maxKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto nominalKey = map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength);
    int nominal = 0;
    for (auto* option = options; option->key != 0; ++option)
    {
        if (option->type != intType || option->size != sizeof (int32_t) || option->value == nullptr)
            continue;
        const auto value = *static_cast<const int32_t*> (option->value);
        if (option->key == maxKey && value > 0)
            return value;
        if (option->key == nominalKey && value > 0)
            nominal = value;
    }
    return nominal > 0 ? nominal : fallback;
}

// dst = src, or silence for a port the host left unconnected.
void copyOrClear (float* dst, const float* src, int n) noexcept
{
    if (src == nullptr)
        std::memset (dst, 0, sizeof (float) * (size_t) n);
    else if (dst != src)
        std::memmove (dst, src, sizeof (float) * (size_t) n);
}
} // namespace

PluginInstance::PluginInstance (double rate, const LV2_Feature* const* features)
    : sampleRate (std::isfinite (rate) && rate > 0.0 ? rate : 48000.0)
{
    const LV2_Options_Option* options = nullptr;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
    {
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*> ((*f)->data);
        else if (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*> ((*f)->data);
    }
    maxBlockSize = blockSizeFromOptions (options, map, maxBlockSize);

    processor = std::make_unique<VeltraneProcessor>();
    const auto& all = processor->getParameters();
    for (int i = 0; i < params::numParams; ++i)
    {
        parameters[(size_t) i] = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        toggles[(size_t) i] = dynamic_cast<juce::AudioParameterBool*> (all[i]) != nullptr;
        rawValues[(size_t) i] = processor->apvts.getRawParameterValue (params::allIds()[i]);
        jassert (parameters[(size_t) i] != nullptr && parameters[(size_t) i]->paramID == params::allIds()[i]);
    }
    startTimerHz (30);
}

PluginInstance::~PluginInstance()
{
    // The processor's timers and asynchronous updates belong to the message thread.
    context->callOnMessageThread ([this] {
        stopTimer();
        cancelPendingUpdate();
        processor.reset();
    });
}

void PluginInstance::connectPort (std::uint32_t port, void* data) noexcept
{
    if (port >= numPorts)
        return;
    ports[port] = data;
    // A control port connected late is read at the next run, whatever its value.
    if (port >= firstParam)
        rereadAllPorts.store (true, std::memory_order_release);
}

void PluginInstance::activate()
{
    // Settings the host gave before activating are where the sound starts, as
    // the app starts from its restored state: no glide from the defaults.
    rereadAllPorts.store (true);
    applyControlPorts();
    processor->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    processor->prepareToPlay (sampleRate, maxBlockSize);
    for (auto* scratch : { &scratchLeft, &scratchRight, &scratchSwap })
        scratch->assign ((size_t) maxBlockSize, 0.0f);
    rereadAllPorts.store (true);
    active = true;
}

void PluginInstance::deactivate()
{
    active = false;
    processor->releaseResources();
}

void PluginInstance::run (std::uint32_t numSamples) noexcept
{
    if (! active)
        return;
    applyControlPorts();

    // lv2:enabled: off (0) runs the processor's bypass path.
    const auto* enabledPort = static_cast<const float*> (ports[enabled]);
    const bool bypassed = enabledPort != nullptr && ! (*enabledPort > 0.0f);
    for (std::uint32_t offset = 0; offset < numSamples; offset += (std::uint32_t) maxBlockSize)
        processChunk (offset, (int) std::min<std::uint32_t> ((std::uint32_t) maxBlockSize, numSamples - offset), bypassed);

    if (auto* latencyPort = static_cast<float*> (ports[latency]))
        *latencyPort = (float) processor->getLatencySamples();
}

void PluginInstance::applyControlPorts() noexcept
{
    const bool all = rereadAllPorts.exchange (false, std::memory_order_acq_rel);
    for (size_t i = 0; i < (size_t) params::numParams; ++i)
    {
        const auto* port = static_cast<const float*> (ports[firstParam + i]);
        if (port == nullptr)
            continue;
        const float value = *port;
        if (! all && value == lastPortValues[i])
            continue;
        lastPortValues[i] = value;
        if (! std::isfinite (value))
            continue;

        auto& parameter = *parameters[i];
        const float normalised = normalisedFromPort (parameter, toggles[i], value);
        if (normalised == parameter.getValue())
            continue;
        // What a host's setValueNotifyingHost does, short of the listeners:
        // they take locks, so they hear of it on the message thread.
        parameter.setValue (normalised);
        rawValues[i]->store (parameter.convertFrom0to1 (normalised));
        unnotified[i].store (true, std::memory_order_release);
    }
}

void PluginInstance::processChunk (std::uint32_t offset, int n, bool bypassed) noexcept
{
    const auto* inLeft = static_cast<const float*> (ports[audioInLeft]);
    const auto* inRight = static_cast<const float*> (ports[audioInRight]);
    auto* outLeft = static_cast<float*> (ports[audioOutLeft]);
    auto* outRight = static_cast<float*> (ports[audioOutRight]);

    const float* left = inLeft != nullptr ? inLeft + offset : nullptr;
    // A mono host connects the left input only: both channels hear it.
    const float* right = inRight != nullptr ? inRight + offset : left;
    float* l = outLeft != nullptr ? outLeft + offset : scratchLeft.data();
    float* r = outRight != nullptr ? outRight + offset : scratchRight.data();

    // The processor works in place: the inputs go to the outputs first, in an
    // order that survives the host handing one channel's input as the other's output.
    if (right == l && left == r && left != right)
    {
        std::memcpy (scratchSwap.data(), left, sizeof (float) * (size_t) n);
        std::memmove (l, right, sizeof (float) * (size_t) n);
        std::memcpy (r, scratchSwap.data(), sizeof (float) * (size_t) n);
    }
    else if (right == l)
    {
        copyOrClear (r, right, n);
        copyOrClear (l, left, n);
    }
    else
    {
        copyOrClear (l, left, n);
        copyOrClear (r, right, n);
    }

    float* channels[] = { l, r };
    buffer.setDataToReferTo (channels, 2, n);
    if (bypassed)
        processor->processBlockBypassed (buffer, midi);
    else
        processor->processBlock (buffer, midi);
}

void PluginInstance::handleAsyncUpdate()
{
    juce::String name;
    {
        const juce::ScopedLock lock (presetNameLock);
        name = std::exchange (appliedPresetName, {});
    }
    auto& manager = processor->getPresetManager();
    for (int i = 0; i < (int) manager.presets.size(); ++i)
        if (manager.presets[(size_t) i].isFactory && manager.presets[(size_t) i].name == name)
        {
            manager.loadPreset (i);
            return;
        }
}

void PluginInstance::notifyChangedParameters()
{
    static const juce::Identifier idProperty { "id" }, valueProperty { "value" };
    for (size_t i = 0; i < (size_t) params::numParams; ++i)
    {
        if (! unnotified[i].exchange (false, std::memory_order_acq_rel))
            continue;
        parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
        // The parameter tree learns of a value only from a change of the raw
        // value, which the audio thread has made already: so it is told here.
        const juce::ScopedLock lock (processor->getTreeLock());
        auto child = processor->apvts.state.getChildWithProperty (idProperty, parameters[i]->paramID);
        if (child.isValid())
            child.setProperty (valueProperty, (double) rawValues[i]->load(), nullptr);
    }
}

LV2_State_Status PluginInstance::saveState (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    // The parameter tree must hold what the audio thread has set before it is copied.
    notifyChangedParameters();
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return store (handle, map->map (map->handle, kStateKey), block.getData(), block.getSize(),
                  map->map (map->handle, LV2_ATOM__Chunk), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status PluginInstance::restoreState (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve (handle, map->map (map->handle, kStateKey), &size, &type, &flags);
    if (data == nullptr)
    {
        // A factory preset: its values are the ports'; its name is selected on
        // the message thread, as the header selects it.
        const void* name = retrieve (handle, map->map (map->handle, kPresetNameKey), &size, &type, &flags);
        if (name != nullptr && type == map->map (map->handle, LV2_ATOM__String) && size > 0)
        {
            {
                const juce::ScopedLock lock (presetNameLock);
                appliedPresetName = juce::String::fromUTF8 (static_cast<const char*> (name), (int) size).trimCharactersAtEnd (juce::String::charToString (0));
            }
            triggerAsyncUpdate();
        }
        return LV2_STATE_SUCCESS;
    }
    if (type != map->map (map->handle, LV2_ATOM__Chunk))
        return LV2_STATE_ERR_BAD_TYPE;
    processor->setStateInformation (data, (int) std::min<size_t> (size, (size_t) std::numeric_limits<int>::max()));
    // The host's ports hold the 49 values: they win over the ones in the state.
    rereadAllPorts.store (true, std::memory_order_release);
    return LV2_STATE_SUCCESS;
}

} // namespace veltrane::lv2

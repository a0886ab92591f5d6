#include "plugin/NumberText.h"
#include "plugin/ProcessorImpl.h"
#include "plugin/StateBlock.h"

#include <cmath>
#include <limits>

using Impl = VeltraneProcessor::Impl;

namespace
{
// The parameter tree's type never changes; comparing with this constant keeps a
// host thread from reading the live tree while the message thread replaces it.
const juce::Identifier paramsType { "PARAMS" };
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier presetNameProperty { "preset_name" };

bool isPlainNumberText (const juce::String& text)
{
    return text.containsOnly ("0123456789+-.eE") && text.containsAnyOf ("0123456789");
}

float defaultOf (const juce::RangedAudioParameter& param)
{
    return param.convertFrom0to1 (param.getDefaultValue());
}

double sanitisedValue (const juce::var& value, const juce::RangedAudioParameter& param)
{
    const double fallback = defaultOf (param);
    double number = 0.0;
    if (value.isVoid() || value.isObject() || value.isArray() || value.isUndefined())
        return fallback;
    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (! isPlainNumberText (text))
            return fallback;
        number = veltrane::readLeadingNumber (text);
    }
    else
    {
        number = (double) value;
    }
    if (! std::isfinite (number))
        return fallback;
    // Clamped before the narrowing: a double beyond float's range has no float.
    const auto& range = param.getNormalisableRange();
    return range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, number));
}
} // namespace

bool Impl::hasParamChild (const juce::ValueTree& tree, const juce::String& id, int count)
{
    const int limit = std::min (count, tree.getNumChildren());
    for (int i = 0; i < limit; ++i)
    {
        const auto child = tree.getChild (i);
        if (child.hasType (paramType) && child[idProperty].toString() == id)
            return true;
    }
    return false;
}

void Impl::applyState (const juce::ValueTree& tree, Monitoring mode)
{
    if (! tree.isValid() || tree.getType() != paramsType)
        return;

    auto copy = tree.createCopy();

    // Walk backwards so removals do not shift the children still to visit; the
    // first occurrence of an id is the one that stays.
    for (int i = copy.getNumChildren() - 1; i >= 0; --i)
    {
        auto child = copy.getChild (i);
        const auto id = child[idProperty].toString();
        auto* param = parameters.getParameter (id);
        if (! child.hasType (paramType))
        {
            // The parameter state binds every child by its "id", whatever its
            // type: a foreign child naming a parameter would set it unsanitised.
            if (param != nullptr)
                copy.removeChild (i, nullptr);
            continue;
        }
        if (param == nullptr || hasParamChild (copy, id, i))
        {
            copy.removeChild (i, nullptr);
            continue;
        }
        child.setProperty (valueProperty, sanitisedValue (child[valueProperty], *param), nullptr);
    }

    for (const auto& id : veltrane::params::allIds())
    {
        if (hasParamChild (copy, id, copy.getNumChildren()))
            continue;
        juce::ValueTree child (paramType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, (double) defaultOf (*parameters.getParameter (id)), nullptr);
        copy.appendChild (child, nullptr);
    }

    for (auto child : copy)
    {
        if (! child.hasType (paramType))
            continue;
        const auto id = child[idProperty].toString();
        if (! veltrane::params::isMonitoringParam (id))
            continue;
        double value = 0.0;
        if (mode == Monitoring::keep)
            if (auto* live = parameters.getRawParameterValue (id))
                value = live->load();
        child.setProperty (valueProperty, value, nullptr);
    }

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
    {
        // Off the message thread: the audio thread hears the values at once; the
        // tree itself is swapped in later on the message thread.
        for (auto child : copy)
            if (child.hasType (paramType))
                if (auto* param = parameters.getParameter (child[idProperty].toString()))
                    param->setValueNotifyingHost (param->convertTo0to1 ((float) (double) child[valueProperty]));
        {
            const juce::ScopedLock lock (stateLock);
            pendingState = copy;
        }
        triggerAsyncUpdate();
    }
    else
    {
        {
            // An older pending tree must not overwrite this one later.
            const juce::ScopedLock lock (stateLock);
            pendingState = {};
        }
        parameters.replaceState (copy);
    }
}

void Impl::adoptRestoredTree (const juce::ValueTree& tree)
{
    // The values of a tree restored off the message thread went live at once
    // and may have changed since: a host setting a parameter, a later restore
    // setting its own. Replacing the state would put the older values back, so
    // only the rest of the tree is taken in: its properties (the preset name)
    // and its foreign children. The live tree's "PARAM" children follow the
    // values whenever the state is copied.
    const juce::ScopedLock lock (processor.treeLock);
    auto& live = parameters.state;
    for (int i = live.getNumProperties(); --i >= 0;)
        if (! tree.hasProperty (live.getPropertyName (i)))
            live.removeProperty (live.getPropertyName (i), nullptr);
    for (int i = 0; i < tree.getNumProperties(); ++i)
        live.setProperty (tree.getPropertyName (i), tree[tree.getPropertyName (i)], nullptr);
    for (int i = live.getNumChildren(); --i >= 0;)
        if (! live.getChild (i).hasType (paramType))
            live.removeChild (i, nullptr);
    for (const auto& child : tree)
        if (! child.hasType (paramType))
            live.appendChild (child.createCopy(), nullptr);
}

void VeltraneProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // The pending tree is read before the live one is copied: one that is no
    // longer pending has been adopted, so the copy holds its name.
    juce::String pendingName;
    bool hasPendingName = false;
    {
        const juce::ScopedLock lock (impl->stateLock);
        if (impl->pendingState.isValid() && impl->pendingState.hasProperty (presetNameProperty))
        {
            pendingName = impl->pendingState[presetNameProperty].toString();
            hasPendingName = true;
        }
    }
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (treeLock);
        state = apvts.copyState();
    }
    if (hasPendingName)
        state.setProperty (presetNameProperty, pendingName, nullptr);

    juce::XmlElement root ("VeltraneState");
    root.setAttribute ("version", "1");
    if (const float scale = uiScale.load(); scale > 0.0f)
        root.setAttribute ("uiScale11", (double) scale); // the framework's number text: "1.0", "1.25"
    const auto presetName = state[presetNameProperty].toString();
    root.setAttribute ("preset", presetName.isEmpty() ? juce::String ("Init") : presetName);
    if (auto xml = state.createXml())
        root.addChildElement (xml.release());

    destination.reset();
    copyXmlToBinary (root, destination);
}

void VeltraneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;
    const auto document = veltrane::readStateBlock (data, (size_t) sizeInBytes);
    if (document.root == nullptr)
        return;

    if (document.wrapped && document.root->hasAttribute ("uiScale11"))
    {
        const double scale = veltrane::readLeadingNumber (document.root->getStringAttribute ("uiScale11"));
        if (std::abs (scale) <= std::numeric_limits<float>::max())
            if (const auto narrowed = (float) scale; narrowed > 0.0f)
                uiScale.store (narrowed);
    }
    if (document.params == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*document.params);
    if (document.wrapped && document.root->hasAttribute ("preset"))
        tree.setProperty (presetNameProperty, document.root->getStringAttribute ("preset"), nullptr);
    impl->applyState (tree, Impl::Monitoring::reset);
}

void VeltraneProcessor::switchSlot()
{
    const int a = activeSlot;
    slots[a] = apvts.copyState();
    if (! slots[1 - a].isValid())
        slots[1 - a] = slots[a].createCopy();
    activeSlot = 1 - a;
    impl->applyState (slots[activeSlot].createCopy(), Impl::Monitoring::keep);
}

void VeltraneProcessor::copyToOtherSlot()
{
    slots[1 - activeSlot] = apvts.copyState();
}

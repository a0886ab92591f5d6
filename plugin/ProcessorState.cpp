#include "plugin/ProcessorImpl.h"
#include "plugin/UntrustedXml.h"

#include <charconv>
#include <cmath>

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

// Shortest text that reads back to the same number.
juce::String shortestText (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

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
        number = text.getDoubleValue();
    }
    else
    {
        number = (double) value;
    }
    if (! std::isfinite (number))
        return fallback;
    return param.getNormalisableRange().snapToLegalValue ((float) number);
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
        if (! child.hasType (paramType))
            continue;
        const auto id = child[idProperty].toString();
        auto* param = parameters.getParameter (id);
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

void VeltraneProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (treeLock);
        state = apvts.copyState();
    }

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
    if (hasPendingName)
        state.setProperty (presetNameProperty, pendingName, nullptr);

    juce::XmlElement root ("VeltraneState");
    root.setAttribute ("version", "1");
    if (const float scale = uiScale.load(); scale > 0.0f)
        root.setAttribute ("uiScale11", shortestText (scale));
    const auto presetName = state[presetNameProperty].toString();
    root.setAttribute ("preset", presetName.isEmpty() ? juce::String ("Init") : presetName);
    if (auto xml = state.createXml())
        root.addChildElement (xml.release());

    destination.reset();
    copyXmlToBinary (root, destination);
}

void VeltraneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's state wrapper: magic number, text length, text. Read by
    // hand rather than with getXmlFromBinary so that the host's bytes are
    // screened before any string or XML class sees them.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return;
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return;
    const auto root = veltrane::parseUntrustedXml (static_cast<const char*> (data) + 8,
                                                   (size_t) std::min (sizeInBytes - 8, storedLength));
    if (root == nullptr)
        return;

    const juce::XmlElement* paramsXml = nullptr;
    const bool wrapped = root->getTagName().equalsIgnoreCase ("VeltraneState");
    if (wrapped)
    {
        if (root->hasAttribute ("uiScale11"))
        {
            const auto scale = (float) root->getDoubleAttribute ("uiScale11");
            if (scale > 0.0f && std::isfinite (scale))
                uiScale.store (scale);
        }
        for (auto* child : root->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (paramsType.toString()))
            {
                paramsXml = child;
                break;
            }
    }
    else if (root->getTagName().equalsIgnoreCase (paramsType.toString()))
    {
        paramsXml = root.get();
    }
    if (paramsXml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*paramsXml);
    if (wrapped && root->hasAttribute ("preset"))
        tree.setProperty (presetNameProperty, root->getStringAttribute ("preset"), nullptr);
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

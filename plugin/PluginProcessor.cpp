/*
 * Connects the host's and the editor's calls to the two objects that do the work. Audio calls go
 * to impl, and preset calls go to presetManager. Both are created in the constructor and exist
 * until the destructor, so the forwarding methods use them without a null check.
 */
#include "plugin/PluginProcessor.h"

#include "plugin/Params.h"
#include "plugin/PresetManager.h"
#include "plugin/ProcessorImpl.h"
#include "ui/PluginEditor.h"

// Both objects are created in the body, when every member exists: the manager is handed treeLock,
// which is declared after it.
VeltraneProcessor::VeltraneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", veltrane::params::createLayout())
{
    impl = std::make_unique<Impl> (*this);
    presetManager = std::make_unique<veltrane::PresetManager> (apvts, treeLock);
}

// Members are destroyed in reverse order of declaration, which would end treeLock before
// presetManager. The explicit reset destroys the manager while the lock and apvts it was given are
// still alive.
VeltraneProcessor::~VeltraneProcessor()
{
    slots[0] = {};
    slots[1] = {};
    presetManager.reset();
    impl.reset();
}

void VeltraneProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    impl->prepare (newSampleRate, maximumExpectedSamplesPerBlock);
}

void VeltraneProcessor::releaseResources()
{
    impl->release();
}

void VeltraneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    impl->processBlock (buffer);
}

void VeltraneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    impl->processBlockBypassed (buffer);
}

// The bank is empty when the current index lies outside the list, for example when it is negative.
VeltraneProcessor::CurrentPreset VeltraneProcessor::getCurrentPreset() const
{
    const int index = presetManager->currentIndex;
    const auto& list = presetManager->presets;
    return { presetManager->getCurrentName(),
             juce::isPositiveAndBelow (index, (int) list.size()) ? list[(size_t) index].bank : juce::String() };
}

veltrane::PresetListing VeltraneProcessor::listPresets() const
{
    return { presetManager->presets, presetManager->currentIndex, presetManager->getCurrentName() };
}

void VeltraneProcessor::loadPreset (int index)
{
    presetManager->loadPreset (index);
}

void VeltraneProcessor::loadInit()
{
    presetManager->loadInit();
}

bool VeltraneProcessor::savePreset (const juce::String& typedName)
{
    return presetManager->savePreset (typedName);
}

juce::File VeltraneProcessor::getUserPresetFolder() const
{
    return veltrane::PresetManager::getUserPresetDirectory();
}

// The caller takes ownership of the new editor, which keeps references to this processor and so
// must be deleted first.
juce::AudioProcessorEditor* VeltraneProcessor::createEditor()
{
    return new VeltraneEditor (*this, *this);
}

// Output must be stereo, while input may be stereo or mono. A disabled input bus matches neither
// set and is refused.
bool VeltraneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    const auto input = layouts.getMainInputChannelSet();
    return input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono();
}

// The entry point that JUCE's plugin wrappers call for each new instance; the wrapper owns the
// result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltraneProcessor();
}

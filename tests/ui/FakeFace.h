/*
 * Gives interface code an EditorFace whose state sits in public fields. A test sets those fields
 * before the interface reads them through the overrides, and afterwards looks at the counters and
 * lists the commands left behind. Loading a preset also moves the listing's current index and
 * name, so a later getCurrentPreset agrees with the load. Parameters go through a real value tree
 * attached to a silent processor.
 */
#pragma once

// A stand-in for the processor behind the editor's face: real parameters on a
// processor that plays nothing, meters and an analysis tap the test fills, and
// preset and slot commands that are only counted.

#include "plugin/EditorFace.h"
#include "plugin/Params.h"

#include <vector>

namespace veltrane::test
{

class FakeFace : public EditorFace
{
public:
    juce::AudioProcessorValueTreeState& parameters() override { return tree; }
    const Meters& readMeters() const override { return meters; }

    int readAnalysis (const std::function<void (const float*, int)>& take) override
    {
        // Hands over each run in its own call, oldest first, then empties the queue: runs of 512
        // and 100 samples make two calls and return 612. With nothing queued it returns 0 but
        // still counts as a read.
        int taken = 0;
        for (const auto& run : analysisRuns)
        {
            take (run.data(), (int) run.size());
            taken += (int) run.size();
        }
        analysisRuns.clear();
        ++analysisReads;
        return taken;
    }
    void skipAnalysis() override { analysisRuns.clear(); }
    double getAnalysisRate() const override { return 44100.0; }

    CurrentPreset getCurrentPreset() const override
    {
        // Init has index -1, which would become a huge subscript once cast to size_t, so an index
        // outside the list yields an empty bank.
        const bool listed = juce::isPositiveAndBelow (listing.currentIndex, (int) listing.presets.size());
        return { listing.currentName, listed ? listing.presets[(size_t) listing.currentIndex].bank : juce::String() };
    }
    PresetListing listPresets() const override { return listing; }
    void loadPreset (int index) override
    {
        loaded.push_back (index);
        listing.currentIndex = index;
        // at() throws for an index outside the listing, so a test must fill listing.presets before
        // anything loads from it.
        listing.currentName = listing.presets.at ((size_t) index).name;
    }
    void loadInit() override
    {
        loaded.push_back (-1);
        listing.currentIndex = -1;
        listing.currentName = "Init";
    }
    bool savePreset (const juce::String& name) override
    {
        saved.add (name);
        return true;
    }
    juce::File getUserPresetFolder() const override { return userFolder; }

    int getActiveSlot() const override { return slot; }
    void switchSlot() override
    {
        // Flips between 0 and 1, which holds only while a test keeps slot to those two values.
        slot = 1 - slot;
        ++switches;
    }
    void copyToOtherSlot() override { ++copies; }

    float getStoredScale() const override { return storedScale; }
    void storeScale (float scale) override { storedScale = scale; }

    Meters meters;
    std::vector<std::vector<float>> analysisRuns; // what the next read hands over, run by run
    int analysisReads = 0;
    PresetListing listing { {}, -1, "Init" };
    std::vector<int> loaded; // -1 for Init
    juce::StringArray saved;
    juce::File userFolder;
    int slot = 0, switches = 0, copies = 0;
    float storedScale = 0.0f;

private:
    struct Silent : juce::AudioProcessor
    {
        const juce::String getName() const override { return "Fake"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    } silent;
    // Must stay declared after silent: members are built in declaration order and destroyed in
    // reverse, so the processor exists for the tree's whole life.
    juce::AudioProcessorValueTreeState tree { silent, nullptr, "PARAMS", params::createLayout() };
};

} // namespace veltrane::test

// The processor's threads at once: playback on an audio thread, saved states
// read and restored and parameters set on host threads, slot switching, preset
// loading and the editor's meter and spectrum reads on the message thread (this
// test's own thread). Whatever interleaving happens, the state that ends up live
// is the last one restored, and nothing in between produces garbage.
//
// Built to be run under ThreadSanitizer (scripts/test --sanitize): the counts
// give it thousands of operations of each kind against playback in short blocks,
// and keep each test to seconds there.

#include "Automation.h"
#include "ProcessorTestUtils.h"

#include "plugin/PresetManager.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace veltrane::test;

namespace
{

// A saved block together with the values it must bring back.
struct SavedState
{
    juce::MemoryBlock block;
    std::map<juce::String, float> expected;
    juce::String presetName;
};

// Random complete settings, saved by a scratch processor. Solo and listen may be
// on when saved; a restore turns them off.
std::vector<SavedState> makeStates (int count, std::uint32_t seed)
{
    VeltraneProcessor scratch;
    std::mt19937 rng (seed);
    std::vector<SavedState> states ((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        auto& s = states[(size_t) k];
        automate (scratch, rng, 1.0);
        s.presetName = "State " + juce::String (k);
        scratch.apvts.state.setProperty ("preset_name", s.presetName, nullptr);
        for (const auto& id : veltrane::params::allIds())
            s.expected[id] = veltrane::params::isMonitoringParam (id) ? 0.0f : paramValue (scratch, id);
        scratch.getStateInformation (s.block);
    }
    return states;
}

::testing::AssertionResult holds (VeltraneProcessor& p, const SavedState& s)
{
    const auto tree = p.apvts.copyState();
    for (const auto& [id, value] : s.expected)
    {
        const float live = paramValue (p, id);
        const float inTree = (float) (double) tree.getChildWithProperty ("id", id)["value"];
        const float tolerance = 1.0e-4f * std::max (1.0f, std::abs (value));
        if (std::abs (live - value) > tolerance || std::abs (inTree - value) > tolerance)
            return ::testing::AssertionFailure() << id << ": live " << live << ", tree " << inTree << ", expected "
                                                 << value << " (" << s.presetName << ")";
    }
    const auto name = tree["preset_name"].toString();
    if (name != s.presetName)
        return ::testing::AssertionFailure() << "preset_name " << name << ", expected " << s.presetName;
    return ::testing::AssertionSuccess();
}

// Plays a sine through processBlock on its own thread until destroyed.
class Playback
{
public:
    Playback (VeltraneProcessor& p, int blockSize)
        : thread ([this, &p, blockSize] {
              juce::AudioBuffer<float> buffer (2, blockSize);
              juce::MidiBuffer midi;
              double phase = 0.0;
              while (! stop.load())
              {
                  for (int i = 0; i < blockSize; ++i, phase += 0.06)
                      buffer.setSample (0, i, 0.5f * (float) std::sin (phase));
                  buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
                  p.processBlock (buffer, midi);
                  for (int ch = 0; ch < 2; ++ch)
                      for (int i = 0; i < blockSize; ++i)
                          if (! std::isfinite (buffer.getSample (ch, i)))
                              nonFinite.store (true);
                  blocks.fetch_add (1);
              }
          })
    {
    }

    ~Playback()
    {
        stop.store (true);
        thread.join();
    }

    std::atomic<bool> stop { false };
    std::atomic<bool> nonFinite { false };
    std::atomic<int> blocks { 0 };

private:
    std::thread thread;
};

// A save as a host makes it: a complete, readable document.
bool saveIsReadable (VeltraneProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr && xml->getChildByName ("PARAMS") != nullptr
           && xml->getChildByName ("PARAMS")->getNumChildElements() >= veltrane::params::numParams;
}

// A host thread saving the state over and over; every block must be a readable document.
class StateReader
{
public:
    explicit StateReader (VeltraneProcessor& p)
        : thread ([this, &p] {
              while (! stop.load())
              {
                  if (! saveIsReadable (p))
                      unreadable.fetch_add (1);
                  reads.fetch_add (1);
              }
          })
    {
    }

    ~StateReader()
    {
        stop.store (true);
        thread.join();
    }

    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    std::atomic<int> unreadable { 0 };

private:
    std::thread thread;
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Whatever the asynchronous update still has queued is delivered.
void settle()
{
    for (int i = 0; i < 5; ++i)
        pump (10);
}

template <typename Manager>
bool loadPresetIfAvailable (Manager& manager, int index)
{
    if constexpr (requires { manager.loadPreset (index); manager.presets.size(); })
    {
        if (manager.presets.empty())
            return false;
        manager.loadPreset (index % (int) manager.presets.size());
        return true;
    }
    return false;
}

} // namespace

TEST (Threading, OffThreadRestoresDuringPlaybackEndWithTheLastOne)
{
    constexpr int restoreRounds = 40; // of 12 states: 480 restores per case
    struct Case
    {
        const char* name;
        bool switchSlots;
    };
    const auto states = makeStates (12, 7);
    for (const auto c : { Case { "restores only", false }, Case { "restores while the message thread switches slots", true } })
    {
        VeltraneProcessor p;
        p.prepareToPlay (48000.0, 256);
        std::atomic<bool> restoring { true };
        {
            Playback playback (p, 256);
            StateReader reader (p);
            std::thread host ([&] {
                for (int round = 0; round < restoreRounds; ++round)
                    for (const auto& s : states)
                        p.setStateInformation (s.block.getData(), (int) s.block.getSize());
                restoring.store (false);
            });
            while (restoring.load())
            {
                if (c.switchSlots)
                {
                    p.switchSlot();
                    p.copyToOtherSlot();
                }
                pump (1);
            }
            host.join();

            // The last word: one more restore, off the message thread, after everything else.
            std::thread last ([&] { p.setStateInformation (states.back().block.getData(), (int) states.back().block.getSize()); });
            last.join();
            settle();

            EXPECT_FALSE (playback.nonFinite.load()) << c.name;
            EXPECT_GT (playback.blocks.load(), 0) << c.name;
            EXPECT_GT (reader.reads.load(), 0) << c.name;
            EXPECT_EQ (reader.unreadable.load(), 0) << c.name;
        }
        EXPECT_TRUE (holds (p, states.back())) << c.name;

        // The restored tree is what the next save writes.
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        VeltraneProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (holds (reloaded, states.back())) << c.name;
    }
}

// The values of an off-thread restore go live on the restoring thread; the
// message thread's later delivery of the tree must not set any value again, or
// it could put back values that a host, or a second restore, changed meanwhile
// (JUCE's LV2 hosting restores once when it prepares and again for the session).
TEST (Threading, DeliveringAnOffThreadRestoreSetsNoValue)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++onMessageThread;
        }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int> onMessageThread { 0 };
    };

    const auto states = makeStates (2, 3);
    VeltraneProcessor p;
    Counter counter;
    for (auto* param : p.getParameters())
        param->addListener (&counter);
    for (const auto& s : { states[0], states[1], states[0] })
    {
        std::thread host ([&] {
            p.setStateInformation (s.block.getData(), (int) s.block.getSize());
            setParam (p, "b2_gain", -7.5f); // the host, right after its restore
        });
        host.join();
        settle();
        auto expected = s;
        expected.expected["b2_gain"] = -7.5f;
        EXPECT_TRUE (holds (p, expected));
    }
    EXPECT_EQ (counter.onMessageThread.load(), 0);
    for (auto* param : p.getParameters())
        param->removeListener (&counter);
}

// A host saves right after an off-thread restore, while the message thread is
// taking the restored tree in: every save names the restored preset, before,
// during and after that delivery.
TEST (Threading, SavesAfterAnOffThreadRestoreNameItsPreset)
{
    constexpr int rounds = 300;
    const auto states = makeStates (2, 13);
    VeltraneProcessor p;
    int wrong = 0, saves = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const auto& s = states[(size_t) round % states.size()];
        std::atomic<bool> restored { false }, done { false };
        std::atomic<int> wrongHere { 0 }, savesHere { 0 };
        std::thread host ([&] {
            p.setStateInformation (s.block.getData(), (int) s.block.getSize());
            restored.store (true);
            while (! done.load() || savesHere.load() == 0)
            {
                juce::MemoryBlock block;
                p.getStateInformation (block);
                auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
                if (xml == nullptr || xml->getStringAttribute ("preset") != s.presetName)
                    wrongHere.fetch_add (1);
                savesHere.fetch_add (1);
            }
        });
        while (! restored.load())
            std::this_thread::yield();
        pump (2);
        done.store (true);
        host.join();
        wrong += wrongHere.load();
        saves += savesHere.load();
    }
    EXPECT_EQ (wrong, 0) << "of " << saves << " saves";
}

namespace
{
// Message-thread work during playback while a host thread keeps saving:
// automation, slot switching, copying, restores, and preset loads when asked.
void messageThreadSession (bool loadPresets)
{
    constexpr int messageSteps = 2000; // 400 of each operation
    const auto states = makeStates (6, 11);
    VeltraneProcessor p;
    p.prepareToPlay (44100.0, 128);
    std::mt19937 rng (5);
    int presetsLoaded = 0;
    {
        Playback playback (p, 128);
        StateReader reader (p);
        for (int step = 0; step < messageSteps; ++step)
        {
            automate (p, rng, 0.2);
            switch (step % 5)
            {
                case 0: p.switchSlot(); break;
                case 1: p.copyToOtherSlot(); break;
                case 2:
                    if (loadPresets)
                        presetsLoaded += loadPresetIfAvailable (*p.presetManager, (int) (rng() % 97)) ? 1 : 0;
                    break;
                case 3:
                {
                    const auto& s = states[(size_t) (rng() % states.size())];
                    p.setStateInformation (s.block.getData(), (int) s.block.getSize());
                    EXPECT_TRUE (holds (p, s)) << "a restore on the message thread applies at once, step " << step;
                    break;
                }
                default: pump (1); break;
            }
        }

        // The last restore, then a round trip through both slots, brings it back.
        const auto& last = states.back();
        p.setStateInformation (last.block.getData(), (int) last.block.getSize());
        p.switchSlot();
        p.switchSlot();
        EXPECT_TRUE (holds (p, last)) << "after switching away and back";

        // Copy to the other slot and switch: the other slot is now the same.
        p.copyToOtherSlot();
        p.switchSlot();
        EXPECT_TRUE (holds (p, last)) << "after copying and switching";
        settle();

        EXPECT_FALSE (playback.nonFinite.load());
        EXPECT_EQ (reader.unreadable.load(), 0);
    }
    EXPECT_TRUE (holds (p, states.back()));
    if (loadPresets)
        EXPECT_GT (presetsLoaded, 0);
}
} // namespace

TEST (Threading, MessageThreadOperationsDuringPlaybackKeepStateConsistent)
{
    messageThreadSession (false);
}

// Loading a preset writes "preset_name" into the live parameter tree on the
// message thread while a host thread's save flushes values into the same tree.
TEST (Threading, PresetLoadsDuringPlaybackWhileTheHostSaves)
{
    messageThreadSession (true);
}

// Everything at once, each on the thread a host or the editor does it on:
// playback in short blocks; one host thread restoring saved states, another
// setting parameters and saving; and on the message thread slot switches and
// copies, preset loads, restores, and the editor, opened and closed now and then,
// reading every meter and draining the analysis ring at each tick. The host
// threads keep going until the message thread is done, at least their counts.
TEST (Threading, HostThreadsMessageThreadAndTheEditorAllAtOnce)
{
    constexpr int hostRestores = 1000, hostParameterSets = 20000, saveEvery = 20;
    constexpr int messageSteps = 2400, editorOpenings = 3; // 400 of each operation, 800 ticks
    const auto states = makeStates (8, 17);
    VeltraneProcessor p;
    p.prepareToPlay (48000.0, 64);
    const auto numPresets = (int) p.presetManager->presets.size();
    ASSERT_GT (numPresets, 0);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto view = [&editor]() -> veltrane::ui::MainView& { return dynamic_cast<VeltraneEditor&> (*editor).getView(); };
    std::atomic<bool> messageThreadBusy { true };
    std::atomic<int> restores { 0 }, parameterSets { 0 }, unreadableSaves { 0 };
    int switches = 0, presetLoads = 0, ticks = 0, ticksThatDrained = 0;
    {
        Playback playback (p, 32);
        std::thread restorer ([&] {
            for (int i = 0; i < hostRestores || messageThreadBusy.load(); ++i)
            {
                const auto& s = states[(size_t) i % states.size()];
                p.setStateInformation (s.block.getData(), (int) s.block.getSize());
                restores.fetch_add (1);
            }
        });
        std::thread automation ([&] {
            std::mt19937 rng (23);
            const auto& parameters = p.getParameters();
            std::uniform_int_distribution<int> pick (0, parameters.size() - 1);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            for (int i = 0; i < hostParameterSets || messageThreadBusy.load(); ++i)
            {
                parameters[pick (rng)]->setValueNotifyingHost (unit (rng));
                if (i % saveEvery == 0 && ! saveIsReadable (p))
                    unreadableSaves.fetch_add (1);
                parameterSets.fetch_add (1);
            }
        });

        std::mt19937 rng (29);
        for (int step = 0; step < messageSteps; ++step)
        {
            if (step % (messageSteps / editorOpenings) == 0)
            {
                editor.reset();
                editor.reset (p.createEditor());
            }
            switch (step % 6)
            {
                case 0:
                    p.switchSlot();
                    ++switches;
                    break;
                case 1: p.copyToOtherSlot(); break;
                case 2:
                    p.presetManager->loadPreset ((int) (rng() % (unsigned) numPresets));
                    ++presetLoads;
                    break;
                case 3:
                {
                    const auto& s = states[rng() % states.size()];
                    p.setStateInformation (s.block.getData(), (int) s.block.getSize());
                    break;
                }
                default:
                {
                    const auto readBefore = p.analysisReadPos.load();
                    view().tick (0.033f);
                    ++ticks;
                    ticksThatDrained += p.analysisReadPos.load() != readBefore ? 1 : 0;
                    pump (0); // attachments, pending restores, repaints
                }
            }
        }
        messageThreadBusy.store (false);
        restorer.join();
        automation.join();

        std::thread last ([&] { p.setStateInformation (states.back().block.getData(), (int) states.back().block.getSize()); });
        last.join();
        settle();
        view().tick (0.033f);

        EXPECT_FALSE (playback.nonFinite.load());
        EXPECT_GT (playback.blocks.load(), 0);
    }
    EXPECT_GE (restores.load(), hostRestores);
    EXPECT_GE (parameterSets.load(), hostParameterSets);
    EXPECT_EQ (unreadableSaves.load(), 0);
    EXPECT_EQ (switches, messageSteps / 6);
    EXPECT_EQ (presetLoads, messageSteps / 6);
    EXPECT_GT (ticksThatDrained, 0) << "of " << ticks << " ticks";
    EXPECT_TRUE (holds (p, states.back()));
    EXPECT_EQ (view().header.getPresetBrowser().getShownName(), states.back().presetName) << "the editor shows the last restore's name";
    editor.reset();
}

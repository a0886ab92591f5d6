// The processor's threads at once: playback on an audio thread, saved states
// read and restored on host threads, slot switching and preset loading on the
// message thread (this test's own thread). Whatever interleaving happens, the
// state that ends up live is the last one restored, and nothing in between
// produces garbage. Built to be run under ThreadSanitizer as well.

#include "Automation.h"
#include "ProcessorTestUtils.h"

#include "plugin/PresetManager.h"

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

// A host thread saving the state over and over; every block must be a readable document.
class StateReader
{
public:
    explicit StateReader (VeltraneProcessor& p)
        : thread ([this, &p] {
              while (! stop.load())
              {
                  juce::MemoryBlock block;
                  p.getStateInformation (block);
                  auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
                  if (xml == nullptr || xml->getChildByName ("PARAMS") == nullptr
                      || xml->getChildByName ("PARAMS")->getNumChildElements() < veltrane::params::numParams)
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
                for (int round = 0; round < 4; ++round)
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

namespace
{
// Message-thread work during playback while a host thread keeps saving:
// automation, slot switching, copying, restores, and preset loads when asked.
void messageThreadSession (bool loadPresets)
{
    const auto states = makeStates (6, 11);
    VeltraneProcessor p;
    p.prepareToPlay (44100.0, 128);
    std::mt19937 rng (5);
    int presetsLoaded = 0;
    {
        Playback playback (p, 128);
        StateReader reader (p);
        for (int step = 0; step < 60; ++step)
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

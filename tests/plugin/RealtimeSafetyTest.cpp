// The audio thread never allocates, frees, locks or waits: every audio-thread
// entry point runs inside an armed AudioThreadGuard while the test thread plays
// host, automating parameters between blocks.

#include "AudioThreadGuard.h"
#include "Automation.h"
#include "ProcessorTestUtils.h"

#include "dsp/HarmonicEq.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using veltrane::test::AudioThreadGuard;
using veltrane::test::AudioThreadReport;

namespace
{

// Sums the reports of many armed sections, keeping the first violation seen.
struct Tally
{
    AudioThreadReport total;
    int sections = 0;

    void add (const AudioThreadReport& r)
    {
        ++sections;
        total.allocations += r.allocations;
        total.deallocations += r.deallocations;
        total.locks += r.locks;
        total.systemCalls += r.systemCalls;
        if (total.firstViolation.empty())
            total.firstViolation = r.firstViolation;
    }
};

// Arms the guard just before the call and finishes it just after, so only fn's own work is
// counted. Whatever the caller builds beforehand, including the callable itself, and whatever it
// checks afterwards may allocate freely.
template <typename Fn>
AudioThreadReport watched (Fn&& fn)
{
    AudioThreadGuard guard;
    fn();
    return guard.finish();
}

// Keeps a pointer alive past the optimiser: allocation pairs may otherwise be elided.
void* volatile sink = nullptr;

} // namespace

// The guard must see what it is there to see, or a clean report proves nothing.
TEST (AudioThreadGuard, CountsWhatTheArmedThreadDoes)
{
    struct Case
    {
        const char* name;
        std::function<void()> action;
        // Pointer to the counter this action must raise, so that one loop can check rows that
        // belong to different columns of the report.
        std::int64_t AudioThreadReport::*column;
        // False when the guard says it does not watch this kind of call; the row is then skipped
        // instead of failing.
        bool watched;
    };
    std::mutex mutex;
    juce::CriticalSection section;
    juce::WaitableEvent event;
    // Row order matters: each release row frees the pointer that the row before it left in sink,
    // using the matching form of delete. The malloc and free rows share one condition, so they run
    // or are skipped together; free on its own would be handed the address of the vector's already
    // released storage. The write row uses descriptor -1 and zero bytes, so it makes the call
    // without any output.
    const Case cases[] = {
        { "operator new", [] { sink = ::operator new (24); }, &AudioThreadReport::allocations, true },
        { "operator delete", [] { ::operator delete (sink); }, &AudioThreadReport::deallocations, true },
        { "aligned new", [] { sink = ::operator new (64, std::align_val_t (64)); }, &AudioThreadReport::allocations, true },
        { "aligned delete", [] { ::operator delete (sink, std::align_val_t (64)); }, &AudioThreadReport::deallocations, true },
        { "nothrow new[]", [] { sink = ::operator new[] (8, std::nothrow); }, &AudioThreadReport::allocations, true },
        { "delete[]", [] { ::operator delete[] (sink); }, &AudioThreadReport::deallocations, true },
        { "vector growth", [] { std::vector<int> v; v.push_back (1); sink = v.data(); }, &AudioThreadReport::allocations, true },
        { "malloc", [] { sink = std::malloc (32); }, &AudioThreadReport::allocations, AudioThreadGuard::watchesCAllocator() },
        { "free", [] { std::free (sink); }, &AudioThreadReport::deallocations, AudioThreadGuard::watchesCAllocator() },
        { "AudioBuffer resize", [] { juce::AudioBuffer<float> b (2, 64); sink = b.getWritePointer (0); },
          &AudioThreadReport::allocations, AudioThreadGuard::watchesCAllocator() },
        { "std::mutex", [&] { std::lock_guard<std::mutex> lock (mutex); }, &AudioThreadReport::locks, AudioThreadGuard::watchesLocks() },
        { "CriticalSection", [&] { const juce::ScopedLock lock (section); }, &AudioThreadReport::locks, AudioThreadGuard::watchesLocks() },
        { "try-lock", [&] { const juce::ScopedTryLock lock (section); }, &AudioThreadReport::locks, AudioThreadGuard::watchesLocks() },
        { "WaitableEvent", [&] { event.wait (1); }, &AudioThreadReport::locks, AudioThreadGuard::watchesLocks() },
        { "write", [] { sink = (void*) (intptr_t)::write (-1, "", 0); }, &AudioThreadReport::systemCalls, AudioThreadGuard::watchesLocks() },
        { "sleep", [] { juce::Thread::sleep (0); }, &AudioThreadReport::systemCalls, AudioThreadGuard::watchesLocks() },
    };
    for (const auto& c : cases)
    {
        if (! c.watched)
            continue;
        const auto report = watched (c.action);
        // At least one rather than exactly one, because how often a library call allocates or
        // locks internally is its own business.
        EXPECT_GE (report.*(c.column), 1) << c.name;
        EXPECT_FALSE (report.firstViolation.empty()) << c.name;
    }

    // Another thread allocating and locking while this one is armed counts nothing here.
    std::atomic<int> stage { 0 };
    // The thread is created before the guard is armed, since starting a thread would itself be
    // counted. It holds back until stage becomes 1, which the armed section sets, so all hundred
    // allocations and locks happen while the other thread is being watched.
    std::thread other ([&] {
        while (stage.load() == 0)
        {}
        for (int i = 0; i < 100; ++i)
        {
            std::vector<int> v (100, i);
            std::lock_guard<std::mutex> lock (mutex);
            sink = v.data();
        }
        stage.store (2);
    });
    // The handshake spins on an atomic because waiting on a mutex or condition variable would show
    // up in this thread's own report. Stage goes 0, 1 (armed), 2 (worker done).
    const auto quiet = watched ([&] {
        stage.store (1);
        while (stage.load() != 2)
        {}
    });
    other.join();
    EXPECT_TRUE (quiet.clean()) << quiet.describe();
}

namespace
{
// One way a host may set up and feed the processor; runProcessor turns it into a sequence of
// random blocks.
struct ProcessorCase
{
    const char* name;
    double sampleRate;
    int preparedBlock; // 0: never prepared
    int quality;       // -1: automated with everything else
    bool monoInput;    // the host configured a mono input bus
    // Independent of the bus layout, so a mono input bus can meet a two-channel buffer and a
    // stereo one can meet four channels.
    int bufferChannels;
    int bypassEvery; // every n-th block goes through processBlockBypassed; 0 never
    bool hostileRaw; // non-finite and out-of-range numbers in the raw values
};

// Plays the host for a number of blocks and returns one tally section per block. Automation,
// signal generation and buffer setup all happen between the armed sections; only the process call
// is watched. The seed fixes the random choices, so a failing case can be repeated.
Tally runProcessor (const ProcessorCase& c, std::uint32_t seed, int blocks)
{
    VeltraneProcessor p;
    if (c.monoInput)
    {
        // The layout is chosen before prepareToPlay, because JUCE expects bus changes only while
        // the processor is not running.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (p.setBusesLayout (layout)) << c.name;
    }
    if (c.preparedBlock > 0)
        p.prepareToPlay (c.sampleRate, c.preparedBlock);

    // A prepared size of 512 gives blocks of 1 to 1031 samples. The floor of 32 gives the tiny and
    // unprepared cases some variety too: prepared sizes 1 and 0 both give up to 71.
    const int longest = 2 * std::max (c.preparedBlock, 32) + 7; // longer than prepared: chunked
    juce::AudioBuffer<float> storage (c.bufferChannels, longest);
    juce::MidiBuffer midi;
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> length (1, longest);
    std::uniform_int_distribution<int> band (0, 4);
    double phase = 0.0;
    Tally tally;

    for (int block = 0; block < blocks; ++block)
    {
        veltrane::test::automate (p, rng, 0.3);
        // Make sure the switches that reroute the engine flip often, not only by chance.
        const int b = band (rng);
        // Dividing 0..999 by 999 reaches both 0 and 1, so the first and the last choice of each
        // switch can come up. One random band is changed per block.
        for (const char* suffix : { "type", "channel", "solo", "listen" })
            p.apvts.getParameter (veltrane::params::bandId (b, suffix))->setValueNotifyingHost ((float) (rng() % 1000) / 999.0f);
        // Set after the general automation, so a case with a fixed quality holds it in each block;
        // -1 draws 0, 1 or 2 anew.
        veltrane::test::setQuality (p, c.quality >= 0 ? c.quality : (int) (rng() % 3));
        // Comes after the ordinary setters, which could otherwise overwrite the corrupted values
        // before the block runs.
        if (c.hostileRaw)
            veltrane::test::corruptRawValues (p, rng, 4);

        const int n = length (rng);
        const auto signal = veltrane::test::randomSignal (rng);
        for (int ch = 0; ch < c.bufferChannels; ++ch)
            veltrane::test::fillSignal (storage.getWritePointer (ch), n, signal, rng, phase, 0.05);
        // A view of the first n samples of storage, so the block length can change without new
        // sample memory.
        juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), c.bufferChannels, n);

        // With 3, blocks 0, 3, 6 and so on are bypassed; with 1, all of them are. Mixing both
        // entry points also exercises the change from one to the other.
        const bool bypass = c.bypassEvery > 0 && block % c.bypassEvery == 0;
        tally.add (watched ([&] {
            if (bypass)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
        }));
    }
    return tally;
}
} // namespace

TEST (RealtimeSafety, ProcessorBlocksNeverAllocateOrLock)
{
    const ProcessorCase cases[] = {
        { "normal quality, stereo", 48000.0, 512, 0, false, 2, 0, false },
        { "4x, stereo", 44100.0, 256, 1, false, 2, 0, false },
        { "16x, stereo", 96000.0, 128, 2, false, 2, 0, false },
        { "quality automated", 48000.0, 64, -1, false, 2, 0, false },
        { "mono bus, two-channel buffer", 48000.0, 256, -1, true, 2, 0, false },
        { "one-channel buffer", 48000.0, 256, -1, true, 1, 0, false },
        { "extra channels", 48000.0, 256, -1, false, 4, 0, false },
        { "bypass mixed in", 48000.0, 256, -1, false, 2, 3, false },
        { "bypass only, mono", 48000.0, 256, -1, true, 1, 1, false },
        { "hostile raw values", 48000.0, 256, -1, false, 2, 4, true },
        { "tiny prepared block", 8000.0, 1, -1, false, 2, 5, true },
        { "never prepared", 48000.0, 0, -1, false, 2, 2, false },
    };
    std::uint32_t seed = 1;
    for (const auto& c : cases)
    {
        // Seeds follow the row order, so inserting a row changes the random sequence of the rows
        // after it.
        const auto tally = runProcessor (c, seed++, 40);
        // Shows that each of the 40 blocks really went through an armed section; an empty tally
        // would also look clean.
        EXPECT_EQ (tally.sections, 40);
        EXPECT_TRUE (tally.total.clean()) << c.name << ": " << tally.total.describe();
    }
}

namespace
{
// Builds engine settings directly, without the processor's parameter ranges in between. Without
// hostile, the numbers stay within the ranges written here; with it, about one numeric field in
// five is replaced.
veltrane::dsp::HarmonicEqParams randomRecord (std::mt19937& rng, int quality, bool hostile)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // The legal value is drawn before pick is entered, and the extra draw happens only when
    // hostile is set. Plain and hostile records therefore use up the generator at different rates.
    auto pick = [&] (float legal) { return hostile && unit (rng) < 0.2f ? veltrane::test::hostileValue (rng) : legal; };
    veltrane::dsp::HarmonicEqParams r;
    for (auto& b : r.bands)
    {
        b.enabled = unit (rng) < 0.8f;
        // Spreads frequencies evenly by ratio from 20 to 20000: a draw of 0.5 gives 20 *
        // sqrt(1000), about 632.
        b.frequency = pick (20.0f * std::pow (1000.0f, unit (rng)));
        b.gain = pick (-12.0f + 30.0f * unit (rng));
        b.q = pick (0.1f + 9.9f * unit (rng));
        // Legal types run from 0 to 10, hostile ones from -20 to 20. Channel, drive mode and
        // quality below are treated alike, so a switch or table lookup on them meets numbers that
        // it has no entry for.
        b.type = hostile && unit (rng) < 0.2f ? (int) (rng() % 41) - 20 : (int) (rng() % 11);
        b.channel = veltrane::dsp::ChannelMode (hostile && unit (rng) < 0.2f ? (int) (rng() % 21) - 10 : (int) (rng() % 5));
        b.solo = unit (rng) < 0.1f;
        b.listen = unit (rng) < 0.1f;
    }
    r.driveMode = veltrane::dsp::DriveMode (hostile && unit (rng) < 0.2f ? (int) (rng() % 11) - 5 : (int) (rng() % 3));
    r.deEmphasis = unit (rng) < 0.5f;
    r.quality = veltrane::dsp::Quality (hostile && unit (rng) < 0.2f ? (int) (rng() % 11) - 5 : quality);
    r.airMid = pick (unit (rng));
    r.airHigh = pick (unit (rng));
    r.mix = pick (100.0f * unit (rng));
    return r;
}
} // namespace

// Drives the engine without the processor around it. Reset, parameter changes, processing and the
// meter getters all run inside one armed section per block.
TEST (RealtimeSafety, EngineCallsNeverAllocateOrLock)
{
    struct Case
    {
        double rate;
        int quality;
        bool hostile;
    };
    const Case cases[] = { { 48000.0, 0, false }, { 44100.0, 1, false }, { 96000.0, 2, false }, { 48000.0, 2, true }, { 192000.0, 1, true } };
    std::vector<float> left (4096), right (4096);
    std::mt19937 rng (99);
    for (const auto& c : cases)
    {
        veltrane::dsp::HarmonicEq eq;
        // Prepared outside the armed section, where allocating is allowed, and for fewer samples
        // than many of the blocks below contain.
        eq.prepare (c.rate, 512);
        Tally tally;
        for (int block = 0; block < 40; ++block)
        {
            const auto record = randomRecord (rng, c.quality, c.hostile);
            // From 0 to 1499 samples: empty blocks, and blocks of nearly three times the prepared
            // 512. It must stay within the 4096 samples of the two vectors.
            const int n = (int) (rng() % 1500);
            double phase = 0.0;
            veltrane::test::fillSignal (left.data(), n, veltrane::test::randomSignal (rng), rng, phase, 0.03);
            veltrane::test::fillSignal (right.data(), n, veltrane::test::Signal::noise, rng, phase, 0.03);
            // True for blocks 9, 19, 29 and 39, so a reset always follows blocks that have filled
            // the engine's state.
            const bool resetFirst = block % 10 == 9;
            float readings = 0.0f;
            tally.add (watched ([&] {
                if (resetFirst)
                    eq.reset();
                eq.setParams (record);
                eq.process (left.data(), right.data(), n);
                // Runs the right buffer a second time with no left channel; the engine has to
                // accept the null pointer.
                eq.process (nullptr, right.data(), n);
                // Adding all readings into one number lets a single check cover them, since a NaN
                // or an infinity cannot be added away.
                readings += (float) eq.getLatencySamples() + eq.getOutputThd() + eq.getAirLevel();
                // The harmonic index b % 4 runs 0, 1, 2, 3, 0 over the five bands, so each of the
                // four is read at least once.
                for (int b = 0; b < 5; ++b)
                    readings += eq.getBandLevel (b) + eq.getBandDistortion (b) + eq.getBandHarmonic (b, b % 4)
                                + eq.getBandEvenRatio (b) + eq.getBandThd (b);
            }));
            // Checked after the guard has finished, because a failing expectation builds text and
            // would allocate.
            EXPECT_TRUE (std::isfinite (readings)) << "quality " << c.quality << " block " << block;
        }
        EXPECT_TRUE (tally.total.clean()) << "quality " << c.quality << (c.hostile ? " hostile" : "") << ": "
                                          << tally.total.describe();
    }
}

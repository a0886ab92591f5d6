// veltrane_soak: the editor opened, used and closed over and over in a desktop
// window while a paced audio thread plays pink noise through the processor;
// memory is sampled as it goes. With --cpu it instead measures the process's
// CPU time with the editor closed and then open. Run by scripts/soak under Xvfb.

#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "tests/ui/UiHarness.h"
#include "tools/PinkNoise.h"
#include "ui/PluginEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Resident memory of this process in kB, found by reading /proc/self/status word by word until the
// VmRSS label; -1 when the file cannot be read or has no such line.
long residentKb()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            status >> value;
            return value;
        }
        // Drops the rest of the line, so that the next word read is the label of the following
        // one.
        status.ignore (256, '\n');
    }
    return -1;
}

// User plus system time of all the process's threads together, so the audio thread counts as well
// as the message thread. Only the difference between two calls is of use here.
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1.0e-6;
}

// Stands in for the audio device: 512-sample blocks at 48 kHz, paced in real
// time, pink noise in, the processor's output thrown away.
class PacedAudio : private juce::Thread
{
public:
    // The processor must be prepared before the thread starts, because run() calls processBlock at
    // once. It is held by reference and has to outlive this object.
    explicit PacedAudio (VeltraneProcessor& p) : juce::Thread ("soak audio"), processor (p)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        startThread (juce::Thread::Priority::highest);
    }

    ~PacedAudio() override
    {
        // The thread has to be out of processBlock before the resources go. It checks for the exit
        // request once a block, about every 11 ms, far inside the 2 s allowed.
        stopThread (2000);
        processor.releaseResources();
    }

    long long blocks() const { return processed.load(); }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        veltrane::PinkNoise pink[2] { veltrane::PinkNoise (77), veltrane::PinkNoise (78) };
        // 512 / 48000 s is 10666.67 us, cut to 10666, so the pace is a hair faster than real time.
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
        auto deadline = std::chrono::steady_clock::now();
        while (! threadShouldExit())
        {
            // Refilled for every block, since processBlock writes its output over the input.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, pink[ch].next());
            processor.processBlock (buffer, midi);
            ++processed;
            // The deadline moves by a fixed step, not from the current time, so after a late block
            // the next ones run without sleeping until the pace is caught up.
            deadline += period;
            std::this_thread::sleep_until (deadline);
        }
    }

    VeltraneProcessor& processor;
    std::atomic<long long> processed { 0 };
};

// A plain desktop window holding the editor, as the standalone application's does.
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (VeltraneProcessor& p)
        : juce::DocumentWindow ("Veltrane", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        editor.reset (static_cast<VeltraneEditor*> (p.createEditorIfNeeded()));
        // The window only shows the editor, which the unique_ptr owns; true makes the window
        // follow the editor's size when its scale changes.
        setContentNonOwned (editor.get(), true);
        setTopLeftPosition (10, 10);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        // Detaches the editor while it still exists: the member is destroyed right after this
        // body, before the window base class.
        clearContentComponent();
    }

    VeltraneEditor& getEditor() { return *editor; }

private:
    std::unique_ptr<VeltraneEditor> editor;
};

// Runs the message loop on the calling thread. The editor's timers, repaints and posted messages
// are served only in here, so every step of the scenario needs a pump after it to take effect.
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int measureCpu (double seconds)
{
    VeltraneProcessor processor;
    PacedAudio audio (processor);
    pump (1000);

    // CPU time over the wall time that really passed, as the message loop may overrun: 1.5 s of
    // CPU in 10 s prints 15.0 %. Several busy threads can take it above 100 %.
    auto measure = [&] (const char* what) {
        const double cpu0 = processCpuSeconds();
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        pump ((int) (seconds * 1000.0));
        const double share = (processCpuSeconds() - cpu0) / ((juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001);
        std::printf ("%-28s %6.1f %% of one core\n", what, 100.0 * share);
        return share;
    };

    // The baseline, audio processing alone; subtracting it from the later figures leaves the
    // editor's part, so 10 % open against 4 % closed gives 6 %.
    const double closed = measure ("editor closed:");
    double open = 0.0;
    {
        EditorWindow window (processor);
        pump (1000);
        open = measure ("editor open (scale 1):");
        window.getEditor().chooseScale (2.0f);
        pump (1000);
        const double large = measure ("editor open (scale 2 asked):");
        std::printf ("window at %d x %d\n", window.getEditor().getWidth(), window.getEditor().getHeight());
        std::printf ("editor's share at the larger scale: %.1f %% of one core\n", 100.0 * (large - closed));
    }
    std::printf ("editor's share at scale 1: %.1f %% of one core\n", 100.0 * (open - closed));
    return 0;
}

int soak (double minutes)
{
    VeltraneProcessor processor;
    PacedAudio audio (processor);
    // A fixed seed, so each run draws the same sequence of presets, bands and widths.
    juce::Random random (20261231);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto elapsedMinutes = [&] { return (juce::Time::getMillisecondCounterHiRes() - start) / 60000.0; };

    long firstKb = -1, peakKb = 0;
    int cycle = 0;
    double nextReport = 0.0;
    const float scales[] = { 0.75f, 1.0f, 1.25f, 1.5f, 1.0f };

    // Checked only between cycles, so the last one runs to its end. The pumps alone make a cycle
    // about 7 s, or some 500 openings an hour.
    while (elapsedMinutes() < minutes)
    {
        ++cycle;
        {
            EditorWindow window (processor);
            auto& editor = window.getEditor();
            pump (1500);

            for (int step = 0; step < 6; ++step)
            {
                processor.switchSlot();
                pump (200);
                auto& presets = processor.getPresetManager();
                // nextInt needs a range above zero, so an empty preset list is passed over.
                if (! presets.presets.empty())
                    presets.loadPreset (random.nextInt ((int) presets.presets.size()));
                pump (300);
                editor.getView().setSelectedBand (random.nextInt (5));
                pump (200);
            }

            editor.chooseScale (scales[cycle % 5]);
            pump (500);
            const int width = 600 + random.nextInt (900);
            editor.setSize (width, width * 3 / 4); // as a corner drag would, at 4:3
            pump (500);

            if (cycle % 4 == 0)
            {
                editor.getView().showSaveDialog(); // closed with the dialog still open
                pump (300);
            }
        }
        // The window is gone by now; this lets messages left over from closing it run before
        // memory is sampled.
        pump (300);

        const long kb = residentKb();
        peakKb = std::max (peakKb, kb);
        // The baseline is taken once, at the end of the first cycle past 5 minutes or a fifth of
        // the run, whichever is sooner: 5 minutes in for a 60-minute run, 2 for a 10-minute one.
        if (firstKb < 0 && elapsedMinutes() >= std::min (5.0, minutes * 0.2))
            firstKb = kb; // after warm-up: caches, fonts and presets are in
        if (elapsedMinutes() >= nextReport)
        {
            std::printf ("%7.2f min  cycle %5d  rss %7ld kB  audio blocks %lld\n", elapsedMinutes(), cycle, kb,
                         audio.blocks());
            std::fflush (stdout);
            nextReport += 1.0;
        }
    }

    const long lastKb = residentKb();
    std::printf ("soak: %.1f min, %d editor openings, rss after warm-up %ld kB, at end %ld kB, peak %ld kB, "
                 "growth %+ld kB\n",
                 elapsedMinutes(), cycle, firstKb, lastKb, peakKb, lastKb - firstKb);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    veltrane::test::prepareWindowSystem();
    juce::ScopedJuceInitialiser_GUI juce;
    double minutes = 60.0, cpuSeconds = 0.0;
    // Options come in pairs of name and value; a last name without a value is ignored, and an
    // unknown one is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--minutes")
            minutes = std::atof (argv[i + 1]);
        else if (option == "--cpu")
            cpuSeconds = std::atof (argv[i + 1]);
    }
    // The seconds given to --cpu are the length of each of the three measurements, not of the
    // whole run. Zero or text that is not a number falls back to the soak.
    return cpuSeconds > 0.0 ? measureCpu (cpuSeconds) : soak (minutes);
}

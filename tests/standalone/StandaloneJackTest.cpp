// The built standalone app and JACK. One test runs a JACK server of its own on
// JACK's dummy driver, under a name no other run uses, and starts the app with a
// private settings folder that holds no device setup (a first start) and a saved
// state with band 3 at +6 dB. Tones sent through the app's ports come back with
// that band's gain, and the JACK device is kept. The other starts the app where
// no server runs: it opens its default device instead.

#include "plugin/PluginProcessor.h"
#include "plugin/SettingsFolder.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int period = 1024; // the server's block: long, so that a busy machine keeps up
constexpr double pi = 3.14159265358979323846;

// A child process, stopped (SIGTERM, then SIGKILL) and waited for when it goes.
class Child
{
public:
    explicit Child (const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        if (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
    }
    ~Child()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        for (int i = 0; i < 500; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            juce::Thread::sleep (10);
        }
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
    Child (const Child&) = delete;
    Child& operator= (const Child&) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    bool exited() { return waitpid (pid, nullptr, WNOHANG) == pid ? (pid = -1, true) : pid <= 0; }

    // Ctrl-C, which a JUCE app takes as a request to quit, saving its settings;
    // the exit status, or -1 when it did not end normally.
    int interrupt()
    {
        kill (pid, SIGINT);
        int status = 0;
        for (int i = 0; i < 3000; ++i)
        {
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            }
            juce::Thread::sleep (10);
        }
        return -1;
    }

private:
    pid_t pid = -1;
};

// Polls until `done` holds, up to a generous limit (a loaded machine starts the
// app slowly); says whether it came true.
bool eventually (const std::function<bool()>& done, int limitMs = 60000)
{
    for (int waited = 0; waited < limitMs; waited += 20)
    {
        if (done())
            return true;
        juce::Thread::sleep (20);
    }
    return done();
}

double probeSignal (long long frame);

// The test's JACK client: sends two tones on both channels and records what
// comes back, from its process callback.
struct Probe
{
    static constexpr float bandHz = 640.0f;    // band 3's centre
    static constexpr float otherHz = 60.0f;    // far from it, where no band is raised
    static constexpr float amplitude = 0.05f;  // each: quiet enough to stay clean
    static constexpr int recordLength = 24000; // whole cycles of both tones

    jack_client_t* client = nullptr;
    jack_port_t* send[2] {};
    jack_port_t* back[2] {};
    std::vector<float> recorded[2] { std::vector<float> (recordLength), std::vector<float> (recordLength) };
    std::atomic<long long> framesRun { 0 };
    std::atomic<long long> recordFrom { -1 }; // the frame at which recording starts
    std::atomic<int> recordedLength { 0 };
    std::atomic<int> xruns { 0 };

    explicit Probe (const char* name)
    {
        client = jack_client_open (name, JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        for (int ch = 0; ch < 2; ++ch)
        {
            send[ch] = jack_port_register (client, ("send_" + std::to_string (ch + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsOutput, 0);
            back[ch] = jack_port_register (client, ("return_" + std::to_string (ch + 1)).c_str(),
                                           JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        jack_set_process_callback (client, process, this);
        jack_set_xrun_callback (
            client,
            [] (void* self) {
                static_cast<Probe*> (self)->xruns.fetch_add (1);
                return 0;
            },
            this);
        jack_activate (client);
    }
    ~Probe()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    static int process (jack_nframes_t frames, void* self)
    {
        auto& p = *static_cast<Probe*> (self);
        const auto start = p.framesRun.load (std::memory_order_relaxed);
        const auto from = p.recordFrom.load (std::memory_order_acquire);
        int length = p.recordedLength.load (std::memory_order_relaxed);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (p.send[ch], frames));
            const auto* in = static_cast<const float*> (jack_port_get_buffer (p.back[ch], frames));
            int written = length;
            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                out[i] = (float) probeSignal (start + (long long) i);
                if (from >= 0 && start + (long long) i >= from && written < recordLength)
                    p.recorded[ch][(size_t) written++] = in[i];
            }
            if (ch == 1)
                length = written;
        }
        if (from >= 0)
            p.recordedLength.store (length, std::memory_order_release);
        p.framesRun.store (start + frames, std::memory_order_relaxed);
        return 0;
    }
};

// The amplitude of one frequency in a whole number of its cycles (Goertzel).
double amplitudeAt (const std::vector<float>& x, double hz)
{
    const double w = 2.0 * pi * hz / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        re += x[n] * std::cos (w * (double) n);
        im -= x[n] * std::sin (w * (double) n);
    }
    return 2.0 * std::hypot (re, im) / (double) x.size();
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

double probeSignal (long long frame)
{
    const double t = (double) frame / sampleRate;
    return Probe::amplitude * (std::sin (2.0 * pi * Probe::bandHz * t) + std::sin (2.0 * pi * Probe::otherHz * t));
}

// Band 3 a clean +6 dB bell: the state the app restores at start.
void raiseBand3 (VeltraneProcessor& processor)
{
    for (const auto& [id, value] : { std::pair { "b3_gain", 6.0f }, std::pair { "b3_type", 0.0f } })
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

juce::String savedStateWithBand3Raised()
{
    VeltraneProcessor processor;
    raiseBand3 (processor);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding();
}

// What the processor itself makes of the tones, offline, in the server's blocks:
// the round trip must give the same, not only about +6 dB (the band's boost runs
// through a saturation curve, which turns a little of it into harmonics).
std::vector<float> offlineReference()
{
    VeltraneProcessor processor;
    raiseBand3 (processor);
    processor.prepareToPlay (sampleRate, period);
    juce::AudioBuffer<float> block (2, period);
    juce::MidiBuffer midi;
    std::vector<float> left;
    for (long long frame = 0; (int) left.size() < (int) sampleRate / 2 + Probe::recordLength; frame += period)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < period; ++i)
                block.setSample (ch, i, (float) probeSignal (frame + i));
        processor.processBlock (block, midi);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + period);
    }
    return { left.end() - Probe::recordLength, left.end() };
}

bool connected (jack_client_t* client, const char* port, const char* other)
{
    const auto* p = jack_port_by_name (client, port);
    return p != nullptr && jack_port_connected_to (p, other);
}
// ALSA's default device, as the app sees it, is a stand-in: what is played into
// it goes into a pipe that this drains, a little at a time (a full pipe paces the
// app, which the stand-in does not), and no sound card is ever opened. Any
// bytes at all show the app playing through ALSA.
class AlsaStandIn
{
public:
    explicit AlsaStandIn (const juce::File& folder)
    {
        const auto pipe = folder.getChildFile ("played");
        const auto config = folder.getChildFile ("asound.conf");
        if (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) != 0
            || ! config.replaceWithText ("pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \""
                                         + pipe.getFullPathName() + "\"\n  format \"raw\"\n}\n"))
            return;
        fd = open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        setenv ("ALSA_CONFIG_PATH", config.getFullPathName().toRawUTF8(), 1);
        drainer = std::thread ([this] {
            char buffer[4096];
            while (! stop.load())
            {
                if (const auto n = read (fd, buffer, sizeof buffer); n > 0)
                    bytes.fetch_add (n);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }
    ~AlsaStandIn()
    {
        stop.store (true);
        if (drainer.joinable())
            drainer.join();
        if (fd >= 0)
            close (fd);
    }
    AlsaStandIn (const AlsaStandIn&) = delete;
    AlsaStandIn& operator= (const AlsaStandIn&) = delete;

    bool ready() const { return fd >= 0; }
    long long played() const { return bytes.load(); }

private:
    int fd = -1;
    std::atomic<bool> stop { false };
    std::atomic<long long> bytes { 0 };
    std::thread drainer;
};
} // namespace

// Everything private to one test: home, settings folder, JACK server name, ALSA
// default device. The settings hold no device setup (a first start), the state
// with band 3 raised and an input that is not muted (the wrapper mutes it by
// default, against feedback through speakers).
class StandaloneApp : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the app needs an X display (run the tests under xvfb-run)";
        setenv ("HOME", home.dir.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.path ("config").toRawUTF8(), 1);
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        ASSERT_TRUE (alsa.ready());

        settingsFile = veltrane::settingsfolder::standaloneFile();
        juce::PropertiesFile settings (settingsFile, {});
        settings.setValue ("filterState", savedStateWithBand3Raised());
        settings.setValue ("shouldMuteInput", false);
        ASSERT_TRUE (settings.save());
    }

    // The device type the app saved when it quit: empty for no device at all,
    // "(not saved)" when it saved none.
    juce::String savedDeviceType() const
    {
        juce::PropertiesFile settings (settingsFile, {});
        if (! settings.containsKey ("audioSetup"))
            return "(not saved)";
        const auto setup = settings.getXmlValue ("audioSetup");
        return setup != nullptr ? setup->getStringAttribute ("deviceType") : juce::String();
    }

    const TempFolder home;
    const juce::String serverName = "veltrane-" + home.dir.getFileName(); // unique: mkdtemp made the folder
    juce::File settingsFile;
    AlsaStandIn alsa { home.dir }; // outlives the app, which a closed pipe would end
};

TEST_F (StandaloneApp, FirstStartUsesARunningJackServerAndProcessesItsAudio)
{
    Child server ({ VELTRANE_JACKD, "--no-realtime", "-n", serverName.toStdString(), "-d", "dummy", "-r", "48000",
                    "-p", std::to_string (period), "-C", "2", "-P", "2" });
    ASSERT_TRUE (server.started());
    std::unique_ptr<Probe> probe;
    ASSERT_TRUE (eventually ([&] {
        probe = std::make_unique<Probe> ("veltrane-probe");
        return probe->client != nullptr;
    })) << "the JACK server did not start";
    auto* client = probe->client;

    Child app ({ VELTRANE_APP });
    ASSERT_TRUE (app.started());

    // The app's ports appear, stereo each way, connected to the system's ports.
    const char* appPorts[] = { "Veltrane:in_1", "Veltrane:in_2", "Veltrane:out_1", "Veltrane:out_2" };
    const char* systemPorts[] = { "system:capture_1", "system:capture_2", "system:playback_1", "system:playback_2" };
    ASSERT_TRUE (eventually ([&] {
        for (int i = 0; i < 4; ++i)
            if (! connected (client, appPorts[i], systemPorts[i]))
                return app.exited();
        return true;
    })) << "the app's ports did not appear";
    ASSERT_FALSE (app.exited());
    {
        const char** ports = jack_get_ports (client, "^Veltrane:", JACK_DEFAULT_AUDIO_TYPE, 0);
        ASSERT_NE (ports, nullptr);
        std::vector<std::string> names;
        for (int i = 0; ports[i] != nullptr; ++i)
            names.emplace_back (ports[i]);
        jack_free (ports);
        EXPECT_EQ (names, std::vector<std::string> (std::begin (appPorts), std::end (appPorts)));
    }

    // Tones through the app.
    for (int ch = 0; ch < 2; ++ch)
    {
        ASSERT_EQ (jack_connect (client, jack_port_name (probe->send[ch]), appPorts[ch]), 0);
        ASSERT_EQ (jack_connect (client, appPorts[2 + ch], jack_port_name (probe->back[ch])), 0);
    }
    // Half a second of audio to settle (smoothing, latency), then half a second
    // recorded. A period missed on a busy machine (an xrun: the server runs
    // without realtime scheduling here) drops audio, so such a take is retaken.
    int takes = 0;
    for (bool clean = false; ! clean && takes < 5; ++takes)
    {
        probe->recordFrom.store (-1, std::memory_order_release);
        const auto stopped = probe->framesRun.load();
        ASSERT_TRUE (eventually ([&] { return probe->framesRun.load() > stopped + 2048; })); // no callback still writing
        probe->recordedLength.store (0);
        const int xrunsBefore = probe->xruns.load();
        probe->recordFrom.store (probe->framesRun.load() + (long long) sampleRate / 2, std::memory_order_release);
        ASSERT_TRUE (eventually ([&] { return probe->recordedLength.load (std::memory_order_acquire) == Probe::recordLength; }))
            << "no audio came back";
        clean = probe->xruns.load() == xrunsBefore;
    }
    std::cout << "takes: " << takes << "\n";

    const auto reference = offlineReference();
    const auto referenceBand = decibels (amplitudeAt (reference, Probe::bandHz) / Probe::amplitude);
    const auto referenceOther = decibels (amplitudeAt (reference, Probe::otherHz) / Probe::amplitude);
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        const auto band = decibels (amplitudeAt (probe->recorded[ch], Probe::bandHz) / Probe::amplitude);
        const auto other = decibels (amplitudeAt (probe->recorded[ch], Probe::otherHz) / Probe::amplitude);
        std::cout << "through JACK, channel " << ch + 1 << ": " << Probe::bandHz << " Hz " << band << " dB, "
                  << Probe::otherHz << " Hz " << other << " dB (offline: " << referenceBand << " dB, "
                  << referenceOther << " dB)\n";
        EXPECT_NEAR (band, 6.0, 0.5);   // the raised band
        EXPECT_NEAR (other, 0.0, 0.25); // and only there
        EXPECT_NEAR (band, referenceBand, 0.05);
        EXPECT_NEAR (other, referenceOther, 0.05);
    }

    // ALSA stayed closed, and the device chosen is kept.
    EXPECT_EQ (alsa.played(), 0);
    ASSERT_EQ (app.interrupt(), 0);
    EXPECT_EQ (savedDeviceType(), "JACK");
}

TEST_F (StandaloneApp, WithoutAJackServerTheDefaultDeviceIsKept)
{
    // No server runs under this test's server name.
    Child app ({ VELTRANE_APP });
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (eventually ([&] { return alsa.played() > 0 || app.exited(); })) << "nothing played through ALSA";
    ASSERT_FALSE (app.exited());
    ASSERT_EQ (app.interrupt(), 0);
    // The default device, as JUCE keeps it: no device chosen, so none recorded.
    EXPECT_EQ (savedDeviceType(), "");
}

#include "plugin/standalone/JackFirstStart.h"

#include <dlfcn.h>
#include <jack/jack.h>

namespace veltrane::standalone
{

namespace
{
// libjack is looked up at run time, as JUCE's JACK devices do, so that the app
// needs it only where JACK is installed.
struct Jack
{
    decltype (&jack_client_open) clientOpen = nullptr;
    decltype (&jack_client_close) clientClose = nullptr;
    decltype (&jack_get_ports) getPorts = nullptr;
    decltype (&jack_free) free = nullptr;

    Jack()
    {
        // Kept loaded: JUCE's devices load the same library and never unload it.
        void* library = dlopen ("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            library = dlopen ("libjack.so", RTLD_LAZY);
        if (library == nullptr)
            return;
        clientOpen = reinterpret_cast<decltype (clientOpen)> (dlsym (library, "jack_client_open"));
        clientClose = reinterpret_cast<decltype (clientClose)> (dlsym (library, "jack_client_close"));
        getPorts = reinterpret_cast<decltype (getPorts)> (dlsym (library, "jack_get_ports"));
        free = reinterpret_cast<decltype (free)> (dlsym (library, "jack_free"));
    }

    bool usable() const { return clientOpen != nullptr && clientClose != nullptr && getPorts != nullptr && free != nullptr; }

    // The client part of the first physical audio port with these flags ("system"
    // for "system:capture_1"), or empty.
    juce::String firstPhysicalClient (jack_client_t* client, unsigned long direction) const
    {
        const char** ports = getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | direction);
        if (ports == nullptr)
            return {};
        const auto name = juce::String::fromUTF8 (ports[0]).upToFirstOccurrenceOf (":", false, false);
        free (ports);
        return name;
    }
};
} // namespace

std::unique_ptr<juce::XmlElement> jackSetupIfServerRuns()
{
    const Jack jack;
    if (! jack.usable())
        return {};

    jack_status_t status {};
    jack_client_t* client = jack.clientOpen ("Veltrane probe", JackNoStartServer, &status);
    if (client == nullptr)
        return {};
    // Physical capture ports are outputs to JACK's clients, playback ports inputs.
    const auto capture = jack.firstPhysicalClient (client, JackPortIsOutput);
    const auto playback = jack.firstPhysicalClient (client, JackPortIsInput);
    jack.clientClose (client);
    if (playback.isEmpty())
        return {};

    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", "JACK");
    setup->setAttribute ("audioOutputDeviceName", playback);
    setup->setAttribute ("audioInputDeviceName", capture);
    // Channel sets as bit strings: the first two channels each way.
    setup->setAttribute ("audioDeviceInChans", capture.isEmpty() ? "0" : "11");
    setup->setAttribute ("audioDeviceOutChans", "11");
    return setup;
}

} // namespace veltrane::standalone

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace veltrane::standalone
{

// The device setup ("DEVICESETUP", as juce::AudioDeviceManager stores it) for a
// first start on a machine where a JACK server runs: JACK, stereo in and out,
// connected to the clients that own the first physical capture and playback
// ports ("system" on jackd). Nothing when no server answers or libjack is not
// installed; the server is never started for this.
std::unique_ptr<juce::XmlElement> jackSetupIfServerRuns();

} // namespace veltrane::standalone

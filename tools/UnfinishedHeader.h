#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace veltrane::render
{

// WAV and AIFF files whose header does not give the length of their audio. A
// recorder that stopped before fixing its header leaves a size of 0; a writer
// into a pipe, which cannot go back, leaves a placeholder (sox 0x7FFFF000 in
// WAV and 0x7F000000 in AIFF, others 0xFFFFFFFF). Their audio runs to the end
// of the file. A size that is real (the container's own size agrees with it)
// and larger than the file is left alone: that file was cut short.
struct HeaderRepair
{
    struct Patch
    {
        juce::int64 offset;
        std::array<char, 4> bytes;
    };
    std::vector<Patch> patches; // header fields as a finished header would hold them
    juce::int64 frames = -1;    // the audio's length when it was taken from the file's end

    bool readsToEnd() const { return frames >= 0; }
};

// Reads the header of a WAV or AIFF file (anything else needs nothing) and says
// what a reader must see instead. Leaves the stream at its start.
HeaderRepair inspectHeader (juce::InputStream& file);

// The file as a reader should see it: the patched fields, every other byte unchanged.
std::unique_ptr<juce::InputStream> applyRepair (std::unique_ptr<juce::InputStream> file, const HeaderRepair& repair);

} // namespace veltrane::render

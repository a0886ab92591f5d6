// setStateInformation with whatever bytes a host or a damaged session file
// hands over. The first byte chooses how the rest is used: as the raw block, or
// as XML text put into a well-formed block so that mutations reach the parser
// and the sanitiser instead of dying at the magic number.

#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
std::vector<std::uint8_t> wrapXml (const std::uint8_t* text, size_t size)
{
    std::vector<std::uint8_t> block (size + 9);
    const std::uint32_t magic = 0x21324356, length = (std::uint32_t) size;
    std::memcpy (block.data(), &magic, 4);
    std::memcpy (block.data() + 4, &length, 4);
    if (size > 0)
        std::memcpy (block.data() + 8, text, size);
    block[size + 8] = 0;
    return block;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    veltrane::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace veltrane::fuzz;
    if (size == 0 || size > 64 * 1024)
        return 0;
    static auto* restored = new VeltraneProcessor();
    static auto* reloaded = new VeltraneProcessor();

    const bool wrap = (data[0] & 1) != 0;
    const auto block = wrap ? wrapXml (data + 1, size - 1) : std::vector<std::uint8_t> (data + 1, data + size);
    restored->setStateInformation (block.data(), (int) block.size());
    checkParameters (*restored, "restore");

    // What was accepted saves and restores to itself.
    juce::MemoryBlock saved;
    restored->getStateInformation (saved);
    reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
    checkParameters (*reloaded, "reload");
    juce::String difference;
    if (! sameValues (*restored, *reloaded, difference))
        fail ("saved state does not restore to itself: " + difference);
    const float scale = restored->getStoredScale();
    if (scale > 0.0f && reloaded->getStoredScale() != scale)
        fail ("uiScale " + juce::String (scale) + " came back as " + juce::String (reloaded->getStoredScale()));
    const auto name = restored->apvts.state["preset_name"].toString();
    const auto reloadedName = reloaded->apvts.state["preset_name"].toString();
    if (reloadedName != (name.isEmpty() ? juce::String ("Init") : name))
        fail ("preset name '" + name + "' came back as '" + reloadedName + "'");
    return 0;
}

#include "tools/UnfinishedHeader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace veltrane::render
{
namespace
{
// Sizes that writers put in a header they cannot come back to, and the same
// rounded down to whole frames.
bool isPlaceholder (juce::int64 bytes, int frameBytes)
{
    for (const juce::int64 placeholder : { 0xFFFFFFFFll, 0x7FFFFFFFll, 0x7FFFF000ll, 0x7F000000ll })
        if (bytes == placeholder || bytes == placeholder - placeholder % frameBytes)
            return true;
    return false;
}

// Real headers hold a handful of chunks before the audio; a file with endless
// empty ones is not walked to its end.
constexpr int maxChunksBeforeAudio = 4096;

// What a WAV or an AIFF header declares, in the terms both share.
struct Layout
{
    bool bigEndian = false;
    juce::uint32 containerSize = 0;    // RIFF or FORM: the bytes after its first 8
    juce::uint32 maxContainerSize = 0; // JUCE reads AIFF's as a signed number
    juce::int64 dataChunk = 0;         // where the data (SSND) chunk's id is
    juce::int64 dataStart = 0;         // the first byte of audio
    juce::int64 declaredBytes = 0;     // of audio, as the header states it
    bool placeholder = false;          // a length field holds a placeholder
    int frameBytes = 0;
    juce::int64 framesField = -1; // AIFF: COMM's frame count
};

class HeaderReader
{
public:
    explicit HeaderReader (juce::InputStream& s) : stream (s), length (s.getTotalLength()) {}

    juce::int64 fileLength() const { return length; }

    std::optional<std::array<char, 4>> id (juce::int64 offset)
    {
        std::array<char, 4> bytes {};
        if (! readAt (offset, bytes.data(), 4))
            return std::nullopt;
        return bytes;
    }

    std::optional<juce::uint32> u32 (juce::int64 offset, bool bigEndian)
    {
        unsigned char bytes[4];
        if (! readAt (offset, bytes, 4))
            return std::nullopt;
        return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
    }

    std::optional<juce::uint16> u16 (juce::int64 offset, bool bigEndian)
    {
        unsigned char bytes[2];
        if (! readAt (offset, bytes, 2))
            return std::nullopt;
        return bigEndian ? juce::ByteOrder::bigEndianShort (bytes) : juce::ByteOrder::littleEndianShort (bytes);
    }

private:
    bool readAt (juce::int64 offset, void* destination, int bytes)
    {
        return offset >= 0 && offset + bytes <= length && stream.setPosition (offset) && stream.read (destination, bytes) == bytes;
    }

    juce::InputStream& stream;
    const juce::int64 length;
};

bool is (const std::optional<std::array<char, 4>>& id, const char* name)
{
    return id && std::memcmp (id->data(), name, 4) == 0;
}

int frameBytesOf (juce::uint16 channels, juce::uint16 bits)
{
    // Beyond 64 bits JUCE's reader counts otherwise; such files are left to it.
    return bits > 0 && bits <= 64 ? channels * bits / 8 : 0;
}

std::optional<Layout> readWav (HeaderReader& in)
{
    Layout layout;
    const auto riffSize = in.u32 (4, false);
    if (! riffSize || ! is (in.id (8), "WAVE"))
        return std::nullopt;
    layout.containerSize = *riffSize;
    layout.maxContainerSize = 0xFFFFFFFFu;

    // The chunks are walked by their own sizes, whatever the RIFF size says.
    juce::int64 chunk = 12;
    for (int walked = 0; walked < maxChunksBeforeAudio && chunk + 8 <= in.fileLength(); ++walked)
    {
        const auto id = in.id (chunk);
        const auto size = in.u32 (chunk + 4, false);
        if (is (id, "fmt "))
        {
            const auto channels = in.u16 (chunk + 10, false);
            const auto bits = in.u16 (chunk + 22, false);
            if (! channels || ! bits)
                return std::nullopt;
            layout.frameBytes = frameBytesOf (*channels, *bits);
        }
        else if (is (id, "data"))
        {
            if (layout.frameBytes <= 0)
                return std::nullopt;
            layout.dataChunk = chunk;
            layout.dataStart = chunk + 8;
            layout.declaredBytes = *size;
            layout.placeholder = isPlaceholder (*size, layout.frameBytes);
            return layout;
        }
        chunk += 8 + (juce::int64) *size + (*size & 1);
    }
    return std::nullopt;
}

std::optional<Layout> readAiff (HeaderReader& in)
{
    Layout layout;
    layout.bigEndian = true;
    const auto formSize = in.u32 (4, true);
    if (! formSize || ! (is (in.id (8), "AIFF") || is (in.id (8), "AIFC")))
        return std::nullopt;
    layout.containerSize = *formSize;
    layout.maxContainerSize = 0x7FFFFFFFu;

    juce::int64 frames = -1;
    juce::int64 chunk = 12;
    for (int walked = 0; walked < maxChunksBeforeAudio && chunk + 8 <= in.fileLength(); ++walked)
    {
        const auto id = in.id (chunk);
        const auto size = in.u32 (chunk + 4, true);
        if (is (id, "COMM"))
        {
            const auto channels = in.u16 (chunk + 8, true);
            const auto count = in.u32 (chunk + 10, true);
            const auto bits = in.u16 (chunk + 14, true);
            if (! channels || ! count || ! bits)
                return std::nullopt;
            layout.frameBytes = frameBytesOf (*channels, *bits);
            layout.framesField = chunk + 10;
            frames = *count;
        }
        else if (is (id, "SSND"))
        {
            const auto offset = in.u32 (chunk + 8, true);
            if (layout.frameBytes <= 0 || frames < 0 || ! offset)
                return std::nullopt;
            layout.dataChunk = chunk;
            layout.dataStart = chunk + 16 + *offset;
            // The chunk's size counts its offset and block size fields too.
            const auto ssndBytes = std::max<juce::int64> (0, (juce::int64) *size - 8 - *offset);
            layout.declaredBytes = std::min (ssndBytes, frames * layout.frameBytes);
            layout.placeholder = *size == 0xFFFFFFFFu || *size == 0x7FFFFFFFu || isPlaceholder (ssndBytes, layout.frameBytes)
                                 || frames >= 0x7FFFFFFF || isPlaceholder (frames * layout.frameBytes, layout.frameBytes);
            return layout;
        }
        chunk += 8 + (juce::int64) *size + (*size & 1);
    }
    return std::nullopt;
}

HeaderRepair::Patch patch (juce::int64 offset, juce::uint32 value, bool bigEndian)
{
    HeaderRepair::Patch p { offset, {} };
    auto* bytes = reinterpret_cast<unsigned char*> (p.bytes.data());
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = (unsigned char) (value >> (8 * i));
    return p;
}

HeaderRepair repairFor (const Layout& layout, juce::int64 fileLength)
{
    const juce::int64 containerEnd = (juce::int64) layout.containerSize + 8;
    const juce::int64 dataEnd = layout.dataStart + layout.declaredBytes;
    // A container size that is a real number, reaching at least the data chunk.
    const bool containerIsReal = layout.containerSize != 0 && layout.containerSize <= layout.maxContainerSize
                                 && ! isPlaceholder (layout.containerSize, 1) && containerEnd > layout.dataChunk;

    bool toEnd = false;
    if (layout.placeholder)
        toEnd = true;
    else if (layout.declaredBytes == 0)
        // Empty, unless the container says that more chunks follow.
        toEnd = fileLength - layout.dataStart >= layout.frameBytes && ! (containerIsReal && containerEnd > layout.dataStart);
    else if (dataEnd > fileLength)
        toEnd = ! (containerIsReal && containerEnd >= dataEnd);

    HeaderRepair repair;
    if (! toEnd)
    {
        // The length holds, but a reader stops where the container says it ends.
        if (layout.containerSize > layout.maxContainerSize || containerEnd <= layout.dataChunk)
            repair.patches.push_back (
                patch (4, (juce::uint32) std::min<juce::int64> (fileLength - 8, layout.maxContainerSize), layout.bigEndian));
        return repair;
    }

    repair.frames = std::max<juce::int64> (0, fileLength - layout.dataStart) / layout.frameBytes;
    // The sizes as the header would hold them, where they fit; beyond 4 GB the
    // reader is given the length directly.
    const juce::int64 room = (juce::int64) layout.maxContainerSize + 8 - 1 - layout.dataStart;
    const juce::int64 bytes = std::clamp<juce::int64> (room / layout.frameBytes, 0, repair.frames) * layout.frameBytes;
    const juce::int64 headerBytes = layout.dataStart - layout.dataChunk - 8; // AIFF: offset and block size
    repair.patches.push_back (patch (layout.dataChunk + 4, (juce::uint32) (bytes + headerBytes), layout.bigEndian));
    if (layout.framesField >= 0)
        repair.patches.push_back (patch (layout.framesField, (juce::uint32) (bytes / layout.frameBytes), layout.bigEndian));
    // The container ends with the audio, so that nothing after it is read as chunks.
    repair.patches.push_back (patch (4, (juce::uint32) (layout.dataStart + bytes + (bytes & 1) - 8), layout.bigEndian));
    return repair;
}

class RepairedInput : public juce::InputStream
{
public:
    RepairedInput (std::unique_ptr<juce::InputStream> s, std::vector<HeaderRepair::Patch> p)
        : source (std::move (s)), patches (std::move (p))
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* destination, int bytes) override
    {
        const auto start = source->getPosition();
        const int got = source->read (destination, bytes);
        auto* out = static_cast<char*> (destination);
        for (const auto& p : patches)
            for (int i = 0; i < 4; ++i)
                if (const auto at = p.offset + i - start; at >= 0 && at < got)
                    out[at] = p.bytes[(size_t) i];
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    const std::vector<HeaderRepair::Patch> patches;
};
} // namespace

HeaderRepair inspectHeader (juce::InputStream& file)
{
    HeaderRepair repair;
    HeaderReader in (file);
    std::optional<Layout> layout;
    if (is (in.id (0), "RIFF"))
        layout = readWav (in);
    else if (is (in.id (0), "FORM"))
        layout = readAiff (in);
    if (layout)
        repair = repairFor (*layout, in.fileLength());
    file.setPosition (0);
    return repair;
}

std::unique_ptr<juce::InputStream> applyRepair (std::unique_ptr<juce::InputStream> file, const HeaderRepair& repair)
{
    if (repair.patches.empty())
        return file;
    return std::make_unique<RepairedInput> (std::move (file), repair.patches);
}

} // namespace veltrane::render

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace veltrane::render
{

// An input stream that notices when its reader wants bytes the file does not
// have. JUCE's readers fill a file that was cut short with silence and report
// success, so this is the only sign of it.
class WatchedInput : public juce::InputStream
{
public:
    explicit WatchedInput (std::unique_ptr<juce::InputStream> source);

    // Whether the reader has wanted more than the file holds since forget().
    // A reader of uncompressed audio asks for exactly the bytes it needs, so any
    // short read counts. A decoder (FLAC) reads ahead in large chunks that come
    // back short at every file's end; for it only asking whether the stream is
    // exhausted, and hearing yes, means that data is missing.
    bool wantedMissingBytes (bool readsExactly) const { return readsExactly ? readFellShort : askedAtEnd; }
    void forget(); // once the header is parsed: probing it may hit the end legitimately

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int bytes) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 position) override;

private:
    std::unique_ptr<juce::InputStream> source;
    bool readFellShort = false, askedAtEnd = false;
};

} // namespace veltrane::render

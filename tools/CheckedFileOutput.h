#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace veltrane::render
{

// An open file written through a buffer, remembering the first failed write,
// seek or sync. JUCE's file stream closes unchecked in its destructor, which is
// where a full disk shows up for the last block and the header.
class CheckedFileOutput : public juce::OutputStream
{
public:
    explicit CheckedFileOutput (int descriptor); // borrowed: whoever opened it closes it

    juce::String getError() const; // the first failure's system message; empty while all is well

    // Writes out the buffer and waits until the disk holds the file. Returns
    // getError() afterwards.
    juce::String finish();

    // A stream that writes here but does not own this; for a writer, which
    // deletes its stream when it finishes, before the file can be checked.
    std::unique_ptr<juce::OutputStream> borrow();

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t bytes) override;

private:
    bool writeBuffer();
    bool failWith (int error);

    int fd = -1;
    int firstError = 0;
    juce::int64 position = 0; // of the next byte, buffered ones included
    std::vector<char> buffer;
    size_t buffered = 0;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileOutput)
};

} // namespace veltrane::render

/*
 * Collects writes to a file descriptor in a 64 KiB buffer and remembers the first error, so a
 * failure in the middle of a long render can still be reported at the end. Streams from borrow
 * forward to the same object and share its buffer and position. finish belongs after the last
 * write, since it writes out what is still buffered and syncs the file.
 */
#include "tools/CheckedFileOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace veltrane::render
{
namespace
{
constexpr size_t bufferSize = 1 << 16;

// Owns nothing: deleting it neither flushes nor closes, and the target must outlive it.
class BorrowedOutput : public juce::OutputStream
{
public:
    explicit BorrowedOutput (CheckedFileOutput& t) : target (t) {}
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t bytes) override { return target.write (data, bytes); }

private:
    CheckedFileOutput& target;
};
} // namespace

CheckedFileOutput::CheckedFileOutput (int descriptor) : fd (descriptor), buffer (bufferSize)
{
    if (fd < 0)
        firstError = EBADF;
}

juce::String CheckedFileOutput::getError() const
{
    return firstError != 0 ? juce::String (std::strerror (firstError)) : juce::String();
}

// Later errors often just follow from the first, so that one is kept. Returns false so callers can
// pass it straight on.
bool CheckedFileOutput::failWith (int error)
{
    if (firstError == 0)
        firstError = error;
    return false;
}

bool CheckedFileOutput::writeBuffer()
{
    size_t done = 0;
    while (done < buffered)
    {
        // The system may take fewer bytes than offered, so the loop goes on from where it stopped.
        // A result of zero sets no errno and is recorded as a full disk.
        const auto n = ::write (fd, buffer.data() + done, buffered - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            buffered = 0; // what did not fit is lost; the error stays
            return failWith (n < 0 ? errno : ENOSPC);
        }
        done += (size_t) n;
    }
    buffered = 0;
    return true;
}

void CheckedFileOutput::flush()
{
    if (fd >= 0 && buffered > 0)
        writeBuffer();
}

bool CheckedFileOutput::setPosition (juce::int64 newPosition)
{
    if (fd < 0 || newPosition < 0)
        return false;
    if (newPosition == position)
        return true;
    // Buffered bytes belong at the old position, so they must go out before the seek. position
    // already counts them, running ahead of the descriptor's own offset by that amount.
    if (buffered > 0 && ! writeBuffer())
        return false;
    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        return failWith (errno);
    position = newPosition;
    return true;
}

bool CheckedFileOutput::write (const void* data, size_t bytes)
{
    if (fd < 0 || firstError != 0)
        return false;
    const auto* bytesIn = static_cast<const char*> (data);
    while (bytes > 0)
    {
        // Starting empty, 100000 bytes fill the buffer once, write out 65536 and leave 34464
        // waiting.
        if (buffered == buffer.size() && ! writeBuffer())
            return false;
        const size_t n = std::min (bytes, buffer.size() - buffered);
        std::memcpy (buffer.data() + buffered, bytesIn, n);
        buffered += n;
        bytesIn += n;
        bytes -= n;
        position += (juce::int64) n;
    }
    return true;
}

juce::String CheckedFileOutput::finish()
{
    if (fd >= 0)
    {
        if (buffered > 0)
            writeBuffer();
        // A network or quota-limited disk may only now report that the data did not fit.
        if (::fsync (fd) != 0 && errno != EINVAL)
            failWith (errno);
    }
    return getError();
}

std::unique_ptr<juce::OutputStream> CheckedFileOutput::borrow()
{
    return std::make_unique<BorrowedOutput> (*this);
}

} // namespace veltrane::render

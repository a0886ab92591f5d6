/*
 * Passes every call on to the wrapped stream and remembers two signs of running out. The flags
 * only ever go from false to true until forget() clears both; seeking leaves them alone.
 */
#include "tools/WatchedInput.h"

namespace veltrane::render
{

WatchedInput::WatchedInput (std::unique_ptr<juce::InputStream> s) : source (std::move (s))
{
}

void WatchedInput::forget()
{
    readFellShort = askedAtEnd = false;
}

juce::int64 WatchedInput::getTotalLength()
{
    return source->getTotalLength();
}

bool WatchedInput::isExhausted()
{
    const bool exhausted = source->isExhausted();
    askedAtEnd = askedAtEnd || exhausted;
    return exhausted;
}

int WatchedInput::read (void* destination, int bytes)
{
    const int got = source->read (destination, bytes);
    // A failed read that returns a negative count is recorded as well.
    readFellShort = readFellShort || got < bytes;
    return got;
}

juce::int64 WatchedInput::getPosition()
{
    return source->getPosition();
}

bool WatchedInput::setPosition (juce::int64 position)
{
    return source->setPosition (position);
}

} // namespace veltrane::render

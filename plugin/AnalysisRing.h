#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>

namespace veltrane
{

// The output samples the audio thread hands to the editor's analyser. One
// writer (the audio thread) and one reader (the message thread); both sides
// are lock-free and allocation-free. It holds one sample less than its size:
// a full ring drops what the reader has not made room for.
class AnalysisRing
{
public:
    static constexpr int size = 8192;

    // Writer: appends what fits and returns how many samples that was.
    int write (const float* samples, int count) noexcept
    {
        const auto scope = fifo.write (count);
        std::copy (samples, samples + scope.blockSize1, buffer.begin() + scope.startIndex1);
        std::copy (samples + scope.blockSize1, samples + scope.blockSize1 + scope.blockSize2, buffer.begin() + scope.startIndex2);
        return scope.blockSize1 + scope.blockSize2;
    }

    // Reader: hands what was waiting when it was called to take (const float*, int),
    // oldest first, in at most two runs, and returns the number of samples.
    template <typename Take>
    int read (Take&& take)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        if (scope.blockSize1 > 0)
            take (buffer.data() + scope.startIndex1, scope.blockSize1);
        if (scope.blockSize2 > 0)
            take (buffer.data() + scope.startIndex2, scope.blockSize2);
        return scope.blockSize1 + scope.blockSize2;
    }

    // Reader: drops everything waiting.
    void skip() noexcept { fifo.finishedRead (fifo.getNumReady()); }

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    int getFreeSpace() const noexcept { return fifo.getFreeSpace(); }

private:
    juce::AbstractFifo fifo { size };
    std::array<float, size> buffer {};
};

} // namespace veltrane

#pragma once

// Watches one thread for the things the audio thread must never do: allocate,
// free, lock a mutex or wait on a semaphore or condition. The test binary
// replaces the global operator new/delete (every form) and interposes the C
// allocator and the pthread locking calls; they count only on a thread that is
// armed, so the rest of the test runs normally.

#include <cstdint>
#include <string>

namespace veltrane::test
{

struct AudioThreadReport
{
    std::int64_t allocations = 0;   // operator new (any form), malloc, calloc, realloc, aligned allocations
    std::int64_t deallocations = 0; // operator delete (any form), free of a non-null pointer
    std::int64_t locks = 0;         // mutex, rwlock, spinlock, semaphore and condition waits
    std::string firstViolation;     // what it was and where, for the failure message

    bool clean() const { return allocations == 0 && deallocations == 0 && locks == 0; }
    std::string describe() const;
};

// Arms the calling thread on construction; finish() (or the destructor) disarms
// it. Gtest assertions allocate: make them only after finish().
class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();
    AudioThreadGuard (const AudioThreadGuard&) = delete;
    AudioThreadGuard& operator= (const AudioThreadGuard&) = delete;

    AudioThreadReport finish();

    // Under AddressSanitizer or ThreadSanitizer their runtime owns malloc and
    // the pthread calls, so only operator new/delete are watched there.
    static bool watchesCAllocator();
    static bool watchesLocks();

private:
    bool armed = false;
};

} // namespace veltrane::test

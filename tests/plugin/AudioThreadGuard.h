#pragma once

// Watches one thread for the things the audio thread must never do: allocate,
// free, lock a mutex, wait on a semaphore or condition, or make the common
// blocking system calls (file and socket I/O, sleeping, yielding, polling). The test binary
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
    std::int64_t systemCalls = 0;   // read, write, open, close, ioctl, poll, select, sleeps, sched_yield
    std::string firstViolation;     // what it was and where, for the failure message

    bool clean() const { return allocations == 0 && deallocations == 0 && locks == 0 && systemCalls == 0; }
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

    // Under AddressSanitizer or ThreadSanitizer their runtime owns malloc, and
    // ThreadSanitizer the pthread and I/O calls too: there only what is not
    // theirs is watched.
    static bool watchesCAllocator();
    static bool watchesLocks(); // and the system calls

private:
    bool armed = false;
};

} // namespace veltrane::test

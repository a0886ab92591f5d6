/*
 * Puts wrappers in front of the global operator new and delete, the C allocator, the pthread and
 * semaphore waits and a set of I/O calls; a wrapper reports to note() and then forwards to the
 * real routine. note() counts when the calling thread's own watch record is armed, and for the
 * first event it also keeps the name and a raw stack. AudioThreadGuard resets and arms that
 * record, and finish() disarms it before turning it into an AudioThreadReport. The record is
 * thread_local, so the guard must be built and finished on the thread that runs the code under
 * test.
 */
#include "AudioThreadGuard.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTRANE_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define VELTRANE_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTRANE_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VELTRANE_TSAN 1
#endif

// The sanitizer runtimes own malloc (both) and the pthread calls (ThreadSanitizer);
// replacing them there would hide memory from AddressSanitizer or locks from
// ThreadSanitizer's race detection.
#if defined(VELTRANE_ASAN) || defined(VELTRANE_TSAN)
#define VELTRANE_WATCH_C_ALLOCATOR 0
#else
#define VELTRANE_WATCH_C_ALLOCATOR 1
#endif
#if defined(VELTRANE_TSAN)
#define VELTRANE_WATCH_LOCKS 0
#else
#define VELTRANE_WATCH_LOCKS 1
#endif

namespace
{
// Bounds the stored stack; a deeper one loses its outermost callers. finish() skips two frames, so
// at most 22 of the 24 are printed.
constexpr int maxFrames = 24;

// Trivial and constant-initialised, so reaching it from inside malloc costs no
// allocation and no TLS initialisation call.
struct ThreadWatch
{
    bool armed;
    // Set while note() is working, so that an interposed function reached from backtrace() is
    // neither counted nor allowed to recurse into note().
    bool busy;
    std::int64_t allocations;
    std::int64_t deallocations;
    std::int64_t locks;
    std::int64_t systemCalls;
    // Points at a string literal passed in by a wrapper, so keeping it needs no copy and no
    // allocation. Null means nothing has been caught since the last reset.
    const char* firstKind;
    void* frames[maxFrames];
    int numFrames;
};

// The empty braces zero the record, so a new thread starts unarmed and its calls pass straight
// through.
thread_local ThreadWatch watch {};

// Selects the counter an event goes to. Condition and semaphore waits are filed under lock, while
// sleeps and sched_yield are filed under systemCall.
enum class Kind
{
    allocation,
    deallocation,
    lock,
    systemCall
};

// Wrappers call this before the real routine, so an attempt counts even if it then fails, and a
// wait is recorded before it blocks. It must not allocate through an unguarded path, because
// malloc itself calls it.
void note (Kind kind, const char* what) noexcept
{
    auto& w = watch;
    // An unarmed thread leaves here with nothing changed, which is what lets the rest of the
    // process use the same wrappers.
    if (! w.armed || w.busy)
        return;
    w.busy = true;
    if (kind == Kind::allocation)
        ++w.allocations;
    else if (kind == Kind::deallocation)
        ++w.deallocations;
    else if (kind == Kind::lock)
        ++w.locks;
    else
        ++w.systemCalls;
    // Later events raise their counter but keep the first name and stack, since the first one is
    // what the failure message reports.
    if (w.firstKind == nullptr)
    {
        w.firstKind = what;
        // Captures bare return addresses. Turning them into text allocates, so that is left to
        // finish(), which runs disarmed.
        w.numFrames = backtrace (w.frames, maxFrames);
    }
    w.busy = false;
}

#if VELTRANE_WATCH_C_ALLOCATOR
// glibc's own entry points to its allocator. Calling malloc by its public name from the wrappers
// below would enter the wrapper again without end.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

// The raw helpers go round note(), so one operator new counts once under its own name and not a
// second time as malloc.
void* rawMalloc (size_t n) noexcept { return __libc_malloc (n); }
void* rawAligned (size_t alignment, size_t n) noexcept { return __libc_memalign (alignment, n); }
void rawFree (void* p) noexcept { __libc_free (p); }
#else
// With a sanitizer active malloc is not replaced here, so the standard call goes to the
// sanitizer's allocator and is not counted twice either.
void* rawMalloc (size_t n) noexcept
{
    return std::malloc (n);
}
void* rawAligned (size_t alignment, size_t n) noexcept
{
    void* p = nullptr;
    // posix_memalign reports failure through its return code, which is turned into the null
    // pointer that the callers test for. It also rejects alignments below the size of a pointer,
    // hence the max.
    return posix_memalign (&p, std::max (alignment, sizeof (void*)), n) == 0 ? p : nullptr;
}
void rawFree (void* p) noexcept { std::free (p); }
#endif

// Common path of the operator new forms. An alignment of 0 stands for a form that was given none.
void* allocateOrNull (size_t n, size_t alignment, const char* what) noexcept
{
    note (Kind::allocation, what);
    // operator new must return a non-null pointer even for zero bytes, while malloc(0) may return
    // null, which allocateOrThrow would take for a failure.
    if (n == 0)
        n = 1;
    // An alignment malloc already provides needs no special call: where max_align_t is 16, a
    // request for 16 goes to rawMalloc and one for 64 to rawAligned. Blocks from both are released
    // by rawFree.
    return alignment > alignof (std::max_align_t) ? rawAligned (alignment, n) : rawMalloc (n);
}

// Follows the standard contract for a throwing operator new: call the new-handler and try again
// until memory is found, the handler leaves by throwing or ending the program, or no handler is
// installed. A retry passes through note() again, so one failing new can count more than once.
void* allocateOrThrow (size_t n, size_t alignment, const char* what)
{
    for (;;)
    {
        if (void* p = allocateOrNull (n, alignment, what))
            return p;
        // Read again on each turn, because a handler may install another one or remove itself
        // before it returns.
        auto handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// Common path of the operator delete forms. Deleting null is a no-op, so it returns before
// anything is counted.
void release (void* p, const char* what) noexcept
{
    if (p == nullptr)
        return;
    note (Kind::deallocation, what);
    rawFree (p);
}
} // namespace

// ---- operator new / delete, every replaceable form ---------------------------

void* operator new (size_t n) { return allocateOrThrow (n, 0, "operator new"); }
void* operator new[] (size_t n) { return allocateOrThrow (n, 0, "operator new[]"); }
// The nothrow forms use allocateOrNull directly: one attempt, no new-handler, and null on failure.
void* operator new (size_t n, const std::nothrow_t&) noexcept { return allocateOrNull (n, 0, "operator new (nothrow)"); }
void* operator new[] (size_t n, const std::nothrow_t&) noexcept { return allocateOrNull (n, 0, "operator new[] (nothrow)"); }
// std::align_val_t is a scoped enum, so its value has to be cast before it can be passed on as a
// number.
void* operator new (size_t n, std::align_val_t a) { return allocateOrThrow (n, (size_t) a, "operator new (aligned)"); }
void* operator new[] (size_t n, std::align_val_t a) { return allocateOrThrow (n, (size_t) a, "operator new[] (aligned)"); }
void* operator new (size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateOrNull (n, (size_t) a, "operator new (aligned, nothrow)"); }
void* operator new[] (size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateOrNull (n, (size_t) a, "operator new[] (aligned, nothrow)"); }

void operator delete (void* p) noexcept { release (p, "operator delete"); }
void operator delete[] (void* p) noexcept { release (p, "operator delete[]"); }
// The size and alignment passed to the delete forms are ignored: the allocator finds what it needs
// from the pointer, for aligned blocks as well. The forms differ just in the name they report.
void operator delete (void* p, size_t) noexcept { release (p, "operator delete (sized)"); }
void operator delete[] (void* p, size_t) noexcept { release (p, "operator delete[] (sized)"); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p, "operator delete (nothrow)"); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p, "operator delete[] (nothrow)"); }
void operator delete (void* p, std::align_val_t) noexcept { release (p, "operator delete (aligned)"); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p, "operator delete[] (aligned)"); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { release (p, "operator delete (sized, aligned)"); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { release (p, "operator delete[] (sized, aligned)"); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, "operator delete (aligned, nothrow)"); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, "operator delete[] (aligned, nothrow)"); }

// ---- the C allocator: JUCE's HeapBlock and AudioBuffer allocate through it ----

#if VELTRANE_WATCH_C_ALLOCATOR
extern "C"
{
    void* malloc (size_t n)
    {
        note (Kind::allocation, "malloc");
        return __libc_malloc (n);
    }

    // Hands both factors on unmultiplied, so that glibc's own check for an overflowing product
    // still applies.
    void* calloc (size_t count, size_t n)
    {
        note (Kind::allocation, "calloc");
        return __libc_calloc (count, n);
    }

    // Counts as one allocation whatever it does, including when it moves the block and gives up
    // the old one or shrinks it in place.
    void* realloc (void* p, size_t n)
    {
        note (Kind::allocation, "realloc");
        return __libc_realloc (p, n);
    }

    // Null is forwarded but not counted, matching release().
    void free (void* p)
    {
        if (p != nullptr)
            note (Kind::deallocation, "free");
        __libc_free (p);
    }

    void* aligned_alloc (size_t alignment, size_t n)
    {
        note (Kind::allocation, "aligned_alloc");
        return __libc_memalign (alignment, n);
    }

    void* memalign (size_t alignment, size_t n)
    {
        note (Kind::allocation, "memalign");
        return __libc_memalign (alignment, n);
    }

    int posix_memalign (void** result, size_t alignment, size_t n)
    {
        note (Kind::allocation, "posix_memalign");
        // The alignment must be a power of two and at least pointer-sized. The mask test clears
        // the lowest set bit: 64 & 63 is 0 and passes, while 24 & 23 is 16 and is refused. A
        // refused call has already been counted.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        void* p = __libc_memalign (alignment, n);
        // Errors come back as the return value, and the caller's pointer keeps its old content.
        if (p == nullptr)
            return 12; // ENOMEM
        *result = p;
        return 0;
    }
}
#endif

// ---- locks, waits and system calls ----------------------------------------------------------

#if VELTRANE_WATCH_LOCKS
namespace
{
// dlsym takes only glibc's internal locks, so resolving lazily cannot recurse.
template <typename Fn>
Fn nextSymbol (Fn& cache, const char* name) noexcept
{
    // Looks the symbol up on the first call and keeps it in the caller's static. RTLD_NEXT
    // searches the objects loaded after this one, so it finds the library's function and not the
    // wrapper asking for it.
    if (cache == nullptr)
        cache = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    return cache;
}
} // namespace

// The parenthesised params serve twice, as the wrapper's parameter list and as the type of the
// function pointer, and #name is both the reported label and the symbol to look up. Each expansion
// has its own static pointer, so a symbol is resolved once per wrapped function.
#define VELTRANE_INTERPOSE_AS(kind, ret, name, params, args) \
    extern "C" ret name params                               \
    {                                                        \
        note (kind, #name);                                  \
        static ret (*real) params = nullptr;                 \
        return nextSymbol (real, #name) args;                \
    }
#define VELTRANE_INTERPOSE(ret, name, params, args) VELTRANE_INTERPOSE_AS (Kind::lock, ret, name, params, args)
#define VELTRANE_SYSCALL(ret, name, params, args) VELTRANE_INTERPOSE_AS (Kind::systemCall, ret, name, params, args)

// The try variants count whether or not they get the lock. Unlocking and signalling are not in the
// list, so a lock and unlock pair counts as one.
VELTRANE_INTERPOSE (int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
VELTRANE_INTERPOSE (int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
VELTRANE_INTERPOSE (int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
VELTRANE_INTERPOSE (int, pthread_mutex_clocklock, (pthread_mutex_t * m, clockid_t c, const struct timespec* t), (m, c, t))
VELTRANE_INTERPOSE (int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
VELTRANE_INTERPOSE (int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
VELTRANE_INTERPOSE (int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l))
VELTRANE_INTERPOSE (int, pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l))
VELTRANE_INTERPOSE (int, pthread_rwlock_timedrdlock, (pthread_rwlock_t * l, const struct timespec* t), (l, t))
VELTRANE_INTERPOSE (int, pthread_rwlock_timedwrlock, (pthread_rwlock_t * l, const struct timespec* t), (l, t))
VELTRANE_INTERPOSE (int, pthread_spin_lock, (pthread_spinlock_t * l), (l))
VELTRANE_INTERPOSE (int, pthread_spin_trylock, (pthread_spinlock_t * l), (l))
VELTRANE_INTERPOSE (int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
VELTRANE_INTERPOSE (int, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
VELTRANE_INTERPOSE (int, pthread_cond_clockwait, (pthread_cond_t * c, pthread_mutex_t* m, clockid_t k, const struct timespec* t), (c, m, k, t))
VELTRANE_INTERPOSE (int, sem_wait, (sem_t * s), (s))
VELTRANE_INTERPOSE (int, sem_trywait, (sem_t * s), (s))
VELTRANE_INTERPOSE (int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))

VELTRANE_SYSCALL (ssize_t, read, (int fd, void* b, size_t n), (fd, b, n))
VELTRANE_SYSCALL (ssize_t, write, (int fd, const void* b, size_t n), (fd, b, n))
VELTRANE_SYSCALL (int, close, (int fd), (fd))
VELTRANE_SYSCALL (int, poll, (struct pollfd * f, nfds_t n, int t), (f, n, t))
VELTRANE_SYSCALL (int, select, (int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t), (n, r, w, e, t))
VELTRANE_SYSCALL (int, nanosleep, (const struct timespec* t, struct timespec* rest), (t, rest))
VELTRANE_SYSCALL (int, clock_nanosleep, (clockid_t c, int f, const struct timespec* t, struct timespec* rest), (c, f, t, rest))
VELTRANE_SYSCALL (int, usleep, (useconds_t u), (u))
VELTRANE_SYSCALL (int, sched_yield, (), ())

// The variadic ones forward their one optional argument.
extern "C" int open (const char* path, int flags, ...)
{
    note (Kind::systemCall, "open");
    va_list args;
    va_start (args, flags);
    const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (args, mode_t) : (mode_t) 0;
    va_end (args);
    static int (*real) (const char*, int, ...) = nullptr;
    // The mode goes along on each call, as 0 when it was not read; open uses it when the flags
    // make it create a file.
    return nextSymbol (real, "open") (path, flags, mode);
}

extern "C" int openat (int dir, const char* path, int flags, ...)
{
    note (Kind::systemCall, "openat");
    va_list args;
    va_start (args, flags);
    const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (args, mode_t) : (mode_t) 0;
    va_end (args);
    static int (*real) (int, const char*, int, ...) = nullptr;
    return nextSymbol (real, "openat") (dir, path, flags, mode);
}

extern "C" int ioctl (int fd, unsigned long request, ...)
{
    note (Kind::systemCall, "ioctl");
    va_list args;
    va_start (args, request);
    // Nothing in the call tells what type the third argument has, so it is carried through as a
    // pointer-sized value and not interpreted.
    void* argument = va_arg (args, void*);
    va_end (args);
    static int (*real) (int, unsigned long, ...) = nullptr;
    return nextSymbol (real, "ioctl") (fd, request, argument);
}

#undef VELTRANE_SYSCALL
#undef VELTRANE_INTERPOSE
#undef VELTRANE_INTERPOSE_AS
#endif

// ---- the guard ------------------------------------------------------------------

namespace veltrane::test
{

// Builds strings and therefore allocates, so call it disarmed. The part after "first" holds the
// stack as further lines and is left out when nothing was caught.
std::string AudioThreadReport::describe() const
{
    return std::to_string (allocations) + " allocation(s), " + std::to_string (deallocations)
           + " deallocation(s), " + std::to_string (locks) + " lock/wait call(s), " + std::to_string (systemCalls)
           + " system call(s) on the audio thread"
           + (firstViolation.empty() ? std::string() : "; first: " + firstViolation);
}

AudioThreadGuard::AudioThreadGuard()
{
    // The first backtrace() loads the unwinder, which allocates: do it unarmed.
    void* warmUp[2];
    backtrace (warmUp, 2);
    // The record outlives the guard, so an earlier guard's results on this thread are cleared
    // here. For the same reason two guards alive on one thread would share one set of counts.
    watch.allocations = watch.deallocations = watch.locks = watch.systemCalls = 0;
    watch.firstKind = nullptr;
    watch.numFrames = 0;
    watch.busy = false;
    // Arming comes last, so nothing the constructor itself does is counted.
    watch.armed = armed = true;
}

// Covers a scope left without finish(), such as an early return or an exception. The counts stay
// in the record until the next guard clears them.
AudioThreadGuard::~AudioThreadGuard()
{
    watch.armed = false;
}

AudioThreadReport AudioThreadGuard::finish()
{
    // Disarm before anything else: the report's strings and backtrace_symbols() allocate, and
    // would otherwise show up as violations of the code under test.
    watch.armed = armed = false;
    AudioThreadReport report;
    report.allocations = watch.allocations;
    report.deallocations = watch.deallocations;
    report.locks = watch.locks;
    report.systemCalls = watch.systemCalls;
    if (watch.firstKind != nullptr)
    {
        report.firstViolation = watch.firstKind;
        // Returns null when it cannot get memory; the report then names the first call without a
        // stack.
        if (char** symbols = backtrace_symbols (watch.frames, watch.numFrames))
        {
            // Frame 0 and 1 are note() and the interposer itself.
            for (int i = 2; i < watch.numFrames; ++i)
                report.firstViolation += std::string ("\n    ") + symbols[i];
            // The strings live in the same block as the pointer array, so this one free releases
            // them together.
            std::free (symbols);
        }
    }
    return report;
}

// Lets a test find out at run time what this build can count, so that it does not expect events
// from wrappers that were compiled out.
bool AudioThreadGuard::watchesCAllocator() { return VELTRANE_WATCH_C_ALLOCATOR != 0; }
bool AudioThreadGuard::watchesLocks() { return VELTRANE_WATCH_LOCKS != 0; }

} // namespace veltrane::test

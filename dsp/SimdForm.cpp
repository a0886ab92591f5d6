/*
 * Picks at run time which instruction-set form of the signal kernels is used, and hands out
 * pointers to them. One atomic holds the form: it starts as the widest one detected, and
 * useSimdForm() can replace it with another supported one. The lookup functions consult it when
 * called and return a kernel from the AVX2 or AVX-512 tables, or null when no wide kernel serves
 * the request. Null is an ordinary answer: BasicOversamplingChain then falls back to its generic
 * kernels.
 */
#include "dsp/SimdForm.h"

#include "dsp/AirVoices.h"
#include "dsp/ChannelKernel.h"
#include "dsp/HalfBandWide.h"
#include "dsp/HarmonicMeter.h"
#include "dsp/LaneShaper.h"

#include <array>
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#define VELTRANE_X86 1
#else
#define VELTRANE_X86 0
#endif

namespace veltrane::dsp
{

#if VELTRANE_X86
// In HalfBandAvx2.cpp, built for AVX2.
namespace halfband::avx2
{
// The outer index is chains - 1 and the inner one is the section count itself, hence kMaxCoefs + 1
// entries, so that a count of 0 has a slot too.
extern const std::array<WideUpRun, HalfBandCoefs::kMaxCoefs + 1> kUpRuns[kMaxWideChains];
extern const std::array<WideDownRun, HalfBandCoefs::kMaxCoefs + 1> kDownRuns[kMaxWideChains];
} // namespace halfband::avx2
// In HalfBandAvx512.cpp, built for AVX-512.
namespace halfband::avx512
{
extern const std::array<WideUpRun, HalfBandCoefs::kMaxCoefs + 1> kUpRuns[kMaxWideChains];
extern const std::array<WideDownRun, HalfBandCoefs::kMaxCoefs + 1> kDownRuns[kMaxWideChains];
extern const WideUpPairRun kUpPairRuns[kMaxWideChains];
extern const WideDownPairRun kDownPairRuns[kMaxWideChains];
} // namespace halfband::avx512
namespace lanecurves::avx2
{
extern const std::array<PackRun, kNumSaturationTypes * kNumSaturationTypes> kPackRuns;
extern const std::array<WholeRun, kNumSaturationTypes> kWholeRuns;
} // namespace lanecurves::avx2
namespace lanecurves::avx512
{
extern const std::array<PackRun, kNumSaturationTypes * kNumSaturationTypes> kPackRuns;
} // namespace lanecurves::avx512
namespace meter::avx2
{
extern const WideDetectorRun kTrackDetectors;
extern const WidePowerRun kTrackPowers;
} // namespace meter::avx2
namespace tails::avx2
{
extern const WideTailsRun kTailsPair;
extern const WideTailsRun kTailsTriple;
extern const WideSettledRun kSettledPair;
extern const WideSettledRun kSettledTriple;
} // namespace tails::avx2
namespace airvoices::avx2
{
extern const WideRun kVoices;
extern const WideDetectors kDetectors;
} // namespace airvoices::avx2
#endif

namespace
{
SimdForm widestSupported() noexcept
{
#if VELTRANE_X86
    // Both extensions are required; a processor with AVX-512F but without VL drops to the AVX2
    // test.
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl"))
        return SimdForm::avx512;
    return __builtin_cpu_supports ("avx2") ? SimdForm::avx2 : SimdForm::sse;
#else
    return SimdForm::scalar;
#endif
}

// Chosen once, before any audio runs (the engine's constructor asks).
std::atomic<SimdForm>& form() noexcept
{
    // The function-local static runs the detection once, on the first call from whichever thread.
    // Returning a reference lets the readers and useSimdForm() share the one object.
    static std::atomic<SimdForm> chosen { widestSupported() };
    return chosen;
}

// Whether the half-band tables hold a kernel for a call.
[[maybe_unused]] bool wideServes (int chains, int count) noexcept
{
    return chains >= 1 && chains <= halfband::kMaxWideChains && count >= 0 && count <= HalfBandCoefs::kMaxCoefs;
}
} // namespace

// Relaxed order suffices because the value stands alone: the tables it selects are constants, not
// data published by the store.
SimdForm activeSimdForm() noexcept { return form().load (std::memory_order_relaxed); }

bool simdFormSupported (SimdForm f) noexcept
{
#if VELTRANE_X86
    const SimdForm widest = widestSupported();
    // This is a list of accepted forms, not a ranking: scalar is refused on x86, just as sse is
    // refused elsewhere.
    return f == SimdForm::sse || (f == SimdForm::avx2 && widest != SimdForm::sse) || (f == SimdForm::avx512 && widest == SimdForm::avx512);
#else
    return f == SimdForm::scalar;
#endif
}

const char* simdFormName (SimdForm f) noexcept
{
    switch (f)
    {
        case SimdForm::avx512: return "AVX512";
        case SimdForm::avx2: return "AVX2";
        case SimdForm::sse: return "SSE";
        default: return "scalar";
    }
}

// A refused form leaves the current one in place. Pointers fetched earlier are unaffected by a
// change, which shows at the next lookup.
bool useSimdForm (SimdForm f) noexcept
{
    if (! simdFormSupported (f))
        return false;
    form().store (f, std::memory_order_relaxed);
    return true;
}

#if VELTRANE_X86
// The AVX-512 form runs every AVX2 kernel but the half-band stages' and the paired curves'.
#define VELTRANE_WHEN_AVX2(pointer) (activeSimdForm() >= SimdForm::avx2 ? (pointer) : nullptr)
#else
#define VELTRANE_WHEN_AVX2(pointer) nullptr
#endif

const lanecurves::PackRun* lanecurves::widePackRuns() noexcept
{
#if VELTRANE_X86
    // AVX-512 has its own table of paired curves; the other forms go on to the macro, which yields
    // null below AVX2.
    if (activeSimdForm() == SimdForm::avx512)
        return avx512::kPackRuns.data();
#endif
    return VELTRANE_WHEN_AVX2 (avx2::kPackRuns.data());
}

const lanecurves::WholeRun* lanecurves::wideWholeRuns() noexcept
{
    return VELTRANE_WHEN_AVX2 (avx2::kWholeRuns.data());
}

WideDetectorRun wideDetectorRun() noexcept { return VELTRANE_WHEN_AVX2 (meter::avx2::kTrackDetectors); }
WidePowerRun widePowerRun() noexcept { return VELTRANE_WHEN_AVX2 (meter::avx2::kTrackPowers); }

WideTailsRun wideTailsRun (int packs) noexcept
{
    // Kernels exist for two or three packs; a single pack gets null even on AVX2.
    return packs == 2 || packs == 3 ? VELTRANE_WHEN_AVX2 (packs == 2 ? tails::avx2::kTailsPair : tails::avx2::kTailsTriple)
                                    : nullptr;
}

WideSettledRun wideSettledRun (int packs) noexcept
{
    return packs == 2 || packs == 3
               ? VELTRANE_WHEN_AVX2 (packs == 2 ? tails::avx2::kSettledPair : tails::avx2::kSettledTriple)
               : nullptr;
}

// Names in these two bodies are looked up in airvoices first, so avx2 here means airvoices::avx2.
airvoices::WideRun airvoices::wideRun() noexcept { return VELTRANE_WHEN_AVX2 (avx2::kVoices); }
airvoices::WideDetectors airvoices::wideDetectors() noexcept { return VELTRANE_WHEN_AVX2 (avx2::kDetectors); }

// Sixteen lanes hold one section of three chains, and 32 registers the
// memories of eight sections.
bool halfband::wideSideBySide (int count) noexcept { return activeSimdForm() == SimdForm::avx512 && count <= 8; }

halfband::WideUpPairRun halfband::wideUpPairRun (int chains, int first, int second) noexcept
{
#if VELTRANE_X86
    // A joint kernel needs two adjacent stages of three sections each. With stages designed for 8,
    // 4, 3 and 3 coefficients, that is the last two of a four-stage chain; for other pairs the
    // caller gets null and runs one stage at a time.
    if (activeSimdForm() == SimdForm::avx512 && chains >= 1 && chains <= kMaxWideChains && first == 3 && second == 3)
        return avx512::kUpPairRuns[chains - 1];
#endif
    (void) chains, (void) first, (void) second;
    return nullptr;
}

halfband::WideDownPairRun halfband::wideDownPairRun (int chains, int upper, int lower) noexcept
{
#if VELTRANE_X86
    // Here upper is the higher-rate stage, which decimation runs first.
    if (activeSimdForm() == SimdForm::avx512 && chains >= 1 && chains <= kMaxWideChains && upper == 3 && lower == 3)
        return avx512::kDownPairRuns[chains - 1];
#endif
    (void) chains, (void) upper, (void) lower;
    return nullptr;
}

halfband::WideUpRun halfband::wideUpRun (int chains, int count) noexcept
{
    // The range test has to precede the lookup, since both values index the tables: three chains
    // of four sections read kUpRuns[2][4].
    if (! wideServes (chains, count))
        return nullptr;
#if VELTRANE_X86
    if (activeSimdForm() == SimdForm::avx512)
        return avx512::kUpRuns[chains - 1][(std::size_t) count];
#endif
    return VELTRANE_WHEN_AVX2 (avx2::kUpRuns[chains - 1][(std::size_t) count]);
}

halfband::WideDownRun halfband::wideDownRun (int chains, int count) noexcept
{
    if (! wideServes (chains, count))
        return nullptr;
#if VELTRANE_X86
    if (activeSimdForm() == SimdForm::avx512)
        return avx512::kDownRuns[chains - 1][(std::size_t) count];
#endif
    return VELTRANE_WHEN_AVX2 (avx2::kDownRuns[chains - 1][(std::size_t) count]);
}

} // namespace veltrane::dsp

#include "dsp/SimdForm.h"

#include "dsp/ChannelKernel.h"
#include "dsp/HalfBandWide.h"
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
extern const std::array<WideUpRun, HalfBandCoefs::kMaxCoefs + 1> kUpRuns[kMaxWideChains];
extern const std::array<WideDownRun, HalfBandCoefs::kMaxCoefs + 1> kDownRuns[kMaxWideChains];
} // namespace halfband::avx2
namespace lanecurves::avx2
{
extern const std::array<PairRun, kNumSaturationTypes> kQuadRuns[2];
} // namespace lanecurves::avx2
namespace tails::avx2
{
extern const WideTailsRun kTailsPair;
} // namespace tails::avx2
#endif

namespace
{
SimdForm widestSupported() noexcept
{
#if VELTRANE_X86
    return __builtin_cpu_supports ("avx2") ? SimdForm::avx2 : SimdForm::sse;
#else
    return SimdForm::scalar;
#endif
}

// Chosen once, before any audio runs (the engine's constructor asks).
std::atomic<SimdForm>& form() noexcept
{
    static std::atomic<SimdForm> chosen { widestSupported() };
    return chosen;
}

// Whether the AVX2 tables serve a call.
bool wideServes (int chains, int count) noexcept
{
    return activeSimdForm() == SimdForm::avx2 && chains >= 1 && chains <= halfband::kMaxWideChains && count >= 0
           && count <= HalfBandCoefs::kMaxCoefs;
}
} // namespace

SimdForm activeSimdForm() noexcept { return form().load (std::memory_order_relaxed); }

bool simdFormSupported (SimdForm f) noexcept
{
#if VELTRANE_X86
    return f == SimdForm::sse || (f == SimdForm::avx2 && widestSupported() == SimdForm::avx2);
#else
    return f == SimdForm::scalar;
#endif
}

const char* simdFormName (SimdForm f) noexcept
{
    switch (f)
    {
        case SimdForm::avx2: return "AVX2";
        case SimdForm::sse: return "SSE";
        default: return "scalar";
    }
}

bool useSimdForm (SimdForm f) noexcept
{
    if (! simdFormSupported (f))
        return false;
    form().store (f, std::memory_order_relaxed);
    return true;
}

const lanecurves::PairRun* lanecurves::widePairRuns (int pair) noexcept
{
#if VELTRANE_X86
    if (activeSimdForm() == SimdForm::avx2 && (pair == 0 || pair == 1))
        return avx2::kQuadRuns[pair].data();
#endif
    (void) pair;
    return nullptr;
}

WideTailsRun wideTailsRun() noexcept
{
#if VELTRANE_X86
    if (activeSimdForm() == SimdForm::avx2)
        return tails::avx2::kTailsPair;
#endif
    return nullptr;
}

halfband::WideUpRun halfband::wideUpRun (int chains, int count) noexcept
{
#if VELTRANE_X86
    if (wideServes (chains, count))
        return avx2::kUpRuns[chains - 1][(std::size_t) count];
#endif
    return nullptr;
}

halfband::WideDownRun halfband::wideDownRun (int chains, int count) noexcept
{
#if VELTRANE_X86
    if (wideServes (chains, count))
        return avx2::kDownRuns[chains - 1][(std::size_t) count];
#endif
    return nullptr;
}

} // namespace veltrane::dsp

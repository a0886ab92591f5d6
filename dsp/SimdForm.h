#pragma once

// Which vector form of the engine's kernels runs: chosen once from what the
// processor supports, the widest first. Every form computes the same bits.

namespace veltrane::dsp
{

enum class SimdForm
{
    scalar, // no x86 vector unit: the generic lane code
    sse,    // four lanes, x86-64's baseline
    avx2,   // the half-band stages with eight lanes
    avx512, // the AVX2 form, with the half-band stages and the paired curves in sixteen lanes
};

SimdForm activeSimdForm() noexcept;
bool simdFormSupported (SimdForm form) noexcept;
const char* simdFormName (SimdForm form) noexcept;

// For tests and benchmarks: runs the given form from now on, if this
// processor supports it (returns false otherwise and changes nothing). Not
// for use while audio runs.
bool useSimdForm (SimdForm form) noexcept;

} // namespace veltrane::dsp

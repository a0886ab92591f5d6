// Entry point of the benchmark binary; every other file here only registers
// benchmarks. The engine's vector form in use goes into the report's context
// ("simd_form"). VELTRANE_SIMD_FORM=SSE (or AVX2, AVX512, scalar) runs another form
// the processor supports, for comparing them.

#include "dsp/SimdForm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    using veltrane::dsp::SimdForm;
    if (const char* wanted = std::getenv ("VELTRANE_SIMD_FORM"))
    {
        bool known = false;
        for (const SimdForm form : { SimdForm::scalar, SimdForm::sse, SimdForm::avx2, SimdForm::avx512 })
            if (std::strcmp (wanted, veltrane::dsp::simdFormName (form)) == 0)
            {
                known = true;
                if (! veltrane::dsp::useSimdForm (form))
                    std::fprintf (stderr, "VELTRANE_SIMD_FORM=%s: not supported here, keeping %s\n", wanted,
                                  veltrane::dsp::simdFormName (veltrane::dsp::activeSimdForm()));
            }
        if (! known)
            std::fprintf (stderr, "VELTRANE_SIMD_FORM=%s: no such form (scalar, SSE, AVX2, AVX512)\n", wanted);
    }
    benchmark::AddCustomContext ("simd_form", veltrane::dsp::simdFormName (veltrane::dsp::activeSimdForm()));

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#pragma once

// Running a stretch of a test in one vector form of the engine, and the form
// every other is compared with.

#include "dsp/SimdForm.h"

#include <gtest/gtest.h>

namespace veltrane::dsp::test
{

// The baseline of the processor family.
inline SimdForm baselineForm()
{
    return simdFormSupported (SimdForm::sse) ? SimdForm::sse : SimdForm::scalar;
}

// Switches to a form for one scope.
struct FormScope
{
    SimdForm before = activeSimdForm();
    explicit FormScope (SimdForm form) { EXPECT_TRUE (useSimdForm (form)); }
    ~FormScope() { useSimdForm (before); }
};

} // namespace veltrane::dsp::test

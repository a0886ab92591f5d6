#pragma once

// The air exciter's four voices (left mid, left high, right mid, right high)
// side by side in vector lanes: band-limit, normalise by the envelope, shape
// with Chebyshev polynomials, band-limit again. Plain data, so the generic
// pass and the AVX2 one (AirVoicesAvx2.cpp) share the layout and nothing else.

#include "dsp/Lanes.h"

namespace veltrane::dsp::airvoices
{

inline constexpr int kSections = 8;

// An envelope follower step: attack while the input is above the envelope.
inline Lanes follow (Lanes env, Lanes a, float attack, float release) noexcept
{
    return flushTiny<Tiny::rare> (a + (env - a) * pick (env < a, attack, splat (release)));
}

// One trapezoidal state-variable section of all four voices. Sections 0 and
// 5, 6 are highpasses (x - k band - low), the others lowpasses.
struct Section
{
    Lanes a1, a2, a3, k;
    Lanes s1, s2;
};

struct Bank
{
    Section sections[kSections];
    Lanes envelope;
    Lanes cubicShare, quadraticShare;
    float attack, release; // of the envelope
};

// n samples: voice i's input is left[i] in lanes 0 and 1, right[i] in lanes 2
// and 3; floor[i] is that sample's envelope floor. Writes the voice outputs.
void run (Bank& bank, const float* left, const float* right, const float* floor, Lanes* out, int n) noexcept;

// The same in the widest form in use (AVX2), or null where that form is not in use.
using WideRun = void (*) (Bank& bank, const float* left, const float* right, const float* floor, Lanes* out,
                          int n) noexcept;
WideRun wideRun() noexcept;

} // namespace veltrane::dsp::airvoices

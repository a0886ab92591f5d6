#pragma once

// The air exciter's four voices (left mid, left high, right mid, right high)
// side by side in vector lanes: band-limit, normalise by the envelope, shape
// with Chebyshev polynomials, band-limit again. Plain data, so the generic
// pass and the AVX2 one (AirVoicesAvx2.cpp) share the layout and nothing else.

#include "dsp/Lanes.h"

#include <cstdint>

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

// a < b ? a : b lane by lane, so a NaN in a leaves b (MINPS on x86).
inline Lanes smallerOf (Lanes a, Lanes b) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_minps (a, b);
#else
    return pick (a < b, a, b);
#endif
}

// svfStep with the flush of the memories left to the end of the sample
// (nothing reads them before): `smallest` takes their least magnitude, and
// when that is tiny in any lane, flushMemories does what svfStep would have.
inline Lanes svfStepWatched (Lanes in, Lanes a1, Lanes a2, Lanes a3, Lanes& s1, Lanes& s2, Lanes& low,
                             Lanes& smallest) noexcept
{
    const Lanes e0 = in - s2;
    const Lanes bp = a1 * s1 + a2 * e0;
    low = s2 + a2 * s1 + a3 * e0;
    s1 = 2.0f * bp - s1;
    s2 = 2.0f * low - s2;
    smallest = smallerOf (absOf (s1), smallerOf (absOf (s2), smallest));
    return bp;
}

inline Lanes nothingSeen() noexcept { return splat (3.0e38f); }
inline bool anyTiny (Lanes smallest) noexcept { return __builtin_expect (any (smallest < kDenormalThreshold), 0); }

inline void flushMemories (Lanes& s1, Lanes& s2) noexcept
{
    s1 = flushTiny (s1);
    s2 = flushTiny (s2);
}

// A state-variable high shelf's coefficients, the same in every lane; each
// follows the voices' factor in the same place, for the AVX2 form, which runs
// the two in one register: the section's a1, a2, a3, and the factors of its
// output from input, band and low (for the highpass of the first place).
struct Shelf
{
    Lanes voiceA1, a1, voiceA2, a2, voiceA3, a3;
    Lanes voiceM0, m0, voiceM1, m1, voiceM2, m2;
};

// The three shelves of both channels, in lanes (left, right, 0, 0), for a run.
struct ShelfRun
{
    const Shelf* sets;         // three shelves per change of coefficients
    const std::uint8_t* setOf; // each sample's set
    Lanes* s1;                 // the three shelves' memories
    Lanes* s2;
    Lanes* out; // each sample after the three shelves
};

// The detectors the voices' amounts follow: per channel, lowpasses in lanes
// (4500 Hz, -, 2500 Hz, 7000 Hz), lane 1 holding 0, and the envelopes of what
// lies above them, the peak over both channels, fast and slow.
struct Detectors
{
    Lanes low[2];
    Lanes fast, slow;
    Lanes pole, feed;
    float fastAttack, fastRelease, slowAttack, slowRelease;
};

// n samples of the detectors: envelopes[i] is sample i's (fast, slow).
void runDetectors (Detectors& d, const float* left, const float* right, Lanes (*envelopes)[2], int n) noexcept;

// The same in the widest form in use (AVX2), or null where that form is not in use.
using WideDetectors = void (*) (Detectors& d, const float* left, const float* right, Lanes (*envelopes)[2], int n) noexcept;
WideDetectors wideDetectors() noexcept;

// n samples of the voices and the shelves: voice i's input is left[i] in
// lanes 0 and 1, right[i] in lanes 2 and 3; floor[i] is that sample's
// envelope floor. Writes the voice outputs and the shelved signal.
void run (Bank& bank, const ShelfRun& shelves, const float* left, const float* right, const float* floor, Lanes* out,
          int n) noexcept;

// The same in the widest form in use (AVX2), or null where that form is not in use.
using WideRun = void (*) (Bank& bank, const ShelfRun& shelves, const float* left, const float* right,
                          const float* floor, Lanes* out, int n) noexcept;
WideRun wideRun() noexcept;

} // namespace veltrane::dsp::airvoices

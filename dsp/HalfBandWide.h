#pragma once

// Half-band stage kernels in eight-lane registers, for four-lane chains:
// each register holds the same section of both paths, or of two chains, so
// a stage takes half the instructions. Compiled for AVX2 in a unit of its
// own; these return null unless that form is in use.

#include "dsp/HalfBandStage.h"
#include "dsp/Lanes.h"

namespace veltrane::dsp::halfband
{

using WideUpRun = void (*) (BasicHalfBandStage<Lanes>* const*, const Lanes* const*, Lanes* const*, int) noexcept;
using WideDownRun = void (*) (BasicHalfBandStage<Lanes>* const*, Lanes* const*, int) noexcept;

inline constexpr int kMaxWideChains = 3;

// The longest stage run (samples per chain) the kernels first try in one
// piece, checking once at its end; longer ones go step by step.
inline constexpr int kMaxWholeRun = 128;

// Two successive stages of `chains` chains in one loop: `length` samples
// through first[p] and then second[p] to 4 x length in out[p] (as two up
// runs would leave them), or 4 x length samples in buffers[p] through
// upper[p] and then lower[p] to the first `length` (as two down runs).
using WideUpPairRun = void (*) (BasicHalfBandStage<Lanes>* const* first, BasicHalfBandStage<Lanes>* const* second,
                                const Lanes* const* in, Lanes* const* out, int length) noexcept;
using WideDownPairRun = void (*) (BasicHalfBandStage<Lanes>* const* upper, BasicHalfBandStage<Lanes>* const* lower,
                                  Lanes* const* buffers, int length) noexcept;

// The kernel for two stages of `first` and then `second` coefficients, or
// null where the form in use has none.
WideUpPairRun wideUpPairRun (int chains, int first, int second) noexcept;
WideDownPairRun wideDownPairRun (int chains, int upper, int lower) noexcept;

// Whether the form in use runs stages of `count` coefficients side by side
// even where their memories would not fit eight-lane registers.
bool wideSideBySide (int count) noexcept;

// The kernel for `chains` (1..kMaxWideChains) side by side and `count` coefficients.
WideUpRun wideUpRun (int chains, int count) noexcept;
WideDownRun wideDownRun (int chains, int count) noexcept;

} // namespace veltrane::dsp::halfband

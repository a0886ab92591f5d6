#pragma once

// Four-lane float vectors (GCC/Clang vector extensions: SSE on x86, NEON on
// ARM) and helpers overloaded for plain floats, so one kernel can be
// instantiated for a single channel and for four channels at once with the
// very same arithmetic in every lane.

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace veltrane::dsp
{

inline constexpr int kLaneCount = 4;

typedef float Lanes __attribute__ ((vector_size (16)));
typedef std::int32_t LaneMask __attribute__ ((vector_size (16)));
typedef double LaneDoubles __attribute__ ((vector_size (32)));

// The condition type that goes with a value type: bool for float, a mask for Lanes.
template <class V>
using MaskOf = std::conditional_t<std::is_same_v<V, float>, bool, LaneMask>;

inline Lanes splat (float v) { return Lanes { v, v, v, v }; }

inline float pick (bool c, float a, float b) { return c ? a : b; }
inline Lanes pick (LaneMask c, Lanes a, Lanes b) { return c ? a : b; }
inline Lanes pick (LaneMask c, float a, Lanes b) { return c ? splat (a) : b; }
inline Lanes pick (LaneMask c, Lanes a, float b) { return c ? a : splat (b); }

inline bool any (bool c) { return c; }
inline bool any (LaneMask c)
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps ((Lanes) c) != 0; // the sign bits of all lanes at once
#else
    return (c[0] | c[1] | c[2] | c[3]) != 0;
#endif
}

// The bits of a float, or of each lane.
inline std::uint32_t bitsOf (float v) { return std::bit_cast<std::uint32_t> (v); }
inline LaneMask bitsOf (Lanes v) { return (LaneMask) v; }

inline float absOf (float v) { return std::abs (v); }
inline Lanes absOf (Lanes v) { return (Lanes) ((LaneMask) v & 0x7fffffff); }

// Filter memories below this magnitude are stored as 0 to keep denormals out.
inline constexpr float kDenormalThreshold = 1e-20f;

// How often a recursion holds tiny values. Where they are rare, a predicted
// branch lets the value pass straight on along the recursion and the select
// runs only when one is there; the result is the same either way.
enum class Tiny
{
    common,
    rare,
};

// |v| < kDenormalThreshold becomes +0; NaN passes.
template <Tiny = Tiny::common>
inline float flushTiny (float v)
{
    return (v < kDenormalThreshold && v > -kDenormalThreshold) ? 0.0f : v;
}

template <Tiny often = Tiny::common>
inline Lanes flushTiny (Lanes v)
{
    const LaneMask tiny = absOf (v) < kDenormalThreshold;
    if constexpr (often == Tiny::rare)
        if (__builtin_expect (! any (tiny), 1))
            return v;
    return pick (tiny, 0.0f, v);
}

// v < lo ? lo : v and hi < v ? hi : v, lane by lane. On x86 these are
// exactly MAXPS(lo, v) and MINPS(hi, v), NaN and signed zero included; one
// instruction each instead of a compare and a three-instruction select.
inline Lanes atLeast (Lanes v, float lo)
{
#if defined(__SSE__)
    return __builtin_ia32_maxps (splat (lo), v);
#else
    return pick (v < lo, lo, v);
#endif
}

inline Lanes atMost (Lanes v, float hi)
{
#if defined(__SSE__)
    return __builtin_ia32_minps (splat (hi), v);
#else
    return pick (hi < v, hi, v);
#endif
}

// std::clamp's comparisons, lane by lane.
inline float clampOf (float v, float lo, float hi) { return v < lo ? lo : (hi < v ? hi : v); }
inline Lanes clampOf (Lanes v, float lo, float hi) { return atMost (atLeast (v, lo), hi); }

// std::floor for every float (integers and non-finite values pass unchanged).
inline float floorOf (float v) { return std::floor (v); }
inline Lanes floorOf (Lanes v)
{
    const Lanes t = __builtin_convertvector(__builtin_convertvector(v, LaneMask), Lanes);
    const Lanes down = pick (t > v, t - 1.0f, t);
    return pick (absOf (v) < 8388608.0f, down, v); // from 2^23 on every float is an integer
}

// Lane access that also works for a plain float (which has a single lane).
inline void setLane (float& v, int, float value) { v = value; }
inline void setLane (Lanes& v, int lane, float value) { v[lane] = value; }
inline void setLane (bool& v, int, bool value) { v = value; }
inline void setLane (LaneMask& v, int lane, bool value) { v[lane] = value ? -1 : 0; }
inline float laneOf (float v, int) { return v; }
inline float laneOf (Lanes v, int lane) { return v[lane]; }

} // namespace veltrane::dsp

#pragma once

// The main view's per-tick arithmetic as plain functions of plain values, so
// that the smoothing rules can be checked without building a single widget.

namespace veltrane::ui::tick
{

// Seconds of animation a timer tick stands for: wall-clock time since the last
// tick, clamped to 1..100 ms so that a stall never makes things jump.
float elapsedSeconds (double nowMs, double lastMs);

// A displayed measurement that rises quickly and falls slowly: value moves by
// up of the gap when below target, by down otherwise; |result| < 1e-6 is 0.
float approach (float value, float target, float up, float down);

// target clamped to 0..highest; a non-finite target is 0.
float sanitise (float target, float highest);

// The air tower's shimmer level in dB from the measured air level, floored at
// -100 (also for a level that is not positive or not finite).
float shimmerDb (float airLevel);

// Whether the shimmer text or its dash changes between two levels: the whole
// dB differ, or exactly one of them is above -70 dB.
bool shimmerChanged (float oldDb, float newDb);

// A phase that grows by rate * dt and wraps at 128 pi.
float advancePhase (float phase, float rate, float dt);

} // namespace veltrane::ui::tick

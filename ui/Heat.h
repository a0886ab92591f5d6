#pragma once

namespace veltrane::ui
{

// How hot a THD reading looks, 0..1: log-interpolated between breakpoints so
// that fractions of a percent already show and 20 % is full heat.
float heatFromThd (float thdPercent);

} // namespace veltrane::ui

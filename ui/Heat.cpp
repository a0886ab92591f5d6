/*
 * Maps a THD percentage to a heat value through a table of breakpoints.
 */
#include "ui/Heat.h"

#include <cmath>

namespace veltrane::ui
{

float heatFromThd (float t)
{
    static constexpr float thd[8] = { 0.05f, 0.3f, 1.0f, 2.0f, 4.0f, 7.0f, 12.0f, 20.0f };
    static constexpr float heat[8] = { 0.0f, 0.18f, 0.3f, 0.42f, 0.55f, 0.68f, 0.9f, 1.0f };
    if (! (t > thd[0])) // NaN included
        return 0.0f;
    if (t >= thd[7])
        return 1.0f;
    int i = 0;
    // The early returns above guarantee that this stops by i = 6.
    while (! (t <= thd[i + 1]))
        ++i;
    // For 1.5 % the breakpoints are 1 and 2: 0.3 + 0.12 * 0.585 is about 0.37.
    return heat[i] + (heat[i + 1] - heat[i]) * std::log (t / thd[i]) / std::log (thd[i + 1] / thd[i]);
}

} // namespace veltrane::ui

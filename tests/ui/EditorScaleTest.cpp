/*
 * Checks the arithmetic behind the editor's size without opening a window. One table feeds
 * startingScale a processor scale, a stored setting and a display area; the other test turns
 * scales into whole-pixel sizes with windowSize.
 */
#include "ui/EditorScale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::ui::editorScale;

// A finite processor scale above 0 wins, then a usable stored value, then 1; the winner is clamped
// to 0.5 to 2 and limited by the display. The last case has (1640 - 40) / 1200 = (1290 - 90) / 900
// = 4 / 3, whatever the area's offset.
TEST (EditorScale, StartingScaleFollowsProcessorThenSettingsThenDisplay)
{
    const juce::Rectangle<int> big (0, 0, 2600, 2000), none;
    struct Case
    {
        const char* what;
        float processorScale;
        double stored;
        juce::Rectangle<int> area;
        float expected;
    };
    const Case cases[] = {
        { "first opening, roomy screen", 0.0f, 1.0, { 0, 0, 1240, 990 }, 1.0f },
        { "first opening, 1280 x 800 screen", 0.0f, 1.0, { 0, 0, 1280, 800 }, 710.0f / 900.0f },
        { "stored 3.0 is clamped to 2", 0.0f, 3.0, big, 2.0f },
        { "stored default used", 0.0f, 0.75, big, 0.75f },
        { "processor scale wins over settings", 1.25f, 0.75, big, 1.25f },
        { "processor scale clamped", 7.0f, 1.0, big, 2.0f },
        { "processor scale not above 0", -1.0f, 1.5, big, 1.5f },
        { "non-finite processor scale", std::nanf (""), 1.5, big, 1.5f },
        { "stored 0 means 1", 0.0f, 0.0, big, 1.0f },
        { "stored garbage means 1", 0.0f, std::nan (""), big, 1.0f },
        { "stored infinity means 1", 0.0f, INFINITY, big, 1.0f },
        { "stored tiny is clamped to 0.5", 0.0f, 0.1, big, 0.5f },
        { "no display: no limit", 0.0f, 2.0, none, 2.0f },
        { "no display, tiny scale", 0.2f, 1.0, none, 0.5f },
        { "tiny display still gives 0.5", 0.0f, 1.0, { 0, 0, 400, 300 }, 0.5f },
        { "display offset does not matter", 2.0f, 1.0, { 1920, 0, 1640, 1290 }, 4.0f / 3.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (startingScale (c.processorScale, c.stored, c.area), c.expected, 1.0e-6f) << c.what;
}

// Each side is rounded by itself: 1200 * 710 / 900 is 946.67 and becomes 947, while the height is
// exactly 710.
TEST (EditorScale, WindowSizesRoundToWholePixels)
{
    EXPECT_EQ (windowSize (710.0f / 900.0f), juce::Point<int> (947, 710));
    EXPECT_EQ (windowSize (1.0f), juce::Point<int> (1200, 900));
    EXPECT_EQ (windowSize (0.75f), juce::Point<int> (900, 675));
    EXPECT_EQ (windowSize (2.0f), juce::Point<int> (2400, 1800));
    EXPECT_EQ (windowSize (0.1f), juce::Point<int> (600, 450)) << "never below 0.5";
}

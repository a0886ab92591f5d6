// The air tower: layout, column drag and wheel amounts, the thumb's travel, a
// star field that stands still, and the shimmer text.

#include "tests/ui/UiHarness.h"
#include "ui/AirTower.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace veltrane;
using veltrane::ui::AirColumn;
using veltrane::ui::AirTower;

namespace
{
struct AirTowerTest : test::ProcessorFixture
{
    juce::Component top;
    AirTower tower { processor->apvts };

    AirTowerTest()
    {
        top.setSize (220, 400);
        tower.setBounds (10, 0, 198, 388);
        top.addAndMakeVisible (tower);
    }
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Walks the size of a, so both images must have the same dimensions.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool isThumb (juce::Colour c)
{
    // Allows a difference of up to 2 per colour channel and ignores alpha.
    const auto t = ui::colours::thumb;
    return std::abs (c.getRed() - t.getRed()) < 3 && std::abs (c.getGreen() - t.getGreen()) < 3
           && std::abs (c.getBlue() - t.getBlue()) < 3;
}
} // namespace

TEST_F (AirTowerTest, ColumnsSitAtTheirShareOfTheWidth)
{
    EXPECT_EQ (tower.mid.getBounds(), juce::Rectangle<int> (58 - 40, 48, 80, 280));   // 0.294 x 198 = 58.2
    EXPECT_EQ (tower.high.getBounds(), juce::Rectangle<int> (140 - 40, 48, 80, 280)); // 0.706 x 198 = 139.8
    EXPECT_EQ (tower.mid.getTooltip(), "Mid Air: presence sparkle from about 5 kHz. Drag, scroll, double-click: reset");
    EXPECT_EQ (tower.high.getTooltip(), "High Air: silky top end from about 10 kHz. Drag, scroll, double-click: reset");
}

TEST_F (AirTowerTest, TwoHundredSixPixelsCoverTheRangeAndShiftMakesItFiveTimesLonger)
{
    test::DesktopDriver driver (top);
    // The full range is 206 pixels, so 103 up from 0 gives 50. The second drag starts at another
    // height and adds 50 to that: a drag counts the distance moved, not where the pointer lies.
    driver.dragBy (tower.mid, { 40.0f, 200.0f }, { 0.0f, -103.0f }, 10);
    EXPECT_NEAR (value ("air_mid"), 50.0f, 0.06f);
    driver.dragBy (tower.mid, { 40.0f, 100.0f }, { 0.0f, -103.0f }, 10);
    EXPECT_NEAR (value ("air_mid"), 100.0f, 0.06f);
    EXPECT_EQ (host->gestureBegins, 2);
    EXPECT_EQ (host->gestureEnds, 2);

    // With Shift the range takes 5 x 206 = 1030 pixels, so 515 give 50. The long way down then
    // overshoots and must stop at exactly 0.
    driver.dragBy (tower.high, { 40.0f, 10.0f }, { 0.0f, -515.0f }, 20, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (value ("air_high"), 50.0f, 0.06f);
    driver.dragBy (tower.high, { 40.0f, 10.0f }, { 0.0f, 2000.0f }, 20);
    EXPECT_EQ (value ("air_high"), 0.0f);
}

TEST_F (AirTowerTest, WheelStepsOnePercentAndResetsReturnToTheDefault)
{
    test::DesktopDriver driver (top);
    // A delta of 0.47 counts as one whole step and 2.0 as three; with Shift those three add 3 x
    // 0.2 = 0.6 to the 1.0 already there.
    driver.wheel (tower.high, { 40.0f, 100.0f }, 0.47f);
    EXPECT_NEAR (value ("air_high"), 1.0f, 0.01f);
    driver.wheel (tower.high, { 40.0f, 100.0f }, 2.0f, false, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (value ("air_high"), 1.6f, 0.01f); // three steps at a fifth

    // getDefaultValue() is normalised to 0..1 while value() reads percent, so it has to be
    // converted.
    const auto defaultValue = param ("air_high").convertFrom0to1 (param ("air_high").getDefaultValue());
    set ("air_high", 40.0f);
    driver.click (tower.high, { 40.0f, 100.0f }, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (value ("air_high"), defaultValue);

    // Move away from the default again, or a double-click that does nothing would still pass.
    // Clearing the host limits the gesture counts to the double-click; they need only balance.
    set ("air_high", 40.0f);
    host->clear();
    driver.doubleClick (tower.high, { 40.0f, 100.0f });
    EXPECT_FLOAT_EQ (value ("air_high"), defaultValue);
    EXPECT_EQ (host->gestureBegins, host->gestureEnds);
}

TEST_F (AirTowerTest, TheThumbTravelsFromTheBottomToTheTop)
{
    struct Case
    {
        float percent;
        int thumbTop;
    };
    // The thumb's top edge travels 202 pixels, so 50% puts it at 101. This is not the 206 pixels
    // of a full drag.
    const Case cases[] = { { 0.0f, 202 }, { 50.0f, 101 }, { 100.0f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        set ("air_mid", c.percent);
        const auto image = test::snapshot (tower.mid, 1.0f, juce::Colours::black);
        // The thumb is 16 high and 60 wide from x0 - 4 = 10; its middle row is pure thumb colour.
        EXPECT_TRUE (isThumb (image.getPixelAt (12, c.thumbTop + 8)));
        EXPECT_TRUE (isThumb (image.getPixelAt (67, c.thumbTop + 8)));
        // Twenty rows down is past the 16-high thumb, so a thumb drawn too tall or too low fails
        // here.
        EXPECT_FALSE (isThumb (image.getPixelAt (40, c.thumbTop + 20)));
    }
}

TEST_F (AirTowerTest, StarsStandStillBetweenPaints)
{
    set ("air_mid", 70.0f);
    // Both paints start from the same twinkle, so star places picked anew on each paint would show
    // as a difference.
    tower.mid.twinkle = tower.high.twinkle = 1.3f;
    const auto first = test::snapshot (tower, 1.0f, juce::Colours::black);
    const auto second = test::snapshot (tower, 1.0f, juce::Colours::black);
    EXPECT_TRUE (samePixels (first, second));

    tower.mid.twinkle = 2.9f; // twinkling changes the stars' brightness, never their places
    const auto twinkled = test::snapshot (tower, 1.0f, juce::Colours::black);
    EXPECT_FALSE (samePixels (first, twinkled));
    // The strip above the columns, which start at y = 48: one column's changed twinkle must not
    // show there.
    const auto outside = juce::Rectangle<int> (0, 0, 198, 48);
    EXPECT_TRUE (samePixels (first.getClippedImage (outside), twinkled.getClippedImage (outside)));
}

TEST_F (AirTowerTest, ShimmerReadsWholeDecibelsAboveMinus70AndADashBelow)
{
    struct Case
    {
        float db;
        const char* text;
    };
    // The limit is tested before rounding: -70 itself gives the dash, while -69.6 passes and
    // rounds to 70. The literals are split because a hex escape takes in any hex digits that
    // follow, which would swallow the 70 or the 3.
    const Case cases[] = { { -100.0f, "\xe2\x80\x93" }, { -70.0f, "\xe2\x80\x93" }, { -69.6f, "\xe2\x88\x92"
                                                                                              "70 dB" },
                           { -3.4f, "\xe2\x88\x92"
                                    "3 dB" },
                           { 2.0f, "+2 dB" } };
    for (const auto& c : cases)
    {
        tower.shimmerDb = c.db;
        EXPECT_EQ (tower.shimmerText(), juce::String::fromUTF8 (c.text)) << c.db;
    }
}

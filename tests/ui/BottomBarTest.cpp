/*
 * Checks the bottom bar at several levels: the text its values are written in, the exact bounds of
 * its controls and boxes, and what happens in the processor and on the screen. The fixture builds
 * the bar on the parameter tree of a live processor, so a click on the bar is read back through
 * the parameter, and a parameter that is set shows up in the next snapshot. Positions are in the
 * bar's own units, and the drawing checks multiply them by the snapshot scale. A look-and-feel
 * lives in the body of the test that sets it, so it has to be taken off again before that body
 * ends.
 */
#include "tests/ui/UiHarness.h"
#include "ui/BottomBar.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace veltrane::ui;
using namespace veltrane::test;

namespace
{
// Negative gains are expected with U+2212, not the ASCII hyphen, so a plain "-2.0" would not
// match.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

class BottomBarTest : public ProcessorFixture
{
protected:
    // The base class has made the processor before bar is constructed, and bar, being a member, is
    // destroyed before the base. The bounds in LayoutTable are worked out for 1168 by 46.
    BottomBarTest() : bar (processor->apvts) { bar.setBounds (16, 844, 1168, 46); }
    BottomBar bar;
};
} // namespace

TEST (BottomBarText, DecibelsWithoutUnitAndWholePercent)
{
    EXPECT_EQ (decibelText (3.5f), "+3.5");
    EXPECT_EQ (decibelText (0.0f), "0.0");
    // Rounds to zero at one decimal, and a zero carries neither plus nor minus.
    EXPECT_EQ (decibelText (-0.04f), "0.0");
    EXPECT_EQ (decibelText (-2.0f), minus + "2.0");
    EXPECT_EQ (decibelText (24.0f), "+24.0");
    EXPECT_EQ (percentText (50.0f), "50%");
    // Percentages are rounded, not cut: 49.5 goes up to 50 and 0.4 goes down to 0.
    EXPECT_EQ (percentText (49.5f), "50%");
    EXPECT_EQ (percentText (0.4f), "0%");
    EXPECT_EQ (percentText (100.0f), "100%");
}

TEST_F (BottomBarTest, LayoutTable)
{
    // Controls are 40 high and centred in 46, hence y = 3. Each starts 8 after the one before
    // ends: 0 + 139 + 8 = 147, 147 + 68 + 8 = 223, 223 + 159 + 8 = 390.
    EXPECT_EQ (bar.inSlider.getBounds(), juce::Rectangle<int> (0, 3, 139, 40));
    EXPECT_EQ (bar.linkButton.getBounds(), juce::Rectangle<int> (147, 3, 68, 40));
    EXPECT_EQ (bar.outSlider.getBounds(), juce::Rectangle<int> (223, 3, 159, 40));
    EXPECT_EQ (bar.mixSlider.getBounds(), juce::Rectangle<int> (390, 3, 141, 40));
    // The first two boxes carry on in steps of 8: 390 + 141 + 8 = 539 and 539 + 245 + 8 = 792. The
    // third is placed from the right, 1168 - 190 = 978, which leaves 17 after the second one's end
    // at 961.
    const float xs[] = { 539.0f, 792.0f, 978.0f }, ws[] = { 245.0f, 169.0f, 190.0f };
    const char* tags[] = { "DRIVE", "DE-EMPH", "QUALITY" };
    const ChoiceStrip* strips[] = { &bar.driveStrip, &bar.deEmphasisStrip, &bar.qualityStrip };
    for (int i = 0; i < 3; ++i)
    {
        const auto& box = bar.getBoxes()[(size_t) i];
        EXPECT_EQ (box.bounds, juce::Rectangle<float> (xs[i], 3.0f, ws[i], 40.0f)) << i;
        EXPECT_EQ (box.tag, tags[i]);
        EXPECT_EQ (box.strip, strips[i]);
        // The strip sits after the tag: 20 + tag width in, 6 before the box's end.
        const float t = uiFont (10.5f, Weight::demiBold, 0.16f).getStringWidthFloat (tags[i]);
        // The 26 is the 20 on the left plus the 6 on the right. A height of 30 in a box of 40
        // leaves 5 above and below, so y is 3 + 5 = 8.
        EXPECT_EQ (strips[i]->getBounds(),
                   juce::Rectangle<float> (xs[i] + 20.0f + t, 8.0f, ws[i] - 26.0f - t, 30.0f).toNearestInt())
            << tags[i];
        EXPECT_TRUE (strips[i]->filledBackground);
        EXPECT_EQ (strips[i]->textHeight, 12.0f);
    }

    // Only the last box follows the right edge.
    bar.setSize (1400, 60);
    // 1400 - 190 = 1210 across, and (60 - 40) / 2 = 10 down.
    EXPECT_EQ (bar.getBoxes()[2].bounds, juce::Rectangle<float> (1210.0f, 10.0f, 190.0f, 40.0f));
    EXPECT_EQ (bar.getBoxes()[1].bounds.getX(), 792.0f);
    EXPECT_EQ (bar.mixSlider.getBounds(), juce::Rectangle<int> (390, 10, 141, 40));
    bar.setSize (1168, 47); // y = 3.5: boxes keep the half unit, controls round
    EXPECT_EQ (bar.getBoxes()[0].bounds.getY(), 3.5f);
    EXPECT_EQ (bar.inSlider.getY(), 4);
}

TEST_F (BottomBarTest, TooltipsAndCursors)
{
    // Compared as whole strings, so a change of wording in the bar has to be made here too.
    EXPECT_EQ (bar.inSlider.getTooltip(), "Input gain: drives the saturation harder. Drag, scroll, double-click: reset");
    EXPECT_EQ (bar.linkButton.getTooltip(), "Link: Output follows the inverse of Input so loudness stays put");
    EXPECT_EQ (bar.outSlider.getTooltip(), "Output gain. Drag, scroll, double-click: reset");
    EXPECT_EQ (bar.mixSlider.getTooltip(),
               "Mix: the EQ curve plays as drawn at any setting; Mix sets how much harmonic heat is added");
    EXPECT_EQ (bar.driveStrip.getTooltip(), "Drive into every band's saturator");
    EXPECT_EQ (bar.deEmphasisStrip.getTooltip(), "On: keep only the added harmonics, not the EQ boost");
    EXPECT_EQ (bar.qualityStrip.getTooltip(), "Oversampling of the saturation stage");
    EXPECT_EQ (bar.linkButton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (BottomBarTest, ControlsDriveTheirGlobalParameters)
{
    juce::Component window;
    VeltraneLookAndFeel lookAndFeel;
    window.setLookAndFeel (&lookAndFeel);
    window.setSize (1200, 60);
    // Centres the 46-high bar in the 60-high window.
    bar.setTopLeftPosition (16, 7);
    window.addAndMakeVisible (bar);
    DesktopDriver driver (window);

    // Three drive cells ("Aggr." is "Aggressive"), two de-emphasis, three quality ("1x" is "Normal").
    EXPECT_FALSE (bar.driveStrip.cell (2).isEmpty());
    EXPECT_TRUE (bar.driveStrip.cell (3).isEmpty());
    EXPECT_TRUE (bar.deEmphasisStrip.cell (2).isEmpty());
    // Quality starts on index 1, so the click on cell 0 below is a real change.
    EXPECT_EQ (bar.qualityStrip.selectedIndex(), 1);

    driver.click (bar.driveStrip, bar.driveStrip.cell (2).getCentre());
    EXPECT_EQ (param ("drive_mode").getCurrentValueAsText(), "Aggressive");
    driver.click (bar.qualityStrip, bar.qualityStrip.cell (0).getCentre());
    EXPECT_EQ (param ("quality").getCurrentValueAsText(), "Normal");
    driver.click (bar.deEmphasisStrip, bar.deEmphasisStrip.cell (1).getCentre());
    EXPECT_FLOAT_EQ (value ("de_emphasis"), 1.0f);
    driver.click (bar.linkButton, { 34.0f, 20.0f });
    EXPECT_FLOAT_EQ (value ("link"), 1.0f);
    // 300 px cover the whole range, so 30 px are a tenth of it: mix goes from its default 50 to
    // 60.
    driver.dragBy (bar.mixSlider, { 70.0f, 20.0f }, { 30.0f, 0.0f }, 3);
    EXPECT_NEAR (value ("mix"), 60.0f, 0.051f);
    // 48 dB over 300 px is 0.16 dB per pixel, so 25 px to the left give -4 dB. This is read before
    // the input moves, because the link is on by now.
    driver.dragBy (bar.outSlider, { 70.0f, 20.0f }, { -25.0f, 0.0f }, 5);
    EXPECT_NEAR (value ("output_gain"), -4.0f, 0.011f);
    // One notch is 1/96 of the range: 48 / 96 = 0.5 dB.
    driver.wheel (bar.inSlider, { 70.0f, 20.0f }, 0.47f);
    EXPECT_NEAR (value ("input_gain"), 0.5f, 0.011f);

    // The bar belongs to the fixture and outlives the window, so it is taken out first.
    // lookAndFeel is declared after window and therefore destroyed before it, so the window must
    // let go of it here.
    window.removeChildComponent (&bar);
    window.setLookAndFeel (nullptr);
}

TEST_F (BottomBarTest, PaintsItsBoxesAndLeavesTheRestToTheView)
{
    VeltraneLookAndFeel lookAndFeel;
    bar.setLookAndFeel (&lookAndFeel);
    set ("input_gain", 24.0f);
    set ("output_gain", -6.5f);
    set ("drive_mode", 1.0f);
    for (float scale : { 1.0f, 2.0f })
    {
        // The ground colour passed here is the one the ink checks compare with, so a pixel nobody
        // painted counts as empty. Out ends at 382 and Mix starts at 390; the first strip checked,
        // 383 to 389, stays one unit off both.
        const auto image = snapshot (bar, scale, colours::frameMid);
        saveShot (image, "bottombar@" + juce::String (juce::roundToInt (scale * 100)));
        // Between Out and Mix, and between box 2 and box 3, nothing is drawn.
        EXPECT_TRUE (inkBounds (image, (juce::Rectangle<float> (383.0f, 0.0f, 6.0f, 46.0f) * scale).toNearestInt(),
                                colours::frameMid, 2)
                         .isEmpty());
        // Box 2 ends at 961 and box 3 starts at 978, so 962 to 977 again keeps one unit from
        // either edge.
        EXPECT_TRUE (inkBounds (image, (juce::Rectangle<float> (962.0f, 0.0f, 15.0f, 46.0f) * scale).toNearestInt(),
                                colours::frameMid, 2)
                         .isEmpty());
        // Box fill in stage colour just inside box 1's left edge, beside the tag.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (545 * scale), juce::roundToInt (23 * scale)).getARGB(),
                   colours::stage.getARGB());
    }
    saveShots (bar, "bottombar", { 0.75f, 1.25f, 1.5f }, colours::frameMid);
    // lookAndFeel ends with this body while the bar lives on in the fixture.
    bar.setLookAndFeel (nullptr);
}

// Every value of the In, Out and Mix sliders is drawn whole, right-aligned, with
// at least 2 units of plain ground between its text and the thumb, whatever the
// value and at every scale the editor offers. Where the widest value would not
// fit beside the full track (In: "+24.0"), the track is shortened instead.
TEST_F (BottomBarTest, ValuesKeepTwoUnitsClearOfTheirThumbsAtEveryValueAndScale)
{
    struct Case
    {
        RailSlider* slider;
        const char* id;
        float value;
    };
    // The ends of each range put the thumb at the ends of its track; at the upper end it is
    // closest to the text on its right.
    const Case cases[] = { { &bar.inSlider, "input_gain", 24.0f }, { &bar.inSlider, "input_gain", -24.0f }, { &bar.inSlider, "input_gain", 18.0f }, { &bar.inSlider, "input_gain", 0.0f }, { &bar.outSlider, "output_gain", 24.0f }, { &bar.outSlider, "output_gain", -24.0f }, { &bar.outSlider, "output_gain", 12.5f }, { &bar.mixSlider, "mix", 100.0f }, { &bar.mixSlider, "mix", 75.0f }, { &bar.mixSlider, "mix", 0.0f } };
    const float mono = monoFont (13.0f, true).getStringWidthFloat ("+24.0");
    EXPECT_GT (bar.inSlider.valueBounds().getWidth(), mono); // the widest value fits its box
    EXPECT_EQ (bar.outSlider.trackBounds().getWidth(), 64.0f);
    EXPECT_EQ (bar.mixSlider.trackBounds().getWidth(), 56.0f);

    for (const auto& c : cases)
    {
        set (c.id, c.value);
        auto& slider = *c.slider;
        const auto track = slider.trackBounds();
        // Linear position along the track: 12.5 dB gives (12.5 + 24) / 48 = 0.76. It meets the
        // drawn thumb only while these ranges have no skew.
        const float p = (c.value - param (c.id).getNormalisableRange().start)
                        / (param (c.id).getNormalisableRange().end - param (c.id).getNormalisableRange().start);
        for (float scale : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value) + " at " + juce::String (scale));
            const auto image = snapshot (slider, scale, colours::stage);
            const auto px = [scale] (float units) { return juce::roundToInt (units * scale); };
            // Rows 13..15 hold the thumb's upper end below its rounded corners, and no
            // text (the digits are about 10 high, centred).
            const int thumbX = px (track.getX() + p * track.getWidth());
            // Looks 6 units to either side of the expected thumb centre.
            const auto thumb = inkBounds (image, { thumbX - px (6.0f), px (13.0f), px (12.0f), px (2.0f) }, colours::stage, 40);
            // Stops here on failure, because the checks below measure from the thumb's right edge.
            ASSERT_FALSE (thumb.isEmpty());
            // Starts right at the thumb's edge, so a value that came too close would be found, not
            // skipped.
            const auto text = inkBounds (image, { thumb.getRight(), px (14.0f), image.getWidth() - thumb.getRight(), px (12.0f) },
                                         colours::stage, 60);
            ASSERT_FALSE (text.isEmpty());
            // The gap is in image pixels: 2 units are 4 pixels at scale 2.0, and 1.5 at 0.75,
            // which means at least 2 whole ones.
            EXPECT_GE ((float) (text.getX() - thumb.getRight()), 2.0f * scale);
            EXPECT_LE (text.getRight(), px (slider.valueBounds().getRight() + 1.0f)); // right-aligned, whole
            if (c.value == 24.0f || c.value == 100.0f)
                saveShot (image, juce::String ("railslider-") + c.id + "-" + juce::String (c.value) + "@"
                                     + juce::String (juce::roundToInt (scale * 100.0f)));
        }
    }
}

// The gain fader through real mouse events: drag speed and fine mode, resets,
// wheel steps, the track mapping, and spark fields that stand still.

#include "tests/ui/UiHarness.h"
#include "ui/GainFader.h"
#include "ui/LookAndFeel.h"

#include "plugin/Params.h"

#include <gtest/gtest.h>

using namespace veltrane;
using veltrane::ui::GainFader;

namespace
{
struct GainFaderTest : test::ProcessorFixture
{
    static constexpr int band = 1;
    juce::String gainId = params::bandId (band, "gain");
    juce::Component top;
    GainFader fader { param (gainId), band };
    std::unique_ptr<test::DesktopDriver> driver;

    GainFaderTest()
    {
        top.setSize (200, 200);
        fader.setBounds (10, 10, 166, 174);
        top.addAndMakeVisible (fader);
        driver = std::make_unique<test::DesktopDriver> (top);
    }
    ~GainFaderTest() override { driver.reset(); }

    float gain() { return value (gainId); }
};

// Pixels that differ between two images of the same size.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (GainFaderGeometry, TrackMapsPlus18To11ZeroTo101AndMinus12To161)
{
    struct Case
    {
        float db, y;
    };
    const Case cases[] = { { 18.0f, 11.0f }, { 0.0f, 101.0f }, { -12.0f, 161.0f }, { 6.0f, 71.0f }, { 30.0f, 11.0f }, { -40.0f, 161.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (GainFader::yFor (c.db), c.y, 1e-4f) << c.db;
}

TEST (GainFaderGeometry, BubbleStaysInsideTheFader)
{
    EXPECT_FLOAT_EQ (GainFader::bubbleTop (103.2f, 174.0f), 81.2f);
    EXPECT_FLOAT_EQ (GainFader::bubbleTop (6.0f, 174.0f), 0.0f);     // top stops at 0
    EXPECT_FLOAT_EQ (GainFader::bubbleTop (168.0f, 174.0f), 130.0f); // and at H - 44
}

TEST_F (GainFaderTest, EighteenPixelsUpAreOneDecibelAndNinetyInFineMode)
{
    driver->dragBy (fader, { 30.0f, 103.0f }, { 0.0f, -18.0f }, 6);
    EXPECT_NEAR (gain(), 1.0f, 1e-4f);
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);

    driver->dragBy (fader, { 30.0f, 90.0f }, { 0.0f, -90.0f }, 9, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (gain(), 2.0f, 1e-4f);

    driver->dragBy (fader, { 30.0f, 60.0f }, { 0.0f, 36.0f }, 4, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (gain(), 1.6f, 1e-4f);
    EXPECT_EQ (host->gestureBegins, 3);
    EXPECT_EQ (host->gestureEnds, 3);
}

// The thumb, its shadow and the selected band's outline stay inside the fader
// at both ends of the range and in between, selected or not, at 100 and 200 %.
// The fader is painted unclipped into a taller picture, so a thumb reaching
// past the fader's edges would show there.
TEST_F (GainFaderTest, WholeThumbStaysInsideTheFaderAtEveryValue)
{
    struct Case
    {
        float dragUp; // units of mouse travel from 0 dB; far beyond the range ends
        float db;
        bool selected;
    };
    const Case cases[] = { { 900.0f, 18.0f, true }, { 900.0f, 18.0f, false }, { -900.0f, -12.0f, true }, { -900.0f, -12.0f, false }, { 54.0f, 3.0f, true } };
    for (const auto& c : cases)
    {
        for (float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (c.db) + " dB, selected " + juce::String ((int) c.selected) + ", scale "
                          + juce::String (scale));
            set (gainId, 0.0f);
            fader.setSelected (c.selected);
            driver->dragBy (fader, { 30.0f, 101.0f }, { 0.0f, -c.dragUp }, 30);
            ASSERT_NEAR (gain(), c.db, 1e-3f);

            constexpr int margin = 20;
            const int w = juce::roundToInt ((float) fader.getWidth() * scale);
            const int h = juce::roundToInt ((float) (fader.getHeight() + 2 * margin) * scale);
            juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::translation (0.0f, (float) margin).scaled (scale));
                fader.paint (g);
            }
            test::saveShot (image, "fader-thumb-" + juce::String (c.db) + (c.selected ? "-selected@" : "@")
                                       + juce::String (juce::roundToInt (scale * 100.0f)));

            // Left of the well (x 4..8) only the thumb and its shadow draw.
            const auto ink = test::inkBounds (image, { juce::roundToInt (4.0f * scale), 0, juce::roundToInt (3.0f * scale), h },
                                              juce::Colours::transparentBlack, 8);
            ASSERT_FALSE (ink.isEmpty());
            EXPECT_GE (ink.getY(), juce::roundToInt ((float) margin * scale));
            EXPECT_LE (ink.getBottom(), juce::roundToInt ((float) (margin + fader.getHeight()) * scale));
            const float thumbY = GainFader::yFor (c.db);
            EXPECT_NEAR ((float) ink.getY() / scale - (float) margin, thumbY - 11.0f, 1.0f);
        }
    }
}

TEST_F (GainFaderTest, FineModeIsReadOnEveryMove)
{
    const juce::Point<float> start { 30.0f, 103.0f };
    driver->down (fader, start);
    driver->drag (fader, start.translated (0.0f, -9.0f)); // +0.5
    EXPECT_FALSE (fader.isFine());
    driver->drag (fader, start.translated (0.0f, -54.0f), juce::ModifierKeys::shiftModifier); // +0.5 fine
    EXPECT_TRUE (fader.isFine());
    EXPECT_TRUE (fader.isDragging());
    driver->up (fader, start.translated (0.0f, -54.0f));
    EXPECT_NEAR (gain(), 1.0f, 1e-4f);
    EXPECT_FALSE (fader.isDragging());
    EXPECT_FALSE (fader.isFine());
    EXPECT_EQ (host->gestureBegins, 1);
}

TEST_F (GainFaderTest, DragClampsToTheRange)
{
    driver->dragBy (fader, { 30.0f, 150.0f }, { 0.0f, -600.0f }, 10);
    EXPECT_FLOAT_EQ (gain(), 18.0f);
    driver->dragBy (fader, { 30.0f, 10.0f }, { 0.0f, 900.0f }, 10);
    EXPECT_FLOAT_EQ (gain(), -12.0f);
}

TEST_F (GainFaderTest, AltClickResetsToTheDefaultAndDoubleClickSetsExactlyZero)
{
    set (gainId, 7.3f);
    host->clear();
    driver->click (fader, { 30.0f, 60.0f }, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (gain(), param (gainId).convertFrom0to1 (param (gainId).getDefaultValue()));
    EXPECT_FALSE (fader.isDragging());
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);

    set (gainId, -4.4f);
    driver->doubleClick (fader, { 30.0f, 120.0f });
    EXPECT_EQ (gain(), 0.0f);
    EXPECT_EQ (host->gestureBegins, host->gestureEnds);
}

TEST_F (GainFaderTest, WheelStepsHalfADecibelOrATenthWithShift)
{
    const juce::Point<float> p { 30.0f, 100.0f };
    driver->wheel (fader, p, 0.47f);
    EXPECT_NEAR (gain(), 0.5f, 1e-4f);
    driver->wheel (fader, p, -0.47f, false, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (gain(), 0.4f, 1e-4f);
    driver->wheel (fader, p, 0.47f, true); // reversed
    EXPECT_NEAR (gain(), -0.1f, 1e-4f);
    driver->wheel (fader, p, 50.0f); // at most three steps
    EXPECT_NEAR (gain(), 1.4f, 1e-4f);
    EXPECT_EQ (host->gestureBegins, 4);
    EXPECT_EQ (host->gestureEnds, 4);
}

TEST_F (GainFaderTest, SparksStandStillAndDifferBetweenBands)
{
    GainFader other (param (params::bandId (3, "gain")), 3);
    other.setSize (166, 174);
    set (gainId, 9.0f);
    set (params::bandId (3, "gain"), 9.0f);
    for (auto* f : { &fader, &other })
    {
        f->active = true;
        f->readout.heat = 0.8f;
    }

    const auto first = test::snapshot (fader, 1.0f, juce::Colours::black);
    const auto second = test::snapshot (fader, 1.0f, juce::Colours::black);
    EXPECT_EQ (differingPixels (first, second), 0);

    // Equal heat, equal gain: only the sparks can differ between the two bands.
    const auto theOther = test::snapshot (other, 1.0f, juce::Colours::black);
    EXPECT_GT (differingPixels (first, theOther), 20);

    fader.active = false; // no heat, no sparks: the area above the thumb is plain track
    const auto cold = test::snapshot (fader, 1.0f, juce::Colours::black);
    EXPECT_GT (differingPixels (first.getClippedImage ({ 12, 10, 40, 40 }), cold.getClippedImage ({ 12, 10, 40, 40 })),
               0);
}

// H2..H5 are stubs of 3 pixels until the band is active and measured; then a
// bar as long as the harmonic's display level. The heat meter follows A alone.
TEST_F (GainFaderTest, HarmonicBarsAreStubsUntilTheBandIsActiveAndMeasured)
{
    struct Case
    {
        bool active;
        float h2;
        float thd;
        int width;
    };
    const Case cases[] = {
        { false, 0.1f, 5.0f, 3 }, // cut, Clean or off: dim stubs whatever was measured
        { true, 0.0f, 0.0f, 3 },  // active but nothing measured yet
        { true, 0.1f, 5.0f, 36 }, // -20 dB: display level 40 / 56 of the 50-pixel track
        { true, 1.0f, 5.0f, 50 }, // 0 dB and above: the whole track
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.active) + " " + juce::String (c.h2));
        fader.active = c.active;
        fader.readout = {};
        fader.readout.harmonics[0] = c.h2;
        fader.readout.thd = c.thd;
        const auto image = test::snapshot (fader, 1.0f, juce::Colours::black);
        // The middle row of the H2 track (116, 57, W - 116, 9), against the track's colour.
        const auto ink = test::inkBounds (image, { 116, 61, 50, 1 }, ui::colours::barBack, 8);
        EXPECT_EQ (ink.getX(), 116);
        EXPECT_NEAR (ink.getWidth(), c.width, 1);
    }
}

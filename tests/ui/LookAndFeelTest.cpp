/*
 * Checks the editor's drawing style against fixed numbers: two colour ramps, the step from THD to
 * heat, the fonts, the frame gradient and the hooks that JUCE calls on the look-and-feel. Plain
 * functions are compared with tables of inputs and results. Drawing hooks are called directly on
 * software images whose pixels are then read back, so no component has to be put on the desktop.
 * The tests share no state and can run in any order; each one that needs a look-and-feel builds
 * its own. Colours must match exactly on gradient stops and flat fills, while blended pixels get a
 * small tolerance for rounding.
 */
#include "tests/ui/UiHarness.h"
#include "ui/Heat.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veltrane::ui;

namespace
{
// One row of a ramp table: a position, which may lie outside 0..1 or not be a finite number, and
// the exact ARGB colour it must give. Both ramp tests use it.
struct RampCase
{
    float t;
    juce::uint32 argb;
};

// The most opaque pixel of an image: a fully covered glyph stem shows the ink's own alpha.
int maxAlpha (const juce::Image& image)
{
    // Starting from 0 means that an image with nothing drawn on it gives 0, so a caption that is
    // missing altogether fails the test for full alpha.
    int best = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}
} // namespace

// The stops lie a quarter apart, from 0 to 1. Positions past an end take that end's colour: 5
// gives the same as 1, and -1 the same as 0. The position 0.125 is 0.125 / 0.25 = 0.5 of the way
// to the second stop.
TEST (AccentGradient, StopsAndClamping)
{
    const RampCase cases[] = {
        { 0.0f, 0xFFD43CF0 },
        { 1.0f, 0xFF3CB2F2 },
        { 5.0f, 0xFF3CB2F2 },
        { -1.0f, 0xFFD43CF0 },
        { 0.25f, 0xFF9D4CF4 },
        { 0.75f, 0xFF4C7BF0 },
        { 0.5f, 0xFF7458F2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (colours::gradientAt (c.t).getARGB(), c.argb) << "t = " << c.t;
    EXPECT_EQ (colours::gradientAt (0.25f), colours::accentA);
    EXPECT_EQ (colours::gradientAt (0.75f), colours::accentB);
    // Half-way between the first two stops, channel by channel.
    EXPECT_EQ (colours::gradientAt (0.125f), juce::Colour (0xFFD43CF0).interpolatedWith (colours::accentA, 0.5f));
}

// The stops lie at 0, 0.38, 0.66 and 1. A finite overshoot such as 2 clamps to the top colour, but
// infinity joins NaN at the bottom one, so a non-finite input does not show as the hottest. The
// position 0.52 is (0.52 - 0.38) / 0.28 = 0.5 of the way between the middle stops.
TEST (HeatRamp, StopsClampingAndNaN)
{
    const RampCase cases[] = {
        { 0.0f, 0xFFB9CCFF },
        { 0.38f, 0xFFFFCE6E },
        { 0.66f, 0xFFFF8C30 },
        { 1.0f, 0xFFFF3A48 },
        { 2.0f, 0xFFFF3A48 },
        { -1.0f, 0xFFB9CCFF },
        { std::numeric_limits<float>::quiet_NaN(), 0xFFB9CCFF },
        { std::numeric_limits<float>::infinity(), 0xFFB9CCFF },
    };
    for (const auto& c : cases)
        EXPECT_EQ (colours::heat (c.t).getARGB(), c.argb) << "t = " << c.t;
    EXPECT_EQ (colours::heat (0.52f), juce::Colour (0xFFFFCE6E).interpolatedWith (juce::Colour (0xFFFF8C30), 0.5f));
}

TEST (HeatFromThd, BreakpointsAndLogInterpolation)
{
    // Heat runs with the logarithm of THD between breakpoints. From 0.05 (heat 0) to 0.3 (heat
    // 0.18), a THD of 0.1 is ln 2 / ln 6 = 0.387 of the way, so 0.387 * 0.18 = 0.0696; a linear
    // step would give 0.036. Zero, negative values and NaN, which have no usable logarithm, give
    // 0.
    const struct
    {
        float thd, heat;
    } cases[] = { { 0.0f, 0.0f }, { 0.05f, 0.0f }, { 0.1f, 0.0696f }, { 0.3f, 0.18f }, { 0.5f, 0.2309f }, { 1.0f, 0.3f }, { 3.0f, 0.496f }, { 10.0f, 0.8256f }, { 20.0f, 1.0f }, { 500.0f, 1.0f }, { -4.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (heatFromThd (c.thd), c.heat, 5e-4f) << "thd = " << c.thd;
}

TEST (Fonts, InstalledFamiliesAndFourDistinctWeights)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    EXPECT_TRUE (installed.contains (uiFontFamily())) << uiFontFamily();
    EXPECT_TRUE (installed.contains (monoFontFamily())) << monoFontFamily();

    // An unknown style silently draws as Regular: each weight must really be its own face.
    const juce::String sample ("Harmonic Orbit 1234");
    // Each weight must be wider than the one before by more than half a pixel. A weight that fell
    // back to Regular would measure the same as Regular and fail here, which a check of the style
    // name alone could miss.
    float previous = 0.0f;
    for (auto w : { Weight::regular, Weight::medium, Weight::demiBold, Weight::bold })
    {
        const float width = uiFont (20.0f, w).getStringWidthFloat (sample);
        EXPECT_GT (width, previous + 0.5f) << "weight " << (int) w;
        previous = width;
    }
    EXPECT_NE (monoFont (13.0f, true).getTypefaceStyle(), monoFont (13.0f, false).getTypefaceStyle());
    // The style that the font asks for must be among those installed for the family; otherwise
    // bold and regular could differ in name and still draw alike.
    for (bool bold : { false, true })
        EXPECT_TRUE (juce::Font::findAllTypefaceStyles (monoFontFamily()).contains (monoFont (13.0f, bold).getTypefaceStyle()));
    // Digits of the mono face never change width.
    EXPECT_FLOAT_EQ (monoFont (13.0f, true).getStringWidthFloat ("1111"),
                     monoFont (13.0f, true).getStringWidthFloat ("8888"));
}

TEST (Fonts, KerningOnlyWhenAskedAndHeightsPassThrough)
{
    EXPECT_EQ (uiFont (10.5f, Weight::demiBold).getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ (uiFont (10.5f, Weight::demiBold, 0.16f).getExtraKerningFactor(), 0.16f);
    // Extra kerning is a share of the font height: 0.16 * 10.5 adds about 1.7 px per character, so
    // the spaced word has to come out wider.
    EXPECT_GT (uiFont (10.5f, Weight::demiBold, 0.16f).getStringWidthFloat ("QUALITY"),
               uiFont (10.5f, Weight::demiBold).getStringWidthFloat ("QUALITY"));
    EXPECT_FLOAT_EQ (uiFont (13.0f, Weight::medium).getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (monoFont (13.0f, true).getHeight(), 13.0f);
}

// The third argument of fillFrame says how far down the frame a panel starts. A panel 388 px high
// at 448 must show rows 448 to 835 of the 900 px frame, not a whole gradient squeezed into its own
// height.
TEST (FrameGradient, PanelsAtDifferentHeightsContinueOneGradient)
{
    juce::Image whole (juce::Image::ARGB, 4, 900, true, juce::SoftwareImageType());
    juce::Image panel (juce::Image::ARGB, 4, 388, true, juce::SoftwareImageType());
    {
        juce::Graphics g (whole);
        fillFrame (g, whole.getBounds().toFloat(), 0.0f);
        juce::Graphics p (panel);
        fillFrame (p, panel.getBounds().toFloat(), 448.0f);
    }
    // The first row, one inside and the last. A difference of 1 per channel is allowed because the
    // two gradients are rounded separately.
    for (int y : { 0, 100, 387 })
    {
        const auto a = whole.getPixelAt (2, 448 + y), b = panel.getPixelAt (2, y);
        EXPECT_NEAR (a.getBlue(), b.getBlue(), 1) << y;
        EXPECT_NEAR (a.getRed(), b.getRed(), 1) << y;
    }
    // 0.4 of the height is the darkest stop.
    EXPECT_EQ (whole.getPixelAt (2, 360).getARGB(), colours::frameMid.getARGB());
    EXPECT_EQ (whole.getPixelAt (2, 0).getARGB(), colours::frameTop.getARGB());
}

// Pins the colours that stock JUCE components look up by id. The translucent ones use the accent
// gradient's middle colour, 7458F2: alpha 0x59 is about 35 % for the menu highlight, and 0x66 is
// 40 % for selected text.
TEST (LookAndFeel, ColourTable)
{
    VeltraneLookAndFeel lf;
    const struct
    {
        int id;
        juce::uint32 argb;
    } cases[] = {
        { juce::ResizableWindow::backgroundColourId, 0xFF0C0E25 },
        { juce::PopupMenu::backgroundColourId, 0xFF11132D },
        { juce::PopupMenu::textColourId, 0xFFE7E9FF },
        { juce::PopupMenu::headerTextColourId, 0xFF9EA4D6 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x597458F2 },
        { juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFF },
        { juce::TextButton::buttonColourId, 0xFF11132D },
        { juce::TextButton::textColourOffId, 0xFFE7E9FF },
        { juce::TextButton::textColourOnId, 0xFFE7E9FF },
        { juce::Label::textColourId, 0xFFE7E9FF },
        { juce::TextEditor::backgroundColourId, 0xFF07081A },
        { juce::TextEditor::textColourId, 0xFFE7E9FF },
        { juce::TextEditor::outlineColourId, 0xFF2B3060 },
        { juce::TextEditor::focusedOutlineColourId, 0xFF7458F2 },
        { juce::TextEditor::highlightColourId, 0x667458F2 },
        { juce::TextEditor::highlightedTextColourId, 0xFFFFFFFF },
        { juce::CaretComponent::caretColourId, 0xFFFFFFFF },
        { juce::AlertWindow::backgroundColourId, 0xFF11132D },
        { juce::AlertWindow::textColourId, 0xFFE7E9FF },
        { juce::AlertWindow::outlineColourId, 0xFF2B3060 },
        { juce::TooltipWindow::backgroundColourId, 0xFF11132D },
        { juce::TooltipWindow::textColourId, 0xFFE7E9FF },
        { juce::TooltipWindow::outlineColourId, 0xFF2B3060 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lf.findColour (c.id).getARGB(), c.argb) << std::hex << "colour id 0x" << c.id;
}

TEST (LookAndFeel, FontsOfTheJucePieces)
{
    VeltraneLookAndFeel lf;
    juce::TextButton button ("OK");
    // At 20 px the text is half the button's height. At 40 px half would be 20, yet 14 is
    // expected, so the caption does not keep growing with the button.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 20).getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 40).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lf.getAlertWindowTitleFont().getHeight(), 17.0f);
    EXPECT_EQ (lf.getAlertWindowTitleFont().getTypefaceStyle(), uiFont (17.0f, Weight::demiBold).getTypefaceStyle());
    EXPECT_FLOAT_EQ (lf.getAlertWindowMessageFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lf.getAlertWindowFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_EQ (lf.getPopupMenuFont().getTypefaceStyle(), uiFont (15.0f, Weight::medium).getTypefaceStyle());
}

TEST (LookAndFeel, TooltipNearTheBottomRightOpensAboveLeftAndStaysInside)
{
    VeltraneLookAndFeel lf;
    const juce::Rectangle<int> screen (0, 0, 1280, 800);
    const juce::String tip ("Output gain. Drag, scroll, double-click: reset");
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (uiFont (13.0f, Weight::medium), tip, 0.0f, 0.0f);
    // The text is measured here rather than written down as a number, so the expected bounds
    // follow the installed font.
    const int w = juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());

    const auto nearCorner = lf.getTooltipBounds (tip, { 1270, 795 }, screen);
    // Near the bottom right the tip ends 12 px left of the pointer and 6 px above it: its right
    // edge is 1270 - 12, and its top is 795 - 6 - 24 = 765.
    EXPECT_EQ (nearCorner, juce::Rectangle<int> (1270 - (w + 30), 765, w + 18, 24));
    EXPECT_TRUE (screen.contains (nearCorner));

    // With room to spare it opens 24 px to the right of the pointer and 6 px below it.
    EXPECT_EQ (lf.getTooltipBounds (tip, { 100, 100 }, screen), juce::Rectangle<int> (124, 106, w + 18, 24));
    // Pushed back inside (moved, not shrunk) when the offset would leave the area.
    const auto pushed = lf.getTooltipBounds (tip, { 641, 10 }, juce::Rectangle<int> (600, 0, 100, 400));
    EXPECT_EQ (pushed.getX(), 600);
    EXPECT_EQ (pushed.getWidth(), 100);
}

TEST (LookAndFeel, DisabledButtonCaptionAtFortyPercent)
{
    VeltraneLookAndFeel lf;
    juce::Component parent;
    juce::TextButton button ("Save");
    parent.addAndMakeVisible (button);
    parent.setSize (120, 40);
    button.setBounds (0, 0, 120, 40);
    button.setLookAndFeel (&lf);

    // Draws the caption alone on a clear image, without the button's background, so the highest
    // alpha found is that of the text.
    auto caption = [&] {
        juce::Image image (juce::Image::ARGB, 120, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        lf.drawButtonText (g, button, false, false);
        return maxAlpha (image);
    };
    EXPECT_EQ (caption(), 0xFF);
    parent.setEnabled (false); // a disabled parent disables the caption too
    // 0.4 * 255 = 102, which is 0x66.
    EXPECT_NEAR (caption(), 0x66, 1);
    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, ButtonBackgroundBrightensOnHoverAndPress)
{
    VeltraneLookAndFeel lf;
    juce::TextButton button;
    button.setSize (60, 30);
    // Samples the middle of the button, away from its border. Red is passed as the button colour
    // and must not show: the ground comes from the menu colour.
    auto centre = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 60, 30, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        return image.getPixelAt (30, 15);
    };
    EXPECT_EQ (centre (false, false), colours::menu);
    EXPECT_EQ (centre (true, false), colours::menu.brighter (0.15f));
    // A pressed button is also highlighted; the press replaces the hover's 0.15 with 0.3 rather
    // than adding to it.
    EXPECT_EQ (centre (true, true), colours::menu.brighter (0.3f));
}

TEST (LookAndFeel, MenuAndTooltipGroundsAndEdges)
{
    VeltraneLookAndFeel lf;
    juce::Image menu (juce::Image::ARGB, 100, 50, true, juce::SoftwareImageType());
    {
        juce::Graphics g (menu);
        lf.drawPopupMenuBackground (g, 100, 50);
    }
    for (auto p : { juce::Point<int> (0, 25), juce::Point<int> (99, 25), juce::Point<int> (50, 0), juce::Point<int> (50, 49),
                    juce::Point<int> (0, 0) })
        EXPECT_EQ (menu.getPixelAt (p.x, p.y), colours::menuEdge) << p.toString(); // square corners, 1 px edge
    // The pixel next to the edge already has the ground colour, so the edge is exactly 1 px wide.
    EXPECT_EQ (menu.getPixelAt (1, 25), colours::menu);

    juce::Image tip (juce::Image::ARGB, 100, 24, true, juce::SoftwareImageType());
    {
        juce::Graphics g (tip);
        lf.drawTooltip (g, "Oversampling of the saturation stage", 100, 24);
    }
    EXPECT_EQ (tip.getPixelAt (50, 2), colours::menu);
    EXPECT_EQ (tip.getPixelAt (50, 0), colours::menuEdge);
    EXPECT_EQ (tip.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    // Too long for the tip: shortened with an ellipsis to the area 8 px in from both sides.
    const auto ink = veltrane::test::inkBounds (tip, { 2, 2, 96, 20 }, colours::menu, 40);
    // The text area runs from 8 to 100 - 8 = 92. The few pixels of slack on either side allow for
    // the space around the glyphs and for where the shortened text happens to end.
    EXPECT_GE (ink.getX(), 8);
    EXPECT_LE (ink.getX(), 11);
    EXPECT_LE (ink.getRight(), 92);
    EXPECT_GE (ink.getRight(), 86);
}

// The harmonic orbit: collapsing and expanding through real clicks, clicks
// falling through to the graph underneath, and what the panel paints.

#include "tests/ui/UiHarness.h"
#include "ui/HarmonicOrbit.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::test;
using veltrane::ui::HarmonicOrbit;

namespace
{
// Stands in for the EQ graph under the panel.
struct Underneath : juce::Component
{
    int downs = 0;
    // In this component's own coordinates, because JUCE gives e.position relative to the component
    // that receives the event.
    juce::Point<float> last;
    void mouseDown (const juce::MouseEvent& e) override
    {
        ++downs;
        last = e.position;
    }
};

// Puts the expanded orbit (28..268 by 94..232 in the view) wholly inside the graph (16..576 by
// 58..378), so a click that the orbit lets through has to land in the graph. Adding 12 to x and 36
// to y turns an orbit point into a graph point.
struct OrbitOverGraph : ::testing::Test
{
    ui::VeltraneLookAndFeel lookAndFeel;
    juce::Component view;
    Underneath graph;
    HarmonicOrbit orbit;
    std::vector<bool> toggles;

    OrbitOverGraph()
    {
        view.setLookAndFeel (&lookAndFeel);
        view.setSize (600, 400);
        graph.setBounds (16, 58, 560, 320);
        view.addAndMakeVisible (graph);
        view.addAndMakeVisible (orbit); // on top, as in the main view
        orbit.setTopLeftPosition (28, 94);
        orbit.onToggle = [this] (bool collapsed) { toggles.push_back (collapsed); };
    }
    // The view must let go of the look and feel before the members are destroyed, since JUCE
    // expects no component to be using one when it goes away.
    ~OrbitOverGraph() override { view.setLookAndFeel (nullptr); }
};

// Entry i holds harmonic i + 2, so these are H2 to H5. The levels are linear amplitudes relative
// to the fundamental: 0.03 is about -30 dB and 0.002 about -54 dB.
ui::BandReadout liveReadout()
{
    ui::BandReadout r;
    r.harmonics[0] = 0.12f; // -18 dB
    r.harmonics[1] = 0.03f;
    r.harmonics[2] = 0.008f;
    r.harmonics[3] = 0.002f;
    r.evenRatio = 0.7f;
    r.thd = 12.4f;
    r.heat = 0.6f;
    return r;
}

juce::Colour pixel (const juce::Image& image, float x, float y, float scale = 1.0f)
{
    return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
}
} // namespace

TEST_F (OrbitOverGraph, ClicksOutsideTheToggleReachTheGraphWhileExpanded)
{
    DesktopDriver driver (view);
    ASSERT_EQ (orbit.getBounds(), juce::Rectangle<int> (28, 94, 240, 138));

    driver.click (orbit, { 60.0f, 80.0f }); // the orbit's centre
    EXPECT_EQ (graph.downs, 1);
    // Checks that the event was translated for the graph and not just passed on: (60, 80) in the
    // orbit is (72, 116) in the graph. The offsets are whole numbers, so the floats compare
    // exactly.
    EXPECT_EQ (graph.last, graph.getLocalPoint (&orbit, juce::Point<float> (60.0f, 80.0f)));
    driver.click (orbit, { 195.0f, 17.0f }); // just left of the toggle
    EXPECT_EQ (graph.downs, 2);
    EXPECT_FALSE (orbit.isCollapsed());
    EXPECT_TRUE (toggles.empty());

    driver.click (orbit, { 215.0f, 17.0f });
    EXPECT_TRUE (orbit.isCollapsed());
    EXPECT_EQ (orbit.getBounds(), juce::Rectangle<int> (28, 94, 176, 34));
    // Still 2: the click on the toggle was consumed by the orbit and did not also reach the graph.
    EXPECT_EQ (graph.downs, 2);

    // Collapsed, the whole bar expands it.
    driver.click (orbit, { 30.0f, 17.0f });
    EXPECT_FALSE (orbit.isCollapsed());
    EXPECT_EQ (orbit.getBounds(), juce::Rectangle<int> (28, 94, 240, 138));
    EXPECT_EQ (graph.downs, 2);
    // One report per real change, in order; the two clicks that fell through added nothing.
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));
}

TEST_F (OrbitOverGraph, HoverFollowsTheToggleWhileExpandedAndTheBarWhileCollapsed)
{
    DesktopDriver driver (view);
    driver.move (orbit, { 215.0f, 17.0f });
    EXPECT_TRUE (orbit.isHovered());
    EXPECT_TRUE (orbit.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // This point is inside the orbit's bounds but off the toggle, so hover has to end although the
    // pointer never left the rectangle.
    driver.move (orbit, { 100.0f, 60.0f }); // over the graph now
    EXPECT_FALSE (orbit.isHovered());

    orbit.setCollapsed (true);
    // Well to the left of where the toggle sits when expanded; hover holds here because the
    // collapsed bar reacts over its whole width.
    driver.move (orbit, { 40.0f, 17.0f });
    EXPECT_TRUE (orbit.isHovered());
    driver.move (view, { 500.0f, 300.0f });
    EXPECT_FALSE (orbit.isHovered());
}

TEST_F (OrbitOverGraph, TooltipNamesTheDistortionReadoutCorner)
{
    DesktopDriver driver (view);
    orbit.setTooltip ("Harmonics H2 to H5 of the selected band, measured relative to its fundamental");
    // The tooltip depends on where the pointer is, so this moves the real pointer and pumps
    // messages until the orbit sees it at p, giving up after 50 turns.
    const auto tipAt = [this] (juce::Point<int> p) {
        juce::Desktop::setMousePosition (orbit.localPointToGlobal (p));
        for (int i = 0; i < 50 && orbit.getMouseXYRelative() != p; ++i)
            DesktopDriver::pump (10);
        return orbit.getTooltip();
    };
    EXPECT_EQ (tipAt ({ 150, 120 }), "Distortion of this band's boost");
    // Left of the corner, as the next point is above it: both fall back to the general tooltip,
    // which pins the corner's left edge to 120..150 and its top edge to 106..120.
    EXPECT_EQ (tipAt ({ 119, 120 }), "Harmonics H2 to H5 of the selected band, measured relative to its fundamental");
    EXPECT_EQ (tipAt ({ 150, 105 }), "Harmonics H2 to H5 of the selected band, measured relative to its fundamental");
    orbit.setCollapsed (true);
    EXPECT_EQ (tipAt ({ 150, 20 }), "Harmonics H2 to H5 of the selected band, measured relative to its fundamental");
}

TEST (HarmonicOrbitText, ThdReadsOneDecimalBelowTen)
{
    // The format is chosen from the unrounded value: 9.96 is below ten, so it keeps its decimal
    // and reads 10.0%, while 10.4 reads 10%. Whole numbers are rounded, not cut: 250.6 gives 251%.
    const struct
    {
        float thd;
        const char* text;
    } cases[] = { { 0.0f, "0.0%" }, { 3.44f, "3.4%" }, { 9.96f, "10.0%" }, { 10.4f, "10%" }, { 12.0f, "12%" }, { 250.6f, "251%" } };
    for (const auto& c : cases)
        EXPECT_EQ (HarmonicOrbit::thdText (c.thd), c.text) << c.thd;
}

TEST (HarmonicOrbitShown, OnlyAnActiveBandWithHarmonicsIsShown)
{
    HarmonicOrbit orbit;
    HarmonicOrbit::Display shown;
    EXPECT_FALSE (orbit.isShown()); // silent
    shown.readout.thd = 0.006f;
    orbit.show (shown);
    EXPECT_TRUE (orbit.isShown());
    // THD goes back to zero so that the harmonic alone, about -94 dB, has to keep the orbit shown.
    // Either value is enough by itself.
    shown.readout.thd = 0.0f;
    shown.readout.harmonics[3] = 0.00002f;
    orbit.show (shown);
    EXPECT_TRUE (orbit.isShown());
    shown.on = false;
    orbit.show (shown);
    EXPECT_FALSE (orbit.isShown());
}

TEST (HarmonicOrbitPaint, BalanceBarsFollowTheEvenRatio)
{
    HarmonicOrbit orbit;
    HarmonicOrbit::Display shown { 0, 0, true, liveReadout() };
    const juce::Colour back (0xFF000000);

    shown.readout.evenRatio = 1.0f; // one even bar, 104 long; no odd bar
    orbit.show (shown);
    auto image = snapshot (orbit, 1.0f, back);
    // Samples near both ends of the bar, which runs from 124 to 228, so a bar that is too short at
    // either side fails.
    EXPECT_EQ (pixel (image, 226.0f, 77.5f), ui::colours::even);
    EXPECT_EQ (pixel (image, 127.0f, 77.5f), ui::colours::even);

    shown.readout.evenRatio = 0.0f; // the odd bar from 126 to 228
    orbit.show (shown);
    image = snapshot (orbit, 1.0f, back);
    EXPECT_EQ (pixel (image, 130.0f, 77.5f), ui::colours::odd);
    EXPECT_NE (pixel (image, 124.5f, 77.5f), ui::colours::odd);

    // The readout keeps its harmonics, so it is the off state alone that empties the bar.
    shown.on = false; // nothing shown: one background bar
    orbit.show (shown);
    image = snapshot (orbit, 1.0f, back);
    EXPECT_EQ (pixel (image, 176.0f, 77.5f), ui::colours::barBack);
}

TEST (HarmonicOrbitPaint, PetalsGrowWithTheHarmonicLevel)
{
    HarmonicOrbit orbit;
    HarmonicOrbit::Display shown;
    const juce::Colour back (0xFF000000);
    // H3 points right from the centre (60, 80). The tolerance sees the petal's
    // outline but not the faint guides it crosses.
    const juce::Rectangle<int> ray (74, 77, 46, 6);
    const auto panel = juce::Colour (0xE60A0B1E).overlaidWith (back);
    const auto quiet = inkBounds (snapshot (orbit, 1.0f, back), ray, panel, 60);
    EXPECT_NEAR (quiet.getRight(), 60 + 17 + 1, 1); // silent: length 17

    shown.readout.harmonics[1] = 1.0f; // full level: length 17 + 30
    orbit.show (shown);
    const auto loud = inkBounds (snapshot (orbit, 1.0f, back), ray, panel, 60);
    EXPECT_NEAR (loud.getRight(), 60 + 47 + 1, 1);

    shown.readout.harmonics[1] = 0.01f; // -40 dB: n = 20 / 56
    orbit.show (shown);
    const auto middle = inkBounds (snapshot (orbit, 1.0f, back), ray, panel, 60);
    // The division is in whole numbers: 30 * 20 / 56 is 10, so the expected edge is 88. The exact
    // length would give 88.7, still within the tolerance of 1.
    EXPECT_NEAR (middle.getRight(), 60 + 17 + 30 * 20 / 56 + 1, 1);
}

TEST (HarmonicOrbitPaint, RepaintAfterAChangeLooksLikeAFreshPanel)
{
    // The panel keeps laid-out texts between paints; each state below must paint
    // exactly as a new panel given the same values.
    struct State
    {
        const char* what;
        int band, type;
        bool on;
        float evenRatio, thd;
        bool collapsed = false;
    } states[] = {
        { "live", 2, 2, true, 0.7f, 12.4f },
        { "other band and type", 4, 7, true, 0.7f, 12.4f },
        { "other balance", 4, 7, true, 0.25f, 12.4f },
        { "THD below 10", 4, 7, true, 0.25f, 9.94f },
        { "THD at one decimal", 4, 7, true, 0.25f, 3.4f },
        { "band off", 4, 7, false, 0.25f, 3.4f },
        { "collapsed", 4, 7, false, 0.25f, 3.4f, true },
        { "expanded again, back on", 1, 0, true, 1.0f, 0.0f },
    };
    const auto apply = [] (HarmonicOrbit& orbit, const State& s) {
        orbit.setCollapsed (s.collapsed);
        HarmonicOrbit::Display shown { s.band, s.type, s.on, liveReadout() };
        shown.readout.evenRatio = s.evenRatio;
        shown.readout.thd = s.thd;
        orbit.show (shown);
    };
    // Kept across both loops, so it enters the first state at scale 2 with texts laid out at scale
    // 1 for the last state.
    HarmonicOrbit reused;
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& s : states)
        {
            apply (reused, s);
            // Has never painted, so nothing left from an earlier state can hide in it.
            HarmonicOrbit fresh;
            apply (fresh, s);
            EXPECT_EQ (differingPixels (snapshot (reused, scale), snapshot (fresh, scale)), 0) << s.what << " at " << scale;
        }
}

TEST (HarmonicOrbitPaint, Shots)
{
    ui::VeltraneLookAndFeel lookAndFeel;
    HarmonicOrbit orbit;
    orbit.setLookAndFeel (&lookAndFeel);
    HarmonicOrbit::Display shown { 2, 2, true, liveReadout() };
    orbit.show (shown);
    // Writes images for a person to look at; nothing is compared. The width check further down is
    // the test's one expectation.
    saveShots (orbit, "orbit-expanded-live", { 1.0f, 2.0f }, ui::colours::frameMid);
    shown.on = false;
    orbit.show (shown);
    saveShots (orbit, "orbit-expanded-off", { 1.0f }, ui::colours::frameMid);
    shown.on = true;
    orbit.show (shown);
    orbit.setCollapsed (true);
    saveShots (orbit, "orbit-collapsed", { 1.0f, 2.0f }, ui::colours::frameMid);
    EXPECT_EQ (orbit.getWidth(), HarmonicOrbit::collapsedWidth);
    orbit.setLookAndFeel (nullptr);
}

/*
 * Runs the plug-in's main view against a live processor and checks its layout, selection,
 * animation, readouts and repaint requests. A test first does any setup the view must find when it
 * is created, then calls build(), which puts the view into a root component with a repaint
 * counter. From there it writes parameters or meter fields, or sends mouse input, and calls tick()
 * or updateReadouts() by hand, so the animation steps follow from the seconds passed in. Tests
 * that measure repaints let things settle and reset the counter just before the step in question.
 */
#include "tests/ui/RepaintCounter.h"
#include "tests/ui/UiHarness.h"

#include "dsp/HarmonicEq.h"
#include "plugin/Params.h"
#include "plugin/PresetManager.h"
#include "ui/LookAndFeel.h"
#include "ui/MainView.h"
#include "ui/Settings.h"

#include <cmath>

namespace
{
using namespace veltrane;
using veltrane::test::RepaintCounter;

void writeMeter (std::atomic<float>& field, float value)
{
    Meters::write (field, value);
}

// The main view inside a plain top-level component, so repaint requests can be counted.
class MainViewTest : public veltrane::test::ProcessorFixture
{
protected:
    // Called from the test body instead of a SetUp, so a test can store settings or prepare the
    // processor before the view exists. The counter goes in last, which keeps the requests made
    // while assembling the tree out of it.
    void build()
    {
        view = std::make_unique<ui::MainView> (*processor);
        root.setSize (1200, 900);
        root.addAndMakeVisible (*view);
        root.setVisible (true);
        counter = &RepaintCounter::install (root);
    }

    // The view has to go while the root and the processor it was built on still exist; the root
    // holds its children without owning them.
    ~MainViewTest() override
    {
        view.reset();
    }

    // Opens a new PropertiesFile on each call, so the answer comes from what has reached the disk
    // and not from a value held in memory. A missing file or key reads as false.
    bool storedOrbitCollapsed()
    {
        juce::PropertiesFile file (ui::settings::options());
        return file.getBoolValue ("orbitCollapsed", false);
    }

    juce::Component root;
    // Owned by the root, which holds it as its cached image; null until build() has run.
    RepaintCounter* counter = nullptr;
    std::unique_ptr<ui::MainView> view;
};

// The numbers close on themselves. Across, five towers of 186 at a pitch of 194 leave gaps of 8,
// the fifth ends at 978, and the air tower runs from 986 to 1184, which is 16 short of the right
// edge. Down, the header ends at 50, the graph spans 58 to 440, the towers 448 to 836 and the
// bottom bar 844 to 890, again 8 apart.
TEST_F (MainViewTest, ChildrenSitWhereTheLayoutSays)
{
    build();
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 1200, 900));
    EXPECT_EQ (view->header.getBounds(), juce::Rectangle<int> (16, 10, 1168, 40));
    EXPECT_EQ (view->graph.getBounds(), juce::Rectangle<int> (16, 58, 1168, 382));
    EXPECT_EQ (view->orbit.getBounds(), juce::Rectangle<int> (28, 94, 240, 138));
    for (int band = 0; band < 5; ++band)
        EXPECT_EQ (view->towers[(size_t) band]->getBounds(), juce::Rectangle<int> (16 + 194 * band, 448, 186, 388));
    EXPECT_EQ (view->airTower.getBounds(), juce::Rectangle<int> (986, 448, 198, 388));
    EXPECT_EQ (view->bottomBar.getBounds(), juce::Rectangle<int> (16, 844, 1168, 46));

    // The orbit floats over the graph, and the graph's nodes over the orbit.
    const int n = view->getNumChildComponents();
    // JUCE paints children in index order, so the last one ends up on top.
    EXPECT_EQ (view->getChildComponent (n - 2), &view->orbit);
    EXPECT_EQ (view->getChildComponent (n - 1), &view->graphNodes);
    EXPECT_EQ (view->graphNodes.getBounds(), view->graph.getBounds());
    bool clicks = true, childClicks = true;
    // The node layer covers the whole graph and lies above the orbit, so it has to let clicks
    // through or neither would get any.
    view->graphNodes.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (view->isOpaque());
}

TEST_F (MainViewTest, SelectionIsClampedAndReachesTowersFaderGraphAndOrbit)
{
    build();
    ASSERT_EQ (view->getSelectedBand(), 0);
    EXPECT_TRUE (view->towers[0]->selected);
    EXPECT_TRUE (view->towers[0]->fader.selected);

    // Out-of-range bands are clamped, not ignored: 7 becomes 4 here, and further down -2 becomes 0
    // although 4 was selected before.
    view->setSelectedBand (7);
    EXPECT_EQ (view->getSelectedBand(), 4);
    for (int band = 0; band < 5; ++band)
    {
        EXPECT_EQ (view->towers[(size_t) band]->selected, band == 4) << band;
        EXPECT_EQ (view->towers[(size_t) band]->fader.selected, band == 4) << band;
    }
    EXPECT_EQ (view->graph.getSelectedBand(), 4);
    EXPECT_EQ (view->orbit.band, 4) << "the orbit shows the new band at once";

    view->setSelectedBand (-2);
    EXPECT_EQ (view->getSelectedBand(), 0);
    EXPECT_EQ (view->graph.getSelectedBand(), 0);
    EXPECT_EQ (view->orbit.band, 0);
}

TEST_F (MainViewTest, ReselectingChangesAndRepaintsNothingWhileMovingTheGlowRepaintsBothGlows)
{
    build();
    counter->reset();
    // Band 0 is already selected after build(), so this call must leave before it touches
    // anything.
    view->setSelectedBand (0);
    EXPECT_EQ (counter->count(), 0);

    view->setSelectedBand (2);
    EXPECT_GT (counter->count(), 0);
    for (int band : { 0, 2 })
    {
        const auto glow = view->glowArea (band);
        // The glow area is the tower grown by 14 at the left, right and top and by 20 at the
        // bottom. For band index 2 that gives x 390, y 434, width 214 and height 422.
        EXPECT_EQ (glow, juce::Rectangle<int> (16 + 194 * band - 14, 448 - 14, 186 + 28, 388 + 34));
        // Tested against the union of the recorded areas, so a glow may be covered by several
        // smaller requests. The old and the new glow both count: without the old one its light
        // would stay on screen.
        EXPECT_TRUE (counter->areas().containsRectangle (glow)) << "glow of band " << band + 1;
    }
    // A tower that took no part stays out of it, which rules out a repaint of the whole view.
    EXPECT_FALSE (counter->areas().containsRectangle (view->glowArea (4)));
}

TEST_F (MainViewTest, GlowHangsAroundTheSelectedTowerOnly)
{
    build();
    view->setSelectedBand (1);
    // At scale 1 the image's pixels match the view's coordinates, so tower bounds can be used
    // directly for sampling.
    const auto image = veltrane::test::snapshot (*view, 1.0f);
    const auto tower = view->towers[1]->getBounds();
    // Far enough away to serve as plain ground: the glow of band index 1 ends at x 410, while the
    // column sampled beside this tower is at x 595.
    const auto other = view->towers[3]->getBounds();
    // Ground just left of the selected tower carries the glow; the same place
    // beside an unselected tower is plain frame.
    auto brightness = [&] (juce::Rectangle<int> tb) {
        float sum = 0.0f;
        // Sampling stays 40 clear of the tower's top and bottom. Both sample spots, 3 to the left
        // and 4 below, fall inside the 8 wide gaps, where no neighbour is drawn.
        for (int y = tb.getY() + 40; y < tb.getBottom() - 40; y += 4)
            sum += image.getPixelAt (tb.getX() - 3, y).getBrightness() + image.getPixelAt (tb.getCentreX(), tb.getBottom() + 4).getBrightness();
        return sum;
    };
    EXPECT_GT (brightness (tower), brightness (other) * 1.05f);
}

TEST_F (MainViewTest, ClicksOnTowersAndGraphNodesMoveTheSelection)
{
    // The clicks go to bands 3, 2 and 1 in turn, so that each must change the selection to pass.
    build();
    veltrane::test::DesktopDriver driver (root);

    driver.click (*view->towers[3], { 90.0f, 30.0f }); // the tower's header row
    EXPECT_EQ (view->getSelectedBand(), 3);
    EXPECT_EQ (view->orbit.band, 3);

    driver.click (view->towers[2]->frequency, { 20.0f, 15.0f }); // its frequency field
    EXPECT_EQ (view->getSelectedBand(), 2);

    // Node positions are in the graph's own coordinates, which is also what the driver expects for
    // a click on the graph.
    const auto node = view->graph.nodePosition (1);
    driver.click (view->graph, node);
    EXPECT_EQ (view->getSelectedBand(), 1);
    EXPECT_TRUE (view->towers[1]->selected);
    EXPECT_FALSE (view->towers[2]->selected);
}

TEST_F (MainViewTest, OrbitOpensCollapsedWhenTheSettingsSaySo)
{
    // Stored before build(), because the view takes its initial orbit state from the settings.
    ui::settings::save ("orbitCollapsed", true);
    build();
    EXPECT_TRUE (view->orbit.isCollapsed());
    // Collapsing keeps the top left corner at (28, 94) and shrinks the orbit from 240 x 138 to 176
    // x 34.
    EXPECT_EQ (view->orbit.getBounds(), juce::Rectangle<int> (28, 94, 176, 34));
}

TEST_F (MainViewTest, OrbitToggleIsStoredInTheSettings)
{
    build();
    ASSERT_FALSE (view->orbit.isCollapsed());
    ASSERT_FALSE (storedOrbitCollapsed());
    veltrane::test::DesktopDriver driver (root);

    // Points are relative to the orbit. x 215 lies inside the expanded width of 240 but beyond the
    // collapsed bar's 176, so the second click needs another spot.
    driver.click (view->orbit, { 215.0f, 17.0f }); // the "-" button
    EXPECT_TRUE (view->orbit.isCollapsed());
    // Read back from disk right after the click, so the toggle must be written at once and not
    // after a save delay.
    EXPECT_TRUE (storedOrbitCollapsed());
    EXPECT_EQ (view->orbit.getPosition(), juce::Point<int> (28, 94));

    driver.click (view->orbit, { 40.0f, 17.0f }); // anywhere on the bar expands it
    EXPECT_FALSE (view->orbit.isCollapsed());
    EXPECT_FALSE (storedOrbitCollapsed());
}

TEST_F (MainViewTest, ClosingWithTheSaveDialogOpenClosesItWithoutSaving)
{
    build();
    view->showSaveDialog();
    // A SafePointer turns null when its component is deleted, so it can still be asked about the
    // dialog after the view is gone.
    juce::Component::SafePointer<juce::AlertWindow> dialog (view->saveDialog);
    ASSERT_NE (dialog.getComponent(), nullptr);
    // With a usable name filled in, a save triggered by closing would leave a preset file that the
    // checks below can find.
    if (auto* editor = dialog->getTextEditor ("name"))
        editor->setText ("Should Not Exist");

    view->showSaveDialog(); // a second request brings the same dialog forward
    EXPECT_EQ (view->saveDialog.getComponent(), dialog.getComponent());

    const auto presetsBefore = processor->presetManager->presets.size();
    view.reset();
    // Modal callbacks are delivered through the message loop, so without this a late save would
    // slip past the checks.
    veltrane::test::DesktopDriver::pump (50); // any late callback runs now
    EXPECT_EQ (dialog.getComponent(), nullptr);
    EXPECT_FALSE (PresetManager::getUserPresetDirectory().getChildFile ("Should Not Exist.veltranepreset").exists());
    EXPECT_EQ (processor->presetManager->presets.size(), presetsBefore);
}

// Measurements that make band 3 as hot as it gets: distortion 50 % of its level.
void makeBandHot (Meters& meters, int band, bool hot)
{
    // The level stays at 0.1 in both cases, so hot and cold differ in distortion alone: 0.05 / 0.1
    // is the 50 %.
    writeMeter (meters.bandLevel[band], 0.1f);
    writeMeter (meters.bandDistortion[band], hot ? 0.05f : 0.0f);
}

TEST_F (MainViewTest, TickHeatsABandInSixtyPercentStepsAndCoolsWithThreeTenthsOfASecond)
{
    build();
    set ("b3_gain", 6.0f);
    // The boost by itself gives no heat; the target rises once the meters report distortion as
    // well.
    ASSERT_NEAR (view->graph.heatTarget (2), 0.0f, 1.0e-6f);
    makeBandHot (processor->meters, 2, true);
    ASSERT_NEAR (view->graph.heatTarget (2), 1.0f, 1.0e-6f);

    view->tick (0.033f);
    EXPECT_NEAR (view->graph.getHeat (2), 0.6f, 1.0e-5f);
    EXPECT_NEAR (view->readouts[2].heat, 0.6f, 1.0e-5f) << "the readout carries the graph's heat";
    view->tick (0.033f);
    // Each rising tick closes 60 % of the remaining gap: 0 goes to 0.6, then 0.6 + 0.6 x 0.4 =
    // 0.84.
    EXPECT_NEAR (view->graph.getHeat (2), 0.84f, 1.0e-5f);
    for (int i = 0; i < 20; ++i)
        view->tick (0.033f);
    ASSERT_NEAR (view->graph.getHeat (2), 1.0f, 1.0e-5f);

    makeBandHot (processor->meters, 2, false);
    view->tick (0.033f);
    // Cooling is exponential with a time constant of 0.3 s, so one tick leaves exp (-0.033 / 0.3),
    // about 0.896.
    EXPECT_NEAR (view->graph.getHeat (2), 0.896f, 5.0e-4f);

    // A tick after a 2-second stall animates 0.1 s.
    const float before = view->graph.getHeat (2);
    view->tick (2.0f);
    // The step is capped at 0.1 s, which leaves about 72 % of the heat. The full 2 seconds would
    // have dropped it to almost nothing in one frame.
    EXPECT_NEAR (view->graph.getHeat (2), before * std::exp (-0.1f / 0.3f), 1.0e-5f);

    // Exponential decay alone would still be above 0 after these 3.3 s, so reaching exactly 0
    // needs a final cut-off. The tick limit ends the loop if that does not happen.
    for (int i = 0; i < 100 && view->graph.getHeat (2) > 0.0f; ++i)
        view->tick (0.033f);
    EXPECT_EQ (view->graph.getHeat (2), 0.0f) << "cools to exactly 0";
}

TEST_F (MainViewTest, TickGlidesTheViewRangeTowardsABoostsTarget)
{
    build();
    set ("b3_gain", 16.0f); // a +16 dB bell needs +18 at the top
    view->tick (0.033f);
    const auto& range = view->graph.getViewRange();
    // The target jumps at once; the shown top follows it with a time constant of 0.09 s. From 9,
    // the first tick covers about 31 % of the 9 dB gap and lands near 11.76.
    EXPECT_EQ (range.targetTop, 18.0f);
    const float k = 1.0f - std::exp (-0.033f / 0.09f);
    EXPECT_NEAR (range.top, 9.0f + 9.0f * k, 1.0e-4f);

    int ticks = 1;
    // Compared exactly on purpose: the glide has to land on 18 and not just approach it, and do so
    // in fewer than 40 ticks, about 1.3 s.
    while (view->graph.getViewRange().top != 18.0f && ticks < 200)
    {
        view->tick (0.033f);
        ++ticks;
    }
    EXPECT_EQ (view->graph.getViewRange().top, 18.0f);
    EXPECT_LT (ticks, 40);
}

TEST_F (MainViewTest, NodeDraggedToTheTopRaisesTheRangeFourteenDbPerSecondWhileFollowingTheMouse)
{
    build();
    veltrane::test::DesktopDriver driver (root);
    auto& graph = view->graph;
    const auto node = graph.nodePosition (2);
    driver.down (graph, node);
    // y 30 is above the curve area, whose top edge is near y 40, so the pointer asks for more gain
    // than the range can show.
    driver.drag (graph, { node.x, 30.0f });
    ASSERT_EQ (graph.getDragBand(), 2);

    const float startTop = graph.getViewRange().top;
    for (int i = 0; i < 10; ++i) // 0.33 s held at the top
        view->tick (0.033f);
    // Ten ticks of 0.033 s at 14 dB per second add 4.62 dB.
    EXPECT_NEAR (graph.getViewRange().top, startTop + 14.0f * 0.33f, 0.05f);
    // Above the curve area the gain is held at the range's top, so the node
    // rides the growing top edge as close to the mouse as the range allows.
    EXPECT_NEAR (graph.nodePosition (2).y, 40.0f, 0.5f);
    EXPECT_NEAR (value ("b3_gain"), graph.getViewRange().top, 0.05f);

    // Another 1.98 s would add almost 28 dB at that rate, so the range must stop at its limit of
    // 18.
    for (int i = 0; i < 60; ++i)
        view->tick (0.033f);
    EXPECT_EQ (graph.getViewRange().top, 18.0f);
    driver.up (graph, { node.x, 30.0f });
    EXPECT_GT (value ("b3_gain"), 14.0f);
}

TEST_F (MainViewTest, SparklesRiseOnlyWhileAirIsOnAndFadeOutAfterwards)
{
    build();
    auto& sparkles = view->graph.getSparkles();
    for (int i = 0; i < 60; ++i)
        view->tick (0.033f);
    EXPECT_EQ (sparkles.countActive(), 0) << "no air, no sparkles";

    // Sparkles are given both the air amounts and a signal level here.
    set ("air_mid", 100.0f);
    set ("air_high", 100.0f);
    Meters::write (processor->meters.airLevel, 1.0f);
    // The number alive goes up and down as sparkles expire, so the peak over the run is checked
    // and not the last frame.
    int most = 0;
    for (int i = 0; i < 300; ++i)
    {
        view->tick (0.033f);
        most = std::max (most, sparkles.countActive());
    }
    EXPECT_GT (most, 20);
    EXPECT_LE (most, ui::SparkleField::capacity);

    set ("air_mid", 0.0f);
    set ("air_high", 0.0f);
    // 100 ticks are 3.3 s, longer than the longest life, so sparkles born just before the
    // switch-off are gone too.
    for (int i = 0; i < 100; ++i) // every sparkle lives under 2.2 s
        view->tick (0.033f);
    EXPECT_EQ (sparkles.countActive(), 0);
    counter->reset();
    for (int i = 0; i < 10; ++i)
        view->tick (0.033f);
    EXPECT_EQ (counter->count(), 0) << "the finished step repaints nothing";
}

TEST_F (MainViewTest, EmbersNeedAHotBandAndFinishTheirLivesWhenItCools)
{
    build();
    set ("b3_gain", 9.0f);
    makeBandHot (processor->meters, 2, true);
    const auto& embers = view->graph.getEmbers();
    int most = 0;
    for (int i = 0; i < 120; ++i)
    {
        view->tick (0.033f);
        most = std::max (most, embers.live());
    }
    EXPECT_GT (most, 0);
    EXPECT_LE (most, 96);

    makeBandHot (processor->meters, 2, false);
    // From full heat, cooling to 0.2 takes 0.3 x ln 5, about 0.5 s. With 2.6 s for the last ember
    // that makes 3.1 s, well within these 6.6 s.
    for (int i = 0; i < 200; ++i) // heat falls below 0.2, embers live at most 2.6 s
        view->tick (0.033f);
    EXPECT_EQ (embers.live(), 0);
}

TEST_F (MainViewTest, ReadoutsRiseByHalfAndFallByFifteenPercentAndSteerTheOrbit)
{
    build();
    auto& meters = processor->meters;
    writeMeter (meters.bandHarmonics[0], 0.1f);
    writeMeter (meters.bandThd[0], 8.0f);
    writeMeter (meters.bandEvenRatio[0], 1.0f);

    view->updateReadouts();
    const auto& r = view->readouts[0];
    EXPECT_FLOAT_EQ (r.harmonics[0], 0.05f);
    EXPECT_FLOAT_EQ (r.thd, 4.0f);
    // The even ratio starts at 0.5 and closes a quarter of the gap per update, so a target of 1
    // gives 0.625.
    EXPECT_FLOAT_EQ (r.evenRatio, 0.5f + 0.25f * 0.5f);
    // Band 0 is selected, so its readout is the one handed to the orbit.
    EXPECT_FLOAT_EQ (view->orbit.readout.thd, 4.0f);
    view->updateReadouts();
    // The second update halves the gap again: 0.05 + 0.5 x (0.1 - 0.05).
    EXPECT_FLOAT_EQ (r.harmonics[0], 0.075f);

    writeMeter (meters.bandHarmonics[0], std::nanf (""));
    writeMeter (meters.bandThd[0], 5000.0f);
    writeMeter (meters.bandEvenRatio[0], std::nanf (""));
    // Copied by value, since r refers to the live readout and changes with the next update.
    const float even = r.evenRatio;
    view->updateReadouts();
    // A falling value loses 15 % per update, so with a target of 0 it becomes 0.06375.
    EXPECT_FLOAT_EQ (r.harmonics[0], 0.075f * 0.85f) << "a non-finite target reads as 0";
    // The cap applies to the target before smoothing: 6 moves halfway to 999, giving 502.5.
    EXPECT_FLOAT_EQ (r.thd, 6.0f + 0.5f * (999.0f - 6.0f)) << "capped at 999";
    EXPECT_EQ (r.evenRatio, even) << "a non-finite ratio keeps the shown one";
}

TEST_F (MainViewTest, OrbitIsLeftAloneWhileItsValuesMoveLessThanItCanShow)
{
    build();
    auto& meters = processor->meters;
    writeMeter (meters.bandThd[0], 5.0f);
    for (int i = 0; i < 60; ++i)
        view->updateReadouts();
    // The tolerance leaves room for the orbit's threshold: it may stop short of the smoothed value
    // by a change too small to be passed on.
    ASSERT_NEAR (view->orbit.readout.thd, 5.0f, 0.05f);

    // 0.03 % of THD more is below the orbit's 0.004 threshold (0.1 x thd).
    writeMeter (meters.bandThd[0], 5.06f);
    counter->reset();
    // One update covers half of the 0.06 gap, which is where the 0.03 above comes from.
    view->updateReadouts();
    EXPECT_LT (view->orbit.readout.thd, 5.0f + 0.001f);
    EXPECT_EQ (counter->count(), 0);

    writeMeter (meters.bandThd[0], 6.0f);
    view->updateReadouts();
    // The smoothed value moves from about 5.03 halfway to 6, so about 5.5 arrives.
    EXPECT_GT (view->orbit.readout.thd, 5.4f);
    EXPECT_GT (counter->count(), 0);
}

TEST_F (MainViewTest, TowersGetTheDriveOfTheirModeAndBoost)
{
    build();
    set ("drive_mode", 2.0f);
    // Parameter names count bands from 1 and the towers array from 0, so b2 is checked at
    // towers[1] and b4 at towers[3].
    set ("b2_gain", 6.0f);
    set ("b4_gain", 1.0f);
    view->tick (0.033f);
    const float mode = dsp::HarmonicEq::driveForMode (2);
    EXPECT_NEAR (view->towers[1]->scope.getValues().drive, mode * dsp::HarmonicEq::boostFactor (6.0f), 1.0e-5f);
    EXPECT_NEAR (view->towers[3]->scope.getValues().drive, mode * dsp::HarmonicEq::boostFactor (1.0f), 1.0e-4f);
    EXPECT_NEAR (view->towers[0]->scope.getValues().drive, mode, 1.0e-6f) << "no boost: the factor is 1";
}

TEST_F (MainViewTest, AirTowerShimmersOnlyAboveMinusSeventyDb)
{
    build();
    set ("air_mid", 50.0f);
    writeMeter (processor->meters.airLevel, 0.1f);
    view->tick (0.05f);
    // A level of 0.1 is 20 x log10 (0.1) = -20 dB.
    EXPECT_NEAR (view->airTower.shimmerDb, -20.0f, 1.0e-3f);
    EXPECT_NEAR (view->airTower.twinkle, 0.15f, 1.0e-5f);
    EXPECT_EQ (view->airTower.mid.twinkle, view->airTower.twinkle);
    EXPECT_EQ (view->airTower.high.twinkle, view->airTower.twinkle);

    writeMeter (processor->meters.airLevel, 0.0f);
    view->tick (0.05f);
    // Silence has no finite level in dB, so it is shown as a floor of -100, which is below the -70
    // limit.
    EXPECT_EQ (view->airTower.shimmerDb, -100.0f);
    view->tick (0.05f);
    EXPECT_NEAR (view->airTower.twinkle, 0.15f, 1.0e-5f) << "a quiet signal freezes the twinkle";
}

TEST_F (MainViewTest, TickRefreshesTheHeader)
{
    build();
    writeMeter (processor->meters.outputThd, 10.0f);
    view->tick (0.033f);
    // The shown THD moves halfway to the measured 10 in one tick.
    EXPECT_FLOAT_EQ (view->header.getHeatReadout().getShownThd(), 5.0f);
    processor->presetManager->loadInit();
    processor->switchSlot();
    view->tick (0.033f);
    EXPECT_EQ (view->header.getSlotSwitch().getShownSlot(), 1);
}

TEST_F (MainViewTest, NothingRepaintsInSilence)
{
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    build();
    set ("b2_gain", 6.0f); // a boost that would glow with signal; air stays at 0, or sparkles would rise

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto run = [&] (int ticks, bool signal) {
        // A fixed seed makes the noise the same on each run.
        juce::Random random (3);
        for (int t = 0; t < ticks; ++t)
        {
            // Three blocks of 512 samples at 48 kHz last 32 ms, close to the 33 ms of one tick, so
            // audio and animation advance at about the same pace.
            for (int b = 0; b < 3; ++b)
            {
                // Refilled for each block, because processBlock writes its output into the same
                // buffer.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, signal ? 0.3f * (random.nextFloat() - 0.5f) : 0.0f);
                processor->processBlock (buffer, midi);
            }
            view->tick (0.033f);
        }
    };
    run (30, true);
    ASSERT_GT (counter->count(), 0) << "a live signal animates";

    // About 13 s of silence, so that the slowest decay has ended before counting starts.
    run (400, false); // meters, spectrum, heat and particles settle
    counter->reset();
    run (60, false);
    EXPECT_EQ (counter->count(), 0) << "repaints in silence: " << counter->areas().getBounds().toString();
    processor->releaseResources();
}

} // namespace

// The expanded orbit covers the graph's low corner. A boosted low shelf's node
// there is drawn over the orbit, the hovered node's readout bubble too, and
// while the pointer is on a node under the orbit, or one is dragged there, the
// orbit fades well down. Band 1 at 0 dB lies below the orbit but its bubble
// does not; at +12 dB the node itself lies under it.
TEST_F (MainViewTest, NodesAndTheirBubbleShowOverTheOrbitWhichFadesWhileANodeUnderItIsHeld)
{
    struct Case
    {
        float gain;
        bool nodeUnderOrbit;
    };
    build();
    veltrane::test::DesktopDriver driver (root);
    auto& graph = view->graph;
    const auto bandColour = ui::colours::gradientAt (0.0f);
    // Node positions are relative to the graph, while the orbit's bounds and the snapshot's pixels
    // are relative to the view.
    const auto toView = [&graph] (juce::Point<float> p) { return p + graph.getPosition().toFloat(); };
    // White pixels in a rectangle of the view: the bubble's frequency text is the only white there.
    const auto whitePixels = [] (const juce::Image& image, juce::Rectangle<float> area) {
        int n = 0;
        // Clipped to the image, so that an area reaching past its edge is not read outside it.
        const auto r = area.toNearestInt().getIntersection (image.getBounds());
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                n += c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230 ? 1 : 0;
            }
        return n;
    };

    for (const auto& c : { Case { 0.0f, false }, Case { 12.0f, true } })
    {
        SCOPED_TRACE ("band 1 at " + juce::String (c.gain) + " dB");
        set ("b1_gain", c.gain);
        // The view range glides after a gain change and moves the node with it, so its position is
        // read after about 2 s.
        for (int i = 0; i < 60; ++i)
            view->tick (0.033f);
        const auto node = graph.nodePosition (0);
        const auto nodeInView = toView (node);
        ASSERT_EQ (view->orbit.getBounds().toFloat().contains (nodeInView), c.nodeUnderOrbit);

        // Found by its colour: the selected node's disc, beside its number.
        driver.move (graph, { 600.0f, 250.0f });
        const auto plain = veltrane::test::snapshot (*view, 1.0f);
        const auto disc = plain.getPixelAt (juce::roundToInt (nodeInView.x - 7.0f), juce::roundToInt (nodeInView.y));
        EXPECT_LE (std::abs (disc.getRed() - bandColour.getRed()) + std::abs (disc.getGreen() - bandColour.getGreen())
                       + std::abs (disc.getBlue() - bandColour.getBlue()),
                   12);
        EXPECT_EQ (view->orbit.getAlpha(), 1.0f);

        driver.move (graph, node);
        ASSERT_EQ (graph.getHoverBand(), 0);
        // Compares two conditions: the orbit must fade when the node is under it and must not when
        // only the bubble is.
        EXPECT_EQ (view->orbit.getAlpha() < 0.5f, c.nodeUnderOrbit);
        const auto hovered = veltrane::test::snapshot (*view, 1.0f);
        // The bubble sits 92 above the node and over the orbit in both cases.
        const float bubbleX = juce::jlimit (6.0f, 978.0f, node.x - 92.0f), bubbleY = node.y - 92.0f;
        const auto textArea = juce::Rectangle<float> (bubbleX + 14.0f, bubbleY + 10.0f, 100.0f, 18.0f) + graph.getPosition().toFloat();
        ASSERT_TRUE (view->orbit.getBounds().toFloat().intersects (textArea));
        EXPECT_GT (whitePixels (hovered, textArea), 20);
        // The same area holds no white without the hover, so the pixels counted above belong to
        // the bubble.
        EXPECT_EQ (whitePixels (plain, textArea), 0);
        veltrane::test::saveShots (*view, "mainview-band1-" + juce::String (c.gain) + "db-hovered", { 1.0f, 2.0f });

        driver.move (graph, { 600.0f, 250.0f });
        EXPECT_EQ (view->orbit.getAlpha(), 1.0f);
    }

    // Dragged from the open graph into the orbit, the node fades it; released, it comes back.
    set ("b1_gain", 0.0f);
    for (int i = 0; i < 60; ++i)
        view->tick (0.033f);
    const auto node = graph.nodePosition (0);
    driver.down (graph, node);
    // At 0 dB the node starts below the orbit, so pressing it must not fade anything yet.
    EXPECT_EQ (view->orbit.getAlpha(), 1.0f);
    driver.drag (graph, node + juce::Point<float> (-90.0f, -90.0f));
    view->tick (0.033f);
    EXPECT_LT (view->orbit.getAlpha(), 0.5f);
    veltrane::test::saveShots (*view, "mainview-band1-dragged-under-orbit", { 1.0f, 2.0f });
    driver.up (graph, node + juce::Point<float> (-90.0f, -90.0f));
    // The release point is still under the orbit, so the pointer has to leave the node before full
    // opacity can return.
    driver.move (graph, { 600.0f, 250.0f });
    EXPECT_EQ (view->orbit.getAlpha(), 1.0f);
}

// A node under the collapsed orbit bar is drawn over it and takes the click
// there; a click on the bar away from any node still expands the orbit.
TEST_F (MainViewTest, ANodeUnderTheCollapsedOrbitIsGrabbedThroughIt)
{
    build();
    view->setOrbitCollapsed (true);
    // A low frequency with a high boost puts the node in the graph's top left, where the bar is;
    // the assertion below confirms it.
    set ("b2_freq", 45.0f);
    set ("b2_gain", 16.0f);
    for (int i = 0; i < 60; ++i)
        view->tick (0.033f);
    auto& graph = view->graph;
    const auto node = graph.nodePosition (1);
    ASSERT_TRUE (view->orbit.getBounds().toFloat().contains (node + graph.getPosition().toFloat()));

    veltrane::test::DesktopDriver driver (root);
    driver.dragBy (graph, node, { 0.0f, 30.0f }, 6);
    // The selection and the lower gain show that the graph got the press; an orbit still collapsed
    // shows that the bar did not.
    EXPECT_EQ (view->getSelectedBand(), 1);
    EXPECT_TRUE (view->orbit.isCollapsed());
    EXPECT_LT (value ("b2_gain"), 16.0f - 1.0f);
    veltrane::test::saveShots (*view, "mainview-node-under-collapsed-orbit", { 1.0f, 2.0f });

    driver.click (view->orbit, { 150.0f, 17.0f });
    EXPECT_FALSE (view->orbit.isCollapsed());
}

// The band tower: layout, selection from a click anywhere in it, dimming of a
// band that is off, and refresh repainting only what visibly changed.

#include "tests/ui/UiHarness.h"
#include "ui/BandTower.h"
#include "ui/LookAndFeel.h"

#include "plugin/Params.h"

#include <gtest/gtest.h>

using namespace veltrane;
using veltrane::ui::BandReadout;
using veltrane::ui::BandTower;

namespace
{
// Counts the repaints asked of the component it is attached to (as its cached
// image, which JUCE tells of every repaint request, synchronously). A tower's
// counter also hears the repaints of all its children.
struct RepaintCounter : juce::CachedComponentImage
{
    int repaints = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++repaints > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++repaints > 0; }
    void releaseResources() override {}
};

struct BandTowerTest : test::ProcessorFixture
{
    static constexpr int band = 2;
    juce::Component top;
    BandTower tower { processor->apvts, band };
    std::vector<int> selections;

    BandTowerTest()
    {
        top.setSize (220, 420);
        tower.setBounds (10, 10, 186, 388);
        top.addAndMakeVisible (tower);
        tower.onSelect = [this] (int b) { selections.push_back (b); };
    }

    juce::String id (const char* suffix) const { return params::bandId (band, suffix); }
};

struct RefreshTest : BandTowerTest
{
    BandReadout readout;
    RepaintCounter* towerRepaints = nullptr;
    RepaintCounter* scopeRepaints = nullptr;
    RepaintCounter* pickerRepaints = nullptr;
    RepaintCounter* faderRepaints = nullptr;

    RefreshTest()
    {
        set (id ("gain"), 6.0f);
        readout.heat = 0.4f;
        readout.level = 0.5f;
        readout.amplitude = 0.3f;
        readout.harmonics[0] = 0.1f;
        readout.thd = 3.0f;
        tower.refresh (readout, 2.0f, 0.0f);
        towerRepaints = attach (tower);
        scopeRepaints = attach (tower.scope);
        pickerRepaints = attach (tower.picker);
        faderRepaints = attach (tower.fader);
        clearCounts(); // attaching a cached image repaints once
    }

    // The component owns its cached image.
    static RepaintCounter* attach (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);
        return counter;
    }
    void clearCounts()
    {
        towerRepaints->repaints = scopeRepaints->repaints = pickerRepaints->repaints = faderRepaints->repaints = 0;
    }
    void refresh (float drive = 2.0f, float dt = 0.0f) { tower.refresh (readout, drive, dt); }
};
} // namespace

TEST_F (BandTowerTest, LaysOutItsChildrenForItsWidth)
{
    const int f = 94; // (186 - 26) / 1.7 = 94.1
    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { &tower.badge, { 10, 13, 28, 28 } },
        { &tower.listen, { 148, 13, 28, 28 } },
        { &tower.solo, { 116, 13, 28, 28 } },
        { &tower.scope, { 10, 48, 166, 40 } },
        { &tower.picker, { 10, 94, 166, 36 } },
        { &tower.fader, { 10, 136, 166, 174 } },
        { &tower.frequency, { 10, 316, f, 30 } },
        { &tower.q, { f + 16, 316, 186 - f - 26, 30 } },
        { &tower.channel, { 10, 352, 166, 28 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.child->getName();
    EXPECT_EQ (tower.getNumChildComponents(), 9);
}

TEST_F (BandTowerTest, ChildrenCarryTheirTextsAndTooltips)
{
    EXPECT_EQ (tower.badge.getName(), "Band 3");
    EXPECT_EQ (tower.badge.getTooltip(), "Band on/off");
    EXPECT_EQ (tower.solo.getButtonText(), "S");
    EXPECT_EQ (tower.solo.getTooltip(), "Solo: hear only this band");
    EXPECT_EQ (tower.listen.getButtonText(), juce::String::fromUTF8 ("\xce\x94"));
    EXPECT_EQ (tower.listen.getTooltip(), juce::String::fromUTF8 ("\xce\x94 listen: hear only the harmonics this band adds"));
    EXPECT_EQ (tower.channel.getTooltip(), "Channel: Stereo, Left, Right, Mid or Side");
    EXPECT_EQ (tower.channel.textHeight, 11.5f);
}

TEST_F (BandTowerTest, AMouseDownAnywhereSelectsTheBandOnce)
{
    test::DesktopDriver driver (top);
    host->clear();

    driver.down (tower.frequency, { 20.0f, 15.0f });
    EXPECT_EQ (selections, std::vector<int> { band });
    EXPECT_EQ (host->gestureBegins, 1); // and the field's own drag has started
    driver.up (tower.frequency, { 20.0f, 15.0f });
    EXPECT_EQ (host->gestureEnds, 1);

    driver.click (tower, { 90.0f, 44.0f });       // the tower's own ground, between the name and the scope
    driver.click (tower.scope, { 50.0f, 20.0f }); // the scope lets clicks through to the tower
    driver.click (tower.fader, { 30.0f, 100.0f });
    EXPECT_EQ (selections, (std::vector<int> { band, band, band, band }));
}

TEST_F (BandTowerTest, ToggleAttachmentsReachTheirParameters)
{
    test::DesktopDriver driver (top);
    driver.click (tower.solo, { 14.0f, 14.0f });
    EXPECT_EQ (value (id ("solo")), 1.0f);
    driver.click (tower.listen, { 14.0f, 14.0f });
    EXPECT_EQ (value (id ("listen")), 1.0f);
    driver.click (tower.badge, { 14.0f, 14.0f });
    EXPECT_EQ (value (id ("on")), 0.0f);
}

TEST_F (BandTowerTest, ABandThatIsOffDimsEverythingButItsBadge)
{
    EXPECT_EQ (tower.fader.getAlpha(), 1.0f);
    set (id ("on"), 0.0f);
    tower.refresh ({}, 1.0f, 0.03f);
    for (auto* child : tower.getChildren())
        EXPECT_FLOAT_EQ (child->getAlpha(), child == &tower.badge ? 1.0f : 0.4f) << child->getName();

    set (id ("on"), 1.0f);
    tower.refresh ({}, 1.0f, 0.03f);
    for (auto* child : tower.getChildren())
        EXPECT_FLOAT_EQ (child->getAlpha(), 1.0f);

    set (id ("on"), 0.0f);
    BandTower built (processor->apvts, band); // the rule also holds from construction
    EXPECT_FLOAT_EQ (built.q.getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (built.badge.getAlpha(), 1.0f);
}

TEST_F (RefreshTest, AnUnchangedRefreshRepaintsNothing)
{
    for (int i = 0; i < 3; ++i)
        refresh();
    EXPECT_EQ (towerRepaints->repaints, 0);

    // The counter does hear a real repaint, of a child through its tower too.
    tower.fader.repaint();
    EXPECT_EQ (faderRepaints->repaints, 1);
    EXPECT_EQ (towerRepaints->repaints, 1);
}

TEST_F (RefreshTest, ChangesBelowTheThresholdsRepaintNothing)
{
    readout.heat += 0.001f;            // scope needs 0.002; fader 0.006 or a whole percent (40 stays 40)
    readout.amplitude += 0.00005f;     // scope needs 0.0001
    readout.harmonics[1] = 0.0000005f; // display level stays 0
    refresh (2.0005f);                 // scope needs 0.001 of drive
    EXPECT_EQ (scopeRepaints->repaints + pickerRepaints->repaints + faderRepaints->repaints, 0);
}

TEST_F (RefreshTest, EachChangeRepaintsOnlyThePartThatShowsIt)
{
    readout.harmonics[2] = 0.05f; // display level 0 -> 0.84
    refresh();
    EXPECT_GT (faderRepaints->repaints, 0);
    EXPECT_EQ (scopeRepaints->repaints, 0);
    EXPECT_EQ (pickerRepaints->repaints, 0);

    clearCounts();
    refresh (2.5f); // drive
    EXPECT_GT (scopeRepaints->repaints, 0);
    EXPECT_EQ (faderRepaints->repaints, 0);

    clearCounts();
    set (id ("gain"), -3.0f); // boost -> cut: picker, scope and fader (no longer active)
    clearCounts();            // the fader's own attachment has repainted it for the new value
    refresh (2.5f);
    EXPECT_GT (pickerRepaints->repaints, 0);
    EXPECT_GT (scopeRepaints->repaints, 0);
    EXPECT_GT (faderRepaints->repaints, 0);
    EXPECT_FALSE (tower.fader.active);
}

TEST_F (RefreshTest, ThePhaseRunsOnlyWhileTheBandIsOnAndHasSignal)
{
    refresh (2.0f, 0.5f);
    EXPECT_NEAR (tower.getPhase(), 1.2f, 1e-5f);
    EXPECT_GT (scopeRepaints->repaints, 0);

    readout.level = 0.0f;
    refresh (2.0f, 0.5f);
    EXPECT_NEAR (tower.getPhase(), 1.2f, 1e-5f);

    readout.level = 0.5f;
    set (id ("on"), 0.0f);
    refresh (2.0f, 0.5f);
    EXPECT_NEAR (tower.getPhase(), 1.2f, 1e-5f);
    EXPECT_EQ (tower.scope.getValues().level, 0.0f); // a band that is off shows no level
}

// The scope saturates only a boost through a curve that adds harmonics: then
// the output turns to the heat colour over a dashed white reference sine; a
// "Clean" boost, a flat band and a cut show a plain sine in the band colour.
TEST_F (BandTowerTest, TheScopeSaturatesOnlyABoostThroughACurveThatAddsHarmonics)
{
    struct Case
    {
        int type;
        float gain;
        bool saturating;
    };
    const Case cases[] = { { 0, 6.0f, true }, { 3, 0.01f, true }, { 10, 6.0f, false }, { 0, 0.0f, false }, { 0, -6.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " at " + juce::String (c.gain) + " dB");
        ui::BandScope::Values v;
        v.type = c.type;
        v.gain = c.gain;
        v.drive = 2.0f;
        v.amplitude = v.level = 0.5f;
        v.heat = 0.4f;
        v.colour = tower.bandColour;
        tower.scope.setValues (v);
        const auto image = test::snapshot (tower.scope, 1.0f, ui::colours::deep);

        int warm = 0, band = 0, dashed = 0;
        const int cy = image.getHeight() / 2;
        for (int y = 3; y < image.getHeight() - 3; ++y)
            for (int x = 3; x < image.getWidth() - 3; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const int r = p.getRed(), g = p.getGreen(), b = p.getBlue();
                warm += r > b + 60 ? 1 : 0;
                band += b > r + 60 ? 1 : 0;
                // White at 0x38 over the scope's ground, away from the centre line.
                dashed += std::abs (y - cy) > 1 && r > 16 && std::abs (r - g) < 10 && b >= r && b - r < 25 ? 1 : 0;
            }
        EXPECT_EQ (warm > 50, c.saturating);
        EXPECT_EQ (band > 50, ! c.saturating);
        EXPECT_EQ (dashed > 20, c.saturating) << dashed;
    }
}

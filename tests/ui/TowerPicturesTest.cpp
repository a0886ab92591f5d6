// The towers as they are drawn: the states a user sees most, painted at 100 %
// and 200 % (written as PNGs when VELTRANE_SHOTS names a folder) and checked
// where a mistake would show: bar direction, heat, dimming, outline, bubble.

#include "tests/ui/MenuProbe.h"
#include "tests/ui/UiHarness.h"
#include "ui/AirTower.h"
#include "ui/BandTower.h"
#include "ui/LookAndFeel.h"

#include "plugin/Params.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace
{
// Mean perceived brightness over the area, 0 to 1. An empty area gives 0, because the divisor is
// held at 1 or more, and pixels outside the image count as black.
float brightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    return (float) (sum / std::max (1, area.getWidth() * area.getHeight()));
}

// Share of pixels, 0 to 1, whose colours are not exactly equal: the smallest change in one channel
// counts, so a result of 0 means the area is identical.
float differingShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return (float) n / (float) std::max (1, area.getWidth() * area.getHeight());
}

// A tower for band 1 on a live processor, inside a plain parent that only becomes a window when a
// test hands it to a DesktopDriver. The tower is declared last, so it is destroyed before its
// parent and the look it draws with; the processor, in the base class, outlives all three.
struct TowerPictures : test::ProcessorFixture
{
    ui::VeltraneLookAndFeel lookAndFeel;
    static constexpr int band = 1;
    juce::Component top;
    ui::BandTower tower { processor->apvts, band };

    TowerPictures()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        top.setSize (200, 400);
        tower.setBounds (0, 0, 186, 388);
        top.addAndMakeVisible (tower);
    }
    // This body runs before the members are destroyed, so the global default stops pointing at
    // lookAndFeel while that object still exists.
    ~TowerPictures() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    juce::String id (const char* suffix) const { return params::bandId (band, suffix); }

    // Puts the tower in a chosen state. Gain and on/off go through the parameters, the meters
    // through a readout handed to refresh. Zero heat stands for silence, with level, amplitude,
    // harmonics and thd all zero; above zero those take fixed values, so two hot pictures differ
    // only by gain, heat and the on state.
    void show (float gain, float heat, bool on = true)
    {
        set (id ("gain"), gain);
        set (id ("on"), on ? 1.0f : 0.0f);
        ui::BandReadout r;
        r.heat = heat;
        r.level = heat > 0.0f ? 0.7f : 0.0f;
        r.amplitude = heat > 0.0f ? 0.6f : 0.0f;
        const float h[] = { 0.2f, 0.08f, 0.02f, 0.006f };
        for (int i = 0; i < 4 && heat > 0.0f; ++i)
            r.harmonics[i] = h[i];
        r.thd = heat > 0.0f ? 12.0f : 0.0f;
        tower.refresh (r, 3.0f, 0.4f);
    }

    // Returns the picture at scale 1 whatever sizes were saved, so the pixel coordinates in the
    // tests are also component coordinates.
    juce::Image picture (const juce::String& name)
    {
        test::saveShots (tower, "tower-" + name, { 0.75f, 1.0f, 1.5f, 2.0f }, ui::colours::stage);
        return test::snapshot (tower, 1.0f, ui::colours::stage);
    }

    // The fader's bar column, in tower coordinates, between two gains.
    juce::Rectangle<int> barBetween (float upperDb, float lowerDb) const
    {
        // yFor works in the fader's own coordinates; 136 here and 10 below shift the result into
        // the tower's, and must follow its layout. Since y grows downwards, the higher gain has to
        // come first or the height turns negative. One pixel is trimmed at each end to stay off
        // the boundary.
        const auto y0 = 136 + (int) ui::GainFader::yFor (upperDb) + 1;
        const auto y1 = 136 + (int) ui::GainFader::yFor (lowerDb) - 1;
        return { 10 + 20, y0, 20, y1 - y0 };
    }
};
} // namespace

TEST_F (TowerPictures, CutFlatAndHotBarsGoWhereTheGainIs)
{
    show (-6.0f, 0.0f);
    const auto cut = picture ("cut");
    show (0.0f, 0.0f);
    const auto flat = picture ("flat");
    show (9.0f, 0.8f);
    const auto hot = picture ("hot");

    // Clear of the thumbs: +6..+1 dB (hot thumb at +9) and -1..-3 dB (cut thumb at -6).
    const auto aboveZero = barBetween (6.0f, 1.0f), belowZero = barBetween (-1.0f, -3.0f);
    // The two pictures are each other's empty reference: the cut bar fills the part below zero
    // that the boost leaves dark, and above zero it is the other way round.
    EXPECT_GT (brightness (cut, belowZero), brightness (hot, belowZero) + 0.1f);
    EXPECT_GT (brightness (hot, aboveZero), brightness (cut, aboveZero) + 0.3f);
    // Flat: no bar at all (the thumb sits on the zero line, so look above it).
    const auto clearOfFlatThumb = barBetween (6.0f, 3.0f);
    // The cut picture has no bar above zero, so it shows what an empty channel looks like there.
    EXPECT_NEAR (brightness (flat, clearOfFlatThumb), brightness (cut, clearOfFlatThumb), 0.01f);
}

TEST_F (TowerPictures, AnOffBandIsDimmedButItsBadgeIsNot)
{
    show (9.0f, 0.8f);
    const auto on = picture ("on");
    show (9.0f, 0.8f, false);
    const auto off = picture ("off");

    const auto thumbY = 136 + (int) ui::GainFader::yFor (9.0f);
    // The thumb sample covers 6 rows starting 8 above the gain's own y, which keeps it off the
    // thumb's middle.
    const juce::Rectangle<int> thumb { 24, thumbY - 8, 40, 6 }, channel { 12, 354, 26, 24 }, badge { 13, 16, 22, 22 };
    // The limits are relative: dimming has to take away more than 40 % of the brightness the same
    // pixels have when the band is on.
    EXPECT_LT (brightness (off, thumb), 0.6f * brightness (on, thumb));
    EXPECT_LT (brightness (off, channel), 0.6f * brightness (on, channel));
    // The badge is drawn as "off" but at full strength: its outline stays as bright as the on-state's fill is dim.
    EXPECT_GT (brightness (off, badge), 0.05f);
}

TEST_F (TowerPictures, TheSelectedTowerHasTheBandColouredOutline)
{
    show (3.0f, 0.3f);
    const auto plain = picture ("unselected");
    // The tower and its fader each hold their own selected state, so the test sets both.
    tower.setSelected (true);
    tower.fader.setSelected (true);
    const auto selected = picture ("selected");

    // 0.25 is 1/4, the place of band 1 when five bands are spread evenly from 0 to 1.
    const auto colour = ui::colours::gradientAt (0.25f);
    const auto edge = selected.getPixelAt (1, 200);
    EXPECT_LT (std::abs (edge.getHue() - colour.getHue()), 0.05f);
    // A nearly black pixel can have the right hue by chance, so the edge must also be clearly
    // brighter than in the unselected picture.
    EXPECT_GT (edge.getPerceivedBrightness(), plain.getPixelAt (1, 200).getPerceivedBrightness() + 0.1f);
}

TEST_F (TowerPictures, TheBubbleShowsWhileDraggingWithTheFineHintLit)
{
    show (4.0f, 0.5f);
    test::DesktopDriver driver (top);
    const juce::Point<float> thumb { 30.0f, ui::GainFader::yFor (4.0f) };
    // The bubble stands beside the thumb, so the rectangle starts 80 pixels into the fader and
    // takes its top from the same function the fader offers for placing it.
    const juce::Rectangle<int> bubble { 10 + 80, 136 + (int) ui::GainFader::bubbleTop (thumb.y, 174.0f) + 2, 60, 40 };

    const auto before = test::snapshot (tower, 1.0f, ui::colours::stage);
    driver.down (tower.fader, thumb, juce::ModifierKeys::shiftModifier);
    driver.drag (tower.fader, thumb.translated (0.0f, -9.0f), juce::ModifierKeys::shiftModifier);
    // Saved while the button is still down, since the bubble is gone after the release.
    test::saveShots (tower.fader, "fader-bubble-fine", { 1.0f, 2.0f }, ui::colours::stage);
    const auto during = test::snapshot (tower, 1.0f, ui::colours::stage);
    driver.up (tower.fader, thumb.translated (0.0f, -9.0f));
    const auto after = test::snapshot (tower, 1.0f, ui::colours::stage);

    // With Shift held, nine pixels upwards are worth only 0.1 dB: 4.0 becomes 4.1.
    EXPECT_NEAR (value (id ("gain")), 4.1f, 1e-4f);
    EXPECT_GT (differingShare (before, during, bubble), 0.5f);
    // Exactly zero, so not even a faint trace of the bubble may stay behind after the release.
    EXPECT_EQ (differingShare (before, after, bubble), 0.0f);
}

TEST_F (TowerPictures, TheAirTowerFillsItsColumnsWithTheAmount)
{
    // This tower is never added to a parent or window; snapshot can paint it on its own.
    ui::AirTower air (processor->apvts);
    air.setSize (198, 388);
    float low[3], high[3];
    int i = 0;
    for (auto percent : { 0.0f, 50.0f, 100.0f })
    {
        set ("air_mid", percent);
        set ("air_high", percent);
        air.shimmerDb = percent > 0.0f ? -20.0f : -100.0f;
        test::saveShots (air, "air-" + juce::String ((int) percent), { 1.0f, 1.25f, 2.0f }, ui::colours::stage);
        const auto image = test::snapshot (air, 1.0f, ui::colours::stage);
        // Inside the mid column's track: its lower part (below half) and its top part.
        low[i] = brightness (image, { air.mid.getX() + 24, 48 + 130, 32, 60 });
        high[i] = brightness (image, { air.mid.getX() + 24, 48 + 20, 32, 60 });
        ++i;
    }
    EXPECT_GT (low[1], low[0] + 0.1f);
    EXPECT_NEAR (high[1], high[0], 0.05f); // half way: the top stays empty but for a few stars
    EXPECT_GT (high[2], high[1] + 0.1f);
}

TEST_F (TowerPictures, TheTypeMenuHasElevenIllustratedRowsUnderItsHeader)
{
    // The driver puts the parent on the desktop before the menu is opened over it.
    test::DesktopDriver driver (top);
    set (id ("type"), 3.0f);
    tower.picker.showMenu();
    auto* menu = test::menuWindow (top);
    ASSERT_NE (menu, nullptr);
    test::saveShots (*menu, "type-menu", { 1.0f, 2.0f });
    EXPECT_GE (menu->getWidth(), 270);
    // Eleven rows of 40 pixels make 440; the header comes on top of that, hence a lower bound.
    EXPECT_GE (menu->getHeight(), 11 * 40);
    for (int t = 0; t < 11; ++t)
        EXPECT_NE (test::typeItem (*menu, t), nullptr) << t;
    // Closing finishes on the message loop, so it is pumped here while the tower and its window
    // still exist.
    juce::PopupMenu::dismissAllActiveMenus();
    test::DesktopDriver::pump (20);
}

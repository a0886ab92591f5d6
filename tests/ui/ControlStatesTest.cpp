// Every control in its idle, hovered, dragged and disabled looks, driven by real
// events. With VELTRANE_SHOTS set, the sheets are written for a look by eye.

#include "tests/ui/UiHarness.h"
#include "ui/BottomBar.h"
#include "ui/Controls.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace veltrane::ui;
using namespace veltrane::test;

namespace
{
// Exact comparison: one pixel that differs by one colour level makes the images unequal. Images of
// different size are unequal without a look at their pixels, which also keeps the loop inside
// both.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Collects the controls as rows and owns them through the window. The rows hold plain pointers,
// valid until the destructor deletes the window's children.
class ControlStates : public ProcessorFixture
{
protected:
    struct Row
    {
        juce::Component* control;
        juce::Point<float> hoverAt; // where the mouse rests, in the control
        juce::String name;
        // The expected answer, compared with what the idle and hovered snapshots show.
        bool hoverShows;
    };

    ControlStates()
    {
        window.setLookAndFeel (&lookAndFeel);
        // Large enough to leave the corner around (400, 410) free of controls, where the test
        // parks the mouse.
        window.setSize (420, 420);
    }
    ~ControlStates() override
    {
        // A component does not delete its children by itself. The look-and-feel is then cleared
        // because that member, declared after window, is destroyed first.
        window.deleteAllChildren();
        window.setLookAndFeel (nullptr);
    }

    // Takes over a control made with new; one on the stack would be deleted twice.
    void add (juce::Component* c, juce::Rectangle<int> bounds, juce::Point<float> hoverAt, const juce::String& name,
              bool hoverShows = true)
    {
        c->setBounds (bounds);
        window.addAndMakeVisible (c);
        rows.push_back ({ c, hoverAt, name, hoverShows });
    }

    juce::Component window;
    VeltraneLookAndFeel lookAndFeel;
    std::vector<Row> rows;
};
} // namespace

TEST_F (ControlStates, HoverAndDragShowOnEveryControl)
{
    // At the top of its range the gain can still move down, so the drag to the left has a value to
    // change: 8 px are 1.28 dB.
    set ("input_gain", 24.0f);
    set ("b3_freq", 2500.0f);
    add (new RailSlider (param ("input_gain"), "In", 64.0f, decibelText), { 10, 10, 139, 40 }, { 60, 20 }, "rail in");
    add (new RailSlider (param ("mix"), "Mix", 56.0f, percentText), { 10, 60, 141, 40 }, { 60, 20 }, "rail mix");
    add (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f)), { 10, 110, 86, 26 },
         { 40, 13 }, "field freq");
    add (new DragField (param ("b3_q"), DragField::Kind::q, colours::gradientAt (0.5f)), { 10, 146, 86, 26 }, { 40, 13 },
         "field q");
    // Five equal cells of 160 / 5 = 32, so x = 80 rests on the third, "R".
    add (new ChoiceStrip (param ("b3_channel"), { "ST", "L", "R", "M", "S" }, ChoiceStrip::Style::segmented,
                          colours::gradientAt (0.5f)),
         { 10, 182, 160, 22 }, { 80, 11 }, "strip segmented");
    auto* drive = new ChoiceStrip (param ("drive_mode"), { "Subtle", "Medium", "Aggr." }, ChoiceStrip::Style::hot, {});
    drive->filledBackground = true;
    add (drive, { 10, 214, 180, 30 }, { 150, 15 }, "strip hot");
    auto* quality = new ChoiceStrip (param ("quality"), { "1x", "4x", "16x" }, ChoiceStrip::Style::accent, {});
    quality->filledBackground = true;
    // x = 20 lies in the first cell, which starts at 2 and is more than 20 wide. Quality starts on
    // the second, so the hovered cell is not the selected one.
    add (quality, { 10, 254, 120, 30 }, { 20, 15 }, "strip accent");
    auto* solo = new SquareToggle ("S", colours::gradientAt (0.5f).brighter (0.3f));
    add (solo, { 10, 294, 22, 22 }, { 11, 11 }, "toggle off");
    auto* soloOn = new SquareToggle ("S", colours::gradientAt (0.5f).brighter (0.3f));
    // Sets the look alone, without telling listeners.
    soloOn->setToggleState (true, juce::dontSendNotification);
    add (soloOn, { 40, 294, 22, 22 }, { 11, 11 }, "toggle on", false);
    add (new LinkButton(), { 10, 326, 68, 40 }, { 34, 20 }, "link off");
    auto* linkOn = new LinkButton();
    linkOn->setToggleState (true, juce::dontSendNotification);
    add (linkOn, { 90, 326, 68, 40 }, { 34, 20 }, "link on", false);

    // Made once all controls are in place, and gone at the end of this body, before the fixture
    // deletes them.
    DesktopDriver driver (window);
    for (float scale : { 1.0f, 2.0f })
    {
        // The widest control is 180 and the tallest 40, so each fits its place. Eleven rows of
        // four states make a sheet of 800 by 550 at scale 1.
        const int cellW = 200, cellH = 50;
        juce::Image sheet (juce::Image::ARGB, juce::roundToInt (4 * cellW * scale),
                           juce::roundToInt ((float) rows.size() * cellH * scale), true, juce::SoftwareImageType());
        juce::Graphics g (sheet);
        g.fillAll (colours::frameMid);
        for (size_t r = 0; r < rows.size(); ++r)
        {
            auto& row = rows[r];
            auto& c = *row.control;
            // Parks the mouse on bare window, so that the last row's hover or drag does not leak
            // into this idle picture.
            driver.move (window, { 400.0f, 410.0f });
            const auto idle = snapshot (c, scale, colours::frameMid);
            driver.move (c, row.hoverAt);
            const auto hover = snapshot (c, scale, colours::frameMid);
            // Switched on, toggles and the link look the same hovered or not.
            EXPECT_NE (samePixels (idle, hover), row.hoverShows) << row.name << " shows no hover, scale " << scale;
            // Stays a null image for buttons and strips, and the sheet then leaves that place
            // blank.
            juce::Image dragged;
            if (dynamic_cast<juce::Button*> (&c) == nullptr && dynamic_cast<ChoiceStrip*> (&c) == nullptr)
            {
                driver.down (c, row.hoverAt);
                driver.drag (c, row.hoverAt + juce::Point<float> (-8.0f, 0.0f));
                dragged = snapshot (c, scale, colours::frameMid);
                driver.up (c, row.hoverAt + juce::Point<float> (-8.0f, 0.0f));
                driver.move (window, { 400.0f, 410.0f });
                EXPECT_FALSE (samePixels (idle, dragged)) << row.name << " shows no drag";
            }
            // Buttons and strips skipped the block above and are still hovered, which would show
            // in the disabled picture.
            driver.move (window, { 400.0f, 410.0f });
            c.setEnabled (false);
            const auto disabled = snapshot (c, scale, colours::frameMid);
            // The same controls are used again at the next scale and must react to the mouse
            // there.
            c.setEnabled (true);
            const juce::Image states[] = { idle, hover, dragged, disabled };
            for (int s = 0; s < 4; ++s)
                if (states[s].isValid())
                    g.drawImageAt (states[s], juce::roundToInt ((float) (s * cellW) * scale),
                                   juce::roundToInt ((float) (r * cellH) * scale));
        }
        saveShot (sheet, "controls-idle-hover-drag-disabled@" + juce::String (juce::roundToInt (scale * 100)));
    }
}

/*
 * Opens the real plugin editor on the fixture's processor and follows its scale between the
 * processor, the settings file and the display. Tests set up the processor or the settings first
 * and then open the editor, because the starting scale is worked out at that moment. Resizing goes
 * through the window corner, the view's callback or the header's menu, and is checked in the pixel
 * size, the processor and the file. Further tests cover closing with a dialog open, committing
 * typed values, rendering at two sizes and keyboard focus.
 */
#include "tests/ui/UiHarness.h"
#include "plugin/PresetManager.h"

#include "ui/DisplayScale.h"
#include "ui/PluginEditor.h"
#include "ui/Settings.h"

#include <cmath>

namespace
{
using namespace veltrane;

class EditorTest : public veltrane::test::ProcessorFixture
{
protected:
    // The editor has to go before the processor it was created from, which the base class holds.
    ~EditorTest() override { editor.reset(); }

    // Needs any earlier editor closed first, because JUCE hands back the active editor if there is
    // one. The result is null if the processor makes another type.
    void open() { editor.reset (dynamic_cast<VeltraneEditor*> (processor->createEditorIfNeeded())); }

    // Reads the file from disk each time, so it tells a saved value from one the editor merely
    // holds.
    juce::String storedScale()
    {
        juce::PropertiesFile file (ui::settings::options());
        return file.getValue ("uiScaleB2", "missing");
    }

    // What the primary display allows, or no limit without a display.
    static float displayLimit (float scale)
    {
        // The area may be empty, which limitScaleToArea takes as no limit, so the expectations
        // also hold without a display.
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return ui::limitScaleToArea (scale, display != nullptr ? display->userArea : juce::Rectangle<int>());
    }

    // A point on the resize corner, in the editor's coordinates (which stay put while it grows).
    juce::Point<float> cornerGrip() const
    {
        // Three pixels in from the bottom-right edges. Worked out anew for each drag, since the
        // corner moves with the size.
        return { (float) editor->getWidth() - 3.0f, (float) editor->getHeight() - 3.0f };
    }

    std::unique_ptr<VeltraneEditor> editor;
};

// The limits are the 0.5 and 2.0 scales of the 1200 x 900 design: 600 x 450 and 2400 x 1800.
TEST_F (EditorTest, ProcessorCreatesThisEditorWithItsWindowRules)
{
    open();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 450);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1800);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 4.0 / 3.0);
    EXPECT_NE (editor->resizableCorner, nullptr);

    // Counts direct children, so both a missing tooltip window and a second one fail.
    int tooltipWindows = 0;
    for (auto* child : editor->getChildren())
        tooltipWindows += dynamic_cast<juce::TooltipWindow*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (tooltipWindows, 1);
    EXPECT_EQ (&editor->getView().getLookAndFeel(), &editor->getLookAndFeel());
}

TEST_F (EditorTest, FirstOpeningUsesTheDefaultScaleAndGivesItToTheProcessor)
{
    // 0 means that the processor has no scale yet, which is what lets the settings or the default
    // decide.
    ASSERT_EQ (processor->getStoredScale(), 0.0f);
    open();
    const float expected = displayLimit (1.0f);
    EXPECT_EQ (editor->getWidth(), juce::roundToInt (1200 * expected));
    EXPECT_EQ (editor->getHeight(), juce::roundToInt (900 * expected));
    // Compared with the real width, not with expected, because pixels are whole: a limit of 710 /
    // 900 opens 947 wide, and 947 / 1200 is 0.7892 rather than 0.7889.
    EXPECT_FLOAT_EQ (processor->getStoredScale(), (float) editor->getWidth() / 1200.0f);
    EXPECT_EQ (storedScale(), "missing") << "opening writes no settings";
}

TEST_F (EditorTest, StartingScaleComesFromTheProcessorBeforeTheSettings)
{
    ui::settings::save ("uiScaleB2", "0.800");
    open();
    EXPECT_EQ (editor->getWidth(), juce::roundToInt (1200 * displayLimit (0.8f)));
    EXPECT_FLOAT_EQ (processor->getStoredScale(), (float) editor->getWidth() / 1200.0f);
    // Closed before reopening, so that open() builds a new editor that reads its starting scale
    // again.
    editor.reset();

    // Differs from the 0.8 still to be found in the settings, so a width of 900 shows that the
    // processor's value won.
    processor->storeScale (0.75f);
    open();
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 675);
    EXPECT_FLOAT_EQ (processor->getStoredScale(), 0.75f);
}

// 3.0 is first clamped to 2.0 and then limited by the display, hence displayLimit (2.0f).
TEST_F (EditorTest, LargeStoredScaleIsLimitedByTheDisplay)
{
    ui::settings::save ("uiScaleB2", "3.0");
    open();
    EXPECT_EQ (editor->getWidth(), juce::roundToInt (1200 * displayLimit (2.0f)));
    EXPECT_EQ (editor->getWidth() * 3, editor->getHeight() * 4);
}

TEST_F (EditorTest, ResizingStoresTheScaleInTheProcessorAtOnceAndInTheSettingsOnClose)
{
    processor->storeScale (1.0f);
    open();
    {
        // Lives in its own block so that it is gone before the editor it drives is deleted.
        veltrane::test::DesktopDriver driver (*editor);
        driver.pump();

        // Through the window's resize corner, as a user drags it, to 1500 x 1125
        // from wherever the display let the editor open.
        driver.dragBy (*editor, cornerGrip(), { 1500.0f - (float) editor->getWidth(), 1125.0f - (float) editor->getHeight() }, 15);
        EXPECT_EQ (editor->getWidth(), 1500);
        EXPECT_EQ (editor->getHeight(), 1125);
        // 1500 / 1200 = 1.25, and the processor, the view, the header and the view's transform all
        // have to carry that same scale.
        EXPECT_FLOAT_EQ (processor->getStoredScale(), 1.25f);
        EXPECT_FLOAT_EQ (editor->getView().uiScale, 1.25f);
        EXPECT_FLOAT_EQ (editor->getView().header.getScale(), 1.25f);
        EXPECT_FLOAT_EQ (editor->getView().getTransform().mat00, 1.25f);
        EXPECT_EQ (storedScale(), "missing") << "the default waits for the editor to close";
    }
    editor.reset();
    // Written on closing, with three decimals.
    EXPECT_EQ (storedScale(), "1.250");
}

TEST_F (EditorTest, TheCornerKeepsFourToThreeWithinTheLimits)
{
    processor->storeScale (1.0f);
    open();
    veltrane::test::DesktopDriver driver (*editor);

    // From 1200 x 900 this asks for 200 x 100, far below the minimum, so the size stops at 600 x
    // 450.
    driver.dragBy (*editor, cornerGrip(), { -1000.0f, -800.0f }, 10);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 450);

    // Asks for 3600 x 2950 and stops at the maximum.
    driver.dragBy (*editor, cornerGrip(), { 3000.0f, 2500.0f }, 10);
    EXPECT_EQ (editor->getWidth(), 2400);
    EXPECT_EQ (editor->getHeight(), 1800);

    // The two distances do not match 4:3, so the constrainer has to settle the shape. Half a pixel
    // of rounding in the height already moves height * 4 by 2, hence the tolerance.
    driver.dragBy (*editor, cornerGrip(), { -700.0f, -100.0f }, 10);
    EXPECT_LT (editor->getWidth(), 2400);
    EXPECT_LE (std::abs (editor->getWidth() * 3 - editor->getHeight() * 4), 4) << "4:3 to the nearest pixel";
}

// A scale picked from a menu is written to the settings straight away, unlike one reached by
// dragging, which waits for the editor to close.
TEST_F (EditorTest, MenuScaleResizesAndStoresTheDefaultAtOnce)
{
    processor->storeScale (1.0f);
    open();
    ASSERT_TRUE (editor->getView().onScaleChosen != nullptr);
    editor->getView().onScaleChosen (0.75f);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 675);
    EXPECT_EQ (storedScale(), "0.750");
    EXPECT_FLOAT_EQ (processor->getStoredScale(), 0.75f);

    // Below the range, so 0.5 is what gets applied and also what gets stored.
    editor->getView().onScaleChosen (0.1f); // clamped
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (storedScale(), "0.500");

    editor.reset();
    EXPECT_EQ (storedScale(), "0.500") << "closing does not store it again";
}

TEST_F (EditorTest, HeaderSizeMenuResizesTheEditor)
{
    processor->storeScale (1.0f);
    open();
    auto& view = editor->getView();
    // The header's item ids are the percentages themselves, so 75 stands for a scale of 0.75.
    view.header.getSizeButton().handleMenuResult (75); // the header's "75 %"
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (storedScale(), "0.750");
    EXPECT_FLOAT_EQ (view.uiScale, 0.75f);
    EXPECT_FLOAT_EQ (view.header.getScale(), 0.75f);
}

TEST_F (EditorTest, ClosingWithTheSaveDialogOpenIsSafe)
{
    open();
    editor->getView().showSaveDialog();
    // A SafePointer turns null when its component is deleted, so the dialog can be checked after
    // the editor has gone.
    juce::Component::SafePointer<juce::AlertWindow> dialog (editor->getView().saveDialog);
    ASSERT_NE (dialog.getComponent(), nullptr);
    editor.reset();
    // Lets messages still queued for the dialog run now that the view no longer exists.
    veltrane::test::DesktopDriver::pump (50);
    EXPECT_EQ (dialog.getComponent(), nullptr);
}

TEST_F (EditorTest, ClickingAnywhereElseCommitsATypedFrequencyFirst)
{
    processor->storeScale (1.0f);
    open();
    veltrane::test::DesktopDriver driver (*editor);
    auto& view = editor->getView();
    auto& field = view.towers[0]->frequency;
    auto& frequency = param ("b1_freq");

    // Every value b1_freq takes, in order.
    struct Values : juce::AudioProcessorParameter::Listener
    {
        // Listens from construction to destruction, so values must be destroyed before the
        // parameter.
        explicit Values (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~Values() override { parameter.removeListener (this); }
        // Listeners are given the normalised 0 to 1 value; converting it back lets the test
        // compare in the parameter's own units.
        void parameterValueChanged (int, float v) override { seen.push_back (parameter.convertFrom0to1 (v)); }
        void parameterGestureChanged (int, bool) override {}
        juce::RangedAudioParameter& parameter;
        std::vector<float> seen;
    } values (frequency);

    const struct
    {
        const char* what;
        juce::Component* target;
        // In the target's own coordinates.
        juce::Point<float> at;
    } cases[] = {
        { "the header's next-preset arrow", &view.header, { 395.0f, 20.0f } },
        { "the graph", &view.graph, { view.graph.getWidth() * 0.5f, 6.0f } },
        { "another band's tower", view.towers[3].get(), { 6.0f, 6.0f } },
    };
    for (const auto& c : cases)
    {
        // Each round starts from the same state, so the header's arrow leads to preset 0 and the
        // old frequency is never 333 already.
        processor->getPresetManager().loadInit();
        set ("b1_freq", 100.0f);
        driver.doubleClick (field, { field.getWidth() * 0.5f, field.getHeight() * 0.5f });
        ASSERT_NE (field.textEditor(), nullptr) << c.what;
        // The typed keys go to whatever has focus, so the text editor must have it first.
        ASSERT_TRUE (driver.focus (*field.textEditor())) << c.what;
        driver.type ("333");
        // Forgets the changes made while setting up, so that front() is the first value caused by
        // the click.
        values.seen.clear();

        driver.click (*c.target, c.at);
        EXPECT_EQ (field.textEditor(), nullptr) << c.what;
        ASSERT_FALSE (values.seen.empty()) << c.what;
        EXPECT_NEAR (values.seen.front(), 333.0f, 0.01f) << c.what << ": the typed value comes first";
        if (c.target == &view.header) // and then the press: the next preset, not the typed value on top of it
            EXPECT_EQ (processor->getPresetManager().currentIndex, 0);
        veltrane::test::DesktopDriver::pump (20);
    }
}

// Mean absolute difference per channel between a 200 % render box-filtered to
// 1200 x 900 and the 100 % render: anything laid out in device pixels rather
// than design units shows up as a shifted or resized element.
double meanDifference (const juce::Image& large, const juce::Image& small)
{
    // The large image must be at least twice the small one in both directions, as four of its
    // pixels are read for each small one.
    const juce::Image::BitmapData big (large, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData ref (small, juce::Image::BitmapData::readOnly);
    double total = 0.0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
        {
            // Red, green and blue summed over a 2 x 2 block; dividing by 4.0 gives the block's
            // mean without integer rounding.
            int sum[3] {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const auto c = big.getPixelColour (2 * x + dx, 2 * y + dy);
                    sum[0] += c.getRed();
                    sum[1] += c.getGreen();
                    sum[2] += c.getBlue();
                }
            const auto c = ref.getPixelColour (x, y);
            total += std::abs (sum[0] / 4.0 - c.getRed()) + std::abs (sum[1] / 4.0 - c.getGreen())
                     + std::abs (sum[2] / 4.0 - c.getBlue());
        }
    // The mean over three channels and all pixels, in 0 to 255 steps: images that differ by 3
    // everywhere give 3.0.
    return total / (3.0 * ref.width * ref.height);
}

TEST_F (EditorTest, TwoHundredPercentBoxFilteredMatchesOneHundredPercent)
{
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    set ("b2_gain", 9.0f);
    set ("b4_gain", -6.0f);
    set ("air_mid", 60.0f);
    processor->storeScale (1.0f);
    open();
    editor->getView().setSelectedBand (1);

    // Some life: a second of noise through the processor, ticks in between.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise on every run.
    juce::Random random (11);
    // 30 rounds of 3 blocks are 46080 samples, 0.96 s at 48 kHz. Each round is 32 ms of sound,
    // close to the 0.033 s given to tick.
    for (int t = 0; t < 30; ++t)
    {
        for (int b = 0; b < 3; ++b)
        {
            // The buffer is refilled for each block, because processBlock works in place and
            // leaves its output there.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.4f * (random.nextFloat() - 0.5f));
            processor->processBlock (buffer, midi);
        }
        editor->getView().tick (0.033f);
    }

    // Both pictures are taken at snapshot scale 1, so the editor's own size makes the difference.
    // No audio or explicit tick comes in between, so both show the same state.
    editor->setSize (1200, 900);
    const auto small = veltrane::test::snapshot (*editor, 1.0f);
    editor->setSize (2400, 1800);
    const auto large = veltrane::test::snapshot (*editor, 1.0f);
    veltrane::test::saveShot (small, "editor-consistency@100");
    veltrane::test::saveShot (large, "editor-consistency@200");
    // Stops here if the size is wrong, before meanDifference reads pixels at doubled coordinates.
    ASSERT_EQ (large.getWidth(), 2400);
    const double difference = meanDifference (large, small);
    RecordProperty ("meanDifferencePerChannel", juce::String (difference, 3).toStdString());
    EXPECT_LT (difference, 3.0);
    processor->releaseResources();
}

// In a host the editor is the window's content: with nothing focused, keys reach it.
TEST_F (EditorTest, TabFromTheEditorEntersTheViewAndOtherKeysGoToTheHost)
{
    open();
    ASSERT_NE (editor, nullptr);
    test::DesktopDriver driver (*editor);
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    // False means that the editor did not use the key, which leaves it to the host.
    EXPECT_FALSE (driver.key (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (driver.key (juce::KeyPress ('x', {}, 'x')));
    EXPECT_TRUE (driver.key (juce::KeyPress (juce::KeyPress::tabKey)));
    // The first Tab enters at the preset browser, and the next one moves on from there to the slot
    // switch.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &editor->getView().header.getPresetBrowser());
    EXPECT_TRUE (driver.key (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &editor->getView().header.getSlotSwitch());
}

} // namespace

// Window sizes against the display: which scales fit, what the size menus offer,
// where a growing standalone window goes. First with given display areas, then
// on the screen the tests run on (ctest also runs these on 1366 x 768 and
// 2600 x 2000 screens of their own).

#include "tests/ui/MenuProbe.h"
#include "tests/ui/UiHarness.h"
#include "ui/DisplayScale.h"
#include "ui/Header.h"
#include "ui/MainMenu.h"
#include "ui/PluginEditor.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace veltrane;
using namespace veltrane::test;

namespace
{
// The enabled items' ids, and the ticked one (0 for none).
struct Offered
{
    // Ids with the offset taken off, in menu order; for the size menus these are percentages.
    std::vector<int> enabled;
    int ticked = 0;
};

// The iterator stays on one menu level, so a submenu has to be passed in itself. The tick is read
// apart from the enabled state, so a greyed-out item that is ticked still lands in ticked.
Offered offered (const juce::PopupMenu& menu, int idOffset)
{
    Offered o;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isEnabled)
            o.enabled.push_back (item.itemID - idOffset);
        if (item.isTicked)
            o.ticked = item.itemID - idOffset;
    }
    return o;
}

// The returned menu belongs to its item inside main, so main must outlive the reference.
const juce::PopupMenu& uiSizeSubmenu (const juce::PopupMenu& main)
{
    for (juce::PopupMenu::MenuItemIterator it (main); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == "UI Size")
            return *it.getItem().subMenu;
    // Static, so that the reference returned after a failure stays valid; callers then read a menu
    // that offers nothing.
    static const juce::PopupMenu none;
    ADD_FAILURE() << "no UI Size submenu";
    return none;
}

// In percent and ascending, because back() of a list built from these is taken as the largest
// size.
const std::vector<int> allSizes { 75, 100, 125, 150, 200 };

// The sizes that fit the screens the tests are run on.
const std::map<std::pair<int, int>, std::vector<int>> knownScreens {
    { { 1366, 768 }, { 75 } },
    { { 1280, 1024 }, { 75, 100 } }, // xvfb-run's default
    { { 2600, 2000 }, allSizes },
};
} // namespace

// A scale needs 1200 x 900 times itself plus 40 pixels of width and 90 of height, and the tighter
// direction decides: 1280 x 800 would allow 1240 / 1200 by width but gives 710 / 900 by height.
// The result stays within 0.5 to 2 even where 0.5 is too tall, as on 640 x 480. An empty area sets
// no limit, and NaN becomes 1.
TEST (DisplayScale, ChosenScalesFitTheUsableArea)
{
    const struct
    {
        float scale;
        juce::Rectangle<int> area;
        float limited;
    } cases[] = {
        { 2.0f, { 0, 0, 1920, 1080 }, 1.1f }, // (1080 - 90) / 900
        { 1.0f, { 0, 0, 1920, 1080 }, 1.0f },
        { 2.0f, { 0, 0, 2600, 2000 }, 2.0f },
        { 1.0f, { 0, 0, 1280, 800 }, 710.0f / 900.0f },
        { 2.0f, {}, 2.0f }, // no display: only the range
        { 3.0f, {}, 2.0f },
        { 0.2f, { 0, 0, 640, 480 }, 0.5f },
        { std::numeric_limits<float>::quiet_NaN(), {}, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ui::limitScaleToArea (c.scale, c.area), c.limited) << c.scale << " on " << c.area.toString();
}

// The header's menu and the main menu must agree on every area. 150 % needs 1800 + 40 by 1350 + 90
// pixels, so 1840 x 1440 offers it and 1839 x 1440 does not.
TEST (DisplayScale, BothSizeMenusOfferOnlyTheSizesThatFitTheArea)
{
    const struct
    {
        const char* what;
        juce::Rectangle<int> area;
        // Decides the tick, and need not match a size exactly: 0.753 ticks 75, while 1.1 is too
        // far from 100 and 125 and ticks nothing.
        float scale;
        std::vector<int> enabled;
        int ticked;
    } cases[] = {
        { "1366 x 768: even 100 % is too tall", { 0, 0, 1366, 768 }, 0.753f, { 75 }, 75 },
        { "1280 x 1024", { 0, 0, 1280, 1024 }, 1.0f, { 75, 100 }, 100 },
        { "1920 x 1080 less a panel", { 0, 27, 1920, 1053 }, 1.0f, { 75, 100 }, 100 },
        { "2560 x 1440", { 0, 0, 2560, 1440 }, 1.5f, { 75, 100, 125, 150 }, 150 },
        { "2600 x 2000: everything", { 0, 0, 2600, 2000 }, 2.0f, allSizes, 200 },
        { "a second display to the right", { 1920, 0, 2600, 2000 }, 1.1f, allSizes, 0 },
        { "exactly 150 % and its margins", { 0, 0, 1840, 1440 }, 1.0f, { 75, 100, 125, 150 }, 100 },
        { "one pixel short of 150 %", { 0, 0, 1839, 1440 }, 1.0f, { 75, 100, 125 }, 100 },
        { "a tiny display: nothing fits", { 0, 0, 800, 600 }, 0.5f, {}, 0 },
        { "no display: no limit", {}, 1.0f, allSizes, 100 },
    };
    for (const auto& c : cases)
    {
        juce::PopupMenu header;
        ui::addSizeItems (header, 0, c.scale, c.area);
        const auto fromHeader = offered (header, 0);
        EXPECT_EQ (fromHeader.enabled, c.enabled) << c.what;
        EXPECT_EQ (fromHeader.ticked, c.ticked) << c.what;

        const auto main = ui::buildMainMenu (0, true, c.scale, c.area);
        // The main menu's size ids are shifted by sizeOffset; without it they are the same
        // percentages as in the header's menu.
        const auto fromMain = offered (uiSizeSubmenu (main), ui::mainmenu::sizeOffset);
        EXPECT_EQ (fromMain.enabled, c.enabled) << c.what;
        EXPECT_EQ (fromMain.ticked, c.ticked) << c.what;
        // Ties the menus to scaleFitsArea, which expectedSizes() relies on for screens outside its
        // table.
        for (const int size : c.enabled)
            EXPECT_TRUE (ui::scaleFitsArea ((float) size / 100.0f, c.area)) << c.what << " " << size;
    }
}

// The window is moved, never resized. 600 + 2400 passes the right edge at 2600 by 400, so x
// becomes 200, and 2000 - 1826 gives y = 174. The second display ends at 1920 + 2600 = 4520, which
// makes x 4520 - 2400 = 2120.
TEST (DisplayScale, AGrownWindowMovesBackInsideItsDisplay)
{
    const juce::Rectangle<int> big (0, 0, 2600, 2000), right (1920, 0, 2600, 2000);
    const struct
    {
        const char* what;
        juce::Rectangle<int> window, area, placed;
    } cases[] = {
        { "inside stays", { 100, 80, 1200, 926 }, big, { 100, 80, 1200, 926 } },
        { "200 % past the right and bottom edges", { 600, 400, 2400, 1826 }, big, { 200, 174, 2400, 1826 } },
        { "only past the right edge", { 500, 50, 2400, 1826 }, big, { 200, 50, 2400, 1826 } },
        { "left of and above the area", { -50, -20, 900, 701 }, big, { 0, 0, 900, 701 } },
        { "on a second display", { 3000, 300, 2400, 1826 }, right, { 2120, 174, 2400, 1826 } },
        { "larger than the area: top-left kept in it", { 300, 300, 2400, 1826 }, { 0, 0, 1366, 768 }, { 0, 0, 2400, 1826 } },
        { "no display: left alone", { 600, 400, 2400, 1826 }, {}, { 600, 400, 2400, 1826 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::keepInside (c.window, c.area), c.placed) << c.what;
}

namespace
{
// The editor in a window of its own, as the standalone app shows it.
class ScreenSizes : public ProcessorFixture
{
protected:
    // Replaces the fixture's processor, since JUCE fixes the wrapper type when a processor is
    // constructed. Call it before an editor exists, because the old processor is deleted here.
    void openStandalone (bool standalone)
    {
        // The host was built on the processor, so it goes first.
        host.reset();
        processor.reset();
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_Undefined);
        processor = std::make_unique<VeltraneProcessor>();
        // The type stays in force for processors made later, so it is put back at once.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        host = std::make_unique<HostRecorder> (*processor);

        // Has to be stored before the editor is created, as the starting scale comes from the
        // processor. 0.75 needs 940 x 765, so it opens unreduced even on 1366 x 768.
        processor->uiScale.store (0.75f);
        editor.reset (dynamic_cast<VeltraneEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<juce::DocumentWindow> ("Veltrane", juce::Colours::black, 0);
        // The window does not own the editor, which the fixture deletes itself; true makes the
        // window take the editor's size.
        window->setContentNonOwned (editor.get(), true);
        window->setWantsKeyboardFocus (true); // a menu closes itself when nothing of ours has focus
        driver = std::make_unique<DesktopDriver> (*window);
        ASSERT_TRUE (driver->focus (*window));
    }

    // Takes things down from the outside in: menus, the driver that refers to the window, the
    // window that shows the editor, then the editor. The base class still holds the processor all
    // this time.
    ~ScreenSizes() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        driver.reset();
        window.reset();
        editor.reset();
    }

    juce::Rectangle<int> screen() const
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    }

    // What should be offered here: the known screens by their own table.
    std::vector<int> expectedSizes() const
    {
        // The table's numbers do not depend on scaleFitsArea, so a wrong fit rule shows up on the
        // known screens. On others the rule itself supplies the list, and the tests check that the
        // menus follow it.
        const auto area = screen();
        if (const auto known = knownScreens.find ({ area.getWidth(), area.getHeight() }); known != knownScreens.end())
            return known->second;
        std::vector<int> fit;
        for (const int size : allSizes)
            if (ui::scaleFitsArea ((float) size / 100.0f, area))
                fit.push_back (size);
        return fit;
    }

    // Opens the header's size menu with a click and picks its last offered item
    // from the keyboard, as a user would.
    void chooseLargestOfferedSize (int offeredCount)
    {
        auto& header = editor->getView().header;
        // The menu is a desktop window of its own, so opening it adds exactly one component to
        // this count.
        const int before = juce::Desktop::getInstance().getNumComponents();
        driver->click (header, header.layout().sizeArea.getCentre());
        ASSERT_EQ (juce::Desktop::getInstance().getNumComponents(), before + 1) << "the size menu opened";
        auto* menu = menuWindow (*window);
        ASSERT_NE (menu, nullptr);
        const auto area = screen();
        saveShot (snapshot (*menu, 1.0f), "size-menu-on-" + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()));
        // Down skips disabled items, so as many presses as there are offered sizes end on the last
        // one: two on 1280 x 1024 reach 100.
        for (int i = 0; i < offeredCount; ++i)
            menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        // The result arrives through the message loop, so pump until the width changes. If the
        // chosen size is the current one, as with 75 on 1366 x 768, it never does and the loop
        // ends after 50 rounds.
        const int width = editor->getWidth();
        for (int i = 0; i < 50 && editor->getWidth() == width; ++i)
            DesktopDriver::pump (10);
    }

    juce::Rectangle<int> outerBounds() const
    {
        // Stays zero when the peer cannot tell its frame size; the window's own bounds then count
        // alone.
        juce::BorderSize<int> frame;
        if (const auto size = window->getPeer()->getFrameSizeIfPresent())
            frame = *size;
        return frame.addedTo (window->getScreenBounds());
    }

    // Opens the file afresh, so it sees what was really saved; "missing" means the key is absent.
    juce::String storedScale()
    {
        juce::PropertiesFile file (ui::settings::options());
        return file.getValue ("uiScaleB2", "missing");
    }

    std::unique_ptr<VeltraneEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<DesktopDriver> driver;
};
} // namespace

TEST_F (ScreenSizes, SizeMenusOfferWhatFitsTheScreenTheWindowIsOn)
{
    openStandalone (true);
    const auto area = screen();
    ASSERT_FALSE (area.isEmpty()) << "needs a screen";
    RecordProperty ("screen", area.toString().toStdString());
    const auto expected = expectedSizes();

    EXPECT_EQ (ui::usableAreaFor (editor->getView().header), area);
    EXPECT_EQ (offered (editor->getView().header.getSizeButton().buildMenu(), 0).enabled, expected) << area.toString();
    const auto main = ui::buildMainMenu (0, true, 0.75f, ui::usableAreaFor (editor->getView()));
    EXPECT_EQ (offered (uiSizeSubmenu (main), ui::mainmenu::sizeOffset).enabled, expected) << area.toString();
}

// The window starts with its centre on the corner of the area, so it has to move even where 75 is
// the one size offered and the editor does not grow.
TEST_F (ScreenSizes, TheLargestOfferedSizeKeepsTheStandaloneWindowOnScreen)
{
    openStandalone (true);
    const auto area = screen();
    ASSERT_FALSE (area.isEmpty()) << "needs a screen";
    const auto expected = expectedSizes();
    ASSERT_FALSE (expected.empty()) << area.toString() << " is too small for any size";

    // Near the bottom-right corner, where a larger window would cross the edges.
    window->setTopLeftPosition (area.getRight() - window->getWidth() / 2, area.getBottom() - window->getHeight() / 2);
    chooseLargestOfferedSize ((int) expected.size());

    const int largest = expected.back();
    // 1200 * largest / 100, so 75 gives 900.
    EXPECT_EQ (editor->getWidth(), juce::roundToInt (12.0f * (float) largest)) << area.toString();
    EXPECT_EQ (storedScale(), juce::String ((float) largest / 100.0f, 3));
    EXPECT_TRUE (area.contains (outerBounds())) << outerBounds().toString() << " on " << area.toString();
}

// With the wrapper type undefined the editor may resize itself, but the window's position is the
// host's business, even when it hangs over the screen's edge.
TEST_F (ScreenSizes, AHostsWindowIsNotMoved)
{
    openStandalone (false);
    const auto area = screen();
    ASSERT_FALSE (area.isEmpty()) << "needs a screen";
    const juce::Point<int> corner (area.getRight() - window->getWidth() / 2, area.getBottom() - window->getHeight() / 2);
    window->setTopLeftPosition (corner);
    editor->chooseScale (1.0f);
    EXPECT_EQ (window->getPosition(), corner);
}

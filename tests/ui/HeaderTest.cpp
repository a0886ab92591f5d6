// The header and its parts: geometry, hit regions, stepping rules, THD smoothing
// and the preset, slot and size menus, against a real processor and preset manager.

#include "tests/ui/UiHarness.h"
#include "plugin/PresetManager.h"
#include "ui/Header.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace veltrane;
using namespace veltrane::test;
using veltrane::ui::Header;
using veltrane::ui::HeatReadout;
using veltrane::ui::PresetBrowser;

namespace
{
// A plain copy of the item fields the tests compare, so the results can be kept after the menu
// they came from is gone.
struct MenuEntry
{
    int id;
    juce::String text;
    bool ticked, separator, hasSubMenu;
};

// Lists one level of the menu in order. Separators take an index of their own, and a submenu
// counts as one entry whose contents are not visited; to see those, call this again on the item's
// subMenu.
std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        out.push_back ({ item.itemID, item.text, item.isTicked, item.isSeparator, item.subMenu != nullptr });
    }
    return out;
}

// Gives each test a header on a real processor. The header is declared after the look and feel and
// so is destroyed before it, and the base class part goes last of the three.
struct HeaderTest : ProcessorFixture
{
    ui::VeltraneLookAndFeel lookAndFeel;
    std::unique_ptr<Header> header;

    HeaderTest()
    {
        header = std::make_unique<Header> (*processor);
        header->setLookAndFeel (&lookAndFeel);
        header->setSize (1168, 40);
    }
    ~HeaderTest() override
    {
        // Menus opened by a test may still be up; they are closed while the header they were
        // opened from exists.
        juce::PopupMenu::dismissAllActiveMenus();
        header->setLookAndFeel (nullptr);
    }

    PresetManager& presets() { return *processor->presetManager; }
    PresetBrowser& browser() { return header->getPresetBrowser(); }
    // What the pointer would find at a point: the part's tooltip and cursor.
    juce::Component& partAt (juce::Point<float> p) { return *header->getComponentAt (p.toInt()); }
    // Needs a point inside a visible header, because getComponentAt returns null elsewhere and
    // partAt dereferences the result. A part without a tooltip gives an empty string.
    juce::String tooltipAt (juce::Point<float> p)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (&partAt (p));
        return client != nullptr ? client->getTooltip() : juce::String();
    }
    // Writes the meter only; the shown value moves at the next refresh(), by one smoothing step
    // for each call.
    void setThd (float value) { Meters::write (processor->meters.outputThd, value); }
};

// The expected width is built from the same fonts as the readout, not from literals, since text
// widths depend on the font. The value must be the full text including " THD"; the fixed parts add
// up to 54.
float readoutWidth (const juce::String& value)
{
    return ui::uiFont (13.0f, ui::Weight::medium).getStringWidthFloat ("Output heat")
           + ui::monoFont (13.0f, true).getStringWidthFloat (value) + 32.0f + 8.0f + 14.0f;
}
} // namespace

TEST_F (HeaderTest, LayoutFollowsTheTableAndTheReadoutGrowsToTheLeft)
{
    auto areas = header->layout();
    // The areas are centred vertically: at a height of 40 the logo starts at (40 - 17) / 2 = 11.5
    // and the pills at (40 - 34) / 2 = 3. The logo, preset and slot areas are placed from the left
    // edge, the others from the right.
    EXPECT_EQ (areas.logoArea, juce::Rectangle<float> (0.0f, 11.5f, 150.0f, 17.0f));
    EXPECT_EQ (areas.presetArea, juce::Rectangle<float> (180.0f, 3.0f, 223.0f, 34.0f));
    EXPECT_EQ (areas.slotArea, juce::Rectangle<float> (417.0f, 3.0f, 69.0f, 34.0f));
    EXPECT_EQ (areas.sizeArea, juce::Rectangle<float> (1168.0f - 128.0f, 3.0f, 78.0f, 34.0f));
    EXPECT_EQ (areas.menuArea, juce::Rectangle<float> (1130.0f, 3.0f, 38.0f, 34.0f));
    EXPECT_FLOAT_EQ (areas.thdArea.getWidth(), readoutWidth ("0.0% THD"));
    EXPECT_FLOAT_EQ (areas.thdArea.getRight(), areas.sizeArea.getX() - 12.0f);

    // A three-digit THD is a longer text: the readout widens, its right edge stays.
    setThd (400.0f);
    for (int i = 0; i < 40; ++i)
        header->refresh();
    // Guards the width check below: the smoothed value must have settled on the longer text first.
    // A rise covers half the remaining distance per refresh, so 40 steps leave nothing visible.
    ASSERT_EQ (HeatReadout::thdValueText (header->getHeatReadout().getShownThd()), "400% THD");
    areas = header->layout();
    EXPECT_FLOAT_EQ (areas.thdArea.getWidth(), readoutWidth ("400% THD"));
    EXPECT_FLOAT_EQ (areas.thdArea.getRight(), areas.sizeArea.getX() - 12.0f);

    // 9.96 then 10.02: equal at one decimal, so no repaint is due, but the value
    // text is now the whole-number one and the readout measures that text.
    for (int i = 0; i < 200; ++i)
    {
        setThd (0.0f);
        header->refresh();
    }
    // Exact zero is needed as the starting point, or the two steps that follow would not land on
    // 9.96 and 10.02.
    ASSERT_EQ (header->getHeatReadout().getShownThd(), 0.0f);
    // From 0, half the way to 19.92 is 9.96. The next reading of 10.08 is 0.12 higher, and half of
    // that brings the shown value to 10.02.
    setThd (19.92f);
    header->refresh();
    setThd (10.08f);
    header->refresh();
    ASSERT_NEAR (header->getHeatReadout().getShownThd(), 10.02f, 1.0e-4f);
    EXPECT_FLOAT_EQ (header->layout().thdArea.getWidth(), readoutWidth ("10% THD"));

    // A new size moves the right-hand group and the vertical centring: 900 - 38 = 862, (50 - 34) /
    // 2 = 8 and (50 - 17) / 2 = 16.5.
    header->setSize (900, 50);
    areas = header->layout();
    EXPECT_EQ (areas.menuArea, juce::Rectangle<float> (862.0f, 8.0f, 38.0f, 34.0f));
    EXPECT_EQ (areas.logoArea.getY(), 16.5f);
}

TEST_F (HeaderTest, LocateUsesHalfOpenAreasInOrder)
{
    const auto areas = header->layout();
    // Taken from the layout because the readout's left edge depends on font widths and cannot be
    // written as a number.
    const float thdX = areas.thdArea.getX();
    // Left and top edges belong to an area, right and bottom edges do not. The arrows take 28
    // units at each end of the preset pill (180 + 28 = 208 and 403 - 28 = 375), and the slot pill
    // splits in half at 417 + 34.5 = 451.5.
    const struct
    {
        float x, y;
        int region;
    } cases[] = {
        { 10.0f, 20.0f, Header::none }, // the logo is not a region
        { 179.9f, 20.0f, Header::none },
        { 180.0f, 20.0f, Header::previous },
        { 207.9f, 20.0f, Header::previous },
        { 208.0f, 20.0f, Header::presetName },
        { 375.0f, 20.0f, Header::presetName }, // right - 28 itself is still the name
        { 375.1f, 20.0f, Header::next },
        { 402.9f, 20.0f, Header::next },
        { 403.0f, 20.0f, Header::none },
        { 300.0f, 2.9f, Header::none },
        { 300.0f, 3.0f, Header::presetName },
        { 300.0f, 36.9f, Header::presetName },
        { 300.0f, 37.0f, Header::none },
        { 417.0f, 20.0f, Header::slotA },
        { 451.4f, 20.0f, Header::slotA },
        { 451.5f, 20.0f, Header::slotB },
        { 485.9f, 20.0f, Header::slotB },
        { 486.0f, 20.0f, Header::none },
        { thdX, 20.0f, Header::thd },
        { thdX - 0.1f, 20.0f, Header::none },
        { 1040.0f, 20.0f, Header::size },
        { 1117.9f, 20.0f, Header::size },
        { 1118.0f, 20.0f, Header::none },
        { 1130.0f, 20.0f, Header::menu },
        { 1167.9f, 20.0f, Header::menu },
        { 1168.0f, 20.0f, Header::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (header->locate ({ c.x, c.y }), c.region) << "at " << c.x << ", " << c.y;
}

TEST (HeaderStepping, WrapsAndStartsFromTheCurrentName)
{
    // "Two" occurs in both banks so that an index and a name can disagree. The index counts if its
    // entry has the name; otherwise the first entry with that name is the start, and with no such
    // entry the step begins outside the list.
    const std::vector<PresetInfo> list = { { "One", "A" }, { "Two", "A" }, { "Three", "B" }, { "Two", "B" } };
    const struct
    {
        int index;
        const char* name;
        int direction, target;
    } cases[] = {
        { 0, "One", 1, 1 },
        { 0, "One", -1, 3 },   // previous from the first wraps to the last
        { 3, "Two", 1, 0 },    // next from the last wraps to the first
        { 3, "Two", -1, 2 },   // the entry at the index wins over an earlier equal name
        { -1, "Init", -1, 3 }, // after Init: previous is the last entry
        { -1, "Init", 1, 0 },  // and next the first
        { 0, "Three", 1, 3 },  // index names another preset: start from the first "Three"
        { 0, "Two", -1, 0 },   // ... the first "Two" is entry 1
        { 7, "Three", -1, 1 }, // index outside the list
        { 2, "Gone", 1, 0 },   // a name in no entry
        { 2, "Gone", -1, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetBrowser::stepTarget (list, c.index, c.name, c.direction), c.target)
            << "index " << c.index << " name " << c.name << " direction " << c.direction;
    // An empty list has no target, which is reported as -1 instead of an index.
    EXPECT_EQ (PresetBrowser::stepTarget ({}, 0, "Init", 1), -1);
}

TEST_F (HeaderTest, ArrowClicksStepThroughTheListAndWrap)
{
    DesktopDriver driver (*header);
    const int last = (int) presets().presets.size() - 1;
    // At least three presets are needed, so that entries 0, 1 and the last are different and a
    // wrap cannot be mistaken for a plain step.
    ASSERT_GT (last, 1);
    const auto areas = header->layout();
    // 10 units in from the pill's end is well inside the 28-unit arrow.
    const juce::Point<float> previousArrow (areas.presetArea.getX() + 10.0f, 20.0f);
    const juce::Point<float> nextArrow (areas.presetArea.getRight() - 10.0f, 20.0f);

    driver.click (*header, previousArrow); // from "Init"
    EXPECT_EQ (presets().currentIndex, last);
    EXPECT_EQ (browser().getShownName(), presets().presets[(size_t) last].name);
    EXPECT_EQ (browser().getShownBank(), presets().presets[(size_t) last].bank);

    driver.click (*header, nextArrow);
    EXPECT_EQ (presets().currentIndex, 0);
    driver.click (*header, nextArrow);
    EXPECT_EQ (presets().currentIndex, 1);
    EXPECT_EQ (browser().getShownName(), presets().presets[1].name);
    // From entry 1 the first click goes to 0 and the second wraps back to the last, so wrapping is
    // also checked after real steps and not just from Init.
    driver.click (*header, previousArrow);
    driver.click (*header, previousArrow);
    EXPECT_EQ (presets().currentIndex, last);
}

TEST_F (HeaderTest, ThdRisesFastFallsSlowlyAndIgnoresBadReadings)
{
    // A rise goes half the way to the reading, a fall keeps 0.88 of the distance. NaN, negative
    // and infinite readings count as 0, so the value keeps falling: 3.388 * 0.88 = 2.98144, then
    // 2.623667, then 2.3088271.
    const struct
    {
        float measured, shown;
    } sequence[] = {
        { 5.0f, 2.5f },
        { 5.0f, 3.75f },
        { 5.0f, 4.375f },
        { 0.0f, 3.85f },
        { 0.0f, 3.388f },
        { std::numeric_limits<float>::quiet_NaN(), 2.98144f },
        { -3.0f, 2.623667f },
        { std::numeric_limits<float>::infinity(), 2.3088271f },
    };
    for (const auto& step : sequence)
    {
        setThd (step.measured);
        // Exactly one refresh for each reading; the expected values are single smoothing steps,
        // each starting from the result before it.
        header->refresh();
        EXPECT_NEAR (header->getHeatReadout().getShownThd(), step.shown, 1.0e-4f) << "after a reading of " << step.measured;
    }

    // A fall from 5 to 0 gives 4.4 after one refresh; tiny values snap to 0.
    for (int i = 0; i < 200; ++i)
        header->refresh();
    // Exact comparison on purpose: multiplying by 0.88 would leave a tiny remainder after 200
    // steps, so a zero here shows the snap.
    EXPECT_EQ (header->getHeatReadout().getShownThd(), 0.0f);
    setThd (5.0f);
    // Lets the value settle at 5 first, so that the single refresh after the drop gives 5 * 0.88 =
    // 4.4.
    for (int i = 0; i < 40; ++i)
        header->refresh();
    setThd (0.0f);
    header->refresh();
    EXPECT_NEAR (header->getHeatReadout().getShownThd(), 4.4f, 1.0e-4f);

    // Readings are capped at 999.
    setThd (1.0e9f);
    for (int i = 0; i < 60; ++i)
        header->refresh();
    EXPECT_FLOAT_EQ (header->getHeatReadout().getShownThd(), 999.0f);
}

TEST (HeaderText, ThdValueHasOneDecimalBelowTen)
{
    EXPECT_EQ (HeatReadout::thdValueText (0.0f), "0.0% THD");
    EXPECT_EQ (HeatReadout::thdValueText (3.44f), "3.4% THD");
    // Below ten before rounding, so the one-decimal form is kept even though it prints as 10.0.
    EXPECT_EQ (HeatReadout::thdValueText (9.96f), "10.0% THD");
    EXPECT_EQ (HeatReadout::thdValueText (10.4f), "10% THD");
    EXPECT_EQ (HeatReadout::thdValueText (12.0f), "12% THD");
}

TEST_F (HeaderTest, PresetMenuHoldsInitSaveAndOneSubmenuPerBank)
{
    // Index 3 has menu id 4, so entry 4 and the bank that contains it must be the ticked ones
    // below.
    presets().loadPreset (3);
    const auto& list = presets().presets;
    const auto top = entries (browser().buildMenu());

    // Init, Save, the separator and at least one bank; the indexed checks that follow rely on it.
    ASSERT_GE (top.size(), 4u);
    EXPECT_EQ (top[0].id, PresetBrowser::initId);
    EXPECT_EQ (top[0].text, "Init");
    EXPECT_FALSE (top[0].ticked);
    EXPECT_EQ (top[1].id, PresetBrowser::saveId);
    EXPECT_EQ (top[1].text, "Save preset...");
    EXPECT_TRUE (top[2].separator);

    // Collects the banks in order of first appearance in the list, which is the order the submenus
    // must follow.
    juce::StringArray banks;
    for (const auto& p : list)
        banks.addIfNotAlreadyThere (p.bank);
    ASSERT_EQ ((int) top.size() - 3, banks.size());

    // Every entry appears once, under its bank, with id = index + 1.
    int items = 0;
    // Held in a local because the iterator and the submenus it reaches refer into this menu and
    // must not outlive it.
    const auto menu = browser().buildMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    // Starts at -3 to pass over Init, Save and the separator, so that b is the bank's index from
    // the first submenu on.
    for (int b = -3; it.next(); ++b)
    {
        if (b < 0)
            continue;
        const auto& submenu = it.getItem();
        EXPECT_EQ (submenu.text, banks[b]);
        EXPECT_EQ (submenu.isTicked, list[3].bank == banks[b]);
        int previousId = 0;
        for (const auto& entry : entries (*submenu.subMenu))
        {
            // Item ids are list index + 1, which keeps 0 free for the result JUCE gives when a
            // menu is closed without a choice.
            const auto& preset = list[(size_t) entry.id - 1];
            EXPECT_EQ (entry.text, preset.name);
            EXPECT_EQ (preset.bank, banks[b]);
            EXPECT_EQ (entry.ticked, entry.id == 4);
            EXPECT_GT (entry.id, previousId); // list order
            previousId = entry.id;
            ++items;
        }
    }
    // Ids rise strictly within a bank and each entry was found under its own bank, so nothing was
    // counted twice; an equal total therefore means that no preset is left out.
    EXPECT_EQ (items, (int) list.size());

    presets().loadInit();
    EXPECT_TRUE (entries (browser().buildMenu())[0].ticked);
}

TEST_F (HeaderTest, PresetMenuResultsLoadInitOrAskForTheSaveDialog)
{
    int saveRequests = 0;
    browser().onSavePreset = [&] { ++saveRequests; };

    // Menu id 6 is list index 5. The shown name is checked without a refresh() here, so handling
    // the result has to update it.
    browser().handleMenuResult (6);
    EXPECT_EQ (presets().currentIndex, 5);
    EXPECT_EQ (browser().getShownName(), presets().presets[5].name);
    EXPECT_EQ (browser().getShownBank(), presets().presets[5].bank);

    browser().handleMenuResult (PresetBrowser::initId);
    EXPECT_EQ (presets().currentIndex, -1);
    EXPECT_EQ (browser().getShownName(), "Init");
    // Init belongs to no bank, so the bank of the preset loaded before must be cleared too.
    EXPECT_EQ (browser().getShownBank(), "");

    // "Save preset..." hands over to the dialog and refreshes nothing itself.
    presets().loadPreset (2);
    browser().handleMenuResult (PresetBrowser::saveId);
    EXPECT_EQ (saveRequests, 1);
    // Preset 2 was loaded straight through the manager with no refresh, so the browser still shows
    // the old name. It would change here if the save result refreshed the display.
    EXPECT_EQ (browser().getShownName(), "Init");

    // 0 is the result of a menu closed without a choice: the stale name stays and the loaded
    // preset is left alone.
    browser().handleMenuResult (0);
    EXPECT_EQ (browser().getShownName(), "Init");
    EXPECT_EQ (presets().currentIndex, 2);
}

TEST_F (HeaderTest, PresetNameClickOpensTheMenu)
{
    DesktopDriver driver (*header);
    driver.click (*header, { 290.0f, 20.0f });
    // dismissAllActiveMenus returns true if a menu was open, so this both checks that the click
    // opened one and closes it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (HeaderTest, SlotMenuTextsAndResults)
{
    auto menu = entries (header->getSlotSwitch().buildMenu());
    ASSERT_EQ (menu.size(), 2u);
    EXPECT_EQ (menu[0].id, 1);
    EXPECT_EQ (menu[0].text, "Switch to B");
    EXPECT_EQ (menu[1].id, 2);
    EXPECT_EQ (menu[1].text, "Copy A to B");

    // Copy: the live settings become B, nothing live changes.
    set ("b2_gain", 6.0f);
    header->getSlotSwitch().handleMenuResult (2);
    EXPECT_FLOAT_EQ (value ("b2_gain"), 6.0f);
    EXPECT_EQ (processor->activeSlot, 0);
    // Changes the live value after the copy. Slot B must still hold 6 when it is switched in; a
    // copy that merely followed the live settings would give -3.
    set ("b2_gain", -3.0f);
    header->getSlotSwitch().handleMenuResult (1);
    EXPECT_EQ (processor->activeSlot, 1);
    EXPECT_EQ (header->getSlotSwitch().getShownSlot(), 1);
    EXPECT_FLOAT_EQ (value ("b2_gain"), 6.0f);

    // The texts name the other slot, so they have to be built again for the slot that is active
    // now.
    menu = entries (header->getSlotSwitch().buildMenu());
    EXPECT_EQ (menu[0].text, "Switch to A");
    EXPECT_EQ (menu[1].text, "Copy B to A");

    // Closing the menu without a choice must not switch back.
    header->getSlotSwitch().handleMenuResult (0);
    EXPECT_EQ (processor->activeSlot, 1);
}

TEST_F (HeaderTest, SlotClicksSwitchOnlyFromTheInactiveLetter)
{
    DesktopDriver driver (*header);
    // The pill's halves are 417 to 451.5 and 451.5 to 486, so these points are well inside A and
    // B.
    const juce::Point<float> a (432.0f, 20.0f), b (470.0f, 20.0f);

    driver.click (*header, a); // the active one
    EXPECT_EQ (processor->activeSlot, 0);
    // A plain click on the active letter neither switches nor opens the slot menu.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    driver.click (*header, b);
    EXPECT_EQ (processor->activeSlot, 1);
    EXPECT_EQ (header->getSlotSwitch().getShownSlot(), 1);

    // Right click, and Ctrl with the left button, open the slot menu instead.
    driver.click (*header, b, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (processor->activeSlot, 1);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Gives the dismissed menu time to go before the next click.
    DesktopDriver::pump (50);

    // Aimed at the inactive letter, where a plain click would switch to slot 0. The slot staying
    // at 1 shows that the modifier replaces the switch and is not just added to it.
    driver.click (*header, a, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (processor->activeSlot, 1);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (HeaderTest, SizeMenuTicksWithinThreePercentAndReportsTheChoice)
{
    // A ticked value of 0 means that no item may be ticked: 1.1 is too far from 100. 0.77 is about
    // 2.7 percent above 0.75 and 1.48 about 1.3 percent below 1.5, so both still tick their
    // neighbour.
    const struct
    {
        float scale;
        int ticked;
    } cases[] = { { 1.0f, 100 }, { 0.99f, 100 }, { 1.1f, 0 }, { 0.77f, 75 }, { 1.48f, 150 }, { 2.0f, 200 } };
    for (const auto& c : cases)
    {
        header->setScale (c.scale);
        const auto menu = entries (header->getSizeButton().buildMenu());
        ASSERT_EQ (menu.size(), 5u);
        for (const auto& item : menu)
        {
            EXPECT_EQ (item.text, juce::String (item.id) + " %");
            // Checked for all five items, so a second tick next to the right one fails as well.
            EXPECT_EQ (item.ticked, item.id == c.ticked) << "scale " << c.scale << " item " << item.id;
        }
    }
    EXPECT_EQ (entries (header->getSizeButton().buildMenu())[0].id, 75);

    std::vector<float> chosen;
    header->onScaleChosen = [&] (float s) { chosen.push_back (s); };
    header->getSizeButton().handleMenuResult (75);
    header->getSizeButton().handleMenuResult (0);
    header->getSizeButton().handleMenuResult (200);
    // Three results but two reports: 0 means nothing was chosen and must not be passed on as a
    // scale. The others are percentages, 75 becoming 0.75.
    ASSERT_EQ (chosen.size(), 2u);
    EXPECT_FLOAT_EQ (chosen[0], 0.75f);
    EXPECT_FLOAT_EQ (chosen[1], 2.0f); // the editor limits it to its display
}

TEST_F (HeaderTest, HoverSetsTooltipAndCursorPerRegion)
{
    DesktopDriver driver (*header);
    // The hand cursor marks what can be clicked. The THD readout has a tooltip but no action, so
    // it keeps the normal cursor, as does the logo. The readout ends at 1028 and is more than 54
    // wide, so x = 1000 is inside it.
    const struct
    {
        juce::Point<float> at;
        int region;
        const char* tip;
        bool hand;
    } cases[] = {
        { { 190.0f, 20.0f }, Header::previous, "Previous preset", true },
        { { 290.0f, 20.0f }, Header::presetName, "Init. Presets: click for the list, arrows step through them", true },
        { { 395.0f, 20.0f }, Header::next, "Next preset", true },
        { { 430.0f, 20.0f }, Header::slotA, "Two settings to compare. Right-click to copy one onto the other", true },
        { { 470.0f, 20.0f }, Header::slotB, "Two settings to compare. Right-click to copy one onto the other", true },
        { { 1000.0f, 20.0f }, Header::thd, "Total harmonic distortion the plugin adds at its output", false },
        { { 1080.0f, 20.0f }, Header::size, "Window size. You can also drag the bottom-right corner", true },
        { { 1150.0f, 20.0f }, Header::menu, "Menu", true },
        { { 60.0f, 20.0f }, Header::none, "", false },
    };
    for (const auto& c : cases)
    {
        driver.move (*header, c.at);
        EXPECT_EQ (header->getHover(), c.region);
        EXPECT_EQ (tooltipAt (c.at), c.tip);
        EXPECT_EQ (partAt (c.at).getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), c.hand)
            << "region " << c.region;
    }

    // Hovers a real region first, so that there is something to clear when the pointer goes below
    // the 40-unit header.
    driver.move (*header, { 1150.0f, 20.0f });
    driver.move (*header, { 1150.0f, 60.0f }); // leaves the header
    EXPECT_EQ (header->getHover(), Header::none);
}

TEST_F (HeaderTest, MenuButtonReportsItsScreenArea)
{
    DesktopDriver driver (*header);
    juce::Rectangle<int> reported;
    header->onMenu = [&] (juce::Rectangle<int> area) { reported = area; };
    driver.click (*header, { 1150.0f, 20.0f });
    // The area is reported in screen coordinates, so a popup can be placed from it without knowing
    // the header. The header is unscaled here, so the width stays 38.
    EXPECT_EQ (reported, header->localAreaToGlobal (header->layout().menuArea).toNearestInt());
    EXPECT_EQ (reported.getWidth(), 38);
}

TEST_F (HeaderTest, WordmarkFillsTheLogoArea)
{
    // About 8.8 : 1 like the area, drawn left-aligned: it spans the area's width
    // and height.
    const auto image = snapshot (*header, 2.0f, juce::Colours::black);
    // At scale 2 the logo area is 300 by 34 pixels starting at y = 23. The search stops at x =
    // 340, short of the preset pill at 360, so the ink found is the wordmark's alone.
    const auto ink = inkBounds (image, { 0, 0, 340, 80 }, juce::Colours::black, 40);
    EXPECT_NEAR (ink.getX(), 0, 2);
    EXPECT_NEAR (ink.getWidth(), 300, 4);
    EXPECT_NEAR (ink.getY(), 23, 2);
    EXPECT_NEAR (ink.getHeight(), 34, 3);
    // In the accent gradient: violet-magenta at the left, sky blue at the right.
    const auto left = image.getPixelAt (ink.getX() + 3, ink.getY() + 3);
    const auto right = image.getPixelAt (ink.getRight() - 3, ink.getY() + 3);
    // Sampled a few pixels in from the ink's ends. The colour bounds are loose: they fix the
    // direction of the gradient, not exact shades.
    EXPECT_GT (left.getRed(), left.getBlue() - 60);
    EXPECT_GT (right.getBlue(), right.getRed() + 100);
}

TEST_F (HeaderTest, PresetPillGivesTheNameTheRoomFirstAndTheBankWhatIsLeft)
{
    // Two extra presets in the same bank, one with a name that fills the pill and one that is
    // short, so that crowded and roomy cases both occur.
    ASSERT_TRUE (presets().savePreset ("An Exceptionally Long Preset Name For Tests"));
    ASSERT_TRUE (presets().savePreset ("Bass Glue"));
    const auto nameFont = ui::uiFont (13.5f, ui::Weight::bold);
    const auto bankFont = ui::uiFont (13.0f, ui::Weight::medium);
    const auto pill = browser().getPill(); // the texts' boxes are in the browser's coordinates
    // The arrows reserve 30 units at each end: 223 - 60 = 163 for the name, the gap and the bank
    // together.
    const float available = pill.getWidth() - 60.0f;

    // Count which way each preset's bank went, so the test can tell at the end that the branches
    // below really ran.
    int full = 0, shortened = 0, dropped = 0;
    for (int i = 0; i < (int) presets().presets.size(); ++i)
    {
        presets().loadPreset (i);
        // The manager does not tell the browser about a load made directly on it; refresh() brings
        // the new name and bank over.
        header->refresh();
        const auto& entry = presets().presets[(size_t) i];
        const auto placed = browser().presetText();
        const auto trace = entry.name + " | " + entry.bank;

        // The name in full whenever it fits the room alone.
        EXPECT_FLOAT_EQ (placed.nameBox.getWidth(), std::min (nameFont.getStringWidthFloat (entry.name) + 2.0f, available)) << trace;

        // The group stays between the arrows, centred.
        const float right = placed.bankBox.isEmpty() ? placed.nameBox.getRight() : placed.bankBox.getRight();
        EXPECT_GE (placed.nameBox.getX(), pill.getX() + 30.0f - 0.01f) << trace;
        EXPECT_LE (right, pill.getRight() - 30.0f + 0.01f) << trace;
        // The free space left of the group equals the free space right of it, whether or not a
        // bank is drawn.
        EXPECT_NEAR (placed.nameBox.getX() - (pill.getX() + 30.0f), pill.getRight() - 30.0f - right, 0.01f) << trace;

        // The bank: whole when it fits after the name, else its longest start that
        // fits with three dots (ending on a letter or digit), else gone.
        const float left = available - placed.nameBox.getWidth() - 10.0f;
        if (bankFont.getStringWidthFloat (entry.bank) <= left)
        {
            ++full;
            EXPECT_EQ (placed.bank, entry.bank) << trace;
        }
        else if (placed.bank.isNotEmpty())
        {
            ++shortened;
            // Takes off the three dots to get the part that must be a true start of the bank's
            // name and at least three characters long.
            const auto start = placed.bank.dropLastCharacters (3);
            EXPECT_TRUE (placed.bank.endsWith ("...")) << trace;
            EXPECT_TRUE (entry.bank.startsWith (start)) << trace;
            EXPECT_GE (start.length(), 3) << trace;
            EXPECT_TRUE (juce::CharacterFunctions::isLetterOrDigit (start.getLastCharacter())) << trace;
            EXPECT_LE (bankFont.getStringWidthFloat (placed.bank), left) << trace;
        }
        else
        {
            ++dropped;
            // Dropping the bank is allowed only when even its first three characters with the dots
            // would not fit.
            EXPECT_GT (bankFont.getStringWidthFloat (entry.bank.substring (0, 3) + "..."), left) << trace;
        }
        EXPECT_EQ (placed.bankBox.isEmpty(), placed.bank.isEmpty()) << trace;
        if (placed.bank.isNotEmpty())
        {
            EXPECT_FLOAT_EQ (placed.bankBox.getX(), placed.nameBox.getRight() + 10.0f) << trace;
            EXPECT_FLOAT_EQ (placed.bankBox.getWidth(), bankFont.getStringWidthFloat (placed.bank)) << trace;
        }
    }
    EXPECT_GT (full, 0);
    // Whether a crowded bank is shortened or dropped depends on the font widths, so either one is
    // enough.
    EXPECT_GT (shortened + dropped, 0) << "no name crowds its bank";
}

TEST_F (HeaderTest, LongFactoryNameIsDrawnWholeAndTheTooltipNamesNameAndBank)
{
    DesktopDriver driver (*header);
    const auto& list = presets().presets;
    // Finds a preset by name and gives the list's size when there is none, which the caller can
    // test before loading.
    const auto find = [&list] (const char* name) {
        return (int) (std::find_if (list.begin(), list.end(), [name] (const auto& p) { return p.name == name; }) - list.begin());
    };
    const int longest = find ("Vocal De-Mud and Sparkle");
    ASSERT_LT (longest, (int) list.size());
    presets().loadPreset (longest);
    header->refresh();

    // Ink up to the name's own width: not cut short for the bank's sake.
    const auto placed = browser().presetText();
    // The name box is in the browser's coordinates but the snapshot is of the whole header, so the
    // browser's offset is added.
    const float nameX = placed.nameBox.getX() + (float) browser().getX();
    const float natural = ui::uiFont (13.5f, ui::Weight::bold).getStringWidthFloat ("Vocal De-Mud and Sparkle");
    // Precondition for the ink check: the name with its 2 units of slack must fit the 163 units
    // between the arrows, or squeezing it would be correct.
    ASSERT_LE (natural + 2.0f, header->layout().presetArea.getWidth() - 60.0f) << "fits the room alone";
    const auto image = snapshot (*header, 1.0f, juce::Colours::black);
    const auto pill = header->layout().presetArea.toNearestInt();
    // Cuts 30 units from each end and 8 from top and bottom, so that the arrows and the pill's rim
    // do not count as ink.
    const auto ink = inkBounds (image, pill.reduced (30, 8), ui::colours::pill, 40);
    EXPECT_NEAR (ink.getX(), nameX, 2.0f);
    EXPECT_GE (ink.getRight(), nameX + natural - 3.0f);
    saveShots (*header, "header-longest-factory-name", { 1.0f, 2.0f }, ui::colours::frameMid);

    // The pill's tooltip holds the whole name and bank, and follows the preset.
    driver.move (*header, { 290.0f, 20.0f });
    EXPECT_EQ (browser().getTooltip(), "Vocal De-Mud and Sparkle (Vocals). Presets: click for the list, arrows step through them");
    presets().loadPreset (find ("Snare Body and Crack"));
    header->refresh();
    EXPECT_EQ (browser().getTooltip(), "Snare Body and Crack (Drums). Presets: click for the list, arrows step through them");
    presets().loadPreset (find ("Electric Piano Bark"));
    header->refresh();
    saveShots (*header, "header-shortened-bank", { 1.0f, 2.0f }, ui::colours::frameMid);
    presets().loadInit();
    header->refresh();
    // With no bank the brackets go as well, instead of staying empty.
    EXPECT_EQ (browser().getTooltip(), "Init. Presets: click for the list, arrows step through them");
    driver.move (*header, { 190.0f, 20.0f });
    EXPECT_EQ (browser().getTooltip(), "Previous preset");
}

TEST_F (HeaderTest, LongNameIsSqueezedInsideThePill)
{
    ASSERT_TRUE (presets().savePreset ("An Exceptionally Long Preset Name For Tests"));
    header->refresh();
    // Shows that the preset just saved has become the current one, so the long name is the one
    // being painted.
    ASSERT_EQ (browser().getShownBank(), "User");

    const auto pill = header->layout().presetArea.toNearestInt();
    const auto image = snapshot (*header, 1.0f, juce::Colours::black);
    // Text only between the arrows: 30 units in from each end, less the chevrons.
    const auto text = inkBounds (image, pill.reduced (30, 8), ui::colours::pill, 40);
    EXPECT_FALSE (text.isEmpty());
    EXPECT_GE (text.getX(), pill.getX() + 30);
    EXPECT_LE (text.getRight(), pill.getRight() - 30);

    setThd (12.0f);
    // Twenty halvings bring the shown value within 0.00002 of 12, so the images show a settled
    // readout.
    for (int i = 0; i < 20; ++i)
        header->refresh();
    saveShots (*header, "header-long-name", { 0.75f, 1.0f, 1.25f, 2.0f }, ui::colours::frameMid);
    header->setScale (1.5f);
    saveShots (*header, "header-long-name-scale150", { 1.0f }, ui::colours::frameMid);
}

TEST_F (HeaderTest, RepaintAfterAChangeLooksLikeAFreshHeader)
{
    // The header keeps laid-out texts and paths between paints; after each change
    // it must paint exactly as a new header showing the same state.
    const struct
    {
        const char* what;
        int preset;
        float scale;
        int width;
    } states[] = {
        { "a factory preset", 3, 1.0f, 1168 },
        { "another preset", 5, 1.0f, 1168 },
        { "another window scale", 5, 1.5f, 1168 },
        { "a narrower header", 5, 1.5f, 1000 },
        { "Init", -1, 0.75f, 1168 },
        { "the first state again", 3, 1.0f, 1168 }, // then only the pixel scale changes
    };
    for (const float pixels : { 1.0f, 2.0f })
        for (const auto& s : states)
        {
            if (s.preset < 0)
                presets().loadInit();
            else
                presets().loadPreset (s.preset);
            header->setScale (s.scale);
            header->setSize (s.width, 40);
            header->refresh();
            // Built after the processor is in the new state and never refreshed, so its
            // constructor has to pick up the current preset by itself.
            Header fresh (*processor);
            fresh.setLookAndFeel (&lookAndFeel);
            fresh.setScale (s.scale);
            fresh.setSize (s.width, 40);
            // Both headers share the processor, and no THD is set in this test, so smoothing
            // cannot make them differ.
            EXPECT_EQ (differingPixels (snapshot (*header, pixels), snapshot (fresh, pixels)), 0) << s.what << " at " << pixels;
            fresh.setLookAndFeel (nullptr);
        }
}

TEST_F (HeaderTest, PresetMenuShots)
{
    // The menu scales with the component it opens from: show it from a header
    // drawn at 100 % and at 200 %.
    for (const float scale : { 1.0f, 2.0f })
    {
        juce::Component window;
        window.setWantsKeyboardFocus (true); // a menu closes itself when nothing of ours has focus
        // The window takes the scaled size because the header keeps its 1168 by 40 units and is
        // enlarged by its transform.
        window.setSize (juce::roundToInt (1168 * scale), juce::roundToInt (40 * scale));
        window.addAndMakeVisible (*header);
        header->setTopLeftPosition (0, 0);
        header->setTransform (juce::AffineTransform::scale (scale));
        DesktopDriver driver (window);
        ASSERT_TRUE (driver.focus (window));
        presets().loadPreset (5);

        auto& desktop = juce::Desktop::getInstance();
        // An opened menu is a new desktop component at the end of the list, so the old count is
        // its index.
        const int before = desktop.getNumComponents();
        // The position is in the header's own units, so the same point hits the preset name at
        // both scales.
        driver.click (*header, { 290.0f, 20.0f });
        ASSERT_EQ (desktop.getNumComponents(), before + 1);
        auto* menu = desktop.getComponent (before);
        // Open the current preset's bank with the keyboard.
        for (int i = 0; i < 3; ++i)
            menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::rightKey));
        DesktopDriver::pump (60);

        const auto suffix = "@" + juce::String (juce::roundToInt (scale * 100));
        saveShot (snapshot (*menu, 1.0f), "preset-menu" + suffix);
        // The submenu is saved if it opened; if it did not, the image is left out and the test
        // goes on.
        if (desktop.getNumComponents() > before + 1)
            saveShot (snapshot (*desktop.getComponent (before + 1), 1.0f), "preset-submenu" + suffix);
        // As wide as the pill on screen, whatever the scale (bank names are short).
        const int onScreen = menu->getScreenBounds().getWidth();
        // The menu is measured on screen, after scaling: 223 at 100 % and 446 at 200 %, with 2
        // pixels for rounding.
        EXPECT_NEAR (onScreen, 223 * scale, 2.0);
        juce::PopupMenu::dismissAllActiveMenus();
        DesktopDriver::pump (30);
        // Takes the header out of the window, which ends with this pass, and then clears the
        // transform so that the next pass starts from an unscaled header.
        window.removeChildComponent (header.get());
        header->setTransform ({});
    }
}

TEST_F (HeaderTest, RefreshRepaintsOnlyWhenTheTextOrSlotChanges)
{
    // Counts paints by overriding paint() and passing on to the real one, so a repaint asked for
    // by any route is seen.
    struct CountingHeader : Header
    {
        using Header::Header;
        int paints = 0;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            Header::paint (g);
        }
    } counting (*processor);
    counting.setSize (1168, 40);
    DesktopDriver driver (counting);
    // Pumps before the reset so that paints still pending from earlier steps are not counted, and
    // again after the action because JUCE paints later, from the message loop. Repaints can be
    // merged, so the tests ask for none or some, not for an exact number.
    const auto paintsAfter = [&] (auto&& action) {
        DesktopDriver::pump (40);
        counting.paints = 0;
        action();
        DesktopDriver::pump (40);
        return counting.paints;
    };
    const auto refreshes = [&] (int n) {
        // n is copied because the returned lambda runs after refreshes() has ended; counting lives
        // in the test body and can be held by reference.
        return [&counting, n] {
            for (int i = 0; i < n; ++i)
                counting.refresh();
        };
    };

    EXPECT_EQ (paintsAfter (refreshes (10)), 0);
    setThd (5.0f);
    EXPECT_GT (paintsAfter (refreshes (1)), 0);
    // Run for its effect, with the count ignored: it brings the readout to rest, so that the next
    // ten refreshes have nothing to change.
    paintsAfter (refreshes (40)); // settled at 5.0
    EXPECT_EQ (paintsAfter (refreshes (10)), 0);
    // One refresh moves the shown value half the way, to 5.02, which still reads 5.0%.
    setThd (5.04f); // 50 and 50 at one-decimal resolution
    EXPECT_EQ (paintsAfter (refreshes (1)), 0);
    // The load goes to the manager, and the repaint is expected from the refresh that notices the
    // new name.
    presets().loadPreset (2);
    EXPECT_GT (paintsAfter (refreshes (1)), 0);
    processor->switchSlot();
    EXPECT_GT (paintsAfter (refreshes (1)), 0);
}

TEST_F (HeaderTest, EachPartIsAChildComponentUnderItsPill)
{
    header->setVisible (true); // a hidden component finds nothing under a point
    const auto areas = header->layout();
    const struct
    {
        juce::Rectangle<float> area;
        juce::Component* part;
    } cases[] = {
        { areas.presetArea, &header->getPresetBrowser() },
        { areas.slotArea, &header->getSlotSwitch() },
        { areas.thdArea, &header->getHeatReadout() },
        { areas.sizeArea, &header->getSizeButton() },
        { areas.menuArea, &header->getMenuButton() },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.part->getParentComponent(), header.get());
        // Hit testing at the centre has to find the part itself, not the header behind it or a
        // neighbour lying over it.
        EXPECT_EQ (header->getComponentAt (c.area.getCentre().toInt()), c.part) << c.area.toString();
        // A pill is given in its part's coordinates. Component positions are whole numbers, so a
        // fractional edge like the readout's is kept in the pill, and adding the position must
        // restore the exact area. The reference cast throws if a part is not a HeaderPart.
        EXPECT_EQ (dynamic_cast<ui::HeaderPart&> (*c.part).getPill() + c.part->getPosition().toFloat(), c.area);
    }
    // The readout starts at a fractional unit: the pixel column it shares with
    // the gap left of it is not the readout's.
    const int gapColumn = (int) std::floor (areas.thdArea.getX());
    // Makes sure the edge really is fractional with the current font; on a whole unit there would
    // be no shared column to test.
    ASSERT_LT ((float) gapColumn, areas.thdArea.getX());
    EXPECT_EQ (header->getComponentAt (gapColumn, 20), header.get());
}

TEST (PresetBrowserAlone, StepsAndLoadsThroughItsCallbacksFromTheListItIsGiven)
{
    // No processor: the browser asks for the list and says what to load.
    ui::VeltraneLookAndFeel lookAndFeel;
    PresetBrowser browser;
    browser.setLookAndFeel (&lookAndFeel);
    browser.setPill ({ 0.0f, 0.0f, 223.0f, 34.0f });
    // A fixed answer: the current entry stays 1 whatever is loaded. Both arrow clicks therefore
    // step from "Two", the first to 0 and the second to 2.
    browser.listing = [] { return PresetBrowser::Listing { { { "One", "A" }, { "Two", "A" }, { "Three", "B" } }, 1, "Two" }; };
    std::vector<int> loaded;
    int inits = 0;
    browser.onLoadPreset = [&] (int index) { loaded.push_back (index); };
    browser.onLoadInit = [&] { ++inits; };
    browser.setShown ("Two", "A");

    DesktopDriver driver (browser);
    driver.click (browser, { 10.0f, 17.0f });  // previous
    // The pill is 223 wide with 28-unit arrows, so the next arrow starts at 195.
    driver.click (browser, { 213.0f, 17.0f }); // next
    EXPECT_EQ (loaded, (std::vector<int> { 0, 2 }));

    const auto menu = entries (browser.buildMenu());
    ASSERT_EQ (menu.size(), 5u); // Init, Save, separator, two banks
    EXPECT_EQ (menu[3].text, "A");
    EXPECT_EQ (menu[4].text, "B");
    // Id 3 is index 2, so the browser reports "Three" through the same callback as the arrows.
    browser.handleMenuResult (3);
    browser.handleMenuResult (PresetBrowser::initId);
    EXPECT_EQ (loaded, (std::vector<int> { 0, 2, 2 }));
    EXPECT_EQ (inits, 1);
    browser.setLookAndFeel (nullptr);
}

// The main menu and the save dialog: the menu's items and what each result does,
// the folder opener's argument handling, and saving through real key presses.

#include "tests/ui/UiHarness.h"
#include "plugin/PresetManager.h"
#include "ui/HarmonicOrbit.h"
#include "ui/Header.h"
#include "ui/LookAndFeel.h"
#include "ui/MainMenu.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace veltrane;
using namespace veltrane::test;

namespace
{
// The parts of a menu item that the tests compare. The subMenu pointer belongs to the menu it was
// read from, so that menu must outlive the Item.
struct Item
{
    int id;
    juce::String text;
    bool ticked, separator, header;
    const juce::PopupMenu* subMenu;
};

// Lists one level of a menu in display order, with separators and headers included. The iterator
// does not enter submenus; call this again on an item's subMenu to read them.
std::vector<Item> items (const juce::PopupMenu& menu)
{
    std::vector<Item> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        out.push_back ({ i.itemID, i.text, i.isTicked, i.isSeparator, i.isSectionHeader, i.subMenu.get() });
    }
    return out;
}

// A stand-in for the main view: owns the header and the orbit, as MainView does.
struct View : juce::Component
{
    explicit View (VeltraneProcessor& p) : header (p)
    {
        setLookAndFeel (&lookAndFeel);
        setSize (1200, 200);
        header.setBounds (16, 10, 1168, 40);
        addAndMakeVisible (header);
        addAndMakeVisible (orbit);
    }
    // Deleting through the SafePointer is harmless when the dialog has already closed, since it
    // then holds null. The look-and-feel is detached while it still exists; being declared first,
    // it is also destroyed after the header and the orbit.
    ~View() override
    {
        delete saveDialog.getComponent();
        setLookAndFeel (nullptr);
    }

    ui::VeltraneLookAndFeel lookAndFeel;
    ui::Header header;
    ui::HarmonicOrbit orbit;
    // Turns null by itself once the dialog is deleted, which is how the tests notice that it has
    // closed.
    juce::Component::SafePointer<juce::AlertWindow> saveDialog;
};

// Gives each test a view on the fixture's processor, and records what the menu asks for instead of
// doing it. The view sits behind a pointer so that a test can destroy it while a dialog or a menu
// is still open.
struct MainMenuTest : ProcessorFixture
{
    std::unique_ptr<View> view = std::make_unique<View> (*processor);
    int dialogRequests = 0;
    std::vector<float> scales;
    std::vector<juce::File> opened;

    // Every callback writes to the fixture rather than to the view, so a call that arrives after
    // the view is gone can still be counted. The header and orbit are the view's own, so the
    // context must be made while the view exists.
    ui::MainMenuContext context()
    {
        ui::MainMenuContext c { *processor, view->header, view->orbit, [this] { ++dialogRequests; },
                                [this] (float s) { scales.push_back (s); } };
        c.openFolder = [this] (const juce::File& f) {
            opened.push_back (f);
            return true;
        };
        return c;
    }
    PresetManager& presets() { return *processor->presetManager; }
    // Only builds the path where a preset of this name would be saved; the file need not exist.
    juce::File presetFile (const juce::String& name)
    {
        return PresetManager::getUserPresetDirectory().getChildFile (name + PresetManager::fileExtension);
    }
};

// Counts every alert window on the desktop, whoever opened it, so a second dialog that no pointer
// tracks is noticed too.
int alertWindowsOnDesktop()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
            ++n;
    return n;
}

// The failure box: titled like the dialog, but a message with one button.
juce::AlertWindow* failureBox (const juce::AlertWindow* dialog)
{
    auto& desktop = juce::Desktop::getInstance();
    // The given dialog is only compared by address and not read, so it may already have been
    // deleted. The missing name field and the single button tell the box from a save dialog with
    // the same title.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (w != dialog && w->getName() == "Save Preset" && w->getTextEditor ("name") == nullptr && w->getNumButtons() == 1)
                return w;
    return nullptr;
}

// Sends the key through the window's peer, the way a real key event arrives, so JUCE passes it to
// the component that has the focus. Tests therefore focus a field before typing. A failed
// assertion here leaves only this function, not the calling test.
void press (juce::Component& window, const juce::KeyPress& key)
{
    ASSERT_NE (window.getPeer(), nullptr);
    window.getPeer()->handleKeyPress (key);
}

// One key press per character, with the character itself as its text. Capitals need no shift
// modifier.
void type (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        press (window, juce::KeyPress ((int) c, {}, c));
}
} // namespace

// Items are checked by position, since their ids do not follow the display order. The header, the
// separators and the submenu entry carry id 0, the value that also means a dismissed menu.
TEST_F (MainMenuTest, MenuItemsInOrderWithTheirIdsAndTicks)
{
    const auto menu = ui::buildMainMenu (0, true, 1.25f);
    const auto top = items (menu);
    const struct
    {
        int id;
        const char* text;
        bool ticked;
    } expected[] = {
        { 0, "Veltrane", false },
        { 1, "Save preset...", false },
        { 2, "Init preset", false },
        { 5, "Show user presets folder", false },
        { 0, "", false },
        { 4, "Switch to B", false },
        { 3, "Copy A to B", false },
        { 0, "", false },
        { 6, "Show Harmonic Orbit", true },
        { 0, "UI Size", false },
    };
    // Must stop the test on a mismatch: the lines below index up to item 9.
    ASSERT_EQ (top.size(), std::size (expected));
    for (size_t i = 0; i < top.size(); ++i)
    {
        EXPECT_EQ (top[i].id, expected[i].id) << "item " << i;
        EXPECT_EQ (top[i].text, expected[i].text) << "item " << i;
        EXPECT_EQ (top[i].ticked, expected[i].ticked) << "item " << i;
    }
    EXPECT_TRUE (top[0].header);
    EXPECT_TRUE (top[4].separator && top[7].separator);
    ASSERT_NE (top[9].subMenu, nullptr);

    const auto sizes = items (*top[9].subMenu);
    ASSERT_EQ (sizes.size(), 5u);
    // A size item's id is its percentage plus 100, so the scale 1.25 ticks 225.
    const int ids[] = { 175, 200, 225, 250, 300 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (sizes[i].id, ids[i]);
        EXPECT_EQ (sizes[i].text, juce::String (ids[i] - 100) + " %");
        EXPECT_EQ (sizes[i].ticked, ids[i] == 225);
    }

    // B active, orbit collapsed, a scale no item is near.
    const auto other = ui::buildMainMenu (1, false, 1.1f);
    // 1.1 lies between the 100 % and 125 % items and ticks neither: a tick needs a close match,
    // not just the nearest item. The slot labels name the slot that would become active and the
    // direction of the copy.
    const auto otherTop = items (other);
    EXPECT_EQ (otherTop[5].text, "Switch to A");
    EXPECT_EQ (otherTop[6].text, "Copy B to A");
    EXPECT_FALSE (otherTop[8].ticked);
    for (const auto& size : items (*otherTop[9].subMenu))
        EXPECT_FALSE (size.ticked);
}

TEST_F (MainMenuTest, ResultsActAndRefreshTheHeader)
{
    const auto c = context();

    // Loading through the manager does not update the header, so the header still showing "Init"
    // after result 0 proves that no refresh took place. Each result below then shows its refresh
    // by what the header displays.
    presets().loadPreset (4);
    ui::handleMainMenuResult (0, c); // dismissed: not even a refresh
    EXPECT_EQ (view->header.getPresetBrowser().getShownName(), "Init");
    ui::handleMainMenuResult (2, c);
    EXPECT_EQ (presets().getCurrentName(), "Init");
    // -1 means that no preset of the list is current, which is the state after Init.
    EXPECT_EQ (presets().currentIndex, -1);

    ui::handleMainMenuResult (1, c);
    EXPECT_EQ (dialogRequests, 1);

    // Copy A to B: nothing live changes, and switching to B then changes nothing.
    set ("b3_gain", 4.5f);
    // The copy goes from the active slot to the other one. The gain set in A must therefore still
    // be there after the switch to B.
    ui::handleMainMenuResult (3, c);
    EXPECT_FLOAT_EQ (value ("b3_gain"), 4.5f);
    EXPECT_EQ (processor->activeSlot, 0);
    ui::handleMainMenuResult (4, c);
    EXPECT_EQ (processor->activeSlot, 1);
    EXPECT_EQ (view->header.getSlotSwitch().getShownSlot(), 1);
    EXPECT_FLOAT_EQ (value ("b3_gain"), 4.5f);

    // Results 7..100 do nothing but refresh.
    presets().loadPreset (1);
    ui::handleMainMenuResult (50, c);
    EXPECT_EQ (view->header.getPresetBrowser().getShownName(), presets().presets[1].name);
    // 50 lies below the size ids and must not be read as a scale.
    EXPECT_TRUE (scales.empty());

    // The scale is (id - 100) / 100: 175 gives 0.75 and 300 gives 2.
    ui::handleMainMenuResult (175, c);
    ui::handleMainMenuResult (300, c);
    ASSERT_EQ (scales.size(), 2u);
    EXPECT_FLOAT_EQ (scales[0], 0.75f);
    EXPECT_FLOAT_EQ (scales[1], 2.0f); // the editor limits it to its display
}

TEST_F (MainMenuTest, OrbitItemTogglesItsSizeInPlace)
{
    const auto c = context();
    view->orbit.setTopLeftPosition (28, 94);
    // Opens the settings file afresh on each call, so it sees what was written to disk rather than
    // what the orbit holds in memory.
    const auto stored = [] { return juce::PropertiesFile (ui::settings::options()).getValue ("orbitCollapsed"); };
    ASSERT_EQ (stored(), "");

    ui::handleMainMenuResult (6, c);
    EXPECT_TRUE (view->orbit.isCollapsed());
    // Only the size changes; the top left corner stays at 28, 94 in both directions.
    EXPECT_EQ (view->orbit.getBounds(), juce::Rectangle<int> (28, 94, 176, 34));
    EXPECT_EQ (stored(), "1");
    ui::handleMainMenuResult (6, c);
    EXPECT_FALSE (view->orbit.isCollapsed());
    EXPECT_EQ (view->orbit.getBounds(), juce::Rectangle<int> (28, 94, 240, 138));
    EXPECT_EQ (stored(), "0");
}

TEST_F (MainMenuTest, PresetsFolderIsCreatedThenOpened)
{
    const auto folder = PresetManager::getUserPresetDirectory();
    // Both checks come before the action: the first makes sure that the folder lies in the test's
    // own home, the second that its later existence is due to the menu result.
    ASSERT_TRUE (folder.isAChildOf (home.folder()));
    ASSERT_FALSE (folder.exists());
    ui::handleMainMenuResult (5, context());
    EXPECT_TRUE (folder.isDirectory());
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], folder);
}

TEST (FolderOpener, PassesThePathAsOneUninterpretedArgument)
{
    TemporaryHome scratch;
    const auto bin = scratch.folder().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    const auto received = scratch.folder().getChildFile ("received");
    // The opener is looked up by name through PATH, so a script called xdg-open in a directory
    // listed first takes the place of the real one.
    const auto opener = bin.getChildFile ("xdg-open");
    // A stand-in opener: records how many arguments it got and the first one.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" + received.getFullPathName()
                                             + ".tmp\"\nmv \"" + received.getFullPathName() + ".tmp\" \""
                                             + received.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    // A legal folder name full of shell syntax: a variable, backticks, both kinds of quotes and a
    // command substitution. If any shell parsed it, the touch commands would leave files behind.
    const auto folder = scratch.folder().getChildFile ("Mu$ic `touch pwned` \"q\" $(touch pwned2) 'x'");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Copied into a String before setenv, which may invalidate the pointer that getenv returned.
    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    const bool started = ui::openInFileBrowser (folder);
    // Restored before the assertion, so that a failure does not leave the changed PATH to later
    // tests.
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    ASSERT_TRUE (started);

    // Waits up to 5 s. The script writes to a temporary file and renames it, so the file appears
    // under its final name only when it is complete.
    for (int i = 0; i < 500 && ! received.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (received.existsAsFile());
    // "1" is the argument count, followed by the first argument: the whole path arrived as one
    // piece, with every special character intact.
    EXPECT_EQ (received.loadFileAsString(), "1\n" + folder.getFullPathName());
    EXPECT_FALSE (scratch.folder().getChildFile ("pwned").exists());
    EXPECT_FALSE (scratch.folder().getChildFile ("pwned2").exists());
    // touch with a relative name writes to the process's working directory, so that place is
    // checked as well as the scratch folder.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

namespace
{
// A process's state letter from /proc ('Z' for a zombie), or 0 once it is gone:
// waited for by its parent, or never there.
char processState (int pid)
{
    // A process that is gone has no stat file, which reads as an empty string and gives 0. For "12
    // (a b) S 1" the text after the last ')' is "S 1" once trimmed, and its first letter is the
    // state.
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    // "pid (name) S ...": the name may hold spaces, the state follows its ')'.
    const auto rest = stat.fromLastOccurrenceOf (")", false, false).trimStart();
    return rest.isEmpty() ? 0 : (char) rest[0];
}
} // namespace

TEST (FolderOpener, OpenerIsWaitedForWhenItExitsWithoutBlockingTheCaller)
{
    TemporaryHome scratch;
    const auto bin = scratch.folder().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    // A stand-in opener that tells its process id and stays until released (or
    // gives up after about 30 s, so that a caller waiting for it would fail the
    // test rather than hang it).
    const auto opener = bin.getChildFile ("xdg-open");
    // The script finds its files through $1, the folder it was asked to open. The process id is
    // renamed into place, so the test cannot read a half-written number.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho $$ > \"$1/pid.tmp\"\nmv \"$1/pid.tmp\" \"$1/pid\"\ni=0\n"
                                         "while [ ! -e \"$1/release\" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));

    // Every use, not only the last one, leaves nothing behind.
    for (const auto* name : { "first", "second" })
    {
        SCOPED_TRACE (name);
        // A folder for each round keeps the pid and release files apart; with a shared one, the
        // second round would find the first one's files.
        const auto folder = scratch.folder().getChildFile (name);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        const bool started = ui::openInFileBrowser (folder);
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        ASSERT_TRUE (started);

        const auto pidFile = folder.getChildFile ("pid");
        for (int i = 0; i < 1000 && ! pidFile.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        ASSERT_TRUE (pidFile.existsAsFile());
        const int pid = pidFile.loadFileAsString().trim().getIntValue();
        ASSERT_GT (pid, 0);
        // Read before the release file exists, while the opener must still be in its loop. Had the
        // call waited for it, the process would be gone by now or be a zombie.
        const char running = processState (pid);
        EXPECT_TRUE (running != 0 && running != 'Z') << "the call returned only once the opener had exited";

        ASSERT_TRUE (folder.getChildFile ("release").create().wasOk());
        // Up to 10 s, running the message loop rather than sleeping, so that cleanup done on this
        // thread gets its turn. An exited process that nobody waited for keeps its entry with
        // state 'Z', so only 0 ends the loop early.
        for (int i = 0; i < 500 && processState (pid) != 0; ++i)
            DesktopDriver::pump (20);
        EXPECT_EQ (processState (pid), 0) << "the exited opener is left as a zombie";
    }
}

TEST_F (MainMenuTest, SaveDialogSavesWhatWasTypedOnReturn)
{
    DesktopDriver driver (*view);
    ui::showSaveDialog (*view, view->saveDialog, *processor, view->header);
    ASSERT_NE (view->saveDialog, nullptr);
    auto& dialog = *view->saveDialog;
    EXPECT_EQ (dialog.getName(), "Save Preset");
    auto* field = dialog.getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), ""); // "Init" starts empty
    ASSERT_TRUE (driver.focus (*field));

    type (dialog, "My Preset");
    press (dialog, juce::KeyPress (juce::KeyPress::returnKey));
    // The dialog closes and deletes itself through the message loop, within at most 50 rounds.
    // After that, the references dialog and field must not be used.
    for (int i = 0; i < 50 && view->saveDialog != nullptr; ++i)
        DesktopDriver::pump (10);

    EXPECT_EQ (view->saveDialog, nullptr);
    EXPECT_TRUE (presetFile ("My Preset").existsAsFile());
    // Checked first because the index may be -1, which would become a huge number in the cast
    // below.
    ASSERT_GE (presets().currentIndex, 0);
    EXPECT_EQ (presets().presets[(size_t) presets().currentIndex].name, "My Preset");
    EXPECT_EQ (view->header.getPresetBrowser().getShownName(), "My Preset");
    EXPECT_EQ (view->header.getPresetBrowser().getShownBank(), "User");
}

TEST_F (MainMenuTest, SaveDialogOpensWithTheNameSelectedSoTypingReplacesIt)
{
    DesktopDriver driver (*view);
    const auto& list = presets().presets;
    // Looked up by name, so the test does not depend on the preset's place in the list.
    const auto excite = std::find_if (list.begin(), list.end(), [] (const auto& p) { return p.name == "Master Harmonic Excite"; });
    ASSERT_NE (excite, list.end());
    presets().loadPreset ((int) (excite - list.begin()));

    ui::showSaveDialog (*view, view->saveDialog, *processor, view->header);
    ASSERT_NE (view->saveDialog, nullptr);
    auto& dialog = *view->saveDialog;
    auto* field = dialog.getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "Master Harmonic Excite");

    // Whenever the window system hands the dialog its focus, the name gets it.
    auto traverser = dialog.createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);
    // The traverser's default component is what JUCE focuses when the window itself receives the
    // focus.
    EXPECT_EQ (traverser->getDefaultComponent (&dialog), field);

    // Nothing here focuses the field: at most the window is given the focus, as a
    // window manager would when it maps it (another test's window may hold it).
    // The loop runs at least once, as it does before a user's first key.
    DesktopDriver::pump (20);
    for (int i = 0; i < 100 && ! field->hasKeyboardFocus (false); ++i)
    {
        // Focuses the window, not the field; passing the focus on to the name is what is being
        // tested.
        dialog.getPeer()->grabFocus();
        DesktopDriver::pump (10);
    }
    ASSERT_TRUE (field->hasKeyboardFocus (false));
    // The whole name is selected, so the first typed character replaces it. Without the selection,
    // the typed text would be added to the old name.
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));
    saveShots (dialog, "save-dialog-opened", { 1.0f, 2.0f });

    type (dialog, "Bass Glue");
    press (dialog, juce::KeyPress (juce::KeyPress::returnKey));
    for (int i = 0; i < 50 && view->saveDialog != nullptr; ++i)
        DesktopDriver::pump (10);

    EXPECT_EQ (view->saveDialog, nullptr);
    EXPECT_TRUE (presetFile ("Bass Glue").existsAsFile());
    EXPECT_FALSE (presetFile ("Master Harmonic Excite").exists()) << "saved under the old name";
    EXPECT_EQ (view->header.getPresetBrowser().getShownName(), "Bass Glue");
}

TEST_F (MainMenuTest, SecondOpenBringsTheFirstDialogForwardAndEscapeCancels)
{
    DesktopDriver driver (*view);
    presets().loadPreset (2);
    ui::showSaveDialog (*view, view->saveDialog, *processor, view->header);
    // Kept as a plain pointer to compare identity: the second call must leave this same window in
    // place, not close it and open a new one.
    auto* first = view->saveDialog.getComponent();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTextEditorContents ("name"), presets().presets[2].name);

    ui::showSaveDialog (*view, view->saveDialog, *processor, view->header);
    EXPECT_EQ (view->saveDialog.getComponent(), first);
    EXPECT_EQ (alertWindowsOnDesktop(), 1);

    ASSERT_TRUE (driver.focus (*first->getTextEditor ("name")));
    press (*first, juce::KeyPress (juce::KeyPress::escapeKey));
    for (int i = 0; i < 50 && view->saveDialog != nullptr; ++i)
        DesktopDriver::pump (10);
    EXPECT_EQ (view->saveDialog, nullptr);
    // Cancelling must not even create the folder, let alone a file in it.
    EXPECT_FALSE (PresetManager::getUserPresetDirectory().exists());
}

TEST_F (MainMenuTest, FailedSaveShowsTheMessageAndChangesNothing)
{
    DesktopDriver driver (*view);
    // The presets folder cannot be made: a file stands in its place.
    const auto folder = PresetManager::getUserPresetDirectory();
    // The parent must exist, or the file that blocks the presets folder could not be written.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    presets().loadPreset (1);
    // Loading does not refresh the header; without this call, the check of the shown name at the
    // end would compare against a stale one.
    view->header.refresh();
    const auto before = presets().presets.size();

    ui::showSaveDialog (*view, view->saveDialog, *processor, view->header);
    auto& dialog = *view->saveDialog;
    bool failed = false;
    // Wraps the handler in place at this point, after the dialog was opened: the capture copies it
    // before the assignment replaces it. The old handler must still be called, since it shows the
    // box that the loop below waits for.
    presets().onSaveFailed = [&failed, show = presets().onSaveFailed] {
        failed = true;
        show();
    };
    ASSERT_TRUE (driver.focus (*dialog.getTextEditor ("name")));
    type (dialog, "Doomed");
    press (dialog, juce::KeyPress (juce::KeyPress::returnKey));

    juce::AlertWindow* failure = nullptr;
    for (int i = 0; i < 100 && failure == nullptr; ++i)
    {
        DesktopDriver::pump (10);
        failure = failureBox (&dialog);
    }
    ASSERT_NE (failure, nullptr);
    EXPECT_TRUE (failed);
    EXPECT_EQ (presets().presets.size(), before);
    // The preset loaded before the attempt stays current, in the manager as well as in the header.
    EXPECT_EQ (presets().currentIndex, 1);
    EXPECT_EQ (presets().getCurrentName(), presets().presets[1].name);
    EXPECT_EQ (view->header.getPresetBrowser().getShownName(), presets().presets[1].name);
    EXPECT_TRUE (folder.existsAsFile());
    // Closing the box takes effect through the message loop, so a few more rounds let it finish
    // before the fixture is torn down.
    failure->exitModalState (0);
    DesktopDriver::pump (30);
}

TEST_F (MainMenuTest, DialogOutlivingItsViewDoesNothing)
{
    ui::showSaveDialog (*view, view->saveDialog, *processor, view->header);
    // A second SafePointer, because the view's own is cleared below. It must not be a plain
    // pointer: the dialog deletes itself before the last check.
    juce::Component::SafePointer<juce::AlertWindow> dialog (view->saveDialog);
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Orphan");
    // With its pointer empty, the view's destructor has nothing to delete and the dialog survives
    // it.
    view->saveDialog = nullptr; // a view that forgot to close it
    view.reset();

    // The result is delivered in the pump below, when the view and its header no longer exist. A
    // filled-in name means that a save would leave a file to find.
    dialog->exitModalState (1);
    DesktopDriver::pump (50);
    EXPECT_EQ (dialog, nullptr); // deleted itself
    EXPECT_FALSE (presetFile ("Orphan").exists());
}

TEST_F (MainMenuTest, MenuChoiceActsOnlyWhileTheViewExists)
{
    DesktopDriver driver (*view);
    view->setWantsKeyboardFocus (true); // a menu closes itself when nothing of ours has focus
    ASSERT_TRUE (driver.focus (*view));
    const auto choose = [this] (bool deleteViewFirst) {
        auto& desktop = juce::Desktop::getInstance();
        // The menu opens as a new desktop window at the end of the list, so the old count is also
        // its index.
        const int before = desktop.getNumComponents();
        ui::showMainMenu (*view, context(), 1.0f, view->header.localAreaToGlobal (view->header.layout().menuArea).toNearestInt());
        ASSERT_EQ (desktop.getNumComponents(), before + 1);
        auto* menu = desktop.getComponent (before);
        // Nothing is selected at first, and the title is a header that cannot be chosen, so one
        // step down lands on the first real item.
        press (*menu, juce::KeyPress (juce::KeyPress::downKey)); // "Save preset..."
        press (*menu, juce::KeyPress (juce::KeyPress::returnKey));
        // Return has been pressed but its result is still waiting in the message loop; deleting
        // the view here puts its end between the choice and the action.
        if (deleteViewFirst)
            view.reset();
        DesktopDriver::pump (50);
    };

    choose (false);
    EXPECT_EQ (dialogRequests, 1);
    // The count stays at 1: the second choice was made but not acted on.
    choose (true);
    EXPECT_EQ (dialogRequests, 1);
}

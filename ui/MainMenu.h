#pragma once

// The main menu behind the header's menu button, and the dialog that names and
// saves a user preset. The view that shows them owns the header, the orbit and
// the dialog's pointer; both callbacks do nothing once that view is gone.
// buildMainMenu, handleMainMenuResult and handleSaveDialogResult work without
// showing anything.

#include "ui/FolderOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace veltrane
{
class EditorFace;
}

namespace veltrane::ui
{

class Header;
class HarmonicOrbit;

namespace mainmenu
{
enum Id
{
    savePreset = 1,
    initPreset = 2,
    copySlot = 3,
    switchSlot = 4,
    showFolder = 5,
    toggleOrbit = 6,
    sizeOffset = 100 // "UI Size" items are 100 + the percentage
};
}

struct MainMenuContext
{
    EditorFace& face;
    Header& header;
    HarmonicOrbit& orbit;
    std::function<void()> showSaveDialog;
    std::function<void (float)> onScaleChosen; // given a size the menu offered
    std::function<bool (const juce::File&)> openFolder = openInFileBrowser;
};

// "UI Size" greys out the sizes that would not fit userArea (none for an empty one).
juce::PopupMenu buildMainMenu (int activeSlot, bool orbitExpanded, float uiScale, juce::Rectangle<int> userArea = {});

// What a menu result does; every result but 0 refreshes the header.
void handleMainMenuResult (int result, const MainMenuContext& context);

// Shows the menu asynchronously at a screen area, with the view's look-and-feel.
void showMainMenu (juce::Component& view, const MainMenuContext& context, float uiScale, juce::Rectangle<int> area);

// The dialog: brings an open one to the front, or opens a new one and points
// saveDialog at it. It deletes itself when dismissed.
void showSaveDialog (juce::Component& view, juce::Component::SafePointer<juce::AlertWindow>& saveDialog,
                     EditorFace& face, Header& header);

// Result 1 saves the text of the "name" field through the preset manager (which
// reports a failure itself), then refreshes the header.
void handleSaveDialogResult (int result, juce::AlertWindow* dialog, EditorFace& face, Header& header);

} // namespace veltrane::ui

/*
 * Builds the main menu, shows it without blocking, carries out the chosen item and runs the dialog
 * that names a preset. Item ids tie the menu together: buildMainMenu assigns them and
 * handleMainMenuResult switches on the same numbers. The menu and the dialog both answer after the
 * function that showed them has returned. Their callbacks therefore test a SafePointer to the view
 * before they touch the header, face or orbit, which they hold by reference.
 */
#include "ui/MainMenu.h"

#include "plugin/EditorFace.h"
#include "ui/DisplayScale.h"
#include "ui/HarmonicOrbit.h"
#include "ui/Header.h"
#include "ui/Settings.h"

namespace veltrane::ui
{

juce::PopupMenu buildMainMenu (int activeSlot, bool orbitExpanded, float uiScale, juce::Rectangle<int> userArea)
{
    // Any slot but 0 counts as B. Both slot items name the other slot as their target, so the
    // texts depend on the slot active when the menu is built.
    const bool aActive = activeSlot == 0;
    juce::PopupMenu menu;
    menu.addSectionHeader ("Veltrane");
    menu.addItem (mainmenu::savePreset, "Save preset...");
    menu.addItem (mainmenu::initPreset, "Init preset");
    menu.addItem (mainmenu::showFolder, "Show user presets folder");
    menu.addSeparator();
    menu.addItem (mainmenu::switchSlot, aActive ? "Switch to B" : "Switch to A");
    menu.addItem (mainmenu::copySlot, aActive ? "Copy A to B" : "Copy B to A");
    menu.addSeparator();
    menu.addItem (mainmenu::toggleOrbit, "Show Harmonic Orbit", true, orbitExpanded);

    juce::PopupMenu sizes;
    // With the offset, a size of 125 % has the id 225, clear of the fixed ids 1 to 6.
    addSizeItems (sizes, mainmenu::sizeOffset, uiScale, userArea);
    menu.addSubMenu ("UI Size", sizes);
    return menu;
}

void handleMainMenuResult (int result, const MainMenuContext& context)
{
    // JUCE reports 0 when the menu is dismissed without a choice.
    if (result == 0)
        return;

    auto& face = context.face;
    switch (result)
    {
        case mainmenu::savePreset:
            if (context.showSaveDialog != nullptr)
                context.showSaveDialog();
            break;
        case mainmenu::initPreset: face.loadInit(); break;
        case mainmenu::copySlot: face.copyToOtherSlot(); break;
        case mainmenu::switchSlot: face.switchSlot(); break;
        case mainmenu::showFolder:
        {
            const auto folder = face.getUserPresetFolder();
            // createDirectory runs only when the folder is not there yet; if it fails, nothing is
            // opened.
            if (folder.isDirectory() || folder.createDirectory().wasOk())
                if (context.openFolder != nullptr)
                    context.openFolder (folder);
            break;
        }
        case mainmenu::toggleOrbit:
            // The state is read back after the change, so the new one is stored, under the key
            // MainView reads when it is built.
            context.orbit.setCollapsed (! context.orbit.isCollapsed());
            settings::save ("orbitCollapsed", context.orbit.isCollapsed());
            break;
        default:
            // Undoes the offset: 225 gives (225 - 100) / 100 = 1.25. An unknown id up to 100 does
            // nothing here.
            if (result > mainmenu::sizeOffset && context.onScaleChosen != nullptr)
                context.onScaleChosen ((float) (result - mainmenu::sizeOffset) / 100.0f);
            break;
    }
    context.header.refresh();
}

void showMainMenu (juce::Component& view, const MainMenuContext& context, float uiScale, juce::Rectangle<int> area)
{
    // Two areas are in play: usableAreaFor (view) decides which sizes are greyed out, while `area`
    // places the menu.
    auto menu = buildMainMenu (context.face.getActiveSlot(), ! context.orbit.isCollapsed(), uiScale, usableAreaFor (view));
    menu.setLookAndFeel (&view.getLookAndFeel());
    juce::Component::SafePointer<juce::Component> safe (&view);
    // The callback takes a copy of the context, since the caller's own may be gone by the time an
    // item is chosen.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&context.header)
                            .withTargetScreenArea (area)
                            .withMinimumWidth (200),
                        [safe, context] (int result) {
                            if (safe != nullptr)
                                handleMainMenuResult (result, context);
                        });
}

void showSaveDialog (juce::Component& view, juce::Component::SafePointer<juce::AlertWindow>& saveDialog,
                     EditorFace& face, Header& header)
{
    // The SafePointer turns null by itself when the dialog is deleted, so there is either one open
    // dialog here or none.
    if (saveDialog != nullptr)
    {
        saveDialog->toFront (true);
        return;
    }

    auto* dialog = new juce::AlertWindow ("Save Preset", "Name your preset", juce::MessageBoxIconType::NoIcon, &view);
    dialog->setLookAndFeel (&view.getLookAndFeel());
    const auto current = face.getCurrentPreset().name;
    // The name "Init" is not offered again; the field starts empty instead.
    dialog->addTextEditor ("name", current == "Init" ? juce::String() : current, "Name");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    saveDialog = dialog;

    // The alert window ranks its buttons first for keyboard focus, so typing would
    // go nowhere and Return would save under the old name. The name comes first,
    // also when the window system hands the dialog its focus later.
    auto* field = dialog->getTextEditor ("name");
    field->setExplicitFocusOrder (1);
    for (auto* child : dialog->getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            child->setExplicitFocusOrder (2);

    juce::Component::SafePointer<juce::Component> safeView (&view);
    juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);
    // The last argument lets JUCE delete the dialog after dismissal. The callback runs before
    // that, so the name can still be read.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeView, safeDialog, &face, &header] (int result) {
                                 if (safeView != nullptr)
                                     handleSaveDialogResult (result, safeDialog.getComponent(), face, header);
                             }),
                             true);
    // This has to follow enterModalState, which makes the dialog visible and gives it the focus: a
    // hidden component cannot take it.
    field->grabKeyboardFocus();
    field->selectAll(); // typing replaces the name
}

void handleSaveDialogResult (int result, juce::AlertWindow* dialog, EditorFace& face, Header& header)
{
    // The dialog is null if it was deleted before its result arrived.
    if (dialog == nullptr || result != 1)
        return;
    face.savePreset (dialog->getTextEditorContents ("name"));
    header.refresh();
}

} // namespace veltrane::ui

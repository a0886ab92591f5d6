#pragma once

// Finds an open popup menu and its rows. Menus are created synchronously when
// shown, but close themselves on a timer when the program is not in the
// foreground (as with parallel test processes sharing one X server), so tests
// read and trigger them at once instead of pumping the message loop first.

#include "ui/TypePicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::test
{

inline int openMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// The top-most showing desktop window other than `except`.
inline juce::Component* menuWindow (const juce::Component& except)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != &except && c->isShowing())
            return c;
    return nullptr;
}

inline ui::TypeItem* typeItem (juce::Component& root, int type)
{
    for (auto* child : root.getChildren())
    {
        if (auto* item = dynamic_cast<ui::TypeItem*> (child); item != nullptr && item->type == type)
            return item;
        if (auto* found = typeItem (*child, type))
            return found;
    }
    return nullptr;
}

} // namespace veltrane::test

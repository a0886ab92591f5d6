// Tab order, entry and click rules of the editor's keyboard focus.

#include "ui/KeyboardWalk.h"

namespace veltrane::ui
{

KeyboardWalk::KeyboardWalk (juce::Component& r) : root (r)
{
    root.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    root.addKeyListener (this);
    root.addMouseListener (this, true);
}

KeyboardWalk::~KeyboardWalk()
{
    root.removeMouseListener (this);
    root.removeKeyListener (this);
}

namespace
{
// JUCE hands the focus of a click on a component that does not want it to a
// child or a sibling: no component here grabs it, so a click focuses nothing.
void clicksGrabNoFocus (juce::Component& c)
{
    if (dynamic_cast<juce::TextEditor*> (&c) != nullptr)
        return;
    c.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : c.getChildren())
        clicksGrabNoFocus (*child);
}
} // namespace

void KeyboardWalk::setOrder (std::initializer_list<juce::Component*> panels)
{
    int order = 0;
    for (auto* panel : panels)
        panel->setExplicitFocusOrder (++order);
    clicksGrabNoFocus (root);
}

namespace
{
// JUCE's order, without a default control: an activated window, or a grab on a
// panel, would otherwise hand the first control a focus nobody gave it.
struct NoDefaultTraverser final : juce::KeyboardFocusTraverser
{
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> KeyboardWalk::traverser() const
{
    return std::make_unique<NoDefaultTraverser>();
}

std::vector<juce::Component*> KeyboardWalk::controls() const
{
    return NoDefaultTraverser().getAllComponents (&root);
}

bool KeyboardWalk::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.isKeyCode (juce::KeyPress::tabKey))
        return false;
    // With a focused control the window's own Tab handling moves on from it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && root.isParentOf (focused))
        return false;
    const auto all = controls();
    if (all.empty())
        return false;
    (key.getModifiers().isShiftDown() ? all.back() : all.front())->grabKeyboardFocus();
    return true;
}

void KeyboardWalk::mouseDown (const juce::MouseEvent&)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && root.isParentOf (focused) && dynamic_cast<juce::TextEditor*> (focused) == nullptr)
        focused->giveAwayKeyboardFocus();
}

} // namespace veltrane::ui

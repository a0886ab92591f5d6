#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace veltrane::ui
{

// The editor's keyboard order and focus rules over a root view. Tab and Shift-Tab
// walk the panels in the order given (JUCE's traverser, inside each panel by its
// own order or else by position); Tab with nothing focused enters at the first
// control, Shift-Tab at the last. Nothing takes the focus unasked. A mouse press anywhere in the root leaves no
// keyboard focus behind (JUCE hands a click's focus to some control), except in a
// text box, which needs it. Keys nothing uses return false, so the host gets them.
class KeyboardWalk : public juce::KeyListener, private juce::MouseListener
{
public:
    explicit KeyboardWalk (juce::Component& root);
    ~KeyboardWalk() override;

    // The panels in reading order. Also stops a click on any component below the
    // root (all built by now) from grabbing the keyboard focus, text boxes aside.
    void setOrder (std::initializer_list<juce::Component*> panels);

    // Also a listener of the component the host's key events reach (the editor).
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    // The root's traverser (its createKeyboardFocusTraverser returns this): JUCE's
    // order, but no default control.
    std::unique_ptr<juce::ComponentTraverser> traverser() const;

    // Every control Tab reaches, in order.
    std::vector<juce::Component*> controls() const;

private:
    void mouseDown (const juce::MouseEvent&) override;

    juce::Component& root;
};

} // namespace veltrane::ui

// The graph's nodes reached from the keyboard.

#include "ui/NodeStop.h"

#include "plugin/EditorFace.h"
#include "ui/ControlAccessibility.h"
#include "ui/FocusRing.h"

#include <cmath>

namespace veltrane::ui
{

namespace
{
// The suffix must name an existing parameter: a reference cannot stand for a missing one, and the
// assertion checks this in debug builds only.
juce::RangedAudioParameter& bandParameter (juce::AudioProcessorValueTreeState& state, int band, const char* suffix)
{
    auto* p = state.getParameter (params::bandId (band, suffix));
    jassert (p != nullptr);
    return *p;
}
} // namespace

NodeStop::NodeStop (EqGraph& g, juce::AudioProcessorValueTreeState& state, int b)
    : graph (g), band (b), frequency (bandParameter (state, b, "freq"), nullptr),
      gain (bandParameter (state, b, "gain"), nullptr), q (bandParameter (state, b, "q"), nullptr),
      on (bandParameter (state, b, "on"), nullptr)
{
    // Clicks pass through to the components below, for this component and its children alike.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
    setTitle ("Band " + juce::String (band + 1));
}

juce::String NodeStop::valueText() const
{
    return frequency.parameter.getCurrentValueAsText() + ", " + gain.parameter.getCurrentValueAsText();
}

void NodeStop::paint (juce::Graphics& g)
{
    if (! hasKeyboardFocus (false))
        return;
    const auto centre = graph.nodePosition (band);
    // A 46 unit square with a corner radius of 23 is a circle. The node's position is used
    // unconverted, so this component must share the graph's origin.
    paintFocusRing (g, *this, juce::Rectangle<float> (46.0f, 46.0f).withCentre (centre), 23.0f);
}

bool NodeStop::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const float fine = fineFactor (key.getModifiers());
    // Steps are taken in the parameter's own units, not in its 0..1 value.
    auto current = [] (const ParameterGesture& p) { return p.parameter.convertFrom0to1 (p.parameter.getValue()); };
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // A semitone is a factor of 2^(1/12): Right takes 440 Hz to about 466.2, or with Shift to
        // about 445.1. setOnce stops at the ends of the range.
        const float semitones = (code == juce::KeyPress::rightKey ? 1.0f : -1.0f) * fine;
        frequency.setOnce (current (frequency) * std::exp2 (semitones / 12.0f));
    }
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        gain.setOnce (current (gain) + (code == juce::KeyPress::upKey ? 0.5f : -0.5f) * fine);
    else if (code == juce::KeyPress::homeKey)
        frequency.setOnce (frequency.start());
    else if (code == juce::KeyPress::endKey)
        frequency.setOnce (frequency.end());
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // As an Alt-click on the node.
        frequency.reset();
        gain.reset();
        q.reset();
    }
    else if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        on.setOnce (current (on) > 0.5f ? 0.0f : 1.0f);
    else
        return false;
    repaint(); // the ring follows the node
    // True uses the key up; a key not listed above returns false and goes on to the parent
    // component.
    return true;
}

void NodeStop::focusGained (FocusChangeType cause)
{
    // Focus from a mouse click leaves the selection alone. Otherwise the graph is set first and
    // onSelect then passes the band on to the main view.
    if (cause != focusChangedByMouseClick)
    {
        graph.setSelectedBand (band);
        if (graph.onSelect != nullptr)
            graph.onSelect (band);
    }
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> NodeStop::createAccessibilityHandler()
{
    return textAccessibility (
        *this, juce::AccessibilityRole::slider, [this] { return valueText(); },
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::toggle, [this] {
            // Takes the same path as the Space key, so both switch the band and repaint alike.
            keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
        }));
}

} // namespace veltrane::ui

#pragma once

#include "ui/EqGraph.h"
#include "ui/ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// One band's node of the EQ graph as a keyboard stop, laid over the whole graph
// and taking no mouse events. Focus selects the band and rings its node. Left and
// Right move the frequency a semitone, Up and Down the gain half a dB (Shift:
// a fifth of that), Home and End take the frequency to the ends, Delete and
// Backspace reset frequency, gain and Q, Space and Return switch the band.
class NodeStop : public juce::Component
{
public:
    NodeStop (EqGraph& graph, juce::AudioProcessorValueTreeState& state, int band);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // "640 Hz, +2.0 dB": the node's frequency and gain as the parameters print them.
    juce::String valueText() const;

private:
    EqGraph& graph;
    const int band;
    ParameterGesture frequency, gain, q, on;
};

} // namespace veltrane::ui

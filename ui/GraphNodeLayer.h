#pragma once

#include "ui/EqGraph.h"
#include "ui/NodeStop.h"

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane::ui
{

// The EQ graph's nodes, Q handles and readout bubble, drawn in a layer of their
// own over the graph's bounds and above everything floating over the graph (the
// harmonic orbit), so that no node is hidden. It takes no mouse events: they
// reach the orbit or the graph underneath. Every repaint of the graph repaints
// the layer over it, so it needs no repaints of its own. Its children are the
// nodes' keyboard stops.
class GraphNodeLayer : public juce::Component
{
public:
    GraphNodeLayer (EqGraph& graph, juce::AudioProcessorValueTreeState& state);
    ~GraphNodeLayer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::array<std::unique_ptr<NodeStop>, EqGraph::numBands> stops;

private:
    EqGraph& graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphNodeLayer)
};

} // namespace veltrane::ui

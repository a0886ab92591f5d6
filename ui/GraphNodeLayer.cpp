/*
 * Paints the graph's nodes and bubble by calling back into the graph, and gives each band a
 * keyboard stop.
 */
#include "ui/GraphNodeLayer.h"

namespace veltrane::ui
{

GraphNodeLayer::GraphNodeLayer (EqGraph& g, juce::AudioProcessorValueTreeState& state) : graph (g)
{
    setInterceptsMouseClicks (false, false);
    graph.setNodesPaintedAbove (true);
    for (int band = 0; band < EqGraph::numBands; ++band)
    {
        stops[(size_t) band] = std::make_unique<NodeStop> (graph, state, band);
        // JUCE treats 0 as no explicit order, so the numbering starts at 1.
        stops[(size_t) band]->setExplicitFocusOrder (band + 1);
        addAndMakeVisible (*stops[(size_t) band]);
    }
}

GraphNodeLayer::~GraphNodeLayer()
{
    // Uses the stored reference, so the graph must outlive this layer.
    graph.setNodesPaintedAbove (false);
}

void GraphNodeLayer::resized()
{
    for (auto& stop : stops)
        stop->setBounds (getLocalBounds());
}

void GraphNodeLayer::paint (juce::Graphics& g)
{
    graph.paintNodesAndBubble (g);
}

} // namespace veltrane::ui

#include "ui/GraphNodeLayer.h"

namespace veltrane::ui
{

GraphNodeLayer::GraphNodeLayer (EqGraph& g) : graph (g)
{
    setInterceptsMouseClicks (false, false);
    graph.setNodesPaintedAbove (true);
}

GraphNodeLayer::~GraphNodeLayer()
{
    graph.setNodesPaintedAbove (false);
}

void GraphNodeLayer::paint (juce::Graphics& g)
{
    graph.paintNodesAndBubble (g);
}

} // namespace veltrane::ui

// Paint cost of the EQ graph, whole and layer by layer, at 100 % and 200 %,
// with its cached layers on and off. The graph is live: five boosted bands,
// air sparkles, and two seconds of pink noise through the real processor.

#include "bench/UiPaint.h"
#include "tests/ui/GraphRig.h"
#include "tests/ui/RepaintCounter.h"

namespace
{
using veltrane::ui::EqGraph;

struct LiveGraph
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    std::unique_ptr<EqGraph> graph;

    LiveGraph()
    {
        processor.prepareToPlay (48000.0, 528);
        graph = std::make_unique<EqGraph> (processor);
        veltrane::test::makeLive (processor, *graph);
        // A hovered node shows its bubble.
        const auto node = graph->nodePosition (2);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        graph->mouseMove (juce::MouseEvent (source, node, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, graph.get(), graph.get(),
                                            juce::Time::getCurrentTime(), node, juce::Time::getCurrentTime(), 0, false));
    }
};

juce::Image graphImage (float scale)
{
    return { juce::Image::ARGB, juce::roundToInt (1168.0f * scale), juce::roundToInt (382.0f * scale), true,
             juce::SoftwareImageType() };
}

void paintOnce (juce::Image& image, EqGraph& graph, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    graph.paintEntireComponent (g, true);
    benchmark::ClobberMemory();
}

constexpr std::pair<std::uint32_t, const char*> kLayers[] = {
    { EqGraph::panelLayer, "panel" },
    { EqGraph::flashLayer, "flash" },
    { EqGraph::spectrumFillLayer, "specFill" },
    { EqGraph::gridLayer, "grid+labels" },
    { EqGraph::bandAreaLayer, "bandAreas" },
    { EqGraph::spectrumLineLayer, "specLine" },
    { EqGraph::emberLayer, "embers" },
    { EqGraph::sparkleLayer, "sparkles" },
    { EqGraph::waveLayer, "wave" },
    { EqGraph::sumLayer, "sum" },
    { EqGraph::nodeLayer, "nodes" },
    { EqGraph::heatStripLayer, "heatStrip" },
    { EqGraph::bubbleLayer, "bubble" },
    { EqGraph::outlineLayer, "outline" },
    { 0, "clipOnly" },
    { EqGraph::allLayers, "whole" },
};

// Args: layer index into kLayers, scale in percent, caches on (1) or off (0).
void BM_EqGraphPaint (benchmark::State& state)
{
    // Built once (two seconds of audio) and kept to the end of the process:
    // JUCE must not shut down between benchmarks or before its own statics.
    static auto& live = *new LiveGraph();
    auto [mask, name] = kLayers[state.range (0)];
    live.graph->setPaintedLayers (mask);
    live.graph->setCachesEnabled (state.range (2) != 0);
    state.SetLabel (juce::String (name).toStdString() + (state.range (2) != 0 ? " cached" : " direct"));
    veltrane::bench::paintLoop (state, *live.graph, (float) state.range (1) / 100.0f);
    live.graph->setPaintedLayers (EqGraph::allLayers);
}
BENCHMARK (BM_EqGraphPaint)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, (int) std::size (kLayers) - 1, 1), { 100, 200 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

// The whole graph when both cached pictures must be redrawn (the flash moved to
// another profile point or changed its alpha byte, and the curves changed).
void BM_EqGraphPaintRebuildingCaches (benchmark::State& state)
{
    static auto& live = *new LiveGraph();
    const float scale = (float) state.range (0) / 100.0f;
    auto image = graphImage (scale);
    for (auto _ : state)
    {
        live.graph->setCachesEnabled (true); // drops the pictures
        paintOnce (image, *live.graph, scale);
    }
}
BENCHMARK (BM_EqGraphPaintRebuildingCaches)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

} // namespace

namespace
{
// One tick of the graph while audio plays: 33 ms of new samples in the ring,
// the transform, the spectrum path, heat, waves, sparkles and embers.
void BM_EqGraphAdvance (benchmark::State& state)
{
    static auto& live = *new LiveGraph();
    veltrane::test::PinkNoise noise;
    auto& p = live.processor;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::array<float, 1584> block;
        for (auto& sample : block)
            sample = noise.next();
        p.getAnalysisRing().write (block.data(), (int) block.size());
        state.ResumeTiming();
        live.graph->advance (0.033f);
    }
}
BENCHMARK (BM_EqGraphAdvance)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// A live frame: 33 ms of pink noise through the processor and one graph tick
// (not timed), then the paint (timed). The spectrum, heat, sparkles and embers
// move from frame to frame, as they do in the editor.
void BM_EqGraphPaintLiveFrame (benchmark::State& state)
{
    static auto& live = *new LiveGraph();
    static veltrane::test::PinkNoise noise (11);
    const float scale = (float) state.range (0) / 100.0f;
    auto image = graphImage (scale);
    for (auto _ : state)
    {
        state.PauseTiming();
        veltrane::test::runAudio (live.processor, live.graph.get(), 0.033f, [] { return noise.next(); });
        state.ResumeTiming();
        paintOnce (image, *live.graph, scale);
    }
}
BENCHMARK (BM_EqGraphPaintLiveFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// The editor's usual frame with music playing and nothing boosted: 33 ms of
// pink noise and one tick (not timed), then the paint of what the tick asked
// to repaint (1) or of the whole graph (0), as the window would do it.
struct PlayingGraph
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    juce::Component parent;
    std::unique_ptr<EqGraph> graph;
    veltrane::test::RepaintCounter* counter = nullptr;
    veltrane::test::PinkNoise noise { 13 };

    PlayingGraph()
    {
        processor.prepareToPlay (48000.0, 528);
        graph = std::make_unique<EqGraph> (processor);
        parent.setSize (graph->getWidth(), graph->getHeight());
        parent.addAndMakeVisible (*graph);
        parent.setVisible (true);
        counter = &veltrane::test::RepaintCounter::install (parent);
        for (int i = 0; i < 30; ++i)
            frame();
    }

    void frame()
    {
        counter->reset();
        veltrane::test::runAudio (processor, graph.get(), 3.5f * 528 / 48000.0f, [this] { return 0.1f * noise.next(); });
    }
};

void BM_EqGraphPaintTick (benchmark::State& state)
{
    static auto& live = *new PlayingGraph();
    const float scale = (float) state.range (0) / 100.0f;
    const bool asked = state.range (1) != 0;
    auto image = graphImage (scale);
    double pixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        live.frame();
        juce::RectangleList<int> region;
        for (auto& r : live.counter->areas())
            region.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
        if (! asked)
            region = image.getBounds();
        for (auto& r : region)
            pixels += (double) r.getWidth() * r.getHeight();
        state.ResumeTiming();
        juce::Graphics g (image);
        g.reduceClipRegion (region);
        g.addTransform (juce::AffineTransform::scale (scale));
        live.graph->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel (asked ? "what the tick asked" : "whole graph");
    state.counters["px"] = pixels / (double) std::max<benchmark::IterationCount> (1, state.iterations());
}
BENCHMARK (BM_EqGraphPaintTick)->ArgsProduct ({ { 100, 200 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
} // namespace

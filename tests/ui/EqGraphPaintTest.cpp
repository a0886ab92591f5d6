// The graph's painting: the cached layers look exactly like painting them
// directly, and the looks worth checking by eye are written as PNGs.

#include "tests/ui/GraphRig.h"
#include "tests/ui/RepaintCounter.h"
#include "tests/ui/UiHarness.h"

#include <gtest/gtest.h>

using veltrane::ui::EqGraph;
using namespace veltrane::test;

namespace
{
struct GraphPaint : ProcessorFixture
{
    std::unique_ptr<EqGraph> graph;

    GraphPaint()
    {
        processor->prepareToPlay (48000.0, 528);
        graph = std::make_unique<EqGraph> (*processor);
    }

    void hover (int band) { hoverAt (graph->nodePosition (band)); }
    void hoverAt (juce::Point<float> p)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        graph->mouseMove (juce::MouseEvent (source, p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, graph.get(), graph.get(),
                                            now, p, now, 0, false));
    }

    void settle()
    {
        for (int i = 0; i < 40; ++i)
            graph->advance (0.033f);
    }
};

// Largest difference of any channel between two images of one size.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            worst = std::max (worst, d);
        }
    return worst;
}
} // namespace

// The cached pictures (panel with flash, spectrum glow, sum curve) against
// painting every layer directly, at every scale the editor offers, with the
// graph at its place in the main view so that fractional device offsets occur
// (58 x 0.75 = 43.5), and again after the view and the curves changed.
TEST_F (GraphPaint, CachedLayersLookExactlyLikeDirectPainting)
{
    makeLive (*processor, *graph);
    hover (2);
    juce::Component view;
    view.setSize (1200, 900);
    view.addAndMakeVisible (*graph);
    graph->setTopLeftPosition (16, 58);

    const auto compare = [&] (const char* stage) {
        for (float scale : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
        {
            graph->setCachesEnabled (false);
            const auto direct = snapshot (view, scale);
            graph->setCachesEnabled (true);
            snapshot (view, scale); // builds the pictures
            const auto cached = snapshot (view, scale);
            EXPECT_LE (largestDifference (direct, cached), 2) << stage << " at scale " << scale;
        }
    };
    compare ("live");
    setParameter (*processor, "b3_gain", -11.0f);
    setParameter (*processor, "b5_gain", 16.0f);
    setParameter (*processor, "b2_on", 0.0f);
    settle();
    compare ("after a cut, a wider range and a band switched off");
    view.removeChildComponent (graph.get());
}

// A tick that moves only the spectrum, the wave and the sparkles repaints a
// few pieces of the graph, not all of it; painting just those pieces over the
// previous picture, as the window does, gives exactly the full picture of the
// new tick, at every scale, in ticks where the spectrum rises, falls, changes
// shape or dies away.
TEST_F (GraphPaint, ATickRepaintsOnlyWhatMovedAndThatIsEnough)
{
    setParameter (*processor, "air_mid", 50.0f); // sparkles, without the heat that repaints everything
    juce::Component view;
    view.setSize (1200, 900);
    view.addAndMakeVisible (*graph);
    view.setVisible (true); // repaint requests travel only through visible components
    graph->setTopLeftPosition (16, 58);
    auto& counter = RepaintCounter::install (view);
    PinkNoise noise;
    double phase = 0.0;
    // gain > 0: pink noise at that gain; gain < 0: a 2 kHz sine at -gain.
    const auto tick = [&] (float gain) {
        runAudio (*processor, graph.get(), 3.5f * 528 / 48000.0f, [&] { // three blocks, one tick
            phase += 2.0 * juce::MathConstants<double>::pi * 2000.0 / 48000.0;
            return gain >= 0.0f ? gain * noise.next() : -gain * (float) std::sin (phase);
        });
    };
    for (int i = 0; i < 30; ++i)
        tick (0.1f);

    const auto background = juce::Colours::black;
    const struct
    {
        const char* what;
        float gain;
    } steps[] = { { "steady", 0.1f }, { "much louder", 1.0f }, { "a sine instead", -0.5f }, { "noise again", 0.05f }, { "silent", 0.0f } };
    for (float scale : { 0.75f, 1.0f, 1.25f, 2.0f })
        for (auto step : steps)
        {
            const auto before = snapshot (view, scale, background);
            counter.reset();
            tick (step.gain);
            double repainted = 0.0;
            for (auto& r : counter.areas())
                repainted += (double) r.getWidth() * r.getHeight();
            EXPECT_LT (repainted, 0.5 * graph->getWidth() * graph->getHeight()) << step.what << " at " << scale;

            // The window's region: each piece in whole device pixels.
            juce::RectangleList<int> device;
            for (auto& r : counter.areas())
                device.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
            auto partial = before.createCopy();
            {
                juce::Graphics g (partial);
                g.reduceClipRegion (device);
                g.fillAll (background);
                g.addTransform (juce::AffineTransform::scale (scale));
                view.paintEntireComponent (g, true);
            }
            // Within the cached layers' tolerance: a pixel the fill's closing edge crosses can round one level apart.
            EXPECT_LE (largestDifference (partial, snapshot (view, scale, background)), 2) << step.what << " at " << scale;
        }
    view.removeChildComponent (graph.get());
}

TEST_F (GraphPaint, ShotsOfTheDefaultLiveCutAndHoveredGraph)
{
    settle();
    saveShots (*graph, "graph-default", { 1.0f, 2.0f });

    makeLive (*processor, *graph);
    saveShots (*graph, "graph-live", { 1.0f, 2.0f });
    hover (2);
    saveShots (*graph, "graph-live-hover", { 1.0f, 2.0f, 0.75f, 1.25f, 1.5f });

    setParameter (*processor, "b3_gain", -9.0f);
    setParameter (*processor, "b2_on", 0.0f);
    settle();
    hover (2);
    saveShots (*graph, "graph-cut", { 1.0f, 2.0f });
    // What the cut shot must show: the cut's trough below the 0 dB line.
    EXPECT_GT (graph->nodePosition (2).y, graph->yForDb (0.0f));
}

// The readout bubble sits 92 units above its node, or 34 below it when that
// would leave the panel; hovering nothing shows no bubble.
TEST_F (GraphPaint, ReadoutBubbleFlipsBelowANodeAtTheTopEdge)
{
    const auto bubbleFillAt = [this] (int band) {
        const auto node = graph->nodePosition (band);
        const float x = juce::jlimit (6.0f, 978.0f, node.x - 92.0f);
        const float y = node.y - 92.0f < 4.0f ? node.y + 34.0f : node.y - 92.0f;
        const auto image = snapshot (*graph, 1.0f);
        // A strip near the bubble's bottom edge holds no text.
        const auto c = image.getPixelAt (juce::roundToInt (x + 92.0f), juce::roundToInt (y + 53.0f));
        return std::abs (c.getRed() - 0x0E) <= 14 && std::abs (c.getGreen() - 0x10) <= 14
               && std::abs (c.getBlue() - 0x28) <= 14;
    };

    setParameter (*processor, "b3_gain", 4.0f);
    settle();
    hover (2);
    EXPECT_LT (graph->nodePosition (2).y - 92.0f, graph->nodePosition (2).y);
    EXPECT_GE (graph->nodePosition (2).y - 92.0f, 4.0f);
    EXPECT_TRUE (bubbleFillAt (2));

    // Band 2 at 20 Hz and +18 dB: its node is at the top edge (y 40 of a +18 range).
    setParameter (*processor, "b2_freq", 20.0f);
    setParameter (*processor, "b2_gain", 18.0f);
    settle();
    hover (1);
    ASSERT_EQ (graph->getHoverBand(), 1);
    ASSERT_NEAR (graph->nodePosition (1).y, 40.0f, 1e-3f);
    EXPECT_TRUE (bubbleFillAt (1));
    saveShots (*graph, "graph-bubble-below", { 1.0f, 2.0f });
}

// Hovering a node rings it with a halo of radius 16, outside every disc, unless
// it is the selected node: that one shows its glow instead, and while its band
// is off it shows neither.
TEST_F (GraphPaint, OnlyANodeOtherThanTheSelectedOneGetsAHoverHalo)
{
    struct Case
    {
        bool selected, on, halo;
    };
    for (const auto c : { Case { false, true, true }, Case { false, false, true }, Case { true, true, false },
                          Case { true, false, false } })
    {
        setParameter (*processor, "b3_on", c.on ? 1.0f : 0.0f);
        graph->setSelectedBand (c.selected ? 2 : 0);
        settle();
        // 15 units below the node: beyond the discs (radius 13 at most), within the halo.
        const auto p = (graph->nodePosition (2) + juce::Point<float> (0.0f, 15.0f)).roundToInt();
        hoverAt ({ 600.0f, 375.0f });
        ASSERT_EQ (graph->getHoverBand(), -1);
        const auto plain = snapshot (*graph, 1.0f).getPixelAt (p.x, p.y);
        hover (2);
        ASSERT_EQ (graph->getHoverBand(), 2);
        const auto hovered = snapshot (*graph, 1.0f).getPixelAt (p.x, p.y);
        const int change = std::max ({ std::abs (plain.getRed() - hovered.getRed()),
                                       std::abs (plain.getGreen() - hovered.getGreen()),
                                       std::abs (plain.getBlue() - hovered.getBlue()) });
        if (c.halo)
            EXPECT_GT (change, 12) << "selected " << c.selected << ", on " << c.on;
        else
            EXPECT_EQ (change, 0) << "selected " << c.selected << ", on " << c.on;
    }
}

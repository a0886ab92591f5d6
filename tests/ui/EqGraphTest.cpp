// The graph's coordinates, curves, view range, hit tests and gestures, driven
// through a real processor and real peer events.

#include "dsp/HarmonicEq.h"
#include "plugin/Params.h"
#include "tests/ui/GraphRig.h"
#include "tests/ui/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using veltrane::ui::EqGraph;
using namespace veltrane::test;

namespace
{
struct Graph : ProcessorFixture
{
    std::unique_ptr<EqGraph> graph;

    Graph()
    {
        processor->prepareToPlay (48000.0, 528);
        graph = std::make_unique<EqGraph> (*processor);
    }

    // Parameter changes reach the curves through the tick, as in the editor.
    void apply()
    {
        for (int i = 0; i < 60; ++i)
            graph->advance (0.033f);
    }
    static juce::String id (int band, const char* suffix) { return "b" + juce::String (band + 1) + "_" + suffix; }
};

// Amplitude of the engine's steady-state response to a sine, in dB.
double measuredResponseDb (const veltrane::dsp::HarmonicEqParams& params, double frequency, double rate)
{
    veltrane::dsp::HarmonicEq engine;
    engine.prepare (rate, 512);
    engine.setParams (params);
    const int settle = (int) rate / 2, length = (int) rate / 4;
    std::vector<float> left ((size_t) (settle + length)), right;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / rate);
    right = left;
    for (int start = 0; start < (int) left.size(); start += 512)
    {
        const int n = std::min (512, (int) left.size() - start);
        engine.process (left.data() + start, right.data() + start, n);
    }
    // Correlate with the tone over whole samples after the glide has settled.
    double c = 0.0, s = 0.0;
    for (int i = settle; i < settle + length; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * (double) i / rate;
        c += left[(size_t) i] * std::cos (phase);
        s += left[(size_t) i] * std::sin (phase);
    }
    const double amplitude = 2.0 * std::sqrt (c * c + s * s) / length;
    return 20.0 * std::log10 (amplitude / 0.25);
}
} // namespace

TEST_F (Graph, AxesMapFrequencyAndDecibelsOntoThePlot)
{
    EXPECT_FLOAT_EQ (EqGraph::xForFrequency (20.0f), 0.0f);
    EXPECT_NEAR (EqGraph::xForFrequency (20000.0f), 1168.0f, 1e-3f);
    EXPECT_FLOAT_EQ (EqGraph::xForFrequency (5.0f), 0.0f); // clamped below 20 Hz
    EXPECT_NEAR (EqGraph::xForFrequency (40000.0f), 1168.0f, 1e-3f);
    EXPECT_NEAR (EqGraph::xForFrequency (2000.0f) - EqGraph::xForFrequency (1000.0f), EqGraph::octaveWidth, 1e-3f);
    EXPECT_NEAR (EqGraph::frequencyForX (EqGraph::xForFrequency (640.0f)), 640.0f, 1e-2f);

    // Default range +9..-6: 18.8 units per dB, +9 at y 40, -6 at y 322.
    EXPECT_FLOAT_EQ (graph->dbScale(), 282.0f / 15.0f);
    EXPECT_FLOAT_EQ (graph->yForDb (9.0f), 40.0f);
    EXPECT_NEAR (graph->yForDb (-6.0f), 322.0f, 1e-4f);

    // A low shelf at +12 dB has its node at the +6 dB height; a bell at its gain.
    set (id (0, "gain"), 12.0f);
    set (id (2, "gain"), 3.0f);
    apply();
    EXPECT_NEAR (graph->nodePosition (0).y, graph->yForDb (6.0f), 1e-3f);
    EXPECT_NEAR (graph->nodePosition (2).y, graph->yForDb (3.0f), 1e-3f);
    EXPECT_NEAR (graph->nodePosition (2).x, EqGraph::xForFrequency (640.0f), 1e-3f);
}

TEST_F (Graph, CurvesMatchTheEngineWithinATenthOfADecibel)
{
    struct Case
    {
        int band;
        float frequency, gain, q;
    };
    // Clean boosts and cuts add no harmonics, so the engine's output is its filter.
    const Case cases[] = {
        { 2, 640.0f, 9.0f, 0.71f },
        { 2, 3000.0f, -8.0f, 2.5f },
        { 1, 120.0f, 12.0f, 4.0f },
        { 0, 90.0f, 6.0f, 0.71f },
        { 0, 300.0f, -10.0f, 1.2f },
        { 4, 6000.0f, 8.0f, 0.71f },
        { 4, 12000.0f, -6.0f, 0.5f },
    };
    for (const auto& c : cases)
    {
        veltrane::dsp::HarmonicEqParams engine;
        for (int band = 0; band < 5; ++band)
        {
            const bool active = band == c.band;
            set (id (band, "freq"), active ? c.frequency : veltrane::params::kDefaultFrequencies[band]);
            set (id (band, "gain"), active ? c.gain : 0.0f);
            set (id (band, "q"), active ? c.q : 0.71f);
            set (id (band, "type"), 10.0f); // "Clean"
            engine.bands[(size_t) band].frequency = veltrane::params::kDefaultFrequencies[band];
            engine.bands[(size_t) band].gain = 0.0f;
            engine.bands[(size_t) band].type = 10;
        }
        auto& b = engine.bands[(size_t) c.band];
        b.frequency = c.frequency;
        b.gain = c.gain;
        b.q = c.q;
        engine.quality = veltrane::dsp::kQualityNormal;
        engine.mix = 100.0f;
        apply();

        for (int j : { 40, 150, 260, 330, 400, 470, 540 })
        {
            const double f = 20.0 * std::pow (1000.0, 2.0 * j / 1168.0);
            const double measured = measuredResponseDb (engine, f, 48000.0);
            EXPECT_NEAR (graph->getBandCurve (c.band)[(size_t) j], measured, 0.1)
                << "band " << c.band + 1 << " at " << c.frequency << " Hz, " << c.gain << " dB, Q " << c.q
                << ", point " << j << " (" << f << " Hz)";
            EXPECT_NEAR (graph->getSumCurve()[(size_t) j], graph->getBandCurve (c.band)[(size_t) j], 1e-3);
        }
    }
}

TEST_F (Graph, ViewTargetStepsInThreeDecibelsWithinItsLimits)
{
    struct Case
    {
        float bell3, bell4;
        bool on4;
        float top, bottom;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, true, 9.0f, -6.0f },    // all flat: the least range
        { 16.0f, 0.0f, true, 18.0f, -6.0f },  // 3 x ceil (18 / 3)
        { 10.0f, 0.0f, true, 12.0f, -6.0f },  // 2 dB headroom, next 3 dB step
        { -12.0f, 0.0f, true, 9.0f, -12.0f }, // the lowest bottom
        { -5.0f, 0.0f, true, 9.0f, -9.0f },
        { 9.0f, 9.0f, true, 18.0f, -6.0f },  // the summed curve widens the range too
        { 0.0f, 18.0f, false, 9.0f, -6.0f }, // a band switched off does not count
    };
    for (const auto& c : cases)
    {
        set (id (2, "gain"), c.bell3);
        set (id (3, "gain"), c.bell4);
        set (id (3, "freq"), 640.0f);
        set (id (3, "on"), c.on4 ? 1.0f : 0.0f);
        apply();
        const auto& view = graph->getViewRange();
        EXPECT_FLOAT_EQ (view.targetTop, c.top) << c.bell3 << " / " << c.bell4;
        EXPECT_FLOAT_EQ (view.targetBottom, c.bottom) << c.bell3 << " / " << c.bell4;
        EXPECT_FLOAT_EQ (view.top, c.top);
        EXPECT_FLOAT_EQ (view.bottom, c.bottom);
    }
}

TEST_F (Graph, HitTestPrefersHigherBandsAndTheSelectedOneNearTies)
{
    // Bands 2, 3 and 4 stacked on one point (band 4 switched off: it can still be hit).
    for (int band : { 1, 2, 3 })
        set (id (band, "freq"), 640.0f);
    set (id (3, "on"), 0.0f);
    apply();
    const auto p = graph->nodePosition (2);
    graph->setSelectedBand (0);
    EXPECT_EQ (graph->nodeAt (p, 16.0f), 3);
    EXPECT_EQ (graph->nodeAt (p + juce::Point<float> (0.0f, 15.9f), 16.0f), 3);
    EXPECT_EQ (graph->nodeAt (p + juce::Point<float> (0.0f, 16.0f), 16.0f), -1); // strictly inside the radius
    EXPECT_EQ (graph->nodeAt (p + juce::Point<float> (0.0f, 40.0f), 70.0f), 3);

    // The selected band wins within 2 units.
    graph->setSelectedBand (1);
    EXPECT_EQ (graph->nodeAt (p, 16.0f), 1);
    set (id (1, "freq"), EqGraph::frequencyForX (p.x + 1.9f));
    apply();
    EXPECT_EQ (graph->nodeAt (p, 16.0f), 1);
    set (id (1, "freq"), EqGraph::frequencyForX (p.x + 2.1f));
    apply();
    EXPECT_EQ (graph->nodeAt (p, 16.0f), 3);
}

TEST_F (Graph, QHandlesSitHalfTheBandwidthAwayAndStayOnThePlot)
{
    struct Case
    {
        float frequency, q, octaves;
    };
    const Case cases[] = { { 640.0f, 0.71f, 1.1f / 1.42f }, { 1000.0f, 5.5f, 0.1f }, { 640.0f, 0.1f, 5.5f } };
    for (const auto& c : cases)
    {
        set (id (2, "freq"), c.frequency);
        set (id (2, "q"), c.q);
        apply();
        const float x = EqGraph::xForFrequency (c.frequency);
        const float expectedLeft = std::max (6.0f, x - c.octaves * EqGraph::octaveWidth);
        const float expectedRight = std::min (1162.0f, x + c.octaves * EqGraph::octaveWidth);
        EXPECT_NEAR (graph->handlePosition (2, false).x, expectedLeft, 0.05f) << "Q " << c.q;
        EXPECT_NEAR (graph->handlePosition (2, true).x, expectedRight, 0.05f) << "Q " << c.q;
        EXPECT_FLOAT_EQ (graph->handlePosition (2, true).y, graph->nodePosition (2).y);
    }
}

//==============================================================================
struct GraphGestures : Graph
{
    juce::Component top;
    std::unique_ptr<DesktopDriver> driver;
    int selected = -1;

    GraphGestures()
    {
        top.setSize (1168, 382);
        top.addAndMakeVisible (*graph);
        graph->setTopLeftPosition (0, 0);
        graph->onSelect = [this] (int band) { selected = band; };
        driver = std::make_unique<DesktopDriver> (top);
    }
    ~GraphGestures() override
    {
        driver.reset();
        top.removeChildComponent (graph.get());
    }
};

TEST_F (GraphGestures, DraggingBandThreeUp94UnitsRaisesItByFiveDecibels)
{
    const auto node = graph->nodePosition (2);
    host->clear();
    driver->dragBy (*graph, node, { 0.0f, -94.0f }, 8);
    EXPECT_EQ (selected, 2);
    EXPECT_NEAR (value ("b3_gain"), 5.0f, 0.011f); // 94 / 18.8 on the 0.01 dB grid
    EXPECT_NEAR (value ("b3_freq"), 640.0f, 0.5f);
    EXPECT_EQ (host->gestureBegins, 2); // freq and gain
    EXPECT_EQ (host->gestureEnds, 2);
    EXPECT_EQ (graph->getDragBand(), -1);
}

TEST_F (GraphGestures, FineDragMovesAFifthAsFarAndShelvesTwiceTheGain)
{
    const auto shift = juce::ModifierKeys::shiftModifier;
    driver->dragBy (*graph, graph->nodePosition (2), { EqGraph::octaveWidth, -18.8f }, 10, shift);
    EXPECT_NEAR (value ("b3_freq"), 640.0f * std::exp2 (0.2f), 0.5f);
    EXPECT_NEAR (value ("b3_gain"), 0.2f, 0.011f);

    driver->dragBy (*graph, graph->nodePosition (4), { 0.0f, -18.8f }, 10, shift);
    EXPECT_NEAR (value ("b5_gain"), 0.4f, 0.011f);
}

TEST_F (GraphGestures, QHandleDraggedOntoItsNodeGivesTheNarrowestQ)
{
    graph->setSelectedBand (2);
    const auto handle = graph->handlePosition (2, true);
    const auto node = graph->nodePosition (2);
    // One octave from the centre: Q = 1.1 / 2.
    driver->down (*graph, handle);
    driver->drag (*graph, { node.x + EqGraph::octaveWidth, handle.y });
    EXPECT_NEAR (value ("b3_q"), 0.55f, 1e-3f);
    driver->drag (*graph, { node.x + 0.5f, handle.y });
    driver->up (*graph, { node.x + 0.5f, handle.y });
    EXPECT_FLOAT_EQ (value ("b3_q"), 10.0f); // 27.500002 clamped to the range
    EXPECT_NEAR (value ("b3_freq"), 640.0f, 1e-3f);

    // Band 1 at 42 Hz: its left handle dragged 60 units past the plot's left
    // edge reads the mouse at 20 x 1000^(-60 / 1168) Hz, below 20 Hz.
    graph->setSelectedBand (0);
    const auto left = graph->handlePosition (0, false);
    driver->down (*graph, left);
    driver->drag (*graph, { -60.0f, left.y });
    driver->up (*graph, { -60.0f, left.y });
    const float octaves = std::log2 (20.0f * std::pow (1000.0f, -60.0f / 1168.0f) / 42.0f);
    EXPECT_NEAR (value ("b1_q"), 1.1f / (2.0f * std::abs (octaves)), 2e-3f);
}

TEST_F (GraphGestures, AltClickResetsAndDoubleClickZeroesTheGain)
{
    set ("b4_freq", 3000.0f);
    set ("b4_gain", 7.0f);
    set ("b4_q", 3.0f);
    apply();
    host->clear();
    driver->click (*graph, graph->nodePosition (3), juce::ModifierKeys::altModifier);
    EXPECT_NEAR (value ("b4_freq"), 2500.0f, 0.01f);
    EXPECT_FLOAT_EQ (value ("b4_gain"), 0.0f);
    EXPECT_NEAR (value ("b4_q"), 0.71f, 1e-4f);
    EXPECT_EQ (host->gestureBegins, 3);
    EXPECT_EQ (graph->getDragBand(), -1); // no drag started

    // With Alt the first press resets (the node moves away from the second
    // press), and the double-click itself adds no gesture.
    set ("b4_gain", 7.0f);
    apply();
    host->clear();
    juce::Thread::sleep (600); // the next clicks must not count as a double-click of the last
    driver->doubleClick (*graph, graph->nodePosition (3), juce::ModifierKeys::altModifier);
    EXPECT_EQ (host->gestureBegins, 3);

    set ("b4_gain", 7.0f);
    apply();
    host->clear();
    juce::Thread::sleep (600);
    driver->doubleClick (*graph, graph->nodePosition (3));
    EXPECT_FLOAT_EQ (value ("b4_gain"), 0.0f);
    EXPECT_EQ (host->gestureBegins, 5); // two node-drag presses (freq and gain), then the double-click
}

TEST_F (GraphGestures, WheelScalesQByAQuarterOctavePerNotch)
{
    const auto node = graph->nodePosition (2);
    driver->move (*graph, node);
    EXPECT_EQ (graph->getHoverBand(), 2);
    driver->wheel (*graph, node, 0.47f);
    EXPECT_NEAR (value ("b3_q"), 0.71f * std::exp2 (0.25f), 1e-4f);
    driver->wheel (*graph, node, 0.47f, false, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (value ("b3_q"), 0.71f * std::exp2 (0.3f), 1e-4f);
    driver->wheel (*graph, node, 0.47f, true); // reversed: back down
    EXPECT_NEAR (value ("b3_q"), 0.71f * std::exp2 (0.05f), 1e-4f);
    driver->wheel (*graph, node, 0.00001f);
    EXPECT_NEAR (value ("b3_q"), 0.71f * std::exp2 (0.05f), 1e-4f);

    // Away from every node, the wheel takes the nearest within 70 units.
    driver->move (*graph, { 10.0f, 370.0f });
    EXPECT_EQ (graph->getHoverBand(), -1);
    driver->wheel (*graph, node + juce::Point<float> (0.0f, 60.0f), -0.47f);
    EXPECT_NEAR (value ("b3_q"), 0.71f * std::exp2 (-0.2f), 1e-4f);
}

TEST_F (GraphGestures, HoverFindsHandlesBeforeNodesAndSetsTheCursor)
{
    graph->setSelectedBand (2);
    driver->move (*graph, graph->handlePosition (2, false) + juce::Point<float> (3.0f, 3.0f));
    EXPECT_EQ (graph->getHoverBand(), 2);
    EXPECT_EQ (graph->getHoverPart(), (int) EqGraph::leftHandle);
    EXPECT_EQ (graph->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    driver->move (*graph, graph->nodePosition (3));
    EXPECT_EQ (graph->getHoverBand(), 3);
    EXPECT_EQ (graph->getHoverPart(), 0);
    EXPECT_EQ (graph->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    driver->move (*graph, { 600.0f, 370.0f });
    EXPECT_EQ (graph->getHoverBand(), -1);
    EXPECT_EQ (graph->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

// A band switched off keeps its gain, which the view range then no longer has
// to cover: its node sits on the plot's nearest edge, is drawn there, and a
// click there grabs it.
TEST_F (GraphGestures, ASwitchedOffNodeBeyondTheRangeSitsOnThePlotsNearestEdge)
{
    struct Case
    {
        int band;
        float gain, y;
    };
    const Case cases[] = { { 2, 18.0f, 40.0f }, { 1, -12.0f, 322.0f }, { 3, 12.0f, 40.0f }, { 2, -10.0f, 322.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("band " + juce::String (c.band + 1) + " at " + juce::String (c.gain) + " dB");
        setParameter (*processor, id (c.band, "on"), 0.0f);
        setParameter (*processor, id (c.band, "gain"), c.gain);
        apply();
        ASSERT_FLOAT_EQ (graph->getViewRange().top, 9.0f);
        ASSERT_FLOAT_EQ (graph->getViewRange().bottom, -6.0f);

        const auto node = graph->nodePosition (c.band);
        EXPECT_NEAR (node.y, c.y, 1e-3f);
        EXPECT_FLOAT_EQ (graph->handlePosition (c.band, true).y, node.y);
        // Inside the disc, beside the number: the node's own fill.
        const auto image = snapshot (*graph, 1.0f);
        const auto inside = image.getPixelAt (juce::roundToInt (node.x - 7.0f), juce::roundToInt (node.y));
        EXPECT_EQ (inside.getARGB(), 0xFF0D0F26u);
        saveShots (*graph, "graph-off-node-b" + juce::String (c.band + 1) + "-" + juce::String (c.gain), { 1.0f, 2.0f });

        selected = -1;
        driver->click (*graph, node);
        EXPECT_EQ (selected, c.band);
        setParameter (*processor, id (c.band, "on"), 1.0f);
        setParameter (*processor, id (c.band, "gain"), 0.0f);
    }
}

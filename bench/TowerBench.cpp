// Paint cost of one band tower (boosting, hot, selected: the busiest state) and
// of the air tower (both columns half way, shimmer shown), at 100 % and 200 %;
// and what one unchanged refresh of a tower costs on every animation tick.

#include "bench/UiPaint.h"
#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"
#include "ui/AirTower.h"
#include "ui/BandTower.h"
#include "ui/LookAndFeel.h"

namespace
{
using veltrane::bench::paintLoop;
using veltrane::bench::scaleOf;
namespace ui = veltrane::ui;

void setValue (VeltraneProcessor& p, const juce::String& id, float v)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (v));
}

ui::BandReadout hotReadout()
{
    ui::BandReadout r;
    r.harmonics[0] = 0.2f;
    r.harmonics[1] = 0.08f;
    r.harmonics[2] = 0.02f;
    r.harmonics[3] = 0.006f;
    r.thd = 12.0f;
    r.heat = 0.8f;
    r.level = 0.7f;
    r.amplitude = 0.6f;
    return r;
}

// Each benchmark owns its JUCE initialiser and look-and-feel (see UiBench.cpp).
struct Editor
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ui::VeltraneLookAndFeel lookAndFeel;
    VeltraneProcessor processor;
    Editor() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~Editor() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

// Band 2 boosted by 9 dB and running hot.
struct HotTower : Editor
{
    std::unique_ptr<ui::BandTower> tower;
    HotTower()
    {
        setValue (processor, veltrane::params::bandId (1, "gain"), 9.0f);
        tower = std::make_unique<ui::BandTower> (processor.apvts, 1);
        tower->setSize (186, 388);
        tower->refresh (hotReadout(), 3.0f, 0.3f);
    }
};

void BM_PaintBandTower (benchmark::State& state)
{
    HotTower hot;
    hot.tower->setSelected (true);
    hot.tower->fader.setSelected (true);
    paintLoop (state, *hot.tower, scaleOf (state));
}
BENCHMARK (BM_PaintBandTower)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

// The parts a running signal repaints on every tick: the scope (its phase moves)
// and the fader (heat and harmonic levels).
void BM_PaintBandScope (benchmark::State& state)
{
    HotTower hot;
    paintLoop (state, hot.tower->scope, scaleOf (state));
}
BENCHMARK (BM_PaintBandScope)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

void BM_PaintGainFader (benchmark::State& state)
{
    HotTower hot;
    paintLoop (state, hot.tower->fader, scaleOf (state));
}
BENCHMARK (BM_PaintGainFader)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

void BM_PaintAirTower (benchmark::State& state)
{
    Editor editor;
    setValue (editor.processor, "air_mid", 50.0f);
    setValue (editor.processor, "air_high", 50.0f);
    ui::AirTower air (editor.processor.apvts);
    air.setSize (198, 388);
    air.shimmerDb = -20.0f;
    air.mid.twinkle = air.high.twinkle = 1.0f;
    paintLoop (state, air, scaleOf (state));
}
BENCHMARK (BM_PaintAirTower)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

void BM_RefreshUnchangedTower (benchmark::State& state)
{
    Editor editor;
    ui::BandTower tower (editor.processor.apvts, 2);
    tower.setSize (186, 388);
    const auto readout = hotReadout();
    tower.refresh (readout, 3.0f, 0.0f);
    for (auto _ : state)
        tower.refresh (readout, 3.0f, 0.0f);
}
BENCHMARK (BM_RefreshUnchangedTower)->Unit (benchmark::kNanosecond);

} // namespace

// Paint cost of the header and the harmonic orbit at 100 % and 200 %, with live
// content: a long preset name with its bank, a hot THD readout, all four petals.

#include "bench/UiPaint.h"
#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "ui/HarmonicOrbit.h"
#include "ui/Header.h"
#include "ui/LookAndFeel.h"

namespace
{
using veltrane::bench::paintLoop;
using veltrane::bench::scaleOf;

void BM_PaintHeader (benchmark::State& state)
{
    // Declared first so that it is destroyed last: JUCE stays initialised until the header, its
    // look and feel and the processor are gone.
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    // Integer division picks the middle preset: with 41 presets, index 20.
    processor.getPresetManager().loadPreset ((int) processor.getPresetManager().presets.size() / 2);
    // Written straight into the meter because no audio is processed here that could produce a
    // reading.
    veltrane::Meters::write (processor.meters.outputThd, 12.0f);
    veltrane::ui::VeltraneLookAndFeel lookAndFeel;
    veltrane::ui::Header header (processor);
    header.setLookAndFeel (&lookAndFeel);
    header.setSize (1168, 40);
    // Refreshes come before the timing loop, so only painting is measured.
    for (int i = 0; i < 30; ++i)
        header.refresh();
    paintLoop (state, header, scaleOf (state));
    // Detached while both objects still exist; the header, declared later, is destroyed before the
    // look and feel.
    header.setLookAndFeel (nullptr);
}
BENCHMARK (BM_PaintHeader)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

void BM_PaintOrbit (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    veltrane::ui::VeltraneLookAndFeel lookAndFeel;
    veltrane::ui::HarmonicOrbit orbit;
    orbit.setLookAndFeel (&lookAndFeel);
    veltrane::ui::HarmonicOrbit::Display shown { 2, 3, true, {} };
    auto& readout = shown.readout;
    readout.harmonics[0] = 0.12f;
    readout.harmonics[1] = 0.03f;
    readout.harmonics[2] = 0.008f;
    readout.harmonics[3] = 0.002f;
    readout.evenRatio = 0.7f;
    readout.thd = 12.4f;
    readout.heat = 0.6f;
    orbit.show (shown);
    // The second argument picks the form: 0 paints the orbit open, 1 collapsed, each at both
    // scales.
    orbit.setCollapsed (state.range (1) != 0);
    paintLoop (state, orbit, scaleOf (state));
    orbit.setLookAndFeel (nullptr);
}
BENCHMARK (BM_PaintOrbit)->Args ({ 100, 0 })->Args ({ 200, 0 })->Args ({ 100, 1 })->Args ({ 200, 1 })->Unit (benchmark::kMicrosecond);

} // namespace

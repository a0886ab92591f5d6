// Paint cost of the editor's pieces at 100 % and 200 %. Each benchmark owns its
// JUCE initialiser: components need a message manager, and a static one would
// outlive JUCE's own statics.

#include "bench/UiPaint.h"
#include "plugin/PluginProcessor.h"
#include "ui/BottomBar.h"
#include "ui/LookAndFeel.h"

namespace
{
using veltrane::bench::paintLoop;
using veltrane::bench::scaleOf;

// The frame gradient behind the whole 1200 x 900 view.
struct FramePanel : juce::Component
{
    void paint (juce::Graphics& g) override { veltrane::ui::fillFrame (g, getLocalBounds().toFloat(), 0.0f); }
};

void BM_PaintFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FramePanel panel;
    panel.setSize (1200, 900);
    paintLoop (state, panel, scaleOf (state));
}
BENCHMARK (BM_PaintFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

// The bottom bar as the main view places it: 1168 x 46, all seven controls.
void BM_PaintBottomBar (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    veltrane::ui::VeltraneLookAndFeel lookAndFeel;
    veltrane::ui::BottomBar bar (processor.apvts);
    bar.setLookAndFeel (&lookAndFeel);
    bar.setBounds (16, 844, 1168, 46);
    paintLoop (state, bar, scaleOf (state));
    bar.setLookAndFeel (nullptr);
}
BENCHMARK (BM_PaintBottomBar)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);

} // namespace

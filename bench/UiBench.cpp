// Paint cost of the editor's pieces at 100 % and 200 %. Each benchmark owns its
// JUCE initialiser: components need a message manager, and a static one would
// outlive JUCE's own statics.

#include "bench/UiPaint.h"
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

} // namespace

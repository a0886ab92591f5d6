// The whole editor: one animation tick and one full-window paint, at 100 % and
// 200 %, with the processor playing pink noise into a lively setting.

#include "bench/UiPaint.h"
#include "plugin/PluginProcessor.h"
#include "tools/PinkNoise.h"
#include "ui/PluginEditor.h"

namespace
{
using veltrane::bench::paintLoop;
using veltrane::bench::scaleOf;

// A processor boosting three bands with air, fed for a while with pink noise so
// that meters, the analysis ring and every particle are alive.
struct LiveEditor
{
    LiveEditor()
    {
        auto set = [this] (const char* id, float value) {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        };
        set ("b2_gain", 8.0f);
        set ("b3_gain", 5.0f);
        set ("b5_gain", 4.0f);
        set ("air_mid", 60.0f);
        set ("air_high", 50.0f);
        processor.setRateAndBufferSizeDetails (48000.0, 528);
        processor.prepareToPlay (48000.0, 528);
        processor.storeScale (1.0f);
        editor = std::make_unique<VeltraneEditor> (processor, processor);
        for (int t = 0; t < 60; ++t)
            step();
    }

    ~LiveEditor()
    {
        editor.reset();
        processor.releaseResources();
    }

    // 33 ms of pink noise through the processor, then one tick.
    void play()
    {
        for (int block = 0; block < 3; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 528; ++i)
                    buffer.setSample (ch, i, pink[ch].next());
            processor.processBlock (buffer, midi);
        }
    }

    void step()
    {
        play();
        editor->getView().tick (0.033f);
    }

    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor;
    juce::AudioBuffer<float> buffer { 2, 528 };
    juce::MidiBuffer midi;
    veltrane::PinkNoise pink[2] { veltrane::PinkNoise (5), veltrane::PinkNoise (6) };
};

void BM_EditorTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LiveEditor live;
    for (auto _ : state)
    {
        state.PauseTiming();
        live.play();
        state.ResumeTiming();
        live.editor->getView().tick (0.033f);
    }
}
BENCHMARK (BM_EditorTick)->Unit (benchmark::kMicrosecond);

void BM_EditorTickSilent (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    processor.storeScale (1.0f);
    VeltraneEditor editor (processor, processor);
    for (int t = 0; t < 200; ++t)
        editor.getView().tick (0.033f);
    for (auto _ : state)
        editor.getView().tick (0.033f);
}
BENCHMARK (BM_EditorTickSilent)->Unit (benchmark::kMicrosecond);

// The whole window as a host repaints it when everything moves: the editor at
// 1200 x 900 times the scale, painted at that size.
void BM_EditorPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LiveEditor live;
    const float scale = scaleOf (state);
    live.editor->setSize (juce::roundToInt (1200 * scale), juce::roundToInt (900 * scale));
    paintLoop (state, *live.editor, 1.0f);
}
BENCHMARK (BM_EditorPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

} // namespace

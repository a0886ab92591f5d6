// Cost of laying out one line of text with the editor's fonts, which fall back
// per character: a Latin name (its own face), the same name in the plain face
// (no fallback), and a Hebrew name (another face, its layout kept after the first).

#include "ui/LookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void layoutLoop (benchmark::State& state, const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    for (auto _ : state)
    {
        glyphs.clear();
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        benchmark::DoNotOptimize (glyphs.getNumGlyphs());
    }
}

const juce::String latin ("Vocal De-Mud and Space");
const juce::String hebrew = juce::String::fromUTF8 ("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d "
                                                    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d");

void BM_LayoutLatinInTheUiFont (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    layoutLoop (state, veltrane::ui::uiFont (13.5f, veltrane::ui::Weight::bold), latin);
}
BENCHMARK (BM_LayoutLatinInTheUiFont)->Unit (benchmark::kMicrosecond);

void BM_LayoutLatinInThePlainFace (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto font = veltrane::ui::uiFont (13.5f, veltrane::ui::Weight::bold);
    layoutLoop (state, juce::Font (font.getTypefaceName(), font.getTypefaceStyle(), 13.5f), latin);
}
BENCHMARK (BM_LayoutLatinInThePlainFace)->Unit (benchmark::kMicrosecond);

void BM_LayoutHebrewInTheUiFont (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    layoutLoop (state, veltrane::ui::uiFont (13.5f, veltrane::ui::Weight::bold), hebrew);
}
BENCHMARK (BM_LayoutHebrewInTheUiFont)->Unit (benchmark::kMicrosecond);
} // namespace

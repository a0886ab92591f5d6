#pragma once

#include "ui/EditorScale.h"
#include "ui/LookAndFeel.h"
#include "ui/MainView.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane
{
class EditorFace;
}

// The plug-in's window content: the main view, laid out at 1200 x 900 design
// units and scaled as a whole, kept at 4:3 between 50 % and 200 %.
class VeltraneEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = veltrane::ui::editorScale::designWidth;
    static constexpr int designHeight = veltrane::ui::editorScale::designHeight;

    // The processor, and the face through which the editor reaches it.
    VeltraneEditor (juce::AudioProcessor& processor, veltrane::EditorFace& face);
    ~VeltraneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Stores the default scale for the next opening ("uiScaleB2", three decimals).
    static void saveDefaultScale (float scale);

    // The scale handler behind both size menus: resizes at once (in the standalone
    // app moving the window so that it stays on its display) and stores the default.
    void chooseScale (float scale);

    veltrane::ui::MainView& getView() noexcept { return view; }

private:
    void keepWindowInside (juce::Rectangle<int> area);

    veltrane::EditorFace& face;
    veltrane::ui::VeltraneLookAndFeel lookAndFeel;
    veltrane::ui::MainView view;
    juce::TooltipWindow tooltipWindow;
    const bool keepsWindowOnScreen; // the standalone app's window is ours to move; a host's is not
    bool ready = false;
    bool scaleDirty = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraneEditor)
};

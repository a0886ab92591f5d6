#pragma once

#include "ui/Controls.h"

#include <array>

namespace veltrane::ui
{

// "+3.5", "0.0", "−2.0": gains without a unit.
juce::String decibelText (float v);
// "50%".
juce::String percentText (float v);

// The global controls along the bottom of the editor: input, link, output, mix,
// and the drive, de-emphasis and quality boxes. Layout and box painting only.
class BottomBar : public juce::Component
{
public:
    explicit BottomBar (juce::AudioProcessorValueTreeState& parameters);
    ~BottomBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    struct Box
    {
        juce::Rectangle<float> bounds;
        juce::String tag;
        ChoiceStrip* strip;
        float tagWidth;
    };
    const std::array<Box, 3>& getBoxes() const { return boxes; }

    RailSlider inSlider;
    LinkButton linkButton;
    RailSlider outSlider;
    RailSlider mixSlider;
    ChoiceStrip driveStrip;
    ChoiceStrip deEmphasisStrip;
    ChoiceStrip qualityStrip;

private:
    juce::AudioProcessorValueTreeState::ButtonAttachment linkAttachment;
    std::array<Box, 3> boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomBar)
};

} // namespace veltrane::ui
